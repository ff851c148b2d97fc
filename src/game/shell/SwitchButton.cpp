/*
 * Keeps one on/off state and its picture in step: a click flips the state, redraws through Switch,
 * then calls the one listener.
 */
#include "game/shell/SwitchButton.h"

#include "engine/ui/UI.h"

namespace CV::Velk::UI {

void SwitchButton::AddListener(std::function<void(bool)> func) {
    _onToggleButtonClickAction = std::move(func);
    // A later call only swaps the listener: a second click handler would flip the switch twice per
    // press, leaving it unchanged. The flag stays false while there is no button.
    if (_clickWired) return;
    if (auto* b = toggleButton.get()) {
        _clickWired = true;
        b->onClick.Add([this] { HandleToggleSliderClick(); }, this);
    }
}

void SwitchButton::Switch(bool value) {
    _isOn = value;
    engine::RectTransform* marker = value ? circleOnPos.get() : circleOffPos.get();
    if (auto* knob = toggleCircle.get(); knob && marker) {
        // beside each other the marker's anchored place is the knob's, whether or not the canvas
        // has been laid out yet
        if (knob->transform().parent() == marker->transform().parent())
            knob->SetAnchoredPosition(marker->anchoredPosition());
        else
            knob->transform().SetPosition(marker->transform().position());
    }
    if (auto* overlay = greenOverlay.get()) overlay->SetActive(value);
}

void SwitchButton::HandleToggleSliderClick() {
    Switch(!_isOn);
    if (_onToggleButtonClickAction) _onToggleButtonClickAction(_isOn);
}

// Points the copied handles at the copy's own parts, so that its Switch doesn't move the
// original's knob.
void SwitchButton::OnCloned(const engine::CloneMap& map) {
    toggleButton = map.Remap(toggleButton);
    greenOverlay = map.Remap(greenOverlay);
    toggleCircle = map.Remap(toggleCircle);
    circleOffPos = map.Remap(circleOffPos);
    circleOnPos = map.Remap(circleOnPos);
}

} // namespace CV::Velk::UI
