#include "game/shell/UIManager.h"

#include "engine/Log.h"
#include "game/board/Level.h"
#include "game/shell/GameEconomy.h"
#include "game/shell/LevelManager.h"

namespace CV::Velk::UI {

// The in-game panel starts its level at once, without waiting for a tap.
void UIManager::Awake() { TapToStart(); }

void UIManager::TapToStart() {
    if (_isStarted) return;
    Main::Scripts::Managers::Level::PlayingLevel = true;
    _isStarted = true;
    SceneManagement::LevelManager::StartLevel();
}

void UIManager::SuccessGame() {
    if (_isContinueOrFailed) return;
    SceneManagement::LevelManager::InitLevelComplete();
    _isContinueOrFailed = true;
    _shownPanel = "success";
    engine::Log::Info("UIManager: success panel");
}

void UIManager::FailGame() {
    if (_isContinueOrFailed) return;
    SceneManagement::LevelManager::InitLevelFail();
    _isContinueOrFailed = true;
    _shownPanel = "fail";
    engine::Log::Info("UIManager: fail panel");
}

void UIManager::AddMoney(float amount, bool) { Economy::GameEconomy::AdjustPlayerMoney(amount); }

} // namespace CV::Velk::UI
