#include "game/shell/RestartScene.h"

#include "engine/base/Log.h"
#include "engine/ui/UI.h"
#include "game/board/LevelResume.h"
#include "game/shell/GameManager.h"

namespace CV::Velk::SceneManagement {

void RestartScene::Awake() {
    auto* button = GetComponent<engine::Button>();
    if (!button) return;
    button->onClick.Add(
        [this] {
            // one load per scene, like the panels' buttons
            if (_loading) return;
            _loading = true;
            // A restarted level starts afresh, not from its saved board.
            Main::Scripts::Board::LevelResume::ClearSaved();
            if (auto manager = GameManager::Instance())
                manager->LoadCurrentLevelScene(false);
            else
                engine::Log::Error("RestartScene: no GameManager; the level cannot be restarted");
        },
        this);
}

} // namespace CV::Velk::SceneManagement
