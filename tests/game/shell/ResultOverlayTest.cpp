// The simple result screen: which scene a level number plays, when the overlay appears after a
// level's end, what it says, and that its click plays on through the scene list.
#include "game/shell/ResultOverlay.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devices/headless/HeadlessDevice.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "game/board/BoardEvents.h"
#include "game/feedback/FeedbackTestSupport.h"
#include "game/shell/StoredKeys.h"

namespace {

using shell::ResultOverlay;

TEST(ResultOverlaySceneChoice, TutorialScenesOnceThenTheGameScenesInACycle) {
    const std::vector<std::string> tutorial = {"T1", "T2"};
    const std::vector<std::string> game = {"G1", "G2", "G3"};
    struct Case {
        int level;
        const char* scene;
    } cases[] = {{1, "T1"}, {2, "T2"}, {3, "G1"}, {5, "G3"}, {6, "G1"}, {11, "G3"}, {0, "T1"}, {-1, "T1"}};
    for (const Case& c : cases) EXPECT_EQ(ResultOverlay::SceneForLevel(c.level, tutorial, game), c.scene) << c.level;
    // without tutorial scenes the game list starts at level 1; an empty list gives nothing
    EXPECT_EQ(ResultOverlay::SceneForLevel(1, {}, game), "G1");
    EXPECT_EQ(ResultOverlay::SceneForLevel(4, {}, game), "G1");
    EXPECT_EQ(ResultOverlay::SceneForLevel(3, tutorial, {}), "");
    EXPECT_EQ(ResultOverlay::SceneForLevel(0, {}, game), "G1");
}

class ResultOverlayTest : public ::testing::Test {
protected:
    ResultOverlayTest() : device(0.1), engine(device), store(engine::KeyValueStore::InMemory()) {
        engine::Log::SetConsole(false);
        engine::Prefs::Use(&store);
        engine::SceneManager::ClearRegistry();
        for (const char* name : {"T1", "G1", "G2"})
            engine::SceneManager::Register(name, [](engine::Scene&) { engine::GameObject::Create("Board"); });
        engine::SceneManager::LoadScene("T1");
        loadListener = engine::SceneManager::sceneLoaded().Add([this](const std::string&) { ++loads; });
    }
    ~ResultOverlayTest() override {
        loadListener.Reset();
        engine::SceneManager::ClearRegistry();
        engine::Prefs::Use(nullptr);
        engine::Log::SetConsole(true);
    }

    ResultOverlay& MakeOverlay() {
        shell::ResultOverlaySettings s;
        s.showDelay = 0.95f; // shown on the tenth frame after the end
        s.fadeSeconds = 0.25f; // clickable three frames later
        return ResultOverlay::Create({"T1"}, {"G1", "G2"}, s);
    }
    void Click() {
        device.PointerDown({270.f, 480.f});
        device.PointerUp({270.f, 480.f});
        engine.Frame();
    }
    std::string ActiveScene() {
        engine::Scene* s = engine::SceneManager::GetActiveScene();
        return s ? s->name() : "";
    }

    devices::HeadlessDevice device; // 0.1 s a frame
    engine::Engine engine;
    engine::KeyValueStore store;
    int loads = 0;
    engine::Subscription loadListener;
};

// A won level: the overlay waits out its delay, fades in (taking no click meanwhile), and a click
// loads the next level's scene; the overlay survives the load and is hidden.
TEST_F(ResultOverlayTest, AfterAWinItAppearsLateAndAClickPlaysTheNextLevel) {
    ResultOverlay& overlay = MakeOverlay();
    engine.Frame();
    EXPECT_FALSE(overlay.visible());
    shell::StoredKeys::SetCurrentLevel(2); // the level flow advances the level before it reports the end
    Main::Scripts::Board::BoardEvents::LevelEnd.Invoke("success");
    engine.RunFrames(9); // 0.9 s
    EXPECT_FALSE(overlay.visible());
    engine.Frame();
    ASSERT_TRUE(overlay.visible());
    EXPECT_EQ(overlay.title()->text(), overlay.settings.wonTitle);
    EXPECT_EQ(overlay.hint()->text(), overlay.settings.wonHint);
    EXPECT_FALSE(overlay.acceptsClick());

    Click(); // still fading in: nothing happens
    EXPECT_TRUE(overlay.visible());
    engine.RunFrames(4);
    EXPECT_EQ(ActiveScene(), "T1");
    ASSERT_TRUE(overlay.acceptsClick());
    EXPECT_EQ(overlay.NextScene(), "G1");
    Click();
    EXPECT_FALSE(overlay.visible());
    engine.RunFrames(2);
    EXPECT_EQ(ActiveScene(), "G1");
    EXPECT_TRUE(overlay.result().empty());

    // the next level's end shows it again, this time lost: a click reloads the same level
    Main::Scripts::Board::BoardEvents::LevelEnd.Invoke("fail");
    engine.RunFrames(15);
    ASSERT_TRUE(overlay.acceptsClick());
    EXPECT_EQ(overlay.title()->text(), overlay.settings.lostTitle);
    EXPECT_EQ(overlay.hint()->text(), overlay.settings.lostHint);
    Click();
    engine.RunFrames(2);
    EXPECT_EQ(ActiveScene(), "G1");
    EXPECT_FALSE(overlay.visible());
}

// Only the first report of a level counts, and a second click before the load is done loads
// nothing more.
TEST_F(ResultOverlayTest, OneResultPerLevelAndOneLoadPerClick) {
    ResultOverlay& overlay = MakeOverlay();
    Main::Scripts::Board::BoardEvents::LevelEnd.Invoke("fail");
    Main::Scripts::Board::BoardEvents::LevelEnd.Invoke("success");
    engine.RunFrames(15);
    ASSERT_TRUE(overlay.visible());
    EXPECT_EQ(overlay.result(), "fail");
    EXPECT_TRUE(overlay.PlayOn());
    EXPECT_FALSE(overlay.PlayOn());
    engine.RunFrames(3);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(ActiveScene(), "T1");
    EXPECT_TRUE(overlay.PlayOn()); // the load is done: a new one may start
    engine.RunFrames(3);
    EXPECT_EQ(loads, 2);
}

TEST_F(ResultOverlayTest, BadResultsAndMissingScenesAreLoggedErrors) {
    feedbacktest::LogLines log;
    ResultOverlay& overlay = MakeOverlay();
    overlay.Show("draw");
    EXPECT_FALSE(overlay.visible());
    EXPECT_EQ(log.Count(engine::LogKind::Error), 1);

    shell::StoredKeys::SetCurrentLevel(2); // G1
    engine::SceneManager::ClearRegistry(); // no scene of that name any more
    overlay.Show("success");
    engine.RunFrames(5);
    EXPECT_FALSE(overlay.PlayOn());
    EXPECT_EQ(log.Count(engine::LogKind::Error), 2);
    EXPECT_TRUE(overlay.visible()); // still there to be clicked once the scene can be found
}

} // namespace
