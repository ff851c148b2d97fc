/*
 * Loads scenes for the rest of the game. The public load methods choose a scene name, StartLoad
 * checks it against the scene list, and the LoadSequence routine does the loading over several
 * frames. The scene lists are fetched once in Awake, so the load methods depend on Awake having
 * run.
 */
#include "game/shell/GameManager.h"

#include <fmt/format.h>

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/schedule/Time.h"
#include "engine/tween/Tween.h"
#include "game/progress/StoredKeys.h"
#include "game/shell/LevelOrder.h"

namespace CV::Velk::SceneManagement {

void GameManager::Awake() {
    gameObject().DontDestroyOnLoad();
    sceneLoadSettingsSo = GameSettings::SelectedSceneLoadSettings();
    engine::Time::SetTargetFrameRate(60);
    engine::Time::SetSleepTimeout(engine::Time::NeverSleep);
    // The flag keeps a repeated Awake from adding a second handler, which would raise
    // OnGameSceneLoaded twice for one scene. The handler is registered under this object, and
    // OnDestroy removes it by the same key.
    if (!_subscribed) {
        _subscribed = true;
        engine::SceneManager::sceneLoaded().Add(
            [](const std::string& name) {
                if (name.find("GameScene") != std::string::npos && *OnGameSceneLoaded) (*OnGameSceneLoaded)();
            },
            this);
    }
}

void GameManager::OnDestroy() {
    if (_subscribed) engine::SceneManager::sceneLoaded().RemoveAll(this);
    _subscribed = false;
}

const SceneReference* GameManager::CurrentLevelScene(const SceneLoadSettingsSO& lists) {
    return shell::SceneOfLevel(StoredKeys::CurrentLevel(), lists);
}

void GameManager::LoadCurrentLevelScene(bool showLoadingScene) {
    // Tweens are finished before the level is looked up, so they end even when no scene is found
    // and nothing loads.
    engine::Tweens::CompleteAll();
    engine::Tweens::Clear();
    const SceneReference* scene = sceneLoadSettingsSo ? CurrentLevelScene(*sceneLoadSettingsSo) : nullptr;
    if (!scene) {
        engine::Log::Error(
            fmt::format("GameManager: level {} has no scene in the scene lists", StoredKeys::CurrentLevel()));
        return;
    }
    StartLoad(scene->Name(), showLoadingScene);
}

void GameManager::LoadLevelSceneByLevelNo(int levelNo, bool showLoadingScene) {
    // The number has to be stored first, because LoadCurrentLevelScene reads it back from there.
    // It stays stored if the load is refused.
    StoredKeys::SetCurrentLevel(levelNo);
    LoadCurrentLevelScene(showLoadingScene);
}

void GameManager::LoadLevelSelectScene(bool showLoadingScene) {
    if (!sceneLoadSettingsSo) {
        engine::Log::Error("GameManager: no scene lists; the level map cannot be loaded");
        return;
    }
    StartLoad(sceneLoadSettingsSo->levelSelectScene.Name(), showLoadingScene);
}

void GameManager::StartLoad(const std::string& sceneName, bool showLoadingScene) {
    if (sceneName.empty() || !engine::SceneManager::Exists(sceneName)) {
        engine::Log::Error(fmt::format("GameManager: the scene '{}' is not in the scene list", sceneName));
        return;
    }
    std::string loading;
    if (showLoadingScene && sceneLoadSettingsSo) {
        loading = sceneLoadSettingsSo->loadingScene.Name();
        // A missing loading scene costs just the interlude: the name is cleared and the target
        // scene still loads.
        if (!loading.empty() && !engine::SceneManager::Exists(loading)) {
            engine::Log::Warning(fmt::format("GameManager: the loading scene '{}' is not in the scene list", loading));
            loading.clear();
        }
    }
    StartRoutine(LoadSequence(sceneName, std::move(loading)));
}

// Both names are taken by value because the routine outlives the StartLoad call whose local
// strings they come from.
engine::Routine GameManager::LoadSequence(std::string sceneName, std::string loadingSceneName) {
    co_await engine::NextFrame{};
    if (!loadingSceneName.empty()) engine::SceneManager::LoadSceneAsync(loadingSceneName);
    std::shared_ptr<engine::AsyncOperation> op = engine::SceneManager::LoadSceneAsync(sceneName);
    // This is set after the one-frame wait, so just after a load is requested asyncOperation()
    // still gives the previous operation. It tracks the target scene, not the loading scene.
    _asyncOperation = op;
    op->allowSceneActivation = false;
    while (!op->isDone()) {
        // Activation is held until the scene has loaded as far as it can without it.
        if (op->progress() >= 0.9f) op->allowSceneActivation = true;
        co_await engine::NextFrame{};
    }
}

} // namespace CV::Velk::SceneManagement
