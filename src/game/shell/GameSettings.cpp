/*
 * Parses the game settings resource and keeps the result for later callers.
 * GameSettingsSO::FromJson hands the nested scene lists to SceneLoadSettingsSO::FromReader, which
 * builds them with the small Read functions at the top. Those functions log a bad value and carry
 * on, so one mistake does not discard the rest of the settings. The static GameSettings accessors
 * all go through GameSettingsSo, which loads on first use and shares one object until Unload.
 */
#include "game/shell/GameSettings.h"

#include <filesystem>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/EngineLocal.h"
#include "engine/base/Log.h"
#include "engine/io/JsonReader.h"
#include "engine/io/Resources.h"

namespace CV::Velk::SceneManagement {

namespace {

using engine::json::ReadError;
using engine::json::Reader;

// A refused field of the game settings: named with its path, and what stands in for it.
void Refused(const ReadError& e, std::string_view instead) {
    engine::Log::Error(fmt::format("GameSettings: {}; {}", e.what(), instead));
}

// The two fields are read independently, so a bad "level" leaves a good scenePath in place.
SceneReference ReadReference(const Reader& r) {
    SceneReference out;
    if (!r.IsObject()) {
        Refused(r.Error("expected a scene reference (an object with \"scenePath\"), found " +
                        engine::json::Describe(r.json())),
                "using no scene");
        return out;
    }
    engine::json::ReadMember(r, "scenePath", out.scenePath, [](const ReadError& e) { Refused(e, "using \"\""); });
    engine::json::ReadMember(r, "level", out.level, [](const ReadError& e) { Refused(e, "using \"\""); });
    return out;
}

std::vector<SceneReference> ReadList(const Reader& j, const char* name) {
    std::vector<SceneReference> out;
    std::optional<Reader> list = j.Find(name);
    // An absent list is normal and gives an empty result without a log line; one of the wrong kind
    // is logged below.
    if (!list) return out;
    if (!list->IsArray()) {
        Refused(list->Error("expected a list of scene references, found " + engine::json::Describe(list->json())),
                "the list is empty");
        return out;
    }
    for (const Reader& e : list->Elements()) {
        // Checked here as well as in ReadReference, which would return an empty reference that
        // then took a place in the list. An object with a bad scenePath does stay in, with an
        // empty path.
        if (!e.IsObject()) {
            Refused(e.Error("expected a scene reference (an object with \"scenePath\"), found " +
                            engine::json::Describe(e.json())),
                    "it is left out");
            continue;
        }
        out.push_back(ReadReference(e));
    }
    return out;
}

// A list of content level names: entry n (from 1) plays in the scene `pathPrefix` + n.
std::optional<std::vector<SceneReference>> ReadLevelNames(const Reader& j, const char* name, const char* pathPrefix) {
    std::optional<Reader> list = j.Find(name);
    // No value means the key is absent, which lets ReadLevelScenes turn to the scene references. A
    // key that is present but unusable gives an empty list instead, and that blocks the fallback:
    // with "gameLevels": 5 there are no game scenes, even if "gameSceneList" is filled.
    if (!list) return std::nullopt;
    std::vector<SceneReference> out;
    if (!list->IsArray()) {
        Refused(list->Error("expected a list of level names, found " + engine::json::Describe(list->json())),
                "it names no level");
        return out;
    }
    for (const Reader& e : list->Elements()) {
        // The kind is tested first because get<std::string>() throws on a value that is not a
        // string.
        if (!e.IsString() || e.json().get<std::string>().empty()) {
            Refused(e.Error("expected a level name, found " + engine::json::Describe(e.json())), "it is left out");
            continue;
        }
        // The number comes from the entries kept so far, not from the position in the JSON, so a
        // refused entry leaves no gap. With the game prefix, ["a", 7, "b"] gives GameScene1
        // playing a and GameScene2 playing b.
        out.emplace_back(fmt::format("{}{}", pathPrefix, out.size() + 1), e.json().get<std::string>());
    }
    return out;
}

// Keeps one entry per scene, empty names included, so index i here matches index i in the scene
// list.
std::vector<std::string> LevelsOf(const std::vector<SceneReference>& scenes) {
    std::vector<std::string> out;
    out.reserve(scenes.size());
    for (const SceneReference& r : scenes)
        out.push_back(r.level);
    return out;
}

std::vector<SceneReference> ReadLevelScenes(const Reader& j, const char* namesKey, const char* pathPrefix,
                                            const char* scenesKey) {
    std::optional<std::vector<SceneReference>> byName = ReadLevelNames(j, namesKey, pathPrefix);
    if (!byName) return ReadList(j, scenesKey);
    if (j.Has(scenesKey))
        engine::Log::Warning(fmt::format("GameSettings: both \"{}\" and \"{}\" are given; the level names are used",
                                         engine::json::MemberPath(j.path(), namesKey),
                                         engine::json::MemberPath(j.path(), scenesKey)));
    // The move is needed because returning *byName by itself would copy the list out of the
    // optional.
    return std::move(*byName);
}

SceneReference ReadReference(const Reader& j, const char* name) {
    std::optional<Reader> member = j.Find(name);
    // An optional scene may simply be left out: the result is an empty reference and nothing is
    // logged.
    if (!member) return {};
    return ReadReference(*member);
}

SceneLoadSettingsSO ReadSettings(const Reader& j) {
    SceneLoadSettingsSO s;
    s.splashScene = ReadReference(j, "splashScene");
    s.levelSelectScene = ReadReference(j, "levelSelectScene");
    s.loadingScene = ReadReference(j, "loadingScene");
    s.tutorialScenes = ReadLevelScenes(j, "tutorialLevels", "Scenes/Tutorial/TutorialScene", "tutorialScenes");
    s.gameSceneList = ReadLevelScenes(j, "gameLevels", "Scenes/Game/GameScene", "gameSceneList");
    s.otherScenes = ReadList(j, "otherScenes");
    s.EditorScene = ReadReference(j, "EditorScene");
    return s;
}

} // namespace

// An empty path gives an empty name, which GameManager::StartLoad refuses.
std::string SceneReference::Name() const { return std::filesystem::path(scenePath).stem().string(); }

SceneReference SceneReference::FromJson(const nlohmann::json& j) { return ReadReference(Reader(j)); }

SceneLoadSettingsSO SceneLoadSettingsSO::FromJson(const nlohmann::json& j) {
    if (!j.is_object()) return {};
    return ReadSettings(Reader(j));
}

SceneLoadSettingsSO SceneLoadSettingsSO::FromReader(const engine::json::Reader& r) {
    // Returns empty lists silently; GameSettingsSO::FromJson checks the kind beforehand and logs
    // it there.
    if (!r.IsObject()) return {};
    return ReadSettings(r);
}

std::vector<std::string> SceneLoadSettingsSO::TutorialLevels() const { return LevelsOf(tutorialScenes); }
std::vector<std::string> SceneLoadSettingsSO::GameLevels() const { return LevelsOf(gameSceneList); }

} // namespace CV::Velk::SceneManagement

