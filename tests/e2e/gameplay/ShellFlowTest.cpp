// The game shell end to end on the headless device: the start scene and its start-up, the panels'
// buttons tapped through the pointer, the level flow from scene to scene, the settings panel and
// the level map, checked as a player would see them.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devices/headless/HeadlessDevice.h"
#include "engine/Engine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/io/KeyValueStore.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UI.h"
#include "engine/world/Physics.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/board/BoardEvents.h"
#include "game/board/Level.h"
#include "game/feedback/AudioManager.h"
#include "game/feedback/HapticManager.h"
#include "game/level/ShellScenes.h"
#include "game/progress/StoredKeys.h"
#include "game/sdk/SdkState.h"
#include "game/shell/GameSettings.h"
#include "game/shell/LevelManager.h"
#include "game/shell/LevelUI.h"
#include "game/shell/SwitchButton.h"
#include "game/shell/UIManager.h"

namespace {

using CV::Velk::UI::UIManager;

// Fixture for a whole game run on a headless device at 60 frames a second. Much of what the shell
// uses is static and outlives a test, so the constructor resets it and the destructor resets part
// of it again. Tests write stored keys first, then call Boot, then step frames by hand: nothing
// moves unless eng runs.
class ShellFlowTest : public ::testing::Test {
protected:
    ShellFlowTest() : device(1.0 / 60.0, {540, 960}), eng(device), store(engine::KeyValueStore::InMemory()) {
        engine::Log::SetConsole(false);
        OrvoSDK::ResetSdkProcessState();
        // From here on preferences go to this fixture's own in-memory store, so no test sees the
        // keys of another. It has to come before the first stored key is written below.
        engine::Prefs::Use(&store);
        feedback::HapticManager::ResetState();
        engine::Random::InitState(3);
        StoredKeys::SetGainInitialPrize(false);
        Main::Scripts::Managers::Level::PlayingLevel = false;
        CV::Velk::SceneManagement::LevelManager::IsLevelPlaying = false;
        CV::Velk::Analytics::AnalyticsManager::ClearReports();
        Main::Scripts::Board::BoardEvents::ClearAll();
        engine::SceneManager::ClearRegistry();
        CV::Velk::GameSettings::Unload();
        loadedId =
            engine::SceneManager::sceneLoaded().Add([this](const std::string& name) { loads.push_back(name); });
        // Only errors and exceptions are kept; other kinds of log line pass unrecorded. The lambda
        // captures this, which is why the destructor must unsubscribe it.
        logId = engine::Log::Subscribe([this](const std::string& text, const std::string&, engine::LogKind kind) {
            if (kind == engine::LogKind::Error || kind == engine::LogKind::Exception) errors.push_back(text);
        });
    }
    ~ShellFlowTest() override {
        engine::Log::Unsubscribe(logId);
        Main::Scripts::Board::BoardEvents::ClearAll();
        engine::SceneManager::ClearRegistry();
        CV::Velk::GameSettings::Unload();
        feedback::HapticManager::ResetState();
        // Prefs holds a pointer to the store member, and members are destroyed right after this
        // body, the store before the engine and the device. Detaching here keeps that pointer from
        // dangling into the next test.
        engine::Prefs::Use(nullptr);
        engine::LayerMask::ResetLayerNames();
        engine::Log::SetConsole(true);
    }

