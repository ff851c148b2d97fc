#pragma once
// The interface root of a level scene — minimal form: it starts the level at once when its object
// is created (what the in-game panel's tap-to-start does: the level is marked as playing and the
// level manager reports the start), carries the two result calls of the level (only the first
// result of a scene goes through, to the level manager) and the money panel's plain add. The panels
// themselves (in-game, success and failure screens, money counter, settings) come with the
// interface work; until then a result is recorded here and logged.
#include <string>

#include "engine/Singleton.h"

namespace CV::Velk::UI {

class UIManager : public engine::Singleton<UIManager> {
public:
    UIManager() = default;
    UIManager(const UIManager& other) : engine::Singleton<UIManager>(other) {}

    /// The first result of the scene: LevelManager.InitLevelComplete, then the success screen.
    void SuccessGame();
    /// The first result of the scene: LevelManager.InitLevelFail, then the failure screen.
    void FailGame();
    /// The money panel's add: stores the money at once (the counter animation is the panel's).
    void AddMoney(float amount, bool isAnimated);

    /// The level of the scene was started (once, when the object was created).
    bool isStarted() const { return _isStarted; }
    /// A result went through in this scene.
    bool isContinueOrFailed() const { return _isContinueOrFailed; }
    /// "success", "fail", or empty.
    const std::string& shownPanel() const { return _shownPanel; }

protected:
    void Awake() override;

private:
    /// The in-game panel's start: Level.PlayingLevel, then LevelManager.StartLevel (once).
    void TapToStart();

    bool _isStarted = false;
    bool _isContinueOrFailed = false;
    std::string _shownPanel;
};

} // namespace CV::Velk::UI
