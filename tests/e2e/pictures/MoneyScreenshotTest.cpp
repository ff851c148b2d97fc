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
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/io/KeyValueStore.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UI.h"
#include "engine/world/Physics.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/analytics/RemoteManager.h"
#include "game/board/BoardEvents.h"
#include "game/board/Level.h"
#include "game/feedback/HapticManager.h"
#include "game/level/ShellScenes.h"
#include "game/progress/GameEconomy.h"
#include "game/progress/StoredKeys.h"
#include "game/shell/CurrencyUI.h"
#include "game/shell/GameSettings.h"
#include "game/shell/LevelManager.h"
#include "game/shell/UIManager.h"

#ifdef RINGBOARD_HAS_DESKTOP
#include "devices/desktop/DesktopDevice.h"
#include "e2e/support/Pictures.h"
#endif

namespace {

#ifdef RINGBOARD_HAS_DESKTOP

using CV::Velk::Economy::GameEconomy;
using CV::Velk::UI::UIManager;
using CV::Velk::UI::Currency::CurrencyUI;
using devices::Picture;

// Fixture that gives each test its own engine on an offscreen device. When no device could be
// opened, SetUp and TearDown both return early, so neither touches the global state. Otherwise
// TearDown undoes what SetUp put in place, because prefs, registries and the log switch are static
// and would leak into the next test.
class MoneyScreenshotTest : public picturetest::PictureTest {
protected:
    void SetUp() override {
        OpenDevice();
        if (!device) return;
        engine::Log::SetConsole(false);
        // Prefs keeps a pointer to the fixture's store, so balances written by a test stay in that
        // store. This happens before StartEngine, so the engine comes up with the test's prefs
        // already in use.
        engine::Prefs::Use(&store);
        feedback::HapticManager::ResetState();
        StoredKeys::SetGainInitialPrize(false);
        Main::Scripts::Managers::Level::PlayingLevel = false;
        CV::Velk::SceneManagement::LevelManager::IsLevelPlaying = false;
        CV::Velk::Analytics::AnalyticsManager::ClearReports();
        Main::Scripts::Board::BoardEvents::ClearAll();
        engine::SceneManager::ClearRegistry();
        CV::Velk::GameSettings::Unload();
        StartEngine();
        // A fixed seed makes the random draws repeat from run to run, so pixel counts can be
        // compared with fixed limits.
        engine::Random::InitState(5);
        for (const auto& so : CV::Velk::RemoteManager::GameRemoteInfoSos())
            if (so) so->LoadRemoteValues();
    }
    void TearDown() override {
        if (!device) return;
        // The base class goes first, while the prefs and registries set up for the test are still
        // there. The static state is cleared only afterwards.
        PictureTest::TearDown();
        Main::Scripts::Board::BoardEvents::ClearAll();
        engine::SceneManager::ClearRegistry();
        CV::Velk::GameSettings::Unload();
        feedback::HapticManager::ResetState();
        // The store is a member and dies with the fixture, so the static pointer to it must be
        // dropped here.
        engine::Prefs::Use(nullptr);
        engine::LayerMask::ResetLayerNames();
        engine::Log::SetConsole(true);
    }

    /// Plays the stored level's scene of the shell and lets it settle.
    void Play(int level) {
        // The level keys must be stored before LoadScene, since the scene is told which level to
        // play only through them.
        StoredKeys::SetCurrentLevel(level);
        StoredKeys::SetReachedLevel(level);
        // the level's power-up is known already: no "New power-up!" card over the board
        engine::Prefs::SetInt("HammerUnlocked", 1);
        ASSERT_TRUE(shell::ShellScenes::Register());
        engine::SceneManager::LoadScene("GameScene1");
        eng->RunFrames(90);
    }

