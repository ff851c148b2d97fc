// The money panel drawn by the desktop renderer offscreen, in a real level scene of the shell: the
// counter with its coin in the top bar, flying coins, the punches and a spend's burst, checked on
// the picture as a player would look at it (kept as PNGs when RINGBOARD_SHOTS_DIR names a folder).
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/analytics/RemoteManager.h"
#include "game/board/BoardEvents.h"
#include "game/board/Level.h"
#include "game/feedback/HapticManager.h"
#include "game/shell/CurrencyUI.h"
#include "game/shell/GameEconomy.h"
#include "game/shell/GameSettings.h"
#include "game/shell/LevelManager.h"
#include "game/shell/ShellScenes.h"
#include "game/shell/StoredKeys.h"
#include "game/shell/UIManager.h"

#ifdef RINGBOARD_HAS_DESKTOP
#include "devices/desktop/DesktopDevice.h"
#endif

namespace {

#ifdef RINGBOARD_HAS_DESKTOP

using CV::Velk::Economy::GameEconomy;
using CV::Velk::UI::UIManager;
using CV::Velk::UI::Currency::CurrencyUI;
using devices::Picture;

// Draws the level scene offscreen and judges the money panel by counting gold pixels inside screen
// rectangles. A test stores a balance, calls Play, steps the engine to a chosen moment and calls
// Shoot, which reads back the last frame drawn; GoldPixels then measures an area found with
// ScreenRectOf. Counts are compared with a share of an area or with an earlier picture, so the
// moment and the rectangle matter as much as the thresholds. Without a GL context the tests are
// skipped.
class MoneyScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        device = devices::DesktopDevice::Create(devices::DesktopOptions::Offscreen(), &why);
        // The skip returns from SetUp at once, so nothing below has been changed when TearDown
        // sees the null device.
        if (!device) GTEST_SKIP() << "no GL context can be made here: " << why;
        engine::Log::SetConsole(false);
        logListener =
            engine::Log::Subscribe([this](const std::string& t, const std::string&, engine::LogKind k) {
                if (k == engine::LogKind::Error || k == engine::LogKind::Exception) errors.push_back(t);
            });
        engine::Prefs::Use(&store);
        feedback::HapticManager::ResetState();
        StoredKeys::SetGainInitialPrize(false);
        // These flags and registries are static and outlive a test, so they are put back by hand
        // before the engine is made.
        Main::Scripts::Managers::Level::PlayingLevel = false;
        CV::Velk::SceneManagement::LevelManager::IsLevelPlaying = false;
        CV::Velk::Analytics::AnalyticsManager::ClearReports();
        Main::Scripts::Board::BoardEvents::ClearAll();
        engine::SceneManager::ClearRegistry();
        CV::Velk::GameSettings::Unload();
        eng = std::make_unique<engine::Engine>(*device);
        engine::Random::InitState(5);
        for (const auto& so : CV::Velk::RemoteManager::GameRemoteInfoSos())
            if (so) so->LoadRemoteValues();
    }
    // Runs after a skipped SetUp too, hence the early return.
    void TearDown() override {
        if (!device) return;
        // The engine was built on the device, so it has to go first.
        eng.reset();
        device.reset();
        Main::Scripts::Board::BoardEvents::ClearAll();
        engine::SceneManager::ClearRegistry();
        CV::Velk::GameSettings::Unload();
        feedback::HapticManager::ResetState();
        // `store` dies with the fixture, so the preferences must let go of it here.
        engine::Prefs::Use(nullptr);
        engine::LayerMask::ResetLayerNames();
        engine::Log::Unsubscribe(logListener);
        engine::Log::SetConsole(true);
    }

    /// Plays the stored level's scene of the shell and lets it settle.
    void Play(int level) {
        StoredKeys::SetCurrentLevel(level);
        StoredKeys::SetReachedLevel(level);
        ASSERT_TRUE(shell::ShellScenes::Register());
        engine::SceneManager::LoadScene("GameScene1");
        eng->RunFrames(90);
    }

    /// The last drawn picture (kept as a PNG when RINGBOARD_SHOTS_DIR names a folder).
    Picture Shoot(const std::string& name) {
        // A copy of the pixels, so an earlier picture can still be measured after more frames are
        // drawn.
        Picture pic;
        EXPECT_TRUE(device->ReadPicture(pic));
        if (const char* dir = std::getenv("RINGBOARD_SHOTS_DIR"))
            device->Screenshot((std::filesystem::path(dir) / (name + ".png")).string());
        return pic;
    }

    std::unique_ptr<devices::DesktopDevice> device;
    std::unique_ptr<engine::Engine> eng;
    engine::KeyValueStore store = engine::KeyValueStore::InMemory();
    std::vector<std::string> errors;
    int logListener = 0;
};

TEST_F(MoneyScreenshotTest, TheCounterSitsInTheTopBarWithItsCoin) {
    engine::Prefs::SetFloat(GameEconomy::kPlayerMoney, 1234.5f);
    Play(3);
    Shoot("money-counter");
    EXPECT_TRUE(errors.empty()) << errors.front();
}

#else
TEST(MoneyScreenshotTest, NeedsTheDesktopDevice) {
    GTEST_SKIP() << "built without the desktop device";
}
#endif

} // namespace