    // The scenes must be registered before one can be loaded by name. A failed ASSERT in a helper
    // like this one returns from the helper only, so the calling test carries on.
    void Boot() {
        ASSERT_TRUE(shell::ShellScenes::Register());
        engine::SceneManager::LoadScene(shell::ShellScenes::kStartScene);
        eng.RunFrames(1);
    }
    std::string Active() const {
        engine::Scene* s = engine::SceneManager::GetActiveScene();
        return s ? s->name() : std::string();
    }
    // The default limit of 600 frames is 10 s of game time, enough to sit out the start scene's
    // minimum stay. Reaching the limit gives false rather than a hang, so callers assert on the
    // result.
    bool RunUntilScene(const std::string& name, int maxFrames = 600) {
        return eng.RunUntil([&] { return Active() == name; }, maxFrames);
    }
    /// The topmost active interface object at a path ("InGameUI/LevelBar"), searched from every
    /// root of the loaded scenes.
    engine::GameObject* Find(const std::string& path) const {
        for (engine::Scene* scene : engine::SceneManager::LoadedScenes())
            for (const auto& root : scene->rootObjects())
                if (engine::GameObject* found = FindBelow(*root, path)) return found;
        return nullptr;
    }
    // Depth-first search. The part before the first slash is compared with this object's name and
    // the rest goes to Transform::Find: "InGameUI/LevelBar" splits into "InGameUI" and "LevelBar".
    // Without a slash the object itself is the match. Otherwise each child is tried with the whole
    // path, so a path may begin at any depth.
    static engine::GameObject* FindBelow(engine::GameObject& go, const std::string& path) {
        const size_t slash = path.find('/');
        if (path.substr(0, slash) == go.name()) {
            engine::Transform* t = slash == std::string::npos ? &go.transform()
                                                              : go.transform().Find(path.substr(slash + 1));
            // A match that is inactive, itself or through a parent, does not count and the search
            // goes on. Tests rely on this: a null result means the player cannot see the object.
            if (t && t->gameObject().activeInHierarchy()) return &t->gameObject();
        }
        for (int i = 0; i < go.transform().childCount(); ++i)
            if (auto* found = FindBelow(go.transform().GetChild(i)->gameObject(), path)) return found;
        return nullptr;
    }
    /// Presses and releases at the centre of the element, through the pointer.
    void Tap(const std::string& path) {
        engine::GameObject* go = Find(path);
        ASSERT_NE(go, nullptr) << path;
        // The rectangle read next must be current: a panel that has just been shown or moved may
        // not have been laid out yet.
        engine::UI::UpdateLayout();
        glm::vec2 at = go->GetComponent<engine::RectTransform>()->ScreenRect().center();
        // Press and release get a frame each, so every Tap moves the game on by two frames. That
        // matters where a test counts frames.
        device.PointerDown(at);
        eng.RunFrames(1);
        device.PointerUp(at);
        eng.RunFrames(1);
    }
    // Looked up afresh on each call, because a scene load replaces the level and a kept pointer
    // would go stale. It can be null while no level is loaded.
    Main::Scripts::Managers::Level* TheLevel() const {
        return engine::FindObjectOfType<Main::Scripts::Managers::Level>();
    }
    // Ends the level directly, without playing the board. The 60 frames are one second, after
    // which the result buttons take taps.
    void Win() {
        ASSERT_NE(TheLevel(), nullptr);
        TheLevel()->SuccessLevel();
        eng.RunFrames(60); // the result screen fades in
    }
    void Lose() {
        ASSERT_NE(TheLevel(), nullptr);
        TheLevel()->FailLevel();
        eng.RunFrames(60);
    }
    int LoadsOf(const std::string& name) const {
        return static_cast<int>(std::count(loads.begin(), loads.end(), name));
    }

    // Declaration order matters: the engine is constructed from the device, so the device must
    // come first and is destroyed last.
    devices::HeadlessDevice device;
    engine::Engine eng;
    engine::KeyValueStore store;
    // Scene names in the order they were loaded. Tests clear it just before the action whose loads
    // they count.
    std::vector<std::string> loads;
    std::vector<std::string> errors;
    engine::Subscription loadedId;
    uint64_t logId = 0;
};

const char* kContinue = "InGameUI/FullscreenSuccess/Card/ContinueButton";
const char* kRetry = "InGameUI/FullscreenFail/Card/RetryButton";

TEST_F(ShellFlowTest, AFreshInstallStartsOnTheStartSceneAndWinsItsWayThroughTheLevels) {
    Boot();
    EXPECT_EQ(Active(), "StartScene");
    auto* loading = Find("SplashCanvas/LoadingText");
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->GetComponent<engine::Text>()->text(), "LOADING.");
    // 31 frames are just over half a second, by which time the text has gained its second dot.
    eng.RunFrames(31);
    EXPECT_EQ(loading->GetComponent<engine::Text>()->text(), "LOADING..");
    // at least 2 s on the start scene
    eng.RunFrames(80);
    // Boot's 1 frame plus 31 plus 80 makes 112 frames, about 1.87 s, still short of the 2 s.
    EXPECT_EQ(Active(), "StartScene");
    ASSERT_TRUE(RunUntilScene("TutorialScene1", 120));
    eng.RunFrames(2);
    EXPECT_EQ(Find("InGameUI/LevelBar/LevelText")->GetComponent<engine::Text>()->text(), "LEVEL 1");
    EXPECT_TRUE(CV::Velk::SceneManagement::LevelManager::IsLevelPlaying);
    EXPECT_EQ(Find(kContinue), nullptr) << "no result screen while playing";

