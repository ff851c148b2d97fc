#pragma once
// The settings panel: opened by the settings button over a dimmed board (it comes to the front
// and the in-game panel steps back), closed by its close button. Two switches: vibration (stored
// "VibrationState") and sound (the stored sound and music switches together), and the board's
// view switches: colour-blind mode and reduced motion (ViewSettings). Its map button opens the
// level map.
#include "engine/base/Event.h"
#include "engine/base/Object.h"
#include "game/shell/UIPanel.h"

namespace engine {
class Button;
}

namespace CV::Velk::UI {

class SwitchButton;

class SettingsUI : public UIPanel {
public:
    SettingsUI() = default;
    SettingsUI(const SettingsUI& other) : UIPanel(other) {}

    engine::Handle<engine::Button> settingsButton;
    engine::Handle<engine::Button> closeButton;
    engine::Handle<SwitchButton> vibrationSwitch;
    engine::Handle<SwitchButton> soundSwitch;
    engine::Handle<SwitchButton> colorBlindSwitch;
    engine::Handle<SwitchButton> reduceMotionSwitch;
    /// Opens the level map (once per scene).
    engine::Handle<engine::Button> levelMapButton;
    engine::Event<> OnSettingsLayoutDisplay;
    engine::Event<> OnSettingsLayoutConceal;

    void Initialize() override;
    void HandleSettingsButtonClick();
    void HandleCloseButtonClick();
    void HandleLevelMapButtonClick();

private:
    bool _wired = false;
    bool _loadingMap = false;
};

} // namespace CV::Velk::UI