    engine::KeyValueStore store = engine::KeyValueStore::InMemory();
    picturetest::ErrorLog log;
    // A reference into log, so it has to be declared after log: members are initialised in
    // declaration order.
    std::vector<std::string>& errors = log.errors;
};

/// Gold pixels (the coin's face, rim or star) in a screen rectangle (bottom-left origin).
int GoldPixels(const Picture& pic, const engine::Rect& r) {
    int n = 0;
    for (int y = static_cast<int>(r.min.y); y < static_cast<int>(r.max.y); ++y)
        for (int x = static_cast<int>(r.min.x); x < static_cast<int>(r.max.x); ++x) {
            // Rectangles may reach past the picture's edge. Pixels outside it are skipped, not
            // clamped, so they add nothing to the count.
            if (x < 0 || y < 0 || x >= pic.width || y >= pic.height) continue;
            // The rectangle counts y upwards but picture rows run from the top, hence the flip: y
            // = 0 reads row height - 1.
            const uint8_t* px = pic.At(x, pic.height - 1 - y);
            // Adds 1 for a strong red with a fair green and little blue. (230, 180, 40) counts;
            // white fails on its blue, and (180, 120, 100) fails because 180 is not above 100 +
            // 90.
            n += px[0] > 170 && px[1] > 100 && px[2] < 110 && px[0] > px[2] + 90;
        }
    return n;
}

// Brings the layout up to date first, so the rectangle matches the current frame. The transform's
// object must have a RectTransform, as the pointer is used unchecked.
engine::Rect ScreenRectOf(engine::Transform& t) {
    engine::UI::UpdateLayout();
    return t.gameObject().GetComponent<engine::RectTransform>()->ScreenRect();
}

TEST_F(MoneyScreenshotTest, TheCounterSitsInTheTopBarWithItsCoin) {
    // The balance is stored before Play so that the panel finds it when the scene loads; 1234.5 is
    // then shown shortened to thousands, as 1.23K.
    engine::Prefs::SetFloat(GameEconomy::kPlayerMoney, 1234.5f);
    Play(3);
    CurrencyUI& panel = *UIManager::Instance()->CurrencyUI();
    const Picture pic = Shoot("money-counter");
    const engine::Rect coin = ScreenRectOf(*panel.target);
    // A disc filling its square covers about 79% of it, so asking for half leaves room for shading
    // and edges. An 80 by 80 rectangle needs more than 3200 gold pixels.
    EXPECT_GT(GoldPixels(pic, coin), static_cast<int>(0.5f * coin.width() * coin.height())) << "a gold coin";
    EXPECT_EQ(panel.moneyText->text(), "1.23K");
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(MoneyScreenshotTest, APunchSwellsTheCoinAndASpendBurstsCoinsBelowIt) {
    engine::Prefs::SetFloat(GameEconomy::kPlayerMoney, 500.f);
    Play(3);
    CurrencyUI& panel = *UIManager::Instance()->CurrencyUI();
    const engine::Rect coin = ScreenRectOf(*panel.target);
    // The rectangle is taken once, with the coin at rest, and widened by 20 pixels a side. Both
    // counts therefore cover the same area, and the swollen coin still has room inside it.
    const int still = GoldPixels(Shoot("money-still"), engine::Rect{coin.min - 20.f, coin.max + 20.f});
    panel.AddMoney(100.f, false);
    eng->RunFrames(3);
    const int punched = GoldPixels(Shoot("money-punch"), engine::Rect{coin.min - 20.f, coin.max + 20.f});
    // At least a fifth more gold: with 1000 pixels at rest, the punched coin must show more than
    // 1200.
    EXPECT_GT(punched, still + still / 5) << "the punch swells the coin";

    eng->RunFrames(30);
    panel.SpendMoney(20.f, true);
    eng->RunFrames(40); // four coins out, falling and spinning below the counter
    // The area stops 10 pixels under the coin, so the counter's own coin is not counted. A coin
    // from (100, 900) to (160, 960) gives (-40, 570) to (300, 890), and GoldPixels skips the
    // negative columns.
    const engine::Rect below{{coin.min.x - 140.f, coin.min.y - 330.f}, {coin.max.x + 140.f, coin.min.y - 10.f}};
    const int bursting = GoldPixels(Shoot("money-spend"), below);
    EXPECT_GT(bursting, 800) << "coins below the counter";
    eng->RunFrames(150);
    // Measured against the burst and not against zero, which tolerates a few gold-looking pixels
    // of the scene behind.
    EXPECT_LT(GoldPixels(Shoot("money-spent"), below), bursting / 10) << "they have faded out";
    // 500 + 100 - 20 = 580; the trailing space is part of the text when no thousands suffix is
    // shown.
    EXPECT_EQ(panel.moneyText->text(), "580 ");
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(MoneyScreenshotTest, TheSuccessCardShowsThePrizeAndItsCoinsFlyToTheCounter) {
    engine::Prefs::SetFloat(GameEconomy::kPlayerMoney, 40.f);
    Play(3);
    engine::FindObjectOfType<Main::Scripts::Managers::Level>()->SuccessLevel();
    eng->RunFrames(60); // the card has faded in and the coins are out
    // This picture and the next are only for looking at; the checks use the last one, 195 frames
    // after the success.
    Shoot("money-success");
    eng->RunFrames(75); // on their way
    Shoot("money-success-flying");
    eng->RunFrames(60);
    const Picture after = Shoot("money-success-landed");
    CurrencyUI& panel = *UIManager::Instance()->CurrencyUI();
    // The stored 40 plus a prize of 100.
    EXPECT_EQ(panel.moneyText->text(), "140 ");
    EXPECT_GT(GoldPixels(after, ScreenRectOf(*panel.target)), 0);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

#else
// Keeps a test of this name in builds without the device, reported as skipped instead of missing.
TEST(MoneyScreenshotTest, NeedsTheDesktopDevice) { GTEST_SKIP() << "built without the desktop device"; }
#endif

} // namespace
