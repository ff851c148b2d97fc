#pragma once
// The scene-flow singleton: lives from the start scene to the end of the process, holds the game at
// 60 frames per second with the screen kept awake, and loads the scene of a level number from the
// scene lists of the game settings.
#include <functional>
#include <memory>
#include <string>

#include "engine/EngineLocal.h"
#include "engine/scene/Singleton.h"
#include "engine/schedule/Routine.h"
#include "game/shell/GameSettings.h"

namespace engine {
class AsyncOperation;
}

namespace CV::Velk::SceneManagement {

class GameManager : public engine::Singleton<GameManager> {
public:
    GameManager() = default;
    GameManager(const GameManager& other)
        : engine::Singleton<GameManager>(other), sceneLoadSettingsSo(other.sceneLoadSettingsSo) {}

    /// Raised when a scene whose name holds "GameScene" has loaded; empty unless someone sets it.
    static inline engine::EngineLocal<std::function<void()>> OnGameSceneLoaded;

    /// The scene lists, taken from the game settings when the object is created.
    std::shared_ptr<SceneLoadSettingsSO> sceneLoadSettingsSo;

    /// Completes every running tween and clears the tweens, then loads the scene of the stored
    /// CurrentLevel (tutorial scenes once, then the game scenes in a cycle).
    void LoadCurrentLevelScene(bool showLoadingScene);
    /// Stores CurrentLevel = levelNo, then LoadCurrentLevelScene.
    void LoadLevelSceneByLevelNo(int levelNo, bool showLoadingScene);
    void LoadLevelSelectScene(bool showLoadingScene);
    /// An empty hook: what a store-review request does is not decided.
    static void RequestStoreReviewPrompt() {}

    /// The scene the stored CurrentLevel plays with these lists, or none.
    static const SceneReference* CurrentLevelScene(const SceneLoadSettingsSO& lists);
    /// The load in progress (or the last one).
    const std::shared_ptr<engine::AsyncOperation>& asyncOperation() const { return _asyncOperation; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void StartLoad(const std::string& sceneName, bool showLoadingScene);
    engine::Routine LoadSequence(std::string sceneName, std::string loadingSceneName);

    std::shared_ptr<engine::AsyncOperation> _asyncOperation;
    bool _subscribed = false;
};

} // namespace CV::Velk::SceneManagement
