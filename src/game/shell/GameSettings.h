#pragma once
// The game's settings assets: the scene lists (SceneLoadSettingsSO with its SceneReferences) and the
// game settings asset that selects them (GameSettingsSO, resource "GameSettings"), reached through the
// static GameSettings. The scene list of the build is made from these lists.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine::json {
class Reader;
}


namespace CV::Velk::SceneManagement {

/// A scene by its path in the project ("Scenes/Game/GameScene1"). `level` is the content level the
/// scene plays (content/levels/<level>.json); empty for scenes that are not levels.
class SceneReference {
public:
    SceneReference() = default;
    explicit SceneReference(std::string path, std::string levelName = {})
        : scenePath(std::move(path)), level(std::move(levelName)) {}

    std::string scenePath;
    std::string level;

    const std::string& ScenePath() const { return scenePath; }
    void SetScenePath(std::string path) { scenePath = std::move(path); }
    /// The file name of the path without its folders and extension ("GameScene1").
    std::string Name() const;
    /// The path.
    explicit operator std::string() const { return scenePath; }

    /// Fields matched by name; absent ones keep their values, a field that is not a text is logged
    /// and stays empty.
    static SceneReference FromJson(const nlohmann::json& j);
};

/// The scene lists of one configuration. The level scenes are written as lists of content level
/// names ("tutorialLevels", "gameLevels"): entry n (from 1) of "tutorialLevels" is the scene
/// "Scenes/Tutorial/TutorialScene<n>" playing that level, of "gameLevels" "Scenes/Game/GameScene<n>".
/// Lists of scene references ("tutorialScenes", "gameSceneList") are read when the name lists are
/// absent.
class SceneLoadSettingsSO {
public:
    SceneReference splashScene;
    SceneReference levelSelectScene;
    SceneReference loadingScene;
    std::vector<SceneReference> tutorialScenes;
    std::vector<SceneReference> gameSceneList;
    std::vector<SceneReference> otherScenes;
    SceneReference EditorScene;

    /// The content levels of the tutorial and game scenes, in play order.
    std::vector<std::string> TutorialLevels() const;
    std::vector<std::string> GameLevels() const;

    /// A field of the wrong kind is logged with its path and keeps its default; an entry of a list
    /// that is no scene reference (or no level name) is logged and left out.
    static SceneLoadSettingsSO FromJson(const nlohmann::json& j);
    /// The same, below a place in a larger document (paths in messages start there).
    static SceneLoadSettingsSO FromReader(const engine::json::Reader& r);
};

} // namespace CV::Velk::SceneManagement

namespace CV::Velk {

class GameSettingsSO {
public:
    /// The active scene lists; none when the asset gives none.
    std::shared_ptr<SceneManagement::SceneLoadSettingsSO> SelectedSceneLoadSettings;
    bool IsUsingLevelScene = false;
    bool isDebugBuild = false;
    bool IsDebugBuild() const { return isDebugBuild; }

    /// Fields matched by name; a field of the wrong kind is logged naming the file and the field,
    /// and keeps its default.
    static GameSettingsSO FromJson(const nlohmann::json& j);
};

class GameSettings {
public:
    static constexpr const char* SETTINGSFILEPATH = "GameSettings";

    /// The asset at SETTINGSFILEPATH. Like any loaded resource it is read from content once and
    /// then handed out again, so a value set through these properties is what the next reader sees.
    /// None (logged) when the resource is missing or is not a JSON object.
    static std::shared_ptr<GameSettingsSO> GameSettingsSo();
    /// None when the asset is missing.
    static std::shared_ptr<SceneManagement::SceneLoadSettingsSO> SelectedSceneLoadSettings();
    static void SetSelectedSceneLoadSettings(std::shared_ptr<SceneManagement::SceneLoadSettingsSO> settings);
    /// False when the asset is missing.
    static bool IsUsingLevelScene();
    static void SetIsUsingLevelScene(bool value);

    /// Forgets the loaded asset, so the next access reads content again (a new process state).
    static void Unload();
};


} // namespace CV::Velk
