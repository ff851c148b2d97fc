#pragma once
// The look of the shell's panels and the little builders that make their elements: rounded
// panels and buttons (tinted while pressed), bold labels, full-screen dims. Colours and sizes are
// for the portrait reference screen of 540 × 960.
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/UI.h"

namespace shell {

struct ShellLook {
    glm::vec2 referenceResolution{540.f, 960.f};
    glm::vec4 background{0.09f, 0.11f, 0.20f, 1.f};
    glm::vec4 dim{0.02f, 0.03f, 0.08f, 0.66f};
    glm::vec4 card{0.98f, 0.97f, 0.94f, 1.f};
    glm::vec4 cardText{0.16f, 0.18f, 0.26f, 1.f};
    glm::vec4 mutedText{0.45f, 0.47f, 0.55f, 1.f};
    glm::vec4 chip{0.14f, 0.16f, 0.28f, 0.92f};
    glm::vec4 white{1.f, 1.f, 1.f, 1.f};
    glm::vec4 green{0.27f, 0.75f, 0.40f, 1.f};
    glm::vec4 orange{0.96f, 0.55f, 0.20f, 1.f};
    glm::vec4 blue{0.25f, 0.53f, 0.93f, 1.f};
    glm::vec4 red{0.90f, 0.32f, 0.30f, 1.f};
    glm::vec4 gold{0.98f, 0.78f, 0.25f, 1.f};
    glm::vec4 track{0.78f, 0.79f, 0.83f, 1.f};
    glm::vec4 locked{0.36f, 0.38f, 0.48f, 1.f};
    float cardRadius = 28.f;
    float buttonRadius = 22.f;
};

namespace look {

/// An interface element under parent, placed by anchors, pivot, size and anchored position.
engine::GameObject& Element(const std::string& name, engine::Transform* parent, glm::vec2 anchorMin, glm::vec2 anchorMax,
                            glm::vec2 pivot, glm::vec2 size, glm::vec2 position);
/// An element centred on its parent's anchor point.
engine::GameObject& Centered(const std::string& name, engine::Transform& parent, glm::vec2 anchor, glm::vec2 size,
                             glm::vec2 position);
/// Stretches over the whole parent.
engine::GameObject& Fill(const std::string& name, engine::Transform& parent);
/// A root screen-space canvas scaled from the reference screen.
engine::Canvas& RootCanvas(const std::string& name, int sortingOrder, const ShellLook& look);
/// A rounded picture on the element.
engine::Image& Rounded(engine::GameObject& go, glm::vec4 color, float radius, bool raycastTarget = false);
/// A label filling the element.
engine::Text& Label(engine::GameObject& go, const std::string& text, int fontSize, glm::vec4 color, bool bold,
                    engine::Text::Anchor alignment = engine::Text::Anchor::MiddleCenter);
/// A labelled label child filling its parent.
engine::Text& LabelChild(engine::Transform& parent, const std::string& name, const std::string& text, int fontSize,
                         glm::vec4 color, bool bold, engine::Text::Anchor alignment = engine::Text::Anchor::MiddleCenter);
/// A rounded button with a bold label ("Label" child), darkened while pressed.
engine::Button& TextButton(engine::GameObject& go, const std::string& text, int fontSize, glm::vec4 color, float radius,
                           glm::vec4 textColor);

} // namespace look
} // namespace shell
