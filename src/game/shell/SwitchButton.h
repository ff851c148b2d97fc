#pragma once
// An on/off switch: a button that flips it, a green overlay shown while on and a knob that sits on
// one of two marker rectangles. Its clicks sound as a switch's (feedback::AudibleSwitch).
#include <functional>

#include "engine/base/Object.h"
#include "game/feedback/AudibleSwitch.h"

namespace engine {
class Button;
class GameObject;
class RectTransform;
} // namespace engine

namespace CV::Velk::UI {

class SwitchButton : public feedback::AudibleSwitch {
public:
    SwitchButton() = default;
    /// A copy takes the references (remapped into the copied tree) but no listener.
    SwitchButton(const SwitchButton& other)
        : feedback::AudibleSwitch(other), toggleButton(other.toggleButton), greenOverlay(other.greenOverlay),
          toggleCircle(other.toggleCircle), circleOffPos(other.circleOffPos), circleOnPos(other.circleOnPos),
          _isOn(other._isOn) {}

    engine::Handle<engine::Button> toggleButton;
    engine::Handle<engine::GameObject> greenOverlay;
    engine::Handle<engine::RectTransform> toggleCircle;
    engine::Handle<engine::RectTransform> circleOffPos;
    engine::Handle<engine::RectTransform> circleOnPos;

    /// Replaces the listener; the toggle button's click then flips the switch.
    void AddListener(std::function<void(bool)> func);
    /// Shows `value` (knob place, overlay) without telling the listener.
    void Switch(bool value);
    /// Flips, shows it and tells the listener the new state.
    void HandleToggleSliderClick();
    bool isOn() const { return _isOn; }

protected:
    void OnCloned(const engine::CloneMap& map) override;

private:
    std::function<void(bool)> _onToggleButtonClickAction;
    bool _isOn = true;
    bool _clickWired = false;
};

} // namespace CV::Velk::UI
