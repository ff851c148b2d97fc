#include "game/shell/GameSettings.h"

#include <filesystem>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/JsonRecord.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace CV::Velk::SceneManagement {

namespace {

std::vector<SceneReference> ReadList(const nlohmann::json& j, const char* name) {
    std::vector<SceneReference> out;
    auto it = j.find(name);
    if (it == j.end() || !it->is_array()) return out;
    for (const nlohmann::json& e : *it)
        if (e.is_object()) out.push_back(SceneReference::FromJson(e));
    return out;
}

// A list of content level names: entry n (from 1) plays in the scene `pathPrefix` + n.
std::optional<std::vector<SceneReference>> ReadLevelNames(const nlohmann::json& j, const char* name,
                                                          const char* pathPrefix) {
    auto it = j.find(name);
    if (it == j.end()) return std::nullopt;
    std::vector<SceneReference> out;
    if (!it->is_array()) {
        engine::Log::Error(fmt::format("GameSettings: \"{}\" must be a list of level names", name));
        return out;
    }
    for (const nlohmann::json& e : *it) {
        if (!e.is_string() || e.get<std::string>().empty()) {
            engine::Log::Error(fmt::format("GameSettings: \"{}\" holds {}, not a level name; it is left out", name,
                                           e.dump()));
            continue;
        }
        out.emplace_back(fmt::format("{}{}", pathPrefix, out.size() + 1), e.get<std::string>());
    }
    return out;
}

std::vector<std::string> LevelsOf(const std::vector<SceneReference>& scenes) {
    std::vector<std::string> out;
    out.reserve(scenes.size());
    for (const SceneReference& r : scenes) out.push_back(r.level);
    return out;
}

std::vector<SceneReference> ReadLevelScenes(const nlohmann::json& j, const char* namesKey, const char* pathPrefix,
                                            const char* scenesKey) {
    std::optional<std::vector<SceneReference>> byName = ReadLevelNames(j, namesKey, pathPrefix);
    if (!byName) return ReadList(j, scenesKey);
    if (j.contains(scenesKey))
        engine::Log::Warning(fmt::format("GameSettings: both \"{}\" and \"{}\" are given; the level names are used",
                                         namesKey, scenesKey));
    return std::move(*byName);
}

SceneReference ReadReference(const nlohmann::json& j, const char* name) {
    auto it = j.find(name);
    if (it == j.end() || !it->is_object()) return {};
    return SceneReference::FromJson(*it);
}

} // namespace

std::string SceneReference::Name() const { return std::filesystem::path(scenePath).stem().string(); }

SceneReference SceneReference::FromJson(const nlohmann::json& j) {
    SceneReference r;
    engine::json::Read(j, "scenePath", r.scenePath);
    engine::json::Read(j, "level", r.level);
    return r;
}

SceneLoadSettingsSO SceneLoadSettingsSO::FromJson(const nlohmann::json& j) {
    SceneLoadSettingsSO s;
    if (!j.is_object()) return s;
    s.splashScene = ReadReference(j, "splashScene");
    s.levelSelectScene = ReadReference(j, "levelSelectScene");
    s.loadingScene = ReadReference(j, "loadingScene");
    s.tutorialScenes = ReadLevelScenes(j, "tutorialLevels", "Scenes/Tutorial/TutorialScene", "tutorialScenes");
    s.gameSceneList = ReadLevelScenes(j, "gameLevels", "Scenes/Game/GameScene", "gameSceneList");
    s.otherScenes = ReadList(j, "otherScenes");
    s.EditorScene = ReadReference(j, "EditorScene");
    return s;
}

std::vector<std::string> SceneLoadSettingsSO::TutorialLevels() const { return LevelsOf(tutorialScenes); }
std::vector<std::string> SceneLoadSettingsSO::GameLevels() const { return LevelsOf(gameSceneList); }

} // namespace CV::Velk::SceneManagement

namespace CV::Velk {

namespace {
std::shared_ptr<GameSettingsSO>& Loaded() {
    static std::shared_ptr<GameSettingsSO> asset;
    return asset;
}
} // namespace

GameSettingsSO GameSettingsSO::FromJson(const nlohmann::json& j) {
    GameSettingsSO s;
    if (!j.is_object()) return s;
    auto it = j.find("SelectedSceneLoadSettings");
    if (it != j.end() && it->is_object())
        s.SelectedSceneLoadSettings =
            std::make_shared<SceneManagement::SceneLoadSettingsSO>(SceneManagement::SceneLoadSettingsSO::FromJson(*it));
    engine::json::Read(j, "IsUsingLevelScene", s.IsUsingLevelScene);
    engine::json::Read(j, "isDebugBuild", s.isDebugBuild);
    return s;
}

std::shared_ptr<GameSettingsSO> GameSettings::GameSettingsSo() {
    std::shared_ptr<GameSettingsSO>& asset = Loaded();
    if (asset) return asset;
    std::optional<nlohmann::json> j = engine::Resources::LoadJson(SETTINGSFILEPATH);
    if (!j || !j->is_object()) {
        engine::Log::Error("GameSettings: the resource \"GameSettings\" is missing or not an object; no scene can be loaded");
        return nullptr;
    }
    asset = std::make_shared<GameSettingsSO>(GameSettingsSO::FromJson(*j));
    return asset;
}

std::shared_ptr<SceneManagement::SceneLoadSettingsSO> GameSettings::SelectedSceneLoadSettings() {
    auto so = GameSettingsSo();
    return so ? so->SelectedSceneLoadSettings : nullptr;
}

void GameSettings::SetSelectedSceneLoadSettings(std::shared_ptr<SceneManagement::SceneLoadSettingsSO> settings) {
    if (auto so = GameSettingsSo()) so->SelectedSceneLoadSettings = std::move(settings);
}

bool GameSettings::IsUsingLevelScene() {
    auto so = GameSettingsSo();
    return so && so->IsUsingLevelScene;
}

void GameSettings::SetIsUsingLevelScene(bool value) {
    if (auto so = GameSettingsSo()) so->IsUsingLevelScene = value;
}

void GameSettings::Unload() { Loaded().reset(); }

} // namespace CV::Velk
