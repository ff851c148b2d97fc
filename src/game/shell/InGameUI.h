#pragma once
// The in-game panel: the level label, the full-screen tap-to-start area, and the success and
// failure screens with their continue and retry buttons. The level starts at once; one tap on
// continue or retry loads one scene.
#include "engine/base/Event.h"
#include "engine/base/Object.h"
#include "game/shell/UIPanel.h"

namespace engine {
class Button;
class EventTrigger;
class GameObject;
class Text;
class Transform;
} // namespace engine

namespace CV::Velk::UI {
class FillBar;
}

namespace CV::Velk::UI::InGame {

class InGameUI : public UIPanel {
public:
    InGameUI() = default;
    InGameUI(const InGameUI& other) : UIPanel(other) {}

    engine::Handle<engine::GameObject> InGameUIPanel;
    engine::Handle<engine::EventTrigger> tapToStartEventTrigger;
    engine::Handle<engine::Button> tapToRetryBtn;
    engine::Handle<engine::Button> tapToContinueBtn;
    engine::Handle<engine::GameObject> successPanel;
    engine::Handle<engine::GameObject> failPanel;
    engine::Handle<engine::Text> levelText;
    engine::Handle<UI::FillBar> fillBar;
    bool isStarted = false;
    bool isTyringLoadScene = false;
    /// The level number the level label shows (the level being played; the result screens name it).
    int32_t shownLevel = 0;
    engine::Event<> OnLevelStart;

    UI::FillBar* FillBar() const;

    /// Finds its children by name ("LevelBar", "FullscreenTapToStart", "FullscreenSuccess",
    /// "FullscreenFail"), wires the buttons, hides both result screens and starts the level.
    void Initialize() override;
    void OpenSuccessPanel();
    void OpenFailPanel();
    /// Once: the level is marked as playing and started (LevelManager.StartLevel).
    void TapToStart();
    /// Once per scene: loads the scene of the current level (the next one after a win).
    void TapToContinue();
    /// Once per scene: loads the scene of the current level (the same one after a loss).
    void TapToRetry();

private:
    void LoadCurrentLevel();
    bool _wired = false;
};

} // namespace CV::Velk::UI::InGame