    // tutorials once, then every game scene of the settings, then the first game scene again
    const size_t games = CV::Velk::GameSettings::SelectedSceneLoadSettings()->gameSceneList.size();
    // With a single game scene the last step would go from GameScene1 to GameScene1, and waiting
    // for the name would succeed at once without proving a load.
    ASSERT_GE(games, 2u);
    // Level 1 is already running in TutorialScene1, so entry i is the scene of level i + 2. With
    // three game scenes the list has five entries, for levels 2 to 6, and level 6 is GameScene1
    // again.
    std::vector<std::string> order = {"TutorialScene2"};
    for (size_t g = 1; g <= games; ++g)
        order.push_back("GameScene" + std::to_string(g));
    order.push_back("GameScene1");
    for (size_t i = 0; i < order.size(); ++i) {
        Win();
        // The stored level rises with the win itself, before the continue button is tapped.
        EXPECT_EQ(StoredKeys::CurrentLevel(), static_cast<int>(i) + 2);
        EXPECT_EQ(StoredKeys::ReachedLevel(), static_cast<int>(i) + 2);
        Tap(kContinue);
        ASSERT_TRUE(RunUntilScene(order[i], 30)) << "level " << i + 2;
        eng.RunFrames(2);
        EXPECT_EQ(Find("InGameUI/LevelBar/LevelText")->GetComponent<engine::Text>()->text(),
                  "LEVEL " + std::to_string(i + 2));
    }
    // a plain build has no application id: the SDK says so once and the game plays on its defaults
    EXPECT_EQ(errors, std::vector<std::string>{"(Orvo) APP ID empty"});
}

TEST_F(ShellFlowTest, ALossesRetryReloadsTheSameSceneAndTwoTapsLoadOnce) {
    // Two tutorials come first, so in the first round level n is GameScene n - 2: level 4 opens
    // GameScene2. The keys must be set before Boot, as the start scene goes on to the stored
    // level.
    StoredKeys::SetCurrentLevel(4);
    StoredKeys::SetReachedLevel(4);
    Boot();
    ASSERT_TRUE(RunUntilScene("GameScene2"));
    eng.RunFrames(2);
    Lose();
    EXPECT_FALSE(CV::Velk::SceneManagement::LevelManager::IsLevelPlaying);
    EXPECT_EQ(StoredKeys::CurrentLevel(), 4);
    EXPECT_EQ(StoredKeys::ReachedLevel(), 4);
    // a second result in the same scene changes nothing
    TheLevel()->SuccessLevel();
    EXPECT_EQ(StoredKeys::CurrentLevel(), 4);
    EXPECT_EQ(UIManager::Instance()->shownPanel(), "fail");

    loads.clear();
    engine::GameObject* retry = Find(kRetry);
    ASSERT_NE(retry, nullptr);
    engine::UI::UpdateLayout();
    // The point is taken once, before the loop. Tap would look the button up again and fail if the
    // first press had already removed it.
    glm::vec2 at = retry->GetComponent<engine::RectTransform>()->ScreenRect().center();
    for (int i = 0; i < 2; ++i) { // two taps before the scene has changed
        device.PointerDown(at);
        device.PointerUp(at);
        eng.RunFrames(1);
    }
    eng.RunFrames(10);
    EXPECT_EQ(Active(), "GameScene2");
    EXPECT_EQ(loads, std::vector<std::string>{"GameScene2"});

    // the same with continue after a win
    eng.RunFrames(2);
    // The reloaded scene has a new level object, so a result counts again: the stored level goes
    // from 4 to 5, which is GameScene3.
    Win();
    loads.clear();
    at = Find(kContinue)->GetComponent<engine::RectTransform>()->ScreenRect().center();
    for (int i = 0; i < 2; ++i) {
        device.PointerDown(at);
        device.PointerUp(at);
        eng.RunFrames(1);
    }
    eng.RunFrames(10);
    EXPECT_EQ(loads, std::vector<std::string>{"GameScene3"});
}

