#include "game/feedback/SoundHaptic.h"

#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "game/feedback/AudioManager.h"
#include "game/feedback/FeedbackTestSupport.h"
#include "game/progress/StoredKeys.h"

namespace {
using feedback::AudioManager;
using feedback::SoundHaptic;
using feedbacktest::FeedbackTest;

class SoundHapticTest : public FeedbackTest {
protected:
    /// A haptic manager and the settings button, both started.
    engine::Button& Make() {
        MakeHapticManager();
        auto& go = engine::GameObject::Create("SoundHaptic");
        auto& button = go.AddComponent<engine::Button>();
        go.AddComponent<SoundHaptic>();
        engine.Frame();
        return button;
    }
    static void ExpectSwitches(bool on) {
        EXPECT_EQ(StoredKeys::VibrationState(), on);
        EXPECT_EQ(AudioManager::IsSoundEnabled(), on);
        EXPECT_EQ(AudioManager::IsMusicEnabled(), on);
    }
};

// Starting with everything on writes the switches on again: the vibration write plays MediumImpact,
// and no RigidImpact follows at start.
TEST_F(SoundHapticTest, StartingWithEverythingOnPlaysOnlyTheMediumImpact) {
    Make();
    ExpectSwitches(true);
    EXPECT_EQ(device.haptics, std::vector<int>{5});
}

TEST_F(SoundHapticTest, StartingWithVibrationOffSwitchesEverythingOff) {
    engine::Prefs::SetInt("VibrationState", 0);
    Make();
    ExpectSwitches(false);
    EXPECT_TRUE(device.haptics.empty());
}

TEST_F(SoundHapticTest, ClickingFlipsTheThreeSwitches) {
    auto& button = Make();
    engine.RunFrames(5); // the start's haptic lock has run out
    button.onClick.Invoke();
    ExpectSwitches(false);
    EXPECT_EQ(device.haptics, std::vector<int>{5});
    engine.RunFrames(5);
    // switching on: VibrationState is stored first and plays MediumImpact; the RigidImpact that
    // follows in the same frame is dropped by the lock
    button.onClick.Invoke();
    ExpectSwitches(true);
    EXPECT_EQ(device.haptics, (std::vector<int>{5, 5}));
}

TEST_F(SoundHapticTest, AClickAfterTheComponentIsGoneDoesNothing) {
    auto& button = Make();
    engine::Destroy(button.gameObject().GetComponent<SoundHaptic>());
    engine.Frame();
    EXPECT_EQ(button.onClick.Count(), 0u);
    button.onClick.Invoke();
    ExpectSwitches(true);
}

} // namespace