namespace CV::Velk {

namespace {
// Returns a reference to the slot itself, so GameSettingsSo can fill it and Unload can empty it. A
// null pointer means nothing is loaded yet.
std::shared_ptr<GameSettingsSO>& Loaded() {
    static engine::EngineLocal<std::shared_ptr<GameSettingsSO>> asset;
    return asset.get();
}
} // namespace

GameSettingsSO GameSettingsSO::FromJson(const nlohmann::json& j) {
    using engine::json::ReadError;
    GameSettingsSO s;
    if (!j.is_object()) return s;
    const engine::json::Reader r(j);
    // Without this key the pointer stays null and nothing is logged here; GameManager reports the
    // lack of lists when it is asked to load a scene.
    if (std::optional<engine::json::Reader> lists = r.Find("SelectedSceneLoadSettings")) {
        if (lists->IsObject())
            s.SelectedSceneLoadSettings = std::make_shared<SceneManagement::SceneLoadSettingsSO>(
                SceneManagement::SceneLoadSettingsSO::FromReader(*lists));
        else
            engine::Log::Error(fmt::format(
                "GameSettings: {}; there are no scene lists",
                lists->Error("expected an object, found " + engine::json::Describe(lists->json())).what()));
    }
    const GameSettingsSO defaults;
    // Builds the error handler for one flag. The inner lambda must capture the value by copy,
    // since it is returned and outlives the parameter.
    auto refused = [](bool value) {
        return [value](const ReadError& e) {
            engine::Log::Error(fmt::format("GameSettings: {}; using {}", e.what(), value));
        };
    };
    engine::json::ReadMember(r, "IsUsingLevelScene", s.IsUsingLevelScene, refused(defaults.IsUsingLevelScene));
    engine::json::ReadMember(r, "isDebugBuild", s.isDebugBuild, refused(defaults.isDebugBuild));
    return s;
}

std::shared_ptr<GameSettingsSO> GameSettings::GameSettingsSo() {
    std::shared_ptr<GameSettingsSO>& asset = Loaded();
    if (asset) return asset;
    std::optional<nlohmann::json> j = engine::Resources::LoadJson(SETTINGSFILEPATH);
    // A failure is not remembered, so each later access tries the resource again and logs again
    // until it loads.
    if (!j || !j->is_object()) {
        engine::Log::Error(
            "GameSettings: the resource \"GameSettings\" is missing or not an object; no scene can be loaded");
        return nullptr;
    }
    asset = std::make_shared<GameSettingsSO>(GameSettingsSO::FromJson(*j));
    return asset;
}

std::shared_ptr<SceneManagement::SceneLoadSettingsSO> GameSettings::SelectedSceneLoadSettings() {
    auto so = GameSettingsSo();
    // Null covers two cases the caller cannot tell apart: the asset is missing, or it gives no
    // scene lists.
    return so ? so->SelectedSceneLoadSettings : nullptr;
}

void GameSettings::SetSelectedSceneLoadSettings(std::shared_ptr<SceneManagement::SceneLoadSettingsSO> settings) {
    // Changes the shared asset in memory and writes nothing back to content; without an asset the
    // call does nothing.
    if (auto so = GameSettingsSo()) so->SelectedSceneLoadSettings = std::move(settings);
}

bool GameSettings::IsUsingLevelScene() {
    auto so = GameSettingsSo();
    return so && so->IsUsingLevelScene;
}

void GameSettings::SetIsUsingLevelScene(bool value) {
    if (auto so = GameSettingsSo()) so->IsUsingLevelScene = value;
}

// Anyone still holding the old pointer keeps the old object. Values set through the setters are
// gone for the next reader, who gets what content says.
void GameSettings::Unload() { Loaded().reset(); }

} // namespace CV::Velk