TEST_F(ShellFlowTest, TheResultScreenTakesNoTapBeforeItHasFadedIn) {
    Boot();
    ASSERT_TRUE(RunUntilScene("TutorialScene1"));
    eng.RunFrames(2);
    // Calls SuccessLevel directly instead of Win, which would wait out the very fade this test is
    // about.
    TheLevel()->SuccessLevel();
    eng.RunFrames(1);
    Tap(kContinue);
    eng.RunFrames(5);
    EXPECT_EQ(Active(), "TutorialScene1");
    eng.RunFrames(60);
    // The same tap now works, which shows that the earlier one was refused for its timing and not
    // because it missed the button.
    Tap(kContinue);
    EXPECT_TRUE(RunUntilScene("TutorialScene2", 30));
}

TEST_F(ShellFlowTest, SettingsOpenOverTheBoardAndCloseBackToEveryCanvasAsItWas) {
    StoredKeys::SetVibrationState(false);
    Boot();
    ASSERT_TRUE(RunUntilScene("TutorialScene1"));
    eng.RunFrames(2);
    auto ui = UIManager::Instance();
    ASSERT_TRUE(ui);
    const std::vector<bool> before = ui->defaultCanvasValues();
    ASSERT_EQ(before, (std::vector<bool>{true, false}));
    Tap("InGameUI/SettingsButton");
    EXPECT_TRUE(ui->IsFocusingPanel());
    EXPECT_NE(Find("SettingsUI/Card/Title"), nullptr);
    // Panels are switched by the canvas's enabled flag, not by deactivating the object. Find skips
    // inactive objects, yet it returns both canvases here.
    EXPECT_FALSE(Find("InGameUI")->GetComponent<engine::Canvas>()->enabled());
    EXPECT_TRUE(Find("SettingsUI")->GetComponent<engine::Canvas>()->enabled());

    // the vibration switch shows what is stored and stores what it shows
    auto* vibration =
        Find("SettingsUI/Card/VibrationSwitchRow/VibrationSwitch")->GetComponent<CV::Velk::UI::SwitchButton>();
    EXPECT_FALSE(vibration->isOn());
    EXPECT_FALSE(Find("SettingsUI/Card/VibrationSwitchRow/VibrationSwitch/GreenOverlay"));
    const size_t hapticsBefore = device.haptics.size();
    Tap("SettingsUI/Card/VibrationSwitchRow/VibrationSwitch");
    EXPECT_TRUE(vibration->isOn());
    // Read straight from the store with -1 as the default, so a key that was never written cannot
    // pass for a stored 0.
    EXPECT_EQ(store.GetInt("VibrationState", -1), 1);
    EXPECT_GT(device.haptics.size(), hapticsBefore) << "turning vibration on is felt at once";
    Tap("SettingsUI/Card/VibrationSwitchRow/VibrationSwitch");
    EXPECT_EQ(store.GetInt("VibrationState", -1), 0);
    // the sound switch switches sound and music together
    Tap("SettingsUI/Card/SoundSwitchRow/SoundSwitch");
    EXPECT_EQ(store.GetInt("IsSoundEnabled", -1), 0);
    EXPECT_EQ(store.GetInt("IsMusicEnabled", -1), 0);

    Tap("SettingsUI/Card/CloseButton");
    EXPECT_FALSE(ui->IsFocusingPanel());
    EXPECT_TRUE(Find("InGameUI")->GetComponent<engine::Canvas>()->enabled());
    EXPECT_FALSE(Find("SettingsUI")->GetComponent<engine::Canvas>()->enabled());
    EXPECT_EQ(Active(), "TutorialScene1");
}

