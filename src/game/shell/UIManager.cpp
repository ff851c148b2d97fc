#include "game/shell/UIManager.h"

#include "engine/Log.h"
#include "game/shell/GameEconomy.h"
#include "game/shell/LevelManager.h"

namespace CV::Velk::UI {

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
