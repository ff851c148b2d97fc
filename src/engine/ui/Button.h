#pragma once
// A button: a press and a release over it click it, if it is usable then.
#include "engine/Component.h"
#include "engine/Event.h"

namespace engine {

class Button final : public Component {
public:
    Button() = default;
    /// A copy starts without listeners: listeners added at run time belong to the original.
    Button(const Button& other) : Component(other), interactable_(other.interactable_) {}

    /// Raised by a click while the button is usable.
    Event<> onClick;

    /// The usable flag of the button itself.
    bool interactable() const { return interactable_; }
    void SetInteractable(bool v) { interactable_ = v; }
    /// Usable now: active and enabled, its own flag set, and no canvas group above forbids it.
    bool IsInteractable() const;
    /// Whether the pointer is held down on it now.
    bool isPressed() const { return pressed_; }

private:
    friend class UIModule;
    bool interactable_ = true;
    bool pressed_ = false;
};

} // namespace engine
