// The game's static facades keep their state in the engine: a fresh engine starts with none of an
// earlier engine's flags, listeners, remote settings, haptic state or reports.
#include <gtest/gtest.h>

#include "devices/headless/HeadlessDevice.h"
#include "engine/Engine.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/board/BoardEvents.h"
#include "game/board/Level.h"
#include "game/feedback/HapticManager.h"
#include "game/sdk/RemoteConfigs.h"
#include "game/shell/LevelManager.h"

namespace {

// Every piece of static state is set under one engine, that engine is destroyed, and the same
// state is read under a second one in the same process.
TEST(FreshEngineTest, PlayingFlagsBoardListenersRemoteConfigsAndHapticsStartAfresh) {
    const int owner = 0;
    {
        // The inner block ends the first engine before the second is built; within it the device
        // is declared first, so it outlives the engine that uses it.
        devices::HeadlessDevice device(1.0 / 60.0);
        engine::Engine engine(device);
        Main::Scripts::Managers::Level::PlayingLevel = true;
        CV::Velk::SceneManagement::LevelManager::IsLevelPlaying = true;
        Main::Scripts::Board::BoardEvents::MatchEnd->Add([] {}, &owner);
        OrvoSDK::RemoteConfigs::SetRemoteConfigData({{"Key", "1"}});
        feedback::HapticManager::StartContinuousHaptic(3.f);
        // These two asserts prove that the first engine really held the state; without them the
        // checks below could pass on values that were never set.
        ASSERT_TRUE(Main::Scripts::Managers::Level::PlayingLevel);
        ASSERT_FALSE(Main::Scripts::Board::BoardEvents::MatchEnd->Empty());
    }
    devices::HeadlessDevice device(1.0 / 60.0);
    engine::Engine engine(device);
    EXPECT_FALSE(Main::Scripts::Managers::Level::PlayingLevel);
    EXPECT_FALSE(CV::Velk::SceneManagement::LevelManager::IsLevelPlaying);
    EXPECT_TRUE(Main::Scripts::Board::BoardEvents::MatchEnd->Empty());
    EXPECT_FALSE(OrvoSDK::RemoteConfigs::HasConfigs());
    EXPECT_FALSE(feedback::HapticManager::IsContinuousHapticContinue());
    EXPECT_TRUE(CV::Velk::Analytics::AnalyticsManager::Reports().empty());
}

} // namespace
