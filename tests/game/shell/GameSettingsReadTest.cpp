// The game settings and the product's identity read from content with a field of the wrong kind:
// the line names the file and the field, the field keeps its default, the rest is read.
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/base/Log.h"
#include "game/shell/GameConfigsSO.h"
#include "game/shell/GameSettings.h"

namespace {

using CV::Velk::GameConfigsSO;
using CV::Velk::GameSettingsSO;
using ::testing::HasSubstr;
using ::testing::Not;

// The error lines written while `read` runs.
std::vector<std::string> ErrorsOf(const std::function<void()>& read) {
    // The listener below captures this vector by reference, so it has to stay alive until
    // Unsubscribe.
    std::vector<std::string> errors;
    // Expected errors stay out of the test output; subscribers still receive the lines while the
    // console is off, which is what the capture relies on.
    engine::Log::SetConsole(false);
    const int id = engine::Log::Subscribe([&](const std::string& text, const std::string&, engine::LogKind kind) {
        // Warnings are collected along with errors, so a size of 1 in the tests below also shows
        // that no extra warning was written.
        if (kind == engine::LogKind::Error || kind == engine::LogKind::Warning) errors.push_back(text);
    });
    read();
    // Unsubscribing comes before the return because the listener refers to a local that is about
    // to go away; the console is then switched back on for later tests.
    engine::Log::Unsubscribe(id);
    engine::Log::SetConsole(true);
    return errors;
}

// Each case feeds one JSON text with a single wrong field to FromJson, then checks three things:
// exactly one line was logged, it contains the expected message, and the settings hold the default
// for that field plus whatever else was readable.
TEST(GameSettingsReadTest, AFieldOfTheWrongKindIsNamedAndKeepsItsDefault) {
    struct Case {
        const char* json;
        // Matched as a substring, so text the reader adds before or after the message does not
        // break the case.
        const char* says;
        std::function<void(const GameSettingsSO&)> check;
    };
    const Case cases[] = {
        {R"({"IsUsingLevelScene": "yes", "isDebugBuild": true})",
         "GameSettings: IsUsingLevelScene: expected true or false, found \"yes\"; using false",
         [](const GameSettingsSO& s) {
             EXPECT_FALSE(s.IsUsingLevelScene);
             // isDebugBuild comes after the faulty field in the JSON text; true here shows that
             // one bad field does not end the reading.
             EXPECT_TRUE(s.isDebugBuild) << "the other fields are read";
         }},
        {R"({"isDebugBuild": 1})", "GameSettings: isDebugBuild: expected true or false, found 1; using false",
         [](const GameSettingsSO& s) { EXPECT_FALSE(s.isDebugBuild); }},
        {R"({"SelectedSceneLoadSettings": [1]})",
         "GameSettings: SelectedSceneLoadSettings: expected an object, found a list of 1",
         [](const GameSettingsSO& s) { EXPECT_EQ(s.SelectedSceneLoadSettings, nullptr); }},
        {R"({"SelectedSceneLoadSettings": {"splashScene": {"scenePath": 7}, "gameLevels": ["Level1"]}})",
         "GameSettings: SelectedSceneLoadSettings.splashScene.scenePath: expected text, found 7; using \"\"",
         [](const GameSettingsSO& s) {
             // A fatal assert leaves only this lambda, which is enough to keep the lines below
             // from dereferencing null.
             ASSERT_NE(s.SelectedSceneLoadSettings, nullptr);
             // The error sits two levels down, yet only scenePath falls back to its empty default:
             // the surrounding object survives and its gameLevels list still yields Level1.
             EXPECT_EQ(s.SelectedSceneLoadSettings->splashScene.scenePath, "");
             EXPECT_EQ(s.SelectedSceneLoadSettings->GameLevels(), std::vector<std::string>{"Level1"});
         }},
        {R"({"SelectedSceneLoadSettings": {"levelSelectScene": "Scenes/Map"}})",
         "GameSettings: SelectedSceneLoadSettings.levelSelectScene: expected a scene reference (an object with "
         "\"scenePath\"), found \"Scenes/Map\"; using no scene",
         [](const GameSettingsSO& s) { EXPECT_EQ(s.SelectedSceneLoadSettings->levelSelectScene.scenePath, ""); }},
        {R"({"SelectedSceneLoadSettings": {"gameLevels": "Level1"}})",
         "GameSettings: SelectedSceneLoadSettings.gameLevels: expected a list of level names, found \"Level1\"; it "
         "names no level",
         [](const GameSettingsSO& s) { EXPECT_TRUE(s.SelectedSceneLoadSettings->gameSceneList.empty()); }},
        {R"({"SelectedSceneLoadSettings": {"tutorialLevels": ["Tutorial1", null, "Tutorial2"]}})",
         "GameSettings: SelectedSceneLoadSettings.tutorialLevels[1]: expected a level name, found null; it is left "
         "out",
         [](const GameSettingsSO& s) {
             // The null at index 1 is dropped and the later name moves up, so two names remain
             // from three entries. The index in the message counts from zero in the list as
             // written, not in the list that is kept.
             EXPECT_EQ(s.SelectedSceneLoadSettings->TutorialLevels(),
                       (std::vector<std::string>{"Tutorial1", "Tutorial2"}));
         }},
        {R"({"SelectedSceneLoadSettings": {"otherScenes": [{"scenePath": "Scenes/A"}, "Scenes/B"]}})",
         "GameSettings: SelectedSceneLoadSettings.otherScenes[1]: expected a scene reference (an object with "
         "\"scenePath\"), found \"Scenes/B\"; it is left out",
         [](const GameSettingsSO& s) { EXPECT_EQ(s.SelectedSceneLoadSettings->otherScenes.size(), 1u); }},
        {R"({"SelectedSceneLoadSettings": {"otherScenes": {"scenePath": "Scenes/A"}}})",
         "GameSettings: SelectedSceneLoadSettings.otherScenes: expected a list of scene references, found an object",
         [](const GameSettingsSO& s) { EXPECT_TRUE(s.SelectedSceneLoadSettings->otherScenes.empty()); }},
        {R"({"SelectedSceneLoadSettings": {"gameSceneList": [{"scenePath": "Scenes/Game/GameScene1", "level": 3}]}})",
         "GameSettings: SelectedSceneLoadSettings.gameSceneList[0].level: expected text, found 3; using \"\"",
         [](const GameSettingsSO& s) {
             // An entry whose level has the wrong kind is still kept, unlike an entry that is no
             // scene reference at all; its name comes from the last part of the path,
             // Scenes/Game/GameScene1 giving GameScene1.
             ASSERT_EQ(s.SelectedSceneLoadSettings->gameSceneList.size(), 1u);
             EXPECT_EQ(s.SelectedSceneLoadSettings->gameSceneList[0].Name(), "GameScene1");
         }},
    };
    for (const Case& c : cases) {
        // All cases share the checks below, so the trace puts the JSON text into a failure message
        // to tell which case broke.
        SCOPED_TRACE(c.json);
        GameSettingsSO read;
        const std::vector<std::string> errors =
            ErrorsOf([&] { read = GameSettingsSO::FromJson(nlohmann::json::parse(c.json)); });
        // Has to be fatal because errors[0] is read next; printing the list shows which lines came
        // in when the count is not 1.
        ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
        EXPECT_THAT(errors[0], HasSubstr(c.says));
        c.check(read);
    }
}

// The same scheme as for the game settings, here for text fields and build numbers. The defaults
// differ by field: drdBuildNo falls back to 1 and iosBuildNo to 0, and the message names the value
// in use.
TEST(GameConfigsReadTest, AFieldOfTheWrongKindIsNamedAndKeepsItsDefault) {
    struct Case {
        const char* json;
        const char* says;
        std::function<void(const GameConfigsSO&)> check;
    };
    const Case cases[] = {
        {R"({"companyName": 12, "productName": "ringboard"})",
         "GameConfigs: companyName: expected text, found 12; using \"ringboard\"",
         [](const GameConfigsSO& c) {
             // The default company name is not empty, so the number 12 gives way to a usable name,
             // whereas version and bundleID below fall back to empty text.
             EXPECT_EQ(c.companyName, "ringboard");
             EXPECT_EQ(c.productName, "ringboard");
         }},
        {R"({"drdBuildNo": -3})",
         "GameConfigs: drdBuildNo: expected a whole number from 0 to 2147483647, found -3; "
         "using 1",
         [](const GameConfigsSO& c) { EXPECT_EQ(c.drdBuildNo, 1); }},
        {R"({"iosBuildNo": 1.5, "drdBuildNo": 7})",
         "GameConfigs: iosBuildNo: expected a whole number from 0 to 2147483647, found 1.5; using 0",
         [](const GameConfigsSO& c) {
             // A fraction is refused, not rounded: 1.5 gives the default 0 and neither 1 nor 2,
             // while drdBuildNo in the same object is read as 7.
             EXPECT_EQ(c.iosBuildNo, 0);
             EXPECT_EQ(c.drdBuildNo, 7);
         }},
        {R"({"iosBuildNo": 4294967296})",
         "GameConfigs: iosBuildNo: expected a whole number from 0 to 2147483647, found 4294967296; using 0",
         [](const GameConfigsSO& c) { EXPECT_EQ(c.iosBuildNo, 0); }},
        {R"({"version": ["0", "1"]})", "GameConfigs: version: expected text, found a list of 2; using \"\"",
         [](const GameConfigsSO& c) { EXPECT_EQ(c.version, ""); }},
        {R"({"bundleID": null})", "GameConfigs: bundleID: expected text, found null; using \"\"",
         [](const GameConfigsSO& c) { EXPECT_EQ(c.bundleID, ""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        GameConfigsSO read;
        const std::vector<std::string> errors =
            ErrorsOf([&] { read = GameConfigsSO::FromJson(nlohmann::json::parse(c.json)); });
        ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
        EXPECT_THAT(errors[0], HasSubstr(c.says));
        c.check(read);
    }
}

// Messages for other fields quote the value found. For this field the line may only tell the name
// and the expected kind, since quoting would copy the secret into the log.
TEST(GameConfigsReadTest, AWronglyTypedSecretIsNamedButNeverWritten) {
    GameConfigsSO read;
    const std::vector<std::string> errors = ErrorsOf(
        [&] { read = GameConfigsSO::FromJson(nlohmann::json::parse(R"({"grendaGameSecret": 918273645})")); });
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr("GameConfigs: grendaGameSecret: expected text"));
    // Checks the digits of the value itself, so the message may be reworded as long as the value
    // stays out of it.
    EXPECT_THAT(errors[0], Not(HasSubstr("918273645")));
    // The wrongly typed value is not turned into text either; the field keeps its empty default.
    EXPECT_EQ(read.grendaGameSecret, "");
}

} // namespace
