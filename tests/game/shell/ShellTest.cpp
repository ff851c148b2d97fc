// The shell's rules without a scene: the level → scene choice, the settings assets read from
// content, the level map's stages, the level manager's numbers, the fill bar and the panels' guards.
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "devices/headless/HeadlessDevice.h"
#include "engine/Engine.h"
#include "engine/base/Log.h"
#include "engine/io/KeyValueStore.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UI.h"
#include "game/board/FGridSo.h"
#include "game/level/LevelScene.h"
#include "game/progress/StoredKeys.h"
#include "game/shell/FillBar.h"
#include "game/shell/GameConfigsSO.h"
#include "game/shell/GameSettings.h"
#include "game/shell/LevelManager.h"
#include "game/shell/LevelOrder.h"
#include "game/shell/LevelUI.h"

namespace {

using namespace CV::Velk::SceneManagement;

// Builds scene lists of any length, numbered from 1; a count of 0 leaves that list empty. Game
// paths carry a folder and the .scene ending while tutorial paths have no ending, so comparing
// with Name() also covers cutting both off.
SceneLoadSettingsSO Lists(int tutorials, int games) {
    SceneLoadSettingsSO s;
    for (int i = 1; i <= tutorials; ++i)
        s.tutorialScenes.emplace_back("Scenes/T" + std::to_string(i));
    for (int i = 1; i <= games; ++i)
        s.gameSceneList.emplace_back("Scenes/Game/G" + std::to_string(i) + ".scene");
    return s;
}

// With 3 tutorials and 5 game scenes, level 13 is the tenth game level; counted from zero that is
// 9, and 9 modulo 5 is 4, the fifth scene G5. Levels below 1 play the first scene.
TEST(SceneOfLevelTest, TutorialsOnceThenTheGameScenesInACycle) {
    struct Case {
        int tutorials, games;
        int32_t level;
        const char* scene;
    };
    // A null scene stands for no scene expected: with 3 tutorials and no game scenes, level 4 has
    // nothing to cycle through.
    for (const Case& c : {Case{3, 5, 1, "T1"}, Case{3, 5, 3, "T3"}, Case{3, 5, 4, "G1"}, Case{3, 5, 8, "G5"},
                          Case{3, 5, 9, "G1"}, Case{3, 5, 13, "G5"}, Case{0, 5, 1, "G1"}, Case{3, 5, 0, "T1"},
                          Case{3, 5, -7, "T1"}, Case{3, 0, 4, nullptr}}) {
        // Kept in a named local because SceneOfLevel returns a pointer; a pointer into a temporary
        // would dangle by the checks below.
        const SceneLoadSettingsSO lists = Lists(c.tutorials, c.games);
        const SceneReference* r = shell::SceneOfLevel(c.level, lists);
        if (!c.scene) {
            EXPECT_EQ(r, nullptr) << c.level;
            continue;
        }
        ASSERT_NE(r, nullptr) << c.level;
        EXPECT_EQ(r->Name(), c.scene) << c.level;
    }
}

TEST(GameSettingsTest, TheShippedAssetsListTheScenesAndTheProductsOwnIdentity) {
    // Drops settings that an earlier test may have loaded or changed, so the values below come
    // from the content.
    CV::Velk::GameSettings::Unload();
    auto lists = CV::Velk::GameSettings::SelectedSceneLoadSettings();
    ASSERT_TRUE(lists);
    ASSERT_EQ(lists->tutorialScenes.size(), 2u);
    EXPECT_EQ(lists->tutorialScenes[0].Name(), "TutorialScene1");
    EXPECT_EQ(lists->tutorialScenes[0].level, "Tutorial1");
    ASSERT_FALSE(lists->gameSceneList.empty());
    EXPECT_EQ(lists->gameSceneList[0].Name(), "GameScene1");
    EXPECT_EQ(lists->levelSelectScene.Name(), "LevelSelectScene");
    // a value set through the properties is what the next reader sees
    CV::Velk::GameSettings::SetIsUsingLevelScene(false);
    EXPECT_FALSE(CV::Velk::GameSettings::IsUsingLevelScene());
    // Unload discards the value set above, and the next reader loads the content's true again. It
    // also keeps the change from reaching later tests.
    CV::Velk::GameSettings::Unload();
    EXPECT_TRUE(CV::Velk::GameSettings::IsUsingLevelScene());

    auto configs = CV::Velk::GameConfigsSO::GetGameConfigsSO();
    ASSERT_TRUE(configs);
    EXPECT_EQ(configs->companyName, "ringboard");
    EXPECT_FALSE(configs->productName.empty());
    EXPECT_FALSE(configs->bundleID.empty());
    EXPECT_EQ(configs->drdBuildNo, 1);
    // A copy by value, so the secret set next does not end up in the shared configs object.
    CV::Velk::GameConfigsSO withSecret = *configs;
    withSecret.grendaGameSecret = "s";
    // CopyOf is no plain copy: it leaves the secret behind but carries ordinary fields such as
    // bundleID over.
    const CV::Velk::GameConfigsSO copy = CV::Velk::GameConfigsSO::CopyOf(withSecret);
    EXPECT_TRUE(copy.grendaGameSecret.empty());
    EXPECT_TRUE(copy.icon.empty());
    EXPECT_EQ(copy.bundleID, configs->bundleID);
}

TEST(SceneReferenceTest, ReadsByNameAndKeepsDefaultsForWhatIsMissing) {
    // The list holds one scene object and the bare number 3, and the object has an unknown key.
    // The number is left out and the key ignored, so one entry remains.
    const auto s = SceneLoadSettingsSO::FromJson(nlohmann::json::parse(
        R"({"gameSceneList": [{"scenePath": "A/B/GameScene7.scene", "level": "Level7"}, 3], "extra": 1})"));
    ASSERT_EQ(s.gameSceneList.size(), 1u);
    EXPECT_EQ(s.gameSceneList[0].Name(), "GameScene7");
    // Converting a reference to text gives the full path with its ending, while Name() gives only
    // the last part without it.
    EXPECT_EQ(static_cast<std::string>(s.gameSceneList[0]), "A/B/GameScene7.scene");
    EXPECT_TRUE(s.tutorialScenes.empty());
    EXPECT_EQ(s.levelSelectScene.Name(), "");
}

TEST(SceneReferenceTest, LevelNameListsMakeTheLevelScenesNumberedInPlayOrder) {
    engine::Log::SetConsole(false);
    std::vector<std::string> problems;
    const auto log = engine::Log::Subscribe([&](const std::string& text, const std::string&, engine::LogKind kind) {
        // Everything above a plain log line counts as a problem, warnings as well as errors.
        if (kind != engine::LogKind::Log) problems.push_back(text);
    });
    const auto s = SceneLoadSettingsSO::FromJson(nlohmann::json::parse(
        R"({"tutorialLevels": ["Intro"], "gameLevels": ["Level1", 3, "", "Level9"],
            "gameSceneList": [{"scenePath": "Other/GameScene5", "level": "Ignored"}]})"));
    // Removed before the checks, since the listener holds a reference to the local problems.
    engine::Log::Unsubscribe(log);
    engine::Log::SetConsole(true);
    ASSERT_EQ(s.tutorialScenes.size(), 1u);
    // The path is made from the position in the list, not from the level's name: Intro is the
    // first tutorial and so gets TutorialScene1.
    EXPECT_EQ(s.tutorialScenes[0].ScenePath(), "Scenes/Tutorial/TutorialScene1");
    EXPECT_EQ(s.TutorialLevels(), std::vector<std::string>{"Intro"});
    // entries that name no level are left out (logged); the numbering follows the levels kept
    ASSERT_EQ(s.gameSceneList.size(), 2u);
    // Level9 stands fourth in the JSON list, but 3 and the empty name are dropped before it, so it
    // is the second level kept and gets GameScene2.
    EXPECT_EQ(s.gameSceneList[1].Name(), "GameScene2");
    EXPECT_EQ(s.GameLevels(), (std::vector<std::string>{"Level1", "Level9"}));
    // two entries that name no level, and the scene list that the names win over
    EXPECT_EQ(problems.size(), 3u);
}

// Gives each test a running engine and an in-memory store behind Prefs, so the stored level
// numbers start empty and no real save is touched.
class ShellStoreTest : public ::testing::Test {
protected:
    ShellStoreTest() : device(1.0 / 60.0), eng(device), store(engine::KeyValueStore::InMemory()) {
        engine::Log::SetConsole(false);
        engine::Prefs::Use(&store);
    }
    ~ShellStoreTest() override {
        // The destructor body runs before the members are destroyed, so Prefs lets go of the store
        // while it still exists.
        engine::Prefs::Use(nullptr);
        engine::Log::SetConsole(true);
    }
    // Declared before the engine because the engine is built on it; members are destroyed in
    // reverse order, so the engine goes first.
    devices::HeadlessDevice device;
    engine::Engine eng;
    engine::KeyValueStore store;
};

// Completing stores the next level as current and raises the reached level only if the new current
// one is higher. Replaying level 2 with 6 reached gives 3 and 6; with current at 1 below the
// maximum and 1 reached, both become the maximum.
TEST_F(ShellStoreTest, CompletingAdvancesTheNumbersAndFailingKeepsThem) {
    struct Case {
        int current, reached, afterCurrent, afterReached;
    };
    constexpr int kMax = std::numeric_limits<int>::max();
    // A stored level of 0 or less is played as level 1 (the next is 2); the last number is played
    // again, never wrapped to a negative one.
    for (const Case& c : {Case{5, 5, 6, 6}, Case{2, 6, 3, 6}, Case{kMax, kMax, kMax, kMax}, Case{kMax - 1, 1, kMax, kMax},
                          Case{std::numeric_limits<int>::min(), 1, 2, 2}, Case{0, 3, 2, 3}, Case{1, 1, 2, 2}}) {
        // Both numbers are written anew for each case, so a case does not depend on the one
        // before.
        StoredKeys::SetCurrentLevel(c.current);
        StoredKeys::SetReachedLevel(c.reached);
        int completes = 0;
        engine::Subscription id = LevelManager::LevelComplete->Add([&completes] { ++completes; });
        LevelManager::StartLevel();
        EXPECT_TRUE(LevelManager::IsLevelPlaying);
        LevelManager::InitLevelComplete();
        // The listener refers to this pass's counter, so it is dropped before the pass ends and is
        // not called by the next one.
        id.Reset();
        EXPECT_EQ(completes, 1);
        EXPECT_FALSE(LevelManager::IsLevelPlaying);
        EXPECT_EQ(StoredKeys::CurrentLevel(), c.afterCurrent);
        EXPECT_EQ(StoredKeys::ReachedLevel(), c.afterReached);
    }
    // Failing is checked on the numbers left by the last case, 2 and 2. A case added at the end of
    // the list with another result changes what the checks below must expect.
    LevelManager::StartLevel();
    LevelManager::InitLevelFail();
    EXPECT_FALSE(LevelManager::IsLevelPlaying);
    EXPECT_EQ(StoredKeys::CurrentLevel(), 2);
    EXPECT_EQ(StoredKeys::ReachedLevel(), 2);
}

TEST(LevelUIStageTest, WonBelowTheReachedLevelCurrentAtItLockedAbove) {
    using CV::Velk::UI::LevelScene::LevelUIController;
    using CV::Velk::UI::LevelScene::LevelUIStage;
    std::vector<LevelUIStage> stages;
    // Ids start at 1 and the vector at 0, so stages[3] belongs to id 4, the reached level.
    for (int id = 1; id <= 10; ++id)
        stages.push_back(LevelUIController::StageOf(id, 4, false));
    EXPECT_EQ(stages[0], LevelUIStage::Success);
    EXPECT_EQ(stages[2], LevelUIStage::Success);
    EXPECT_EQ(stages[3], LevelUIStage::CurrentLevel);
    EXPECT_EQ(stages[4], LevelUIStage::Locked);
    EXPECT_EQ(stages[9], LevelUIStage::Locked);
    // With the last argument true, the comparison with the reached level no longer counts: id 9 is
    // won although only 4 is reached.
    EXPECT_EQ(LevelUIController::StageOf(9, 4, true), LevelUIStage::Success);
}

TEST_F(ShellStoreTest, AnEntryWithAStageOutsideTheThreeIsAnOutOfRangeError) {
    using namespace CV::Velk::UI::LevelScene;
    auto& controller = engine::GameObject::Create("Map").AddComponent<LevelUIController>();
    auto& go = engine::UI::CreateElement("Entry");
    auto& entry = go.AddComponent<LevelUI>();
    // The cast makes a stage value that none of the enumerators has; Setup has to throw instead of
    // showing the entry as one of the known stages.
    EXPECT_THROW(entry.Setup(1, controller, static_cast<LevelUIStage>(7)), std::out_of_range);
}

TEST_F(ShellStoreTest, AFillBarTweensTowardItsShareAndDoesNothingWithoutAMaximum) {
    auto& canvas = engine::UI::CreateElement("Canvas").AddComponent<engine::Canvas>();
    auto& imageGo = engine::UI::CreateElement("Fill", &canvas.transform());
    auto& image = imageGo.AddComponent<engine::Image>();
    image.SetType(engine::Image::Type::Filled);
    CV::Velk::UI::FillBar prototype;
    // The image is set on the prototype because the bar is created from it: the empty fill and the
    // two colours checked below are already in place right after AddComponent.
    prototype.fillImage = engine::Handle<engine::Image>(&image);
    auto& bar = engine::GameObject::Create("Bar").AddComponent<CV::Velk::UI::FillBar>(prototype);
    EXPECT_FLOAT_EQ(image.fillAmount(), 0.f);
    EXPECT_EQ(image.material().GetColor(CV::Velk::UI::FillBar::TopLeftColor), glm::vec4(1.f, 0.f, 0.f, 1.f));
    EXPECT_EQ(image.material().GetColor(CV::Velk::UI::FillBar::BottomRightColor), glm::vec4(0.f, 1.f, 0.f, 1.f));

    bar.SetupFillBar(10.f, true);
    // No frame has run since the setup, so filling the bar here takes effect at once and not
    // through a tween.
    EXPECT_FLOAT_EQ(image.fillAmount(), 1.f);
    bar.ChangeFillBar(5.f, 0.5f);
    // Frames last 1/60 s, so 40 of them are about 0.67 s, enough for the 0.5 s tween to end at 5
    // of 10, a fill of 0.5.
    eng.RunFrames(40);
    EXPECT_NEAR(image.fillAmount(), 0.5f, 1e-4f);

    int completes = 0;
    // Subscribed only now, so the first tween does not count; held in a local declared after the
    // counter, it ends before the counter does.
    const engine::Subscription completing = bar.OnComplete.Add([&completes] { ++completes; });
    bar.SetupFillBar(4.f, false);
    bar.SetFillBar(4.f, 0.2f);
    eng.RunFrames(20);
    EXPECT_NEAR(image.fillAmount(), 1.f, 1e-4f);
    // The bar reaches 4 of 4 within the 20 frames, about 0.33 s for a 0.2 s tween, and reports
    // completion once, not on each frame at full.
    EXPECT_EQ(completes, 1);

    // With a maximum of 0 the share would be 0 divided by 0, which is no number. The fill has to
    // stay at 1 even after 10 frames, longer than the 0.1 s a tween would take.
    bar.maxValue = 0.f;
    bar.UpdateFillBar(0.f, 0.1f);
    eng.RunFrames(10);
    EXPECT_NEAR(image.fillAmount(), 1.f, 1e-4f);
}

} // namespace

