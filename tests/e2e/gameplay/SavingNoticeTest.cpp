// A settings file that cannot be written: the player plays on, and is told once in the run, by a
// toast, that progress is not being saved.
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "e2e/support/ScenarioReading.h"
#include "engine/base/Event.h"
#include "engine/io/Resources.h"
#include "engine/scene/Scene.h"
#include "game/shell/SavingNotice.h"
#include "support/DiskFull.h"
#include "tools/qa/ScenarioRunner.h"

namespace {
using testsupport::DiskFull;

namespace fs = std::filesystem;
using Main::Scripts::QA::ScenarioOptions;
using Main::Scripts::QA::ScenarioResult;
using Main::Scripts::QA::ScenarioRunner;
using json = nlohmann::ordered_json;
using namespace scenariotest;
using ::testing::ElementsAre;

int64_t SceneFrame(const ScenarioResult& r, const std::string& name) {
    for (const json& e : EventsOf(r, "scene"))
        if (e["name"] == name) return e["frame"].get<int64_t>();
    return -1;
}

class SavingNoticeTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "ringboard-not-saving-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    // The shipped start-up, the first tutorial won through the pointer, continue to the second.
    ScenarioResult PlayFirstTutorial() {
        ScenarioOptions options;
        options.dataDir = dir;
        return ScenarioRunner::RunFile(
            engine::Resources::ContentDir().parent_path() / "examples" / "boot-first-tutorial.json", options);
    }
    std::vector<std::string> NoticeToasts(const ScenarioResult& r) {
        std::vector<std::string> out;
        for (const json& e : EventsOf(r, "toast"))
            if (e["text"] == shell::SavingNotice::kText) out.push_back(e["text"]);
        return out;
    }

    fs::path dir;
};

TEST_F(SavingNoticeTest, ASettingsFileThatCannotBeUsedAtStartIsToldOnceOnTheFirstLevel) {
    // A folder where the settings file should be: the store lives in memory from the start, before
    // any scene can show a toast.
    fs::create_directories(dir / "settings.sqlite3" / "inside");
    const ScenarioResult r = PlayFirstTutorial();
    ASSERT_TRUE(r.ran) << r.Text();
    EXPECT_EQ(Snapshot(r, "won")["level"]["state"], "success") << "play goes on without saving";
    ASSERT_THAT(NoticeToasts(r), ElementsAre(shell::SavingNotice::kText)) << r.Text();
    int64_t toldAt = -1;
    for (const json& e : EventsOf(r, "toast"))
        if (e["text"] == shell::SavingNotice::kText) toldAt = e["frame"].get<int64_t>();
    EXPECT_GT(toldAt, SceneFrame(r, "TutorialScene1")) << "on the first scene with toasts";
    EXPECT_LT(toldAt, SceneFrame(r, "TutorialScene1") + 5) << "at once";
    EXPECT_LT(toldAt, SceneFrame(r, "TutorialScene2"));
}

TEST_F(SavingNoticeTest, AWriteRefusedDuringPlayIsToldOnceWhileTheLevelShows) {
    // The disk fills up once the first tutorial is on screen: the file refuses the win's writes.
    std::optional<DiskFull> full;
    engine::Subscription filling = engine::SceneManager::sceneLoaded().Add([&full](const std::string& name) {
        if (name == "TutorialScene1" && !full) full.emplace(1);
    });
    const ScenarioResult r = PlayFirstTutorial();
    full.reset();
    filling.Reset();
    ASSERT_TRUE(r.ran) << r.Text();
    EXPECT_EQ(Snapshot(r, "won")["level"]["state"], "success");
    ASSERT_THAT(NoticeToasts(r), ElementsAre(shell::SavingNotice::kText)) << r.Text();
    int64_t toldAt = -1;
    for (const json& e : EventsOf(r, "toast"))
        if (e["text"] == shell::SavingNotice::kText) toldAt = e["frame"].get<int64_t>();
    EXPECT_GT(toldAt, SceneFrame(r, "TutorialScene1"));
    EXPECT_LT(toldAt, SceneFrame(r, "TutorialScene2")) << "while the level that was not saved shows";
    // The run keeps its progress in memory: continue plays the next level, not the one just won.
    std::vector<std::string> scenes;
    for (const json& e : EventsOf(r, "scene"))
        scenes.push_back(e["name"]);
    EXPECT_THAT(scenes, ElementsAre("StartScene", "TutorialScene1", "TutorialScene2"));
}

TEST_F(SavingNoticeTest, AStoreThatSavesTellsNothing) {
    const ScenarioResult r = PlayFirstTutorial();
    ASSERT_TRUE(r.ran) << r.Text();
    EXPECT_TRUE(NoticeToasts(r).empty()) << r.Text();
    EXPECT_TRUE(fs::is_regular_file(dir / "settings.sqlite3"));
}

} // namespace