TEST_F(ShellFlowTest, TheMapReplaysAnOlderLevelWhileTheReachedLevelStays) {
    StoredKeys::SetCurrentLevel(5);
    StoredKeys::SetReachedLevel(5);
    Boot();
    ASSERT_TRUE(RunUntilScene("GameScene3"));
    eng.RunFrames(2);
    Tap("InGameUI/SettingsButton");
    Tap("SettingsUI/Card/LevelMapButton");
    ASSERT_TRUE(RunUntilScene("LevelSelectScene", 30));
    eng.RunFrames(2);

    using CV::Velk::UI::LevelScene::LevelUI;
    std::vector<LevelUI*> entries = engine::FindObjectsOfType<LevelUI>();
    const size_t games = CV::Velk::GameSettings::SelectedSceneLoadSettings()->gameSceneList.size();
    ASSERT_EQ(entries.size(), 2 * games) << "two rounds of the game scenes";
    for (LevelUI* e : entries) {
        // With level 5 reached, levels 1 to 4 show the success panel, 5 the current one and 6
        // upwards the locked one. Each entry is judged by its own levelID, so the order of the
        // search result does not matter.
        const bool locked = e->levelID > 5;
        EXPECT_EQ(e->button->interactable(), !locked) << e->levelID;
        EXPECT_EQ(e->successPanel->activeSelf(), e->levelID < 5) << e->levelID;
        EXPECT_EQ(e->currentLevelPanel->activeSelf(), e->levelID == 5) << e->levelID;
        EXPECT_EQ(e->lockedPanel->activeSelf(), locked) << e->levelID;
    }
    // a locked level takes no tap
    Tap("LevelMapCanvas/Scroll/Content/Level 7/Button");
    eng.RunFrames(5);
    EXPECT_EQ(Active(), "LevelSelectScene");

    loads.clear();
    Tap("LevelMapCanvas/Scroll/Content/Level 2/Button");
    // This tap still finds its button because the map has not been replaced yet. Had it counted, a
    // second load would show up in the list.
    Tap("LevelMapCanvas/Scroll/Content/Level 3/Button");
    ASSERT_TRUE(RunUntilScene("TutorialScene2", 30));
    eng.RunFrames(5);
    EXPECT_EQ(loads, std::vector<std::string>{"TutorialScene2"}) << "the first tap only";
    EXPECT_EQ(StoredKeys::CurrentLevel(), 2);
    EXPECT_EQ(StoredKeys::ReachedLevel(), 5);
    Win();
    // Winning a replayed level moves the current level on by one, but the reached level stays at 5
    // because level 3 is not beyond it.
    EXPECT_EQ(StoredKeys::CurrentLevel(), 3);
    EXPECT_EQ(StoredKeys::ReachedLevel(), 5);
    Tap(kContinue);
    EXPECT_TRUE(RunUntilScene("GameScene1", 30));
}

TEST_F(ShellFlowTest, TheMapScrollsWithADragAndADragIsNoTap) {
    // Level 2 must be unlocked here. A locked entry takes no tap anyway, and the test would then
    // pass without proving anything about drags.
    StoredKeys::SetReachedLevel(3);
    ASSERT_TRUE(shell::ShellScenes::Register());
    engine::SceneManager::LoadScene("LevelSelectScene");
    eng.RunFrames(3);
    auto* scroll = Find("LevelMapCanvas/Scroll")->GetComponent<engine::ScrollRect>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.f);
    engine::GameObject* level2 = Find("LevelMapCanvas/Scroll/Content/Level 2/Button");
    engine::UI::UpdateLayout();
    const glm::vec2 start = level2->GetComponent<engine::RectTransform>()->ScreenRect().center();
    device.PointerDown(start);
    eng.RunFrames(1);
    // Ten moves of 40 pixels, one a frame, carry the pointer 400 pixels up. The release is at the
    // last point, so it adds no jump of its own.
    for (int i = 1; i <= 10; ++i) {
        device.PointerMove(start + glm::vec2(0.f, 40.f * static_cast<float>(i)));
        eng.RunFrames(1);
    }
    device.PointerUp(start + glm::vec2(0.f, 400.f));
    eng.RunFrames(30);
    EXPECT_LT(scroll->verticalNormalizedPosition(), 1.f);
    EXPECT_EQ(Active(), "LevelSelectScene") << "the drag did not press level 2";
    // Level 1 is what an empty store gives; a press on the entry would have stored 2.
    EXPECT_EQ(StoredKeys::CurrentLevel(), 1);
}

} // namespace