namespace {

// A saved board is resumed only under the content it was played on: anything of the level that a
// board depends on gives another fingerprint; the same level read twice gives the same.
TEST(LevelSceneInputTest, TheContentFingerprintFollowsWhatASavedBoardDependsOn) {
    using Main::Scripts::Board::LevelSceneInput;
    using Main::Scripts::Utilities::MatchColor;
    // Builds a new input with its own board on every call; the board is reached through a pointer,
    // so a change made to a copy could otherwise show up in the base as well.
    auto make = [] {
        LevelSceneInput in;
        in.name = "Level2";
        in.board = Main::Scripts::Grid::FGridSo::Rectangle(4, 4, {}, 1.f, std::nullopt, std::nullopt);
        return in;
    };
    const std::string base = make().ContentFingerprint();
    // Two inputs built separately must agree, so nothing that differs between objects, such as an
    // address, may enter the fingerprint.
    EXPECT_EQ(base, make().ContentFingerprint());
    EXPECT_EQ(base.size(), 16u);
    struct Case {
        const char* what;
        std::function<void(LevelSceneInput&)> change;
    };
    // Each case changes one thing on an otherwise equal input, so a part that the fingerprint
    // leaves out is named by its case.
    const Case cases[] = {
        {"a cell made a hole", [](LevelSceneInput& in) { in.board->FTiles[5]->IsActive = false; }},
        {"a bigger board",
         [](LevelSceneInput& in) {
             in.board = Main::Scripts::Grid::FGridSo::Rectangle(5, 4, {}, 1.f, std::nullopt, std::nullopt);
         }},
        {"another tray", [](LevelSceneInput& in) { in.traySlots = 4; }},
        {"other colours",
         [](LevelSceneInput& in) {
             in.levelColors = {MatchColor::Red, MatchColor::Blue};
         }},
        {"a designer holder",
         [](LevelSceneInput& in) {
             in.preplaced.push_back({{1, 1}, {MatchColor::Red}, {}});
         }},
        {"another name", [](LevelSceneInput& in) { in.name = "Level3"; }},
    };
    for (const Case& c : cases) {
        LevelSceneInput in = make();
        c.change(in);
        // Compared with the base alone, not with the other cases.
        EXPECT_NE(in.ContentFingerprint(), base) << c.what;
    }
}

} // namespace
