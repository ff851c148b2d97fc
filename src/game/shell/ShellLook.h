#pragma once
// The look of the shell's panels and the little builders that make their elements: rounded
// panels and buttons (tinted while pressed), bold labels, full-screen dims. Colours and sizes are
// for the portrait reference screen of 540 × 960.
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/ui/UI.h"

namespace shell {

struct ShellLook {
    glm::vec2 referenceResolution{540.f, 960.f};
    glm::vec4 background{0.09f, 0.11f, 0.20f, 1.f};
    /// The bottom of the screens' background gradient (background is its top).
    glm::vec4 backgroundBottom{0.17f, 0.13f, 0.33f, 1.f};
    glm::vec4 dim{0.02f, 0.03f, 0.08f, 0.66f};
    glm::vec4 card{0.98f, 0.97f, 0.94f, 1.f};
    glm::vec4 cardText{0.16f, 0.18f, 0.26f, 1.f};
    glm::vec4 mutedText{0.38f, 0.40f, 0.48f, 1.f}; // 5.3:1 on the card
    glm::vec4 chip{0.14f, 0.16f, 0.28f, 0.92f};
    glm::vec4 white{1.f, 1.f, 1.f, 1.f};
    // Button and node faces carry white bold labels: each keeps at least 4.5:1 against white.
    glm::vec4 green{0.08f, 0.50f, 0.23f, 1.f};  // 5.1:1
    glm::vec4 orange{0.75f, 0.32f, 0.02f, 1.f}; // 4.8:1
    glm::vec4 blue{0.16f, 0.40f, 0.82f, 1.f};   // 5.4:1
    glm::vec4 red{0.80f, 0.22f, 0.22f, 1.f};    // 5.0:1
    glm::vec4 gold{0.98f, 0.78f, 0.25f, 1.f};
    // An off switch: the white knob on it 5.3:1, the track on the card 4.9:1.
    glm::vec4 track{0.40f, 0.42f, 0.50f, 1.f};
    /// Secondary buttons ("No thanks"): dark card text on a light grey, 10:1.
    glm::vec4 secondary{0.84f, 0.85f, 0.89f, 1.f};
    /// Quiet text on the dark background (taglines, hints): 9:1 on it.
    glm::vec4 quietText{0.78f, 0.79f, 0.83f, 1.f};
    glm::vec4 locked{0.36f, 0.38f, 0.48f, 1.f};
    float cardRadius = 28.f;
    float buttonRadius = 22.f;
    /// The smallest side of anything a finger taps: 62 units are 44.6 points on a 390-point-wide phone.
    float minTapSize = 62.f;
};

namespace look {

/// An interface element under parent, placed by anchors, pivot, size and anchored position.
engine::GameObject& Element(const std::string& name, engine::Transform* parent, glm::vec2 anchorMin,
                            glm::vec2 anchorMax, glm::vec2 pivot, glm::vec2 size, glm::vec2 position);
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
                         glm::vec4 color, bool bold,
                         engine::Text::Anchor alignment = engine::Text::Anchor::MiddleCenter);
/// A rounded button with a bold label ("Label" child), darkened while pressed.
engine::Button& TextButton(engine::GameObject& go, const std::string& text, int fontSize, glm::vec4 color,
                           float radius, glm::vec4 textColor);

} // namespace look
} // namespace shell
