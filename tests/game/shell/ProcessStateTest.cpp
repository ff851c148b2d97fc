// The game's process-wide state is put back by the one ResetProcessState.
#include <gtest/gtest.h>

#include "engine/base/ProcessState.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/board/BoardEvents.h"
#include "game/board/Level.h"
#include "game/feedback/HapticManager.h"
#include "game/sdk/RemoteConfigs.h"
#include "game/shell/LevelManager.h"

namespace {

// No engine is created here: the static state is set directly, and one call has to clear it in
// every place checked below.
TEST(GameProcessStateTest, PlayingFlagsBoardListenersRemoteConfigsAndHapticsAreReset) {
    Main::Scripts::Managers::Level::PlayingLevel = true;
    CV::Velk::SceneManagement::LevelManager::IsLevelPlaying = true;
    // Still in scope when the listeners are checked, so an empty list there comes from the reset
    // and not from the owner's end.
    const int owner = 0;
    Main::Scripts::Board::BoardEvents::MatchEnd->Add([] {}, &owner);
    OrvoSDK::RemoteConfigs::SetRemoteConfigData({{"Key", "1"}});
    feedback::HapticManager::StartContinuousHaptic(3.f);

    // The only step between setting and checking; state that this call does not reach would leak
    // into whatever runs next in the process.
    engine::ResetProcessState();

    EXPECT_FALSE(Main::Scripts::Managers::Level::PlayingLevel);
    EXPECT_FALSE(CV::Velk::SceneManagement::LevelManager::IsLevelPlaying);
    EXPECT_TRUE(Main::Scripts::Board::BoardEvents::MatchEnd->Empty());
    EXPECT_FALSE(OrvoSDK::RemoteConfigs::HasConfigs());
    EXPECT_FALSE(feedback::HapticManager::IsContinuousHapticContinue());
    EXPECT_TRUE(CV::Velk::Analytics::AnalyticsManager::Reports().empty());
}

} // namespace
