// The debug tools on the headless device, through the same panel the desktop device draws: a
// recording DebugUi stands in for the panel library and presses buttons by their labels, so each
// test exercises what a tester's click does in real shell scenes.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devices/headless/HeadlessDevice.h"
#include "engine/Engine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/io/KeyValueStore.h"
#include "engine/scene/Scene.h"
#include "engine/schedule/Time.h"
#include "engine/ui/DebugOverlay.h"
#include "engine/ui/UI.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/board/BoardEvents.h"
#include "game/board/FGrid.h"
#include "game/board/Level.h"
#include "game/board/LevelResume.h"
#include "game/debug/DebugPanel.h"
#include "game/debug/DebugTools.h"
#include "game/feedback/HapticManager.h"
#include "game/level/ShellScenes.h"
#include "game/monetization/AdHooks.h"
#include "game/monetization/AdsSetup.h"
#include "game/monetization/RWManager.h"
#include "game/monetization/SimulatedAdService.h"
#include "game/progress/GameEconomy.h"
#include "game/progress/StoredKeys.h"
#include "game/sdk/RemoteConfigs.h"
#include "game/sdk/RequestQueueSystem.h"
#include "game/sdk/SdkState.h"
#include "game/shell/CurrencyUI.h"
#include "game/shell/GameManager.h"
#include "game/shell/GameSettings.h"
#include "game/shell/LevelManager.h"
#include "game/shell/UIManager.h"

namespace {

using CV::Velk::Debug::DebugTools;
using CV::Velk::Debug::LatticeMarker;
using CV::Velk::Economy::GameEconomy;
using CV::Velk::SceneManagement::GameManager;

// A panel library that draws nothing: it records what the panel showed and answers "pressed" for
// the one button (or switch) it was told to press this frame.
class RecordingUi final : public engine::DebugUi {
public:
    // Compared with the whole label, so "x1" does not press "x0.25". A recorder left without a
    // label just watches what is drawn.
    std::string press;             // label of the button or checkbox to act on
    // Keyed by the field's label. A field that is not listed keeps its value and reports no
    // change.
    std::map<std::string, int> setInts; // number fields to set
    // Filled in drawing order. Labels of checkboxes go into buttons as well, and coloured lines go
    // into texts with the plain ones, so a test need not know which kind of widget the panel used.
    std::vector<std::string> buttons, texts, sections;
    int dots = 0, circles = 0, graphs = 0;
    // Set by the first match and not cleared again, so one recorder gives at most one click. Press
    // relies on it to tell whether the label was on the panel at all.
    bool pressed = false;

    // Answers true whatever the second argument says, so contents that depend on this answer are
    // drawn and their widgets can be recorded and pressed.
    bool Section(std::string_view title, bool) override {
        sections.emplace_back(title);
        return true;
    }
    void Text(std::string_view text) override { texts.emplace_back(text); }
    void ColoredText(std::string_view text, glm::vec4) override { texts.emplace_back(text); }
    // The label is recorded before it is tested, so the pressed button is listed too and a label
    // missing from the list means the button was not drawn.
    bool Button(std::string_view label) override {
        buttons.emplace_back(label);
        return Hit(label);
    }
    void SameLine() override {}
    // Works on the caller's variable: a press flips it in place and returns true, and without a
    // press the value stays untouched.
    bool Checkbox(std::string_view label, bool& value) override {
        buttons.emplace_back(label);
        if (!Hit(label)) return false;
        value = !value;
        return true;
    }
    // A listed field is clamped to the panel's own limits, as typing into it would be: with limits
    // of 1 and 10, a requested 50 arrives as 10. It reports a change even when the new value
    // equals the old one.
    bool InputInt(std::string_view label, int& value, int min, int max) override {
        auto it = setInts.find(std::string(label));
        if (it == setInts.end()) return false;
        value = std::clamp(it->second, min, max);
        return true;
    }
    // Counts calls, not samples, so a test can tell how many graphs one pass of the panel drew.
    void Graph(std::string_view, const std::vector<float>&, float, std::string_view) override { ++graphs; }
    void Separator() override {}
    void Dot(glm::vec2, float, glm::vec4) override { ++dots; }
    void Circle(glm::vec2, float, glm::vec4) override { ++circles; }
    void Label(glm::vec2, std::string_view, glm::vec4) override {}

