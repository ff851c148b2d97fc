/*
 * Tests the lock that lets one haptic through and drops the requests made while it is held, along
 * with the presets per platform, continuous haptics and the vibration setting. Requests are static
 * calls and the lock is static state, but it takes a HapticManager object in the scene to run the
 * lock down frame by frame. The headless device records each preset played in `device.haptics`,
 * which the tests compare in order. Tests that loop over cases must reset the static state before
 * each one.
 */
#include "game/feedback/HapticManager.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "engine/schedule/Time.h"
#include "game/feedback/FeedbackTestSupport.h"
#include "game/progress/StoredKeys.h"

namespace {
using CV::Velk::Haptic::HapticType;
using feedback::HapticManager;
using feedbacktest::FeedbackTest;

using HapticManagerTest = FeedbackTest;

TEST_F(HapticManagerTest, ThreeBlastsInOneFramePlayOneHaptic) {
    MakeHapticManager();
    engine.Frame();
    HapticManager::Haptic(HapticType::SoftImpact);
    HapticManager::Haptic(HapticType::SoftImpact);
    HapticManager::Haptic(HapticType::SoftImpact);
    EXPECT_EQ(device.haptics, std::vector<int>{8});
    EXPECT_TRUE(HapticManager::IsLocked());
}

// The lock lasts 0.05 s of real frame time, counted in whole frames, and runs out at time scale 0.
TEST_F(HapticManagerTest, TheLockRunsOutInRealFrameTime) {
    struct Case {
        double step;
        // The smallest whole number of frames that reaches 0.05 s: 1.6 frames at 1/32 s give 2,
        // and 3.2 at 1/64 s give 4. At 1/60 s three frames make just 0.05 s, and the third already
        // releases the lock.
        int framesLocked; // frames after which the next haptic plays
    } cases[] = {{1.0 / 32, 2}, {1.0 / 60, 3}, {0.1, 1}, {1.0 / 64, 4}};
    for (auto c : cases) {
        HapticManager::ResetState();
        device.haptics.clear();
        device.SetStep(c.step);
        engine::Time::SetTimeScale(0.f);
        auto& mgr = MakeHapticManager();
        engine.Frame(); // started
        HapticManager::Haptic(HapticType::Selection);
        int frames = 0;
        // The bound ends the test with a failed count if the lock is never released.
        while (frames < 100) {
            engine.Frame();
            ++frames;
            if (!HapticManager::IsLocked()) break;
            HapticManager::Haptic(HapticType::Selection); // dropped: still locked
        }
        EXPECT_EQ(frames, c.framesLocked) << "step " << c.step;
        EXPECT_EQ(device.haptics, std::vector<int>{0}) << "step " << c.step;
        EXPECT_EQ(mgr.currentTime(), 0.f);
        HapticManager::Haptic(HapticType::Selection);
        EXPECT_EQ(device.haptics, (std::vector<int>{0, 0}));
        // The manager outlives the case unless destroyed, and a second one would then run beside
        // it. The frame lets the destruction take effect.
        engine::Destroy(&mgr.gameObject());
        engine.Frame();
    }
}

TEST_F(HapticManagerTest, WithoutAManagerTheLockNeverClears) {
    HapticManager::Haptic(HapticType::Success);
    // Almost a second, many times the lock's 0.05 s: time alone does not release it.
    engine.RunFrames(30);
    HapticManager::Haptic(HapticType::Success);
    EXPECT_EQ(device.haptics, std::vector<int>{1});
}

TEST_F(HapticManagerTest, VibrationOffDropsRequestsWithoutTakingTheLock) {
    shell::StoredKeys::SetVibrationState(false);
    HapticManager::Haptic(HapticType::HeavyImpact);
    EXPECT_TRUE(device.haptics.empty());
    // The setting is checked before the lock is taken, so a request dropped here cannot block a
    // later one.
    EXPECT_FALSE(HapticManager::IsLocked());
}

TEST_F(HapticManagerTest, AndroidMapsMostTypesToRigidImpact) {
    struct Case {
        HapticType type;
        int android;   // preset played on Android
        int elsewhere; // preset played elsewhere (-1: none)
    } cases[] = {
        {HapticType::Selection, 0, 0},   {HapticType::Success, 7, 1},     {HapticType::Warning, 7, 2},
        {HapticType::Failure, 7, 3},     {HapticType::LightImpact, 4, 4}, {HapticType::MediumImpact, 7, 5},
        {HapticType::HeavyImpact, 7, 6}, {HapticType::RigidImpact, 7, 7}, {HapticType::SoftImpact, 7, 8},
        {HapticType::None, 7, -1},
    };
    for (bool android : {true, false}) {
        device.SetAndroid(android);
        for (auto c : cases) {
            // There is no manager here to release the lock, so without this reset each case after
            // the first would be dropped.
            HapticManager::ResetState();
            device.haptics.clear();
            HapticManager::Haptic(c.type);
            int want = android ? c.android : c.elsewhere;
            EXPECT_EQ(device.haptics, want < 0 ? std::vector<int>{} : std::vector<int>{want})
                << "type " << static_cast<int>(c.type) << (android ? " on Android" : " elsewhere");
            EXPECT_TRUE(HapticManager::IsLocked()); // every type takes the lock, None too
        }
    }
}

TEST_F(HapticManagerTest, AContinuousHapticBlocksOthersUntilItEnds) {
    MakeHapticManager();
    engine.Frame();
    HapticManager::StartContinuousHaptic(0.1f); // 3.2 frames of 1/32 s
    // Time scale 0 shows that the duration runs on real time. Three frames reach 0.094 s of the
    // 0.1 s, and the fourth ends it.
    engine::Time::SetTimeScale(0.f);
    for (int i = 0; i < 3; ++i) {
        HapticManager::Haptic(HapticType::Warning);
        engine.Frame();
    }
    EXPECT_TRUE(device.haptics.empty());
    EXPECT_TRUE(HapticManager::IsContinuousHapticContinue());
    engine.Frame();
    EXPECT_FALSE(HapticManager::IsContinuousHapticContinue());
    EXPECT_LE(HapticManager::ContinuousDurationTime(), 0.f); // not reset when it ends
    HapticManager::Haptic(HapticType::Warning);
    EXPECT_EQ(device.haptics, std::vector<int>{2});
}

TEST_F(HapticManagerTest, TheManagerInitialisesHapticsAndSurvivesSceneLoads) {
    // Scene registrations are shared by the whole process, so they are cleared before the test and
    // again at its end.
    engine::SceneManager::ClearRegistry();
    engine::SceneManager::Register("Start", [](engine::Scene&) {
        engine::GameObject::Create("HapticManager").AddComponent<HapticManager>();
    });
    engine::SceneManager::Register("Level", [](engine::Scene&) {});
    engine::SceneManager::LoadScene("Start");
    EXPECT_EQ(device.hapticInits, 1);
    // The handle would turn empty if loading the next scene destroyed the manager.
    engine::Handle<HapticManager> mgr(engine::FindObjectOfType<HapticManager>());
    ASSERT_TRUE(mgr);
    engine::SceneManager::LoadScene("Level");
    EXPECT_TRUE(mgr);
    // and it still releases the lock
    HapticManager::Haptic(HapticType::Selection);
    // Two frames are 0.0625 s, past the 0.05 s lock, so the second request plays.
    engine.RunFrames(2);
    HapticManager::Haptic(HapticType::Selection);
    EXPECT_EQ(device.haptics, (std::vector<int>{0, 0}));
    engine::SceneManager::ClearRegistry();
}

TEST_F(HapticManagerTest, AValueOutsideTheTypesIsAnError) {
    // The value is rejected before anything is played or locked, so a failed call leaves the next
    // request free to play.
    EXPECT_THROW(HapticManager::Haptic(static_cast<HapticType>(10)), std::out_of_range);
    EXPECT_THROW(HapticManager::Haptic(static_cast<HapticType>(-1)), std::out_of_range);
    EXPECT_TRUE(device.haptics.empty());
    EXPECT_FALSE(HapticManager::IsLocked());
}

} // namespace
