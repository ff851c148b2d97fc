#pragma once
// Building blocks of the SDK's own panels (consent dialog, offline prompt): a screen overlay, a
// card, labels and buttons, laid out for the portrait reference screen.
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/ui/UI.h"

namespace OrvoSDK::panels {

/// A full-screen overlay canvas under `parent` (or at the root) with a dimmed backdrop that takes
/// every touch, so nothing behind the panel is reached.
engine::GameObject& Overlay(const std::string& name, engine::Transform* parent, int sortingOrder);
/// A card centred on the overlay.
engine::GameObject& Card(engine::GameObject& overlay, glm::vec2 size);
engine::Text& Label(engine::GameObject& parent, const std::string& name, const std::string& text, float y,
                    glm::vec2 size, int fontSize, glm::vec4 color);
engine::Button& MakeButton(engine::GameObject& parent, const std::string& name, const std::string& text, float y,
                           glm::vec2 size, glm::vec4 color, glm::vec4 textColor);

} // namespace OrvoSDK::panels