namespace {

// Counts every start of the clip since the fixture was made. The tests never clear the device's
// list, so they compare running totals.
int Plays(const devices::HeadlessDevice& device, const std::string& clip) {
    return static_cast<int>(
        std::count_if(device.sounds.begin(), device.sounds.end(), [&](const auto& s) { return s.clip == clip; }));
}

// The game as a player hears it: music from the start, a tap for each button, a switch heard once
// it is on, and the music gone with the sound switch.
TEST_F(ShellFlowTest, MusicPlaysFromTheStartAndButtonsAndSwitchesAreHeard) {
    Boot();
    ASSERT_TRUE(RunUntilScene("TutorialScene1"));
    eng.RunFrames(2);
    ASSERT_EQ(Plays(device, "calm_loop"), 1) << "one loop across the scene load";
    auto audio = feedback::AudioManager::Instance();
    ASSERT_TRUE(audio && audio->MusicSource());
    // The id has to be read while the music plays: once sound is off there is no source to ask,
    // and the id is needed to find it among the stopped ones.
    const uint64_t music = audio->MusicSource()->VoiceId();

    Tap("InGameUI/SettingsButton");
    EXPECT_EQ(Plays(device, "ui_tap"), 1);
    Tap("SettingsUI/Card/SoundSwitchRow/SoundSwitch"); // off: not heard, and the music stops
    EXPECT_EQ(store.GetInt("IsSoundEnabled", -1), 0);
    EXPECT_EQ(Plays(device, "switch_toggle"), 0);
    EXPECT_EQ(Plays(device, "ui_tap"), 1) << "a switch is no plain button";
    EXPECT_FALSE(audio->MusicSource());
    EXPECT_NE(std::find(device.stoppedSources.begin(), device.stoppedSources.end(), music),
              device.stoppedSources.end());
    Tap("SettingsUI/Card/SoundSwitchRow/SoundSwitch"); // on again: heard, and the music is back
    EXPECT_EQ(Plays(device, "switch_toggle"), 1);
    EXPECT_TRUE(audio->MusicSource());
    // Switching sound back on starts the loop as a new play rather than resuming the old one, so
    // the total becomes 2.
    EXPECT_EQ(Plays(device, "calm_loop"), 2);
    Tap("SettingsUI/Card/CloseButton");
    EXPECT_EQ(Plays(device, "ui_tap"), 2);
}

// A lost level ends on the fail sting; a won one on the chord.
TEST_F(ShellFlowTest, ALostLevelStingsAndAWonLevelRingsItsChord) {
    Boot();
    ASSERT_TRUE(RunUntilScene("TutorialScene1"));
    eng.RunFrames(2);
    Lose();
    EXPECT_EQ(Plays(device, "fail_sting"), 1);
    EXPECT_EQ(Plays(device, "success_chord"), 0);
    Tap(kRetry);
    // Retry loads the same scene again, so waiting for its name would succeed at once. A level
    // that is present and playing is the sign of the reload, and the null check covers the frames
    // without one.
    ASSERT_TRUE(eng.RunUntil([&] { return TheLevel() && Main::Scripts::Managers::Level::PlayingLevel; }, 600));
    Win();
    EXPECT_EQ(Plays(device, "success_chord"), 1);
    EXPECT_EQ(Plays(device, "fail_sting"), 1);
}

} // namespace

namespace {

// The haptic and audio managers made by the first level's scene run every frame: the haptic lock
// opens again after 0.05 s, so a second vibration a moment later is felt.
TEST_F(ShellFlowTest, TheServicesMadeWithTheFirstLevelRunEveryFrame) {
    StoredKeys::SetVibrationState(true);
    Boot();
    ASSERT_TRUE(RunUntilScene("TutorialScene1"));
    eng.RunFrames(10);
    const size_t before = device.haptics.size();
    feedback::HapticManager::Haptic(CV::Velk::Haptic::HapticType::Selection);
    eng.RunFrames(10);
    feedback::HapticManager::Haptic(CV::Velk::Haptic::HapticType::Selection);
    // Ten frames are about 0.17 s, well past the 0.05 s lock. If the manager were not updated each
    // frame the lock would stay shut and only the first vibration would be counted.
    EXPECT_EQ(device.haptics.size(), before + 2);
    auto audio = feedback::AudioManager::Instance();
    ASSERT_TRUE(audio);
    EXPECT_TRUE(audio->MusicSource()) << "the music started with the manager's first frame";
}

} // namespace