    // Looks for the part inside each recorded line, so "fps" matches a line that also holds the
    // rate itself.
    bool ShowsText(const std::string& part) const {
        return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(part) != t.npos; });
    }

private:
    // Shared by buttons and checkboxes. After the first match it answers false, so a second widget
    // with the same label in the same pass cannot fire as well or switch a checkbox straight back.
    bool Hit(std::string_view label) {
        if (pressed || label != press) return false;
        pressed = true;
        return true;
    }
};

// Much of what the tools touch is static and shared by the whole process: prefs, board events, the
// scene registry, settings, the time scale. The fixture therefore puts it back to a known state
// both before and after each test, so that the order of the tests does not matter. A new test that
// touches other static state has to restore it itself.
class DebugToolsTest : public ::testing::Test {
protected:
    // The step of 1/60 s turns frame counts into time: 60 frames are one second. The store lives
    // in memory, so each test starts without stored keys and leaves no file behind.
    DebugToolsTest() : device(1.0 / 60.0, {540, 960}), eng(device), store(engine::KeyValueStore::InMemory()) {
        engine::Log::SetConsole(false);
        OrvoSDK::ResetSdkProcessState();
        // Prefs is given a pointer to this fixture's store, which has to stay alive until the
        // destructor takes the pointer back.
        engine::Prefs::Use(&store);
        feedback::HapticManager::ResetState();
        // A fixed seed makes the random draws repeat from run to run.
        engine::Random::InitState(3);
        // Switches off the starting money, so the sums the tests check hold just what they stored
        // and added: 250 plus 1000 is 1250. ResetProgress is later expected to turn it on again.
        StoredKeys::SetGainInitialPrize(false);
        Main::Scripts::Managers::Level::PlayingLevel = false;
        CV::Velk::SceneManagement::LevelManager::IsLevelPlaying = false;
        Main::Scripts::Board::BoardEvents::ClearAll();
        engine::SceneManager::ClearRegistry();
        CV::Velk::GameSettings::Unload();
        engine::Time::SetTimeScale(1.f);
    }
    // Runs after a failed ASSERT as well, since that merely returns from the test body. A test may
    // therefore end paused or with capture on without restoring the time scale first.
    ~DebugToolsTest() override {
        engine::Time::SetTimeScale(1.f);
        Main::Scripts::Board::BoardEvents::ClearAll();
        engine::SceneManager::ClearRegistry();
        CV::Velk::GameSettings::Unload();
        feedback::HapticManager::ResetState();
        OrvoSDK::ResetSdkProcessState();
        // The members are destroyed after this body, so the store still exists here. Without this
        // line Prefs would keep a pointer to a store that is gone.
        engine::Prefs::Use(nullptr);
        engine::Log::SetConsole(true);
    }

    // Gives an empty name while no scene is active, so the polling conditions below compare
    // unequal and wait on instead of following a null pointer.
    static std::string Active() {
        engine::Scene* s = engine::SceneManager::GetActiveScene();
        return s ? s->name() : std::string();
    }
    /// The start scene, then the stored level's scene, settled.
    void Boot() {
        // An ASSERT in a helper returns from the helper alone. A failure here is reported, but the
        // calling test goes on after Boot.
        ASSERT_TRUE(shell::ShellScenes::Register());
        engine::SceneManager::LoadScene(shell::ShellScenes::kStartScene);
        // The grid's presence is the sign that a level scene has been reached from the start
        // scene. The limit of 600 frames is 10 s of stepped time.
        ASSERT_TRUE(eng.RunUntil([] { return engine::FindObjectOfType<Main::Scripts::Grid::FGrid>() != nullptr; }, 600));
        // One more second of frames, so that tests read the scene after its first frames rather
        // than in the middle of them.
        eng.RunFrames(60);
    }
    /// One frame of the panel with `label` pressed; fails when the panel has no such button.
    RecordingUi Press(const std::string& label, std::map<std::string, int> ints = {}) {
        // Each call uses a fresh recorder, so the returned one holds a single pass: what was on
        // the panel in the same frame as the click.
        RecordingUi ui;
        ui.press = label;
        ui.setInts = std::move(ints);
        // Draws the panel directly instead of through the overlay, so it works whether the overlay
        // is open or not. What the click does at once is done when this returns; a scene change
        // needs frames run by the caller.
        CV::Velk::Debug::DrawDebugPanel(tools(), ui);
        EXPECT_TRUE(ui.pressed) << "no button \"" << label << "\" on the panel";
        return ui;
    }
    // Creative capture and the frame history are kept in this object, which belongs to the engine.
    // Most other actions are static functions that need no instance.
    DebugTools& tools() { return DebugTools::Of(eng); }
    // Relies on the UI module's list leaving out canvases that are disabled: the capture tests
    // expect it to drop to 0 and to come back.
    static int EnabledCanvases() {
        return static_cast<int>(engine::Engine::Current().Module<engine::UIModule>().canvases().size());
    }

