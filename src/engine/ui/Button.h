#pragma once
// A button: a press and a release over it click it, if it is usable then. With the colour-tint
// transition its target graphic is drawn tinted by the button's state: normal, pressed (held down
// on it) or disabled (not usable).
#include <glm/vec4.hpp>

#include "engine/base/Event.h"
#include "engine/scene/Component.h"

namespace engine {

class Graphic;

class Button final : public Component {
public:
    enum class Transition { None, ColorTint };
    /// The tints of the colour-tint transition, multiplied into the target graphic's colour.
    struct ColorBlock {
        glm::vec4 normalColor{1.f};
        glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.f};
        glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    };

    Button() = default;
    /// A copy starts without listeners: listeners added at run time belong to the original. Its
    /// target graphic is the copy's own when the original's was in the copied tree.
    Button(const Button& other)
        : Component(other), transition(other.transition), colors(other.colors), targetGraphic(other.targetGraphic),
          interactable_(other.interactable_) {}

    Transition transition = Transition::None;
    ColorBlock colors;
    /// The graphic the transition tints; empty: the first graphic on the button's own object.
    Handle<Graphic> targetGraphic;

    /// The tint the transition gives now (white without a transition).
    glm::vec4 CurrentTint() const;
    /// Whether this button's transition tints that graphic.
    bool Tints(const Graphic& graphic) const;

    /// Raised by a click while the button is usable.
    Event<> onClick;

    /// The usable flag of the button itself.
    bool interactable() const { return interactable_; }
    void SetInteractable(bool v) { interactable_ = v; }
    /// Usable now: active and enabled, its own flag set, and no canvas group above forbids it.
    bool IsInteractable() const;
    /// Whether the pointer is held down on it now.
    bool isPressed() const { return pressed_; }

protected:
    void OnCloned(const CloneMap& map) override;

private:
    friend class UIModule;
    bool interactable_ = true;
    bool pressed_ = false;
};

} // namespace engine
