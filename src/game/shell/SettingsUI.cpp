/*
 * Connects the settings panel's buttons and switches to the stores behind them. Initialize
 * attaches the handlers and sets the switches from the stored values; after that a flipped switch
 * writes straight to its store. Opening and closing go through UIManager's panel focus, and each
 * then raises an event for listeners.
 */
#include "game/shell/SettingsUI.h"

#include <typeindex>

#include "engine/base/Log.h"
#include "engine/ui/UI.h"
#include "game/feedback/AudioManager.h"
#include "game/progress/StoredKeys.h"
#include "game/progress/ViewSettings.h"
#include "game/shell/GameManager.h"
#include "game/shell/SwitchButton.h"
#include "game/shell/UIManager.h"

namespace CV::Velk::UI {

void SettingsUI::Initialize() {
    UIPanel::Initialize();
    // Initialize may run again on the same panel: the handlers are attached once, since a second
    // set would run every click twice, while the switch positions below are read afresh each time.
    if (!_wired) {
        _wired = true;
        if (auto* b = settingsButton.get()) b->onClick.Add([this] { HandleSettingsButtonClick(); }, this);
        if (auto* b = closeButton.get()) b->onClick.Add([this] { HandleCloseButtonClick(); }, this);
        if (auto* b = levelMapButton.get()) b->onClick.Add([this] { HandleLevelMapButtonClick(); }, this);
        if (auto* s = vibrationSwitch.get()) s->AddListener([](bool on) { StoredKeys::SetVibrationState(on); });
        if (auto* s = soundSwitch.get())
            s->AddListener([](bool on) {
                feedback::AudioManager::SetIsSoundEnabled(on);
                feedback::AudioManager::SetIsMusicEnabled(on);
            });
        if (auto* s = colorBlindSwitch.get())
            s->AddListener([](bool on) { shell::ViewSettings::SetColorBlindMode(on); });
        if (auto* s = reduceMotionSwitch.get())
            s->AddListener([](bool on) { shell::ViewSettings::SetReduceMotion(on); });
    }
    if (auto* s = vibrationSwitch.get()) s->Switch(StoredKeys::VibrationState());
    // One switch stands for two stored flags: its position comes from the sound flag, and a flip
    // writes the same value to sound and music.
    if (auto* s = soundSwitch.get()) s->Switch(feedback::AudioManager::IsSoundEnabled());
    if (auto* s = colorBlindSwitch.get()) s->Switch(shell::ViewSettings::ColorBlindMode());
    if (auto* s = reduceMotionSwitch.get()) s->Switch(shell::ViewSettings::ReduceMotion());
}

void SettingsUI::HandleSettingsButtonClick() {
    if (auto ui = UIManager::Instance()) ui->FocusPanel(std::type_index(typeid(SettingsUI)));
    OnSettingsLayoutDisplay.Invoke();
}

void SettingsUI::HandleCloseButtonClick() {
    if (auto ui = UIManager::Instance()) ui->UnfocusPanel();
    OnSettingsLayoutConceal.Invoke();
}

void SettingsUI::HandleLevelMapButtonClick() {
    // The flag is never cleared here, so further clicks on this panel start no second load.
    if (_loadingMap) return;
    _loadingMap = true;
    if (auto manager = SceneManagement::GameManager::Instance())
        manager->LoadLevelSelectScene(false);
    else
        engine::Log::Error("SettingsUI: no GameManager; the level map cannot be loaded");
}

} // namespace CV::Velk::UI