    // The order matters: the engine is built on the device, so the device is declared first and
    // destroyed last.
    devices::HeadlessDevice device;
    engine::Engine eng;
    engine::KeyValueStore store;
};

TEST_F(DebugToolsTest, ThePanelIsClosedUntilToggledAndTheHeadlessDeviceNeverDrawsIt) {
    DebugTools::Install(eng, false);
    engine::DebugOverlay& overlay = eng.Module<engine::DebugOverlay>();
    EXPECT_FALSE(overlay.open());
    EXPECT_TRUE(overlay.hasPanel());
    RecordingUi ui;
    EXPECT_FALSE(overlay.Draw(ui));
    EXPECT_TRUE(ui.texts.empty()) << "a closed panel draws nothing";

    int drawn = 0;
    // Replaces the installed panel with a counter, so that a single draw by the device during the
    // next frames would show.
    overlay.SetPanel([&](engine::DebugUi&) { ++drawn; });
    overlay.Toggle();
    eng.RunFrames(10);
    EXPECT_EQ(drawn, 0) << "the headless device ignores the panel, open or not";
    // Draw answers whether the overlay is open. Open, it runs the panel once per call, which takes
    // the counter from 0 to 1; closed, it returned false above.
    EXPECT_TRUE(overlay.Draw(ui));
    EXPECT_EQ(drawn, 1);
    overlay.Toggle();
    EXPECT_FALSE(overlay.open());
}

TEST_F(DebugToolsTest, TheDebugBuildFlagOnlyDecidesWhetherThePanelStartsOpen) {
    // The flag is set on the shared settings object that StartsOpen reads. The fixture unloads the
    // settings before and after, so the change does not reach another test.
    auto settings = CV::Velk::GameSettings::GameSettingsSo();
    ASSERT_NE(settings, nullptr);
    settings->isDebugBuild = false;
    EXPECT_FALSE(DebugTools::StartsOpen());
    DebugTools::Install(eng, DebugTools::StartsOpen());
    EXPECT_FALSE(eng.Module<engine::DebugOverlay>().open());
    EXPECT_TRUE(eng.Module<engine::DebugOverlay>().hasPanel()) << "the tools are there in every build";
    settings->isDebugBuild = true;
    EXPECT_TRUE(DebugTools::StartsOpen());
    // Installing a second time on the same engine sets the open state anew: the overlay closed by
    // the first call is open after this one.
    DebugTools::Install(eng, DebugTools::StartsOpen());
    EXPECT_TRUE(eng.Module<engine::DebugOverlay>().open());
}

TEST_F(DebugToolsTest, EachTimeScaleButtonSetsTheGameTimeScale) {
    const std::vector<std::pair<std::string, float>> cases{{"pause", 0.f}, {"x0.25", 0.25f}, {"x0.5", 0.5f},
                                                           {"x1", 1.f},    {"x2", 2.f},      {"x4", 4.f}};
    for (const auto& [label, scale] : cases) {
        // Starts from a scale other than the expected one, so a button that does nothing fails.
        // "x1" would pass from 1, hence the 3.
        engine::Time::SetTimeScale(label == "x1" ? 3.f : 1.f);
        Press(label);
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), scale) << label;
    }
    // the game clock follows: a paused game's time stands still, x4 runs four times as fast
    Press("pause");
    const float before = engine::Time::time();
    // Half a second of frames. At scale 0 each adds nothing to game time, so an exact comparison
    // is possible.
    eng.RunFrames(30);
    EXPECT_FLOAT_EQ(engine::Time::time(), before);
    Press("x4");
    const float start = engine::Time::time();
    eng.RunFrames(60);
    // 60 frames of 1/60 s at scale 4 make 4 s. The tolerance takes up the rounding of 60 float
    // additions.
    EXPECT_NEAR(engine::Time::time() - start, 4.f, 0.01f);

    // Negative and NaN are tried apart because NaN compares false with every bound, so a plain
    // "less than zero" test would let it through.
    EXPECT_FALSE(DebugTools::SetTimeScale(-1.f));
    EXPECT_FALSE(DebugTools::SetTimeScale(std::nanf("")));
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 4.f) << "a refused scale changes nothing";
}

TEST_F(DebugToolsTest, AddMoneyIsTheMoneyPanelsPlainAdd) {
    // Stored before Boot, so the scene and its money counter start from 250.
    engine::Prefs::SetFloat(GameEconomy::kPlayerMoney, 250.f);
    Boot();
    auto* panel = CV::Velk::UI::UIManager::Instance()->CurrencyUI();
    ASSERT_NE(panel, nullptr);
    Press("Add 1K");
    EXPECT_FLOAT_EQ(GameEconomy::PlayerMoney(), 1250.f) << "stored at once";
    // The stored sum changes with the click, while the text gets two seconds of frames to catch
    // up. 1250 is written in the short form "1.25K".
    eng.RunFrames(120);
    EXPECT_EQ(panel->moneyText->text(), "1.25K") << "the counter shows the new amount";

    EXPECT_FALSE(DebugTools::AddMoney(-5.f));
    EXPECT_FALSE(DebugTools::AddMoney(INFINITY));
    EXPECT_FLOAT_EQ(GameEconomy::PlayerMoney(), 1250.f);
}

TEST_F(DebugToolsTest, AddMoneyWithoutAMoneyPanelStoresTheMoney) {
    // No Boot here, so there is no panel to pass the money through. The store starts empty, which
    // makes the result exactly 40.
    EXPECT_TRUE(DebugTools::AddMoney(40.f));
    EXPECT_FLOAT_EQ(GameEconomy::PlayerMoney(), 40.f);
}

TEST_F(DebugToolsTest, JumpToALevelGoesThroughTheSceneFlow) {
    Boot();
    GameManager* flow = GameManager::Instance().get();
    ASSERT_NE(flow, nullptr);
    // The field and the button are answered in one pass of the panel, so "Go" has to act on the 5
    // entered during that same pass.
    Press("Go", {{"level", 5}});
    EXPECT_EQ(StoredKeys::CurrentLevel(), 5);
    // The level number is stored at once, but the scene follows over later frames, so the test has
    // to run the game until a level is up.
    ASSERT_TRUE(eng.RunUntil(
        [] {
            return engine::FindObjectOfType<Main::Scripts::Grid::FGrid>() != nullptr &&
                   Active() != shell::ShellScenes::kStartScene;
        },
        600));
    // Worked out from the level now stored, using the flow's own settings, so the test holds no
    // scene name that would break when the level list changes.
    const auto* expected = GameManager::CurrentLevelScene(*flow->sceneLoadSettingsSo);
    ASSERT_NE(expected, nullptr);
    // Waits for the name because the level left behind has a grid too, so a grid alone does not
    // prove that the jump arrived.
    EXPECT_TRUE(eng.RunUntil([&] { return Active() == expected->Name(); }, 600)) << Active();

    // Levels count from 1. The refusal has to come before anything is stored, or the next line
    // would read 0.
    EXPECT_FALSE(DebugTools::JumpToLevel(0));
    EXPECT_EQ(StoredKeys::CurrentLevel(), 5) << "level 0 is refused";
}

TEST_F(DebugToolsTest, WithoutTheSceneFlowJumpAndLevelMapAreRefused) {
    // Nothing was booted, so there is no GameManager to load a scene. The refused jump must not
    // store the 3 either: the level still reads as 1, its value in an empty store.
    EXPECT_FALSE(DebugTools::JumpToLevel(3));
    EXPECT_FALSE(DebugTools::OpenLevelMap());
    EXPECT_EQ(StoredKeys::CurrentLevel(), 1);
}

TEST_F(DebugToolsTest, TheLevelMapButtonOpensTheLevelMap) {
    Boot();
    Press("Level map");
    EXPECT_TRUE(eng.RunUntil([] { return Active() == "LevelSelectScene"; }, 600)) << Active();
}

TEST_F(DebugToolsTest, ResetProgressForgetsProgressButKeepsTheSwitches) {
    // Puts a value other than the fresh one under each kind of progress key, and under two
    // settings, so that the test can tell a removed key from a kept one.
    StoredKeys::SetCurrentLevel(4);
    StoredKeys::SetReachedLevel(6);
    StoredKeys::SetCurrentLeague(2);
    StoredKeys::IncreasePromptShownCount("shop");
    engine::Prefs::SetFloat(GameEconomy::kPlayerMoney, 900.f);
    engine::Prefs::SetInt("HammerCount", 3);
    engine::Prefs::SetInt("RefreshUnlocked", 1);
    engine::Prefs::SetInt("UpgradeIndex_Income", 4); // the coin bonus bought with the money
    engine::Prefs::SetInt("UpgradeIndex_Add", 2);
    engine::Prefs::SetInt("IsSoundEnabled", 0);
    StoredKeys::SetVibrationState(false);
    Boot();
    Press("Reset progress");
    // Checks for the key itself, since reading a value cannot tell a removed key from one that was
    // set back to its default.
    for (const char* key : {"CurrentLevel", "ReachedLevel", "CurrentLeague", "PlayerMoney", "HammerCount",
                            "RefreshUnlocked", "prompt_shown_count_shop", "UpgradeIndex_Income", "UpgradeIndex_Add"})
        EXPECT_FALSE(engine::Prefs::HasKey(key)) << key;
    EXPECT_EQ(StoredKeys::CurrentLevel(), 1);
    // The fixture set this to false, so true can only come from the reset.
    EXPECT_TRUE(StoredKeys::GainInitialPrize()) << "a fresh game pays its starting money again";
    // The default passed here is 1, so a removed key would read 1. The 0 proves that the stored
    // switch survived.
    EXPECT_EQ(engine::Prefs::GetInt("IsSoundEnabled", 1), 0) << "the settings panel's switches stay";
    EXPECT_FALSE(StoredKeys::VibrationState());
    // the game goes back to the first level's scene
    const auto* first = GameManager::CurrentLevelScene(*GameManager::Instance()->sceneLoadSettingsSo);
    // The level is 1 again by now, so the flow's settings name the first level's scene.
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(eng.RunUntil([&] { return Active() == first->Name(); }, 600)) << Active();
}

TEST_F(DebugToolsTest, TheSavedBoardIsShownAndClearedAndResetProgressDropsItToo) {
    using Main::Scripts::Board::LevelResume;
    // This recorder presses nothing and shows the panel as it looks with an empty store.
    RecordingUi none;
    CV::Velk::Debug::DrawDebugPanel(tools(), none);
    EXPECT_NE(std::find(none.texts.begin(), none.texts.end(), "saved board: none"), none.texts.end());
    EXPECT_EQ(std::find(none.buttons.begin(), none.buttons.end(), "Clear saved board"), none.buttons.end())
        << "nothing to clear";

    // The panel's summary is taken from this text: level 4, moves 12 and blasted 30 become "level
    // 4, 12 moves, 30 rings".
    const std::string state = R"({"format":1,"level":4,"name":"Level2","content":"x","board":[],"tray":[null],)"
                              R"("moves":12,"blasted":30,"holderIndex":9,"tryCount":1,"duration":20.5})";
    engine::Prefs::SetString(LevelResume::kStateKey, state);
    // The recorder keeps both halves of one pass: the line describing the board and the click that
    // cleared it.
    const RecordingUi shown = Press("Clear saved board");
    EXPECT_NE(std::find(shown.texts.begin(), shown.texts.end(), "saved board: level 4, 12 moves, 30 rings"),
              shown.texts.end());
    EXPECT_FALSE(engine::Prefs::HasKey(LevelResume::kStateKey));
    EXPECT_FALSE(DebugTools::ClearSavedLevel()) << "nothing left to clear";

    // Stored again, because the button has just removed it and the reset needs a board to drop.
    // Without Boot this also runs the reset with no scene loaded.
    engine::Prefs::SetString(LevelResume::kStateKey, state);
    DebugTools::ResetProgress();
    EXPECT_FALSE(engine::Prefs::HasKey(LevelResume::kStateKey)) << "a fresh game has no board to resume";
}

TEST_F(DebugToolsTest, PowerUpUnlockDebugUnlocksAndAddsOneUsePerType) {
    // The power-up buttons work on stored keys alone, so no scene is booted. Type 0 is the hammer
    // and type 2 the move swap.
    Press("Hammer +1");
    EXPECT_TRUE(DebugTools::PowerUpUnlocked(0));
    EXPECT_EQ(engine::Prefs::GetInt("HammerUnlocked"), 1);
    EXPECT_EQ(engine::Prefs::GetInt("HammerCount"), 1);
    EXPECT_FALSE(DebugTools::PowerUpUnlocked(1));
    Press("Hammer +1");
    EXPECT_EQ(DebugTools::PowerUpCount(0), 2) << "each press adds one use";
    Press("MoveSwap +1");
    EXPECT_EQ(engine::Prefs::GetInt("MoveSwapUnlocked"), 1);
    EXPECT_EQ(engine::Prefs::GetInt("MoveSwapCount"), 1);
    RecordingUi ui = Press("All +1");
    // The counts add up over the presses: the hammer had 2 and gets 1, type 1 had none and gets
    // its first, the move swap had 1 and gets 1. That gives 3, 1 and 2.
    EXPECT_EQ(DebugTools::PowerUpCount(0), 3);
    EXPECT_EQ(DebugTools::PowerUpCount(1), 1);
    EXPECT_EQ(DebugTools::PowerUpCount(2), 2);
    EXPECT_TRUE(DebugTools::PowerUpUnlocked(1));
    // Valid types are 0 to 2, so 3 and -1 are the nearest values outside on either side.
    EXPECT_FALSE(DebugTools::UnlockPowerUp(3));
    EXPECT_FALSE(DebugTools::UnlockPowerUp(-1));
    RecordingUi after;
    // Draws the power-up section alone into a new recorder, so the line found was written after
    // the last press.
    CV::Velk::Debug::PowerUpUnlockDebug(after);
    EXPECT_TRUE(after.ShowsText("Hammer 3 (unlocked)")) << after.texts.back();
}

TEST_F(DebugToolsTest, CreativeCaptureHidesEveryCanvasAndShowsThemAgain) {
    Boot();
    // Remembered so that switching capture off can be checked to bring back the same number of
    // canvases, not just some.
    const int shown = EnabledCanvases();
    ASSERT_GT(shown, 0);
    // There has to be something to draw beforehand, or the empty list further down would prove
    // nothing.
    ASSERT_FALSE(engine::UI::DrawList().empty());
    Press("Creative capture (hide the interface)");
    EXPECT_TRUE(tools().creativeCapture());
    EXPECT_EQ(EnabledCanvases(), 0);
    // Running frames shows that the hiding lasts and that the game's own updates do not enable a
    // canvas again.
    eng.RunFrames(5);
    EXPECT_TRUE(engine::UI::DrawList().empty()) << "no interface is drawn";
    EXPECT_EQ(EnabledCanvases(), 0);
    Press("Creative capture (hide the interface)");
    EXPECT_FALSE(tools().creativeCapture());
    EXPECT_EQ(EnabledCanvases(), shown);
}

TEST_F(DebugToolsTest, CreativeCaptureStaysOnAcrossASceneLoad) {
    Boot();
    tools().SetCreativeCapture(true);
    // The jump builds a new scene, whose canvases did not exist when capture was switched on.
    // Hiding once at the switch would miss them.
    ASSERT_TRUE(DebugTools::JumpToLevel(3));
    ASSERT_TRUE(eng.RunUntil(
        [] { return StoredKeys::CurrentLevel() == 3 && engine::FindObjectOfType<CV::Velk::UI::UIManager>(); }, 600));
    eng.RunFrames(30);
    EXPECT_EQ(EnabledCanvases(), 0) << "the new scene's interface is hidden too";
    tools().SetCreativeCapture(false);
    // Checks for more than 0 rather than a remembered number, since this is another scene with its
    // own canvases.
    EXPECT_GT(EnabledCanvases(), 0);
}

TEST_F(DebugToolsTest, CreativeCaptureLeavesAnAdOnScreenSoItCanBeClosed) {
    using namespace CVVelk::Monetization;
    Boot();
    AdsSetup::Install(AdsMode::Simulate);
    eng.Frame();
    tools().SetCreativeCapture(true);
    // The ad opens while capture is already on, so its canvas is a new one that capture has to
    // leave alone.
    RWManager::Instance()->GetInterHandler().ShowInterstitial();
    // 240 frames are 4 s. The ad holds the time scale at 0, so its countdown cannot depend on game
    // time.
    eng.RunFrames(4 * 60); // the close button comes after 3 s of real time
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.f) << "the ad holds the game";
    // The cast gives null when another kind of service is installed, and the next line stops the
    // test before it is used.
    auto* service = dynamic_cast<SimulatedAdService*>(AdHooks::Service());
    ASSERT_NE(service, nullptr);
    AdPlaceholder* shown = service->Showing();
    ASSERT_NE(shown, nullptr);
    const auto* canvas = shown->gameObject().GetComponent<engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_TRUE(canvas->enabled()) << "the ad is not the game's interface: capture leaves it shown";
    EXPECT_EQ(EnabledCanvases(), 1) << "the game's own interface stays hidden";
    // the player closes it with the pointer, and the game runs again
    engine::GameObject* close = shown->closeButton.get();
    ASSERT_NE(close, nullptr);
    const glm::vec2 at = close->GetComponent<engine::RectTransform>()->ScreenRect().center();
    // Press and release are given to different frames, so the UI sees the pointer go down on the
    // button before it comes up.
    device.PointerDown(at);
    eng.Frame();
    device.PointerUp(at);
    eng.RunFrames(2);
    EXPECT_EQ(service->Showing(), nullptr);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.f);
    // The fixture does not reset this hook by name, so the test removes the simulated service
    // itself.
    AdHooks::SetService(nullptr);
}

TEST_F(DebugToolsTest, BoardGizmosShowTheLatticeTheHoldersAndTheMergeState) {
    Boot();
    const auto* grid = engine::FindObjectOfType<Main::Scripts::Grid::FGrid>();
    ASSERT_NE(grid, nullptr);
    // No frame runs between finding the grid and this reading, so the markers and the cells
    // compared below describe the same moment.
    const CV::Velk::Debug::BoardGizmos board = DebugTools::ReadBoard();
    ASSERT_TRUE(board.hasGrid);
    EXPECT_TRUE(board.gridInitialised);
    // One marker per cell of the full rectangle, inactive cells included: a grid of 4 by 5 would
    // give 20.
    EXPECT_EQ(board.markers.size(), static_cast<size_t>(grid->width() * grid->height()));
    int free = 0, occupied = 0, inactive = 0;
    for (const LatticeMarker& m : board.markers) {
        const auto* cell = grid->GetFTile(m.x, m.y);
        ASSERT_NE(cell, nullptr);
        // The active flag is tested first, so an inactive cell that is also empty counts as
        // Inactive and not as Free.
        const LatticeMarker::State expected = !cell->IsActive   ? LatticeMarker::State::Inactive
                                              : cell->IsEmpty() ? LatticeMarker::State::Free
                                                                : LatticeMarker::State::Occupied;
        EXPECT_EQ(m.state, expected) << m.x << "," << m.y;
        // Each comparison adds 1 or 0, so the three sums split the markers by state.
        free += m.state == LatticeMarker::State::Free;
        occupied += m.state == LatticeMarker::State::Occupied;
        inactive += m.state == LatticeMarker::State::Inactive;
    }
    EXPECT_GT(free, 0);
    EXPECT_EQ(free + occupied + inactive, static_cast<int>(board.markers.size()));
    ASSERT_FALSE(board.holders.empty());
    int covered = 0;
    for (const auto& h : board.holders) {
        covered += h.cells;
        // Rings and end colours go together: a holder with rings names the colour at both ends,
        // and one without rings leaves both blank.
        EXPECT_EQ(h.rings > 0, !h.start.color.empty());
        EXPECT_EQ(h.rings > 0, !h.end.color.empty());
    }
    // An upper bound, not an equality: a cell may be occupied without being counted under one of
    // the listed holders.
    EXPECT_LE(covered, occupied) << "a cell under a holder is occupied";
    for (const auto& h : board.holders) {
        // A holder is listed with its own lattice position, which has to match a marker that is
        // Occupied.
        auto at = std::find_if(board.markers.begin(), board.markers.end(),
                               [&](const LatticeMarker& m) { return m.x == h.x && m.y == h.y; });
        ASSERT_NE(at, board.markers.end());
        EXPECT_EQ(at->state, LatticeMarker::State::Occupied);
    }
    EXPECT_FALSE(board.hovering) << "nothing is carried";
    EXPECT_TRUE(board.hasMergeManager);
    EXPECT_FALSE(board.merging);
    EXPECT_EQ(CV::Velk::Debug::MarkerColor(LatticeMarker::State::Free), glm::vec4(0, 1, 0, 1));
    EXPECT_EQ(CV::Velk::Debug::MarkerColor(LatticeMarker::State::Occupied), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(CV::Velk::Debug::MarkerColor(LatticeMarker::State::Inactive), glm::vec4(0, 0, 0, 1));

    // drawn over the picture: one dot per lattice point on screen
    RecordingUi ui;
    CV::Velk::Debug::DrawBoardGizmos(ui);
    // The free cells give the lower limit. Dots for markers in other states may come on top.
    EXPECT_GE(ui.dots, free);
    RecordingUi panel;
    CV::Velk::Debug::DrawDebugPanel(tools(), panel);
    EXPECT_TRUE(panel.ShowsText("merge: idle")) << "the merge manager's state is on the panel";
}

TEST_F(DebugToolsTest, TheFrameTimeHistoryKeepsTheLastFramesAndGivesTheRate) {
    DebugTools& t = tools();
    eng.RunFrames(30);
    EXPECT_EQ(t.FrameTimes().size(), 30u);
    // The rate is the inverse of the frame time: steps of 1/60 s give 60.
    EXPECT_NEAR(t.Fps(), 60.f, 0.5f) << "the headless device's fixed 1/60 s step";
    // Ten frames more than the history holds, so the 30 recorded earlier are pushed out and the
    // size check below tests the limit.
    for (size_t i = 0; i < DebugTools::kHistory + 10; ++i)
        t.RecordFrame(i % 2 ? 0.02f : 0.01f);
    // Five times the longest frame recorded in the loop, so this one frame is at once the newest
    // and the worst.
    t.RecordFrame(0.1f);
    const std::vector<float> frames = t.FrameTimes();
    ASSERT_EQ(frames.size(), DebugTools::kHistory);
    EXPECT_FLOAT_EQ(frames.back(), 0.1f) << "newest last";
    EXPECT_FLOAT_EQ(t.WorstFrame(), 0.1f);
    RecordingUi ui;
    CV::Velk::Debug::DrawDebugPanel(t, ui);
    EXPECT_EQ(ui.graphs, 1);
    EXPECT_TRUE(ui.ShowsText("fps"));
}

TEST_F(DebugToolsTest, TheSdkSectionShowsItsQueuesAndRemoteSettings) {
    // The same request goes into both queues, and its count of 2 is what the "tries 2" in the
    // summary line is checked against.
    OrvoSDK::DataModels::OrvoRequest request;
    request.requestType = OrvoSDK::DataModels::OrvoRequest::RequestType::PROGRESSION;
    request.tryCount = 2;
    OrvoSDK::RequestQueueSystem::requestQueue().push_back(request);
    OrvoSDK::RequestQueueSystem::failedRequestQueue().push_back(request);
    OrvoSDK::RemoteConfigs::SetRemoteConfigData({{"level_remote", "{}"}, {"ads_on", "true"}});
    const CV::Velk::Debug::SdkState s = DebugTools::ReadSdk();
    EXPECT_EQ(s.queued, 1u);
    EXPECT_EQ(s.failed, 1u);
    // One line, although each of the two queues holds a request.
    ASSERT_EQ(s.lastRequests.size(), 1u);
    EXPECT_NE(s.lastRequests[0].find("tries 2"), std::string::npos) << s.lastRequests[0];
    ASSERT_EQ(s.remoteSettings.size(), 2u);
    RecordingUi ui;
    CV::Velk::Debug::DrawDebugPanel(tools(), ui);
    EXPECT_TRUE(ui.ShowsText("queue 1, failed 1"));
    EXPECT_TRUE(ui.ShowsText("ads_on = true"));
    // The remote settings are static, so the two entries are removed here to keep them from a
    // later test.
    OrvoSDK::RemoteConfigs::Clear();
}

} // namespace
