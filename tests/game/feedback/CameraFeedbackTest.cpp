// Camera shake and camera switching, played on a real camera brain.
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/schedule/Time.h"
#include "engine/world/Camera.h"
#include "engine/world/CameraBrain.h"
#include "engine/world/VirtualCamera.h"
#include "game/feedback/CameraManager.h"
#include "game/feedback/CameraShake.h"
#include "game/feedback/FeedbackTestSupport.h"

namespace {
using CV::Velk::CameraControl::CameraManager;
using CV::Velk::Utilities::CameraShake;
using engine::CameraBlendStyle;
using engine::CameraBrain;
using engine::CameraNoise;
using engine::GameObject;
using engine::VirtualCamera;
using feedbacktest::FeedbackTest;

// One frame of the fixture's device, which also steps by 1/32 s. The value is exact in binary, so
// sums of frames carry no rounding: 8 frames are exactly 0.25 s and 32 are exactly 1 s. The frame
// counts below rely on that.
constexpr float kStep = 1.f / 32.f;

class CameraFeedbackTest : public FeedbackTest {
protected:
    // The camera goes on before the brain, on an object tagged as the main camera. Tests read this
    // object's transform to see where the blended and shaken view ends up.
    CameraBrain& MakeBrain() {
        auto& go = GameObject::Create("Main Camera");
        go.SetTag("MainCamera");
        go.AddComponent<engine::Camera>();
        return go.AddComponent<CameraBrain>();
    }
    VirtualCamera& MakeVirtual(const std::string& name, glm::vec3 at) {
        auto& go = GameObject::Create(name);
        go.transform().SetPosition(at);
        return go.AddComponent<VirtualCamera>();
    }
    /// A manager over cameras "Board" (0, 10, 0), "Tray" (16, 10, 0) and "Top" (0, 26, 0).
    CameraManager& MakeManager(CameraBrain& brain) {
        auto& go = GameObject::Create("CameraManager");
        // Kept inactive while its fields are filled, because the manager registers its cameras on
        // being enabled. Activating it first would have it start with no brain and an empty list.
        go.SetActive(false);
        auto& m = go.AddComponent<CameraManager>();
        m.cameraBrain = &brain;
        // Order matters: the first record is the one made live on enabling, so "Board" is the
        // starting camera.
        m.virtualCameras = {{"Board", &MakeVirtual("Board", {0, 10, 0})},
                            {"Tray", &MakeVirtual("Tray", {16, 10, 0})},
                            {"Top", &MakeVirtual("Top", {0, 26, 0})}};
        go.SetActive(true);
        return m;
    }
    // Counts the cameras at priority 1, each comparison adding 0 or 1. It dereferences each
    // lookup, so it only suits a manager holding all three tags, as MakeManager builds it.
    int LiveCount(CameraManager& m) {
        int n = 0;
        for (const char* tag : {"Board", "Tray", "Top"})
            n += m.GetCamera(tag)->priority == 1;
        return n;
    }
};

TEST_F(CameraFeedbackTest, ANonSmoothShakeHoldsItsGainForItsDurationThenRests) {
    auto& vc = MakeVirtual("Shaky", {0, 0, 0});
    auto& noise = vc.gameObject().AddComponent<CameraNoise>();
    auto& shake = vc.gameObject().AddComponent<CameraShake>();
    EXPECT_EQ(shake.perlin.get(), &noise);
    EXPECT_FLOAT_EQ(noise.amplitudeGain, 0.f) << "at rest until shaken";
    int completed = 0;
    const engine::Subscription listening0 = shake.OnComplete.Add([&] { ++completed; });
    engine.Frame();

    // This form of Shake takes a gain, a duration and a smooth flag, but no frequency. A value
    // other than the resting 1 shows that the shake leaves it alone while it runs and resets it at
    // the end.
    noise.frequencyGain = 3.f;
    shake.Shake(2.f, 1.f, false);
    // the first second of frames (less the one the shake began in) holds the full gain
    for (int k = 1; k <= 30; ++k) {
        engine.Frame();
        ASSERT_FLOAT_EQ(noise.amplitudeGain, 2.f) << "frame " << k;
    }
    // The 31st frame. With the step taken off in the call, that makes 32 steps of 1/32 s, the
    // whole second.
    engine.Frame();
    EXPECT_FLOAT_EQ(noise.amplitudeGain, 0.f) << "one second after the shake";
    EXPECT_FLOAT_EQ(noise.frequencyGain, 3.f);
    // The amplitude drops to 0 one frame before the frequency returns to 1, so the end takes this
    // extra frame.
    engine.Frame();
    EXPECT_FLOAT_EQ(noise.frequencyGain, 1.f) << "the gains back at rest";
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(shake.isShaking());
}

TEST_F(CameraFeedbackTest, ASmoothShakeFadesLinearlyAndAFrequencyShakeSetsTheSpeed) {
    auto& vc = MakeVirtual("Shaky", {0, 0, 0});
    auto& noise = vc.gameObject().AddComponent<CameraNoise>();
    auto& shake = vc.gameObject().AddComponent<CameraShake>();
    engine.Frame();
    // With three numbers the arguments are amplitude, frequency and duration, and the fade is
    // smooth without being asked for. The frequency applies at once, before a frame runs.
    shake.Shake(4.f, 5.f, 0.5f);
    EXPECT_FLOAT_EQ(noise.frequencyGain, 5.f);
    // 0.5 s of 1/32 s frames; one frame's worth came off in the call
    EXPECT_NEAR(noise.amplitudeGain, 4.f * (1.f - kStep / 0.5f), 1e-5f);
    // One step in the call and seven here make 8/32 = 0.25 s of the 0.5 s, so the gain is 4 * (1 -
    // 0.5) = 2. The eight frames after that bring it to 16 steps and 0.
    engine.RunFrames(7);
    EXPECT_NEAR(noise.amplitudeGain, 2.f, 1e-5f) << "halfway, half the gain";
    engine.RunFrames(8);
    EXPECT_NEAR(noise.amplitudeGain, 0.f, 1e-6f);
    engine.Frame();
    EXPECT_FLOAT_EQ(noise.frequencyGain, 1.f);
}

TEST_F(CameraFeedbackTest, AShakeMovesTheCameraAndLeavesItExactlyWhereItWas) {
    auto& brain = MakeBrain();
    auto& vc = MakeVirtual("Board", {0, 10, -5});
    auto& shake = vc.gameObject().AddComponent<CameraShake>(); // finds no noise: adds the default
    ASSERT_TRUE(shake.perlin);
    engine.Frame();
    EXPECT_EQ(brain.transform().position(), glm::vec3(0, 10, -5));
    // 0.25 s is 8 steps. One goes in the call and six in the loop, so the shake is still running
    // each time the loop samples it.
    shake.Shake(3.f, 0.25f, true);
    float moved = 0.f;
    for (int k = 0; k < 6; ++k) {
        engine.Frame();
        // The largest offset is kept because the noise may pass close to zero in a single frame.
        moved = std::max(moved, glm::length(brain.transform().position() - glm::vec3(0, 10, -5)));
    }
    EXPECT_GT(moved, 0.f);
    engine.RunFrames(6);
    // Compared exactly, not nearly: the shake has to be an offset laid over the camera's position.
    // An offset accumulated into that position would leave a small drift behind.
    EXPECT_EQ(brain.transform().position(), glm::vec3(0, 10, -5));
}

TEST_F(CameraFeedbackTest, SwitchingOffTheShakerStopsTheShake) {
    auto& vc = MakeVirtual("Shaky", {0, 0, 0});
    auto& noise = vc.gameObject().AddComponent<CameraNoise>();
    auto& shake = vc.gameObject().AddComponent<CameraShake>();
    engine.Frame();
    shake.Shake(2.f, 3.f, false);
    engine.RunFrames(3);
    // Only 3 of the shake's 96 frames have run, so the zeros below come from the switching off and
    // not from the shake's own end. They hold at once, with no frame in between.
    shake.SetEnabled(false);
    EXPECT_FLOAT_EQ(noise.amplitudeGain, 0.f);
    EXPECT_FLOAT_EQ(shake.shakeTimer, 0.f);
    EXPECT_FALSE(shake.isShaking());
}

TEST_F(CameraFeedbackTest, AShakeAskedOfASwitchedOffShakerLeavesTheCameraOnItsSpot) {
    auto& brain = MakeBrain();
    auto& vc = MakeVirtual("Board", {0, 10, -5});
    auto& noise = vc.gameObject().AddComponent<CameraNoise>();
    auto& shake = vc.gameObject().AddComponent<CameraShake>();
    int completed = 0;
    const engine::Subscription listening = shake.OnComplete.Add([&] { ++completed; });
    engine.Frame();
    shake.SetEnabled(false);
    noise.frequencyGain = 1.f;
    // Amplitude 2, frequency 3, 0.5 s, not smooth. The disabled shaker must refuse the whole
    // request: if it set the gains, no update would run to bring them back and the camera would
    // keep shaking.
    shake.Shake(2.f, 3.f, 0.5f, false);
    EXPECT_FLOAT_EQ(noise.amplitudeGain, 0.f);
    EXPECT_FLOAT_EQ(noise.frequencyGain, 1.f);
    EXPECT_FALSE(shake.isShaking());
    // 40 frames are 1.25 s, well past the 0.5 s asked for.
    engine.RunFrames(40);
    EXPECT_EQ(brain.transform().position(), glm::vec3(0, 10, -5));
    // switched on again, long after the shake would have ended: still at rest
    shake.SetEnabled(true);
    engine.RunFrames(10);
    EXPECT_FLOAT_EQ(noise.amplitudeGain, 0.f);
    EXPECT_EQ(brain.transform().position(), glm::vec3(0, 10, -5));
    // A refused shake never began, so it must not report completion either, even after the shaker
    // is enabled again.
    EXPECT_EQ(completed, 0);
    // and a shake asked of it now runs and ends as usual
    shake.Shake(2.f, 0.25f, true);
    engine.RunFrames(12);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(brain.transform().position(), glm::vec3(0, 10, -5));
}

TEST_F(CameraFeedbackTest, EnablingMakesTheFirstRecordLiveAndASecondEnablingRegistersAgain) {
    auto& brain = MakeBrain();
    auto& m = MakeManager(brain);
    EXPECT_EQ(m.currentCameraTag(), "Board");
    EXPECT_EQ(m.GetCamera("Board")->priority, 1);
    EXPECT_EQ(m.GetCamera("Tray")->priority, 0);
    // Looking up an unknown tag gives an empty result, while switching to one throws, as checked
    // at the end of this test.
    EXPECT_FALSE(m.GetCamera("Nowhere"));
    engine.Frame();
    EXPECT_EQ(brain.transform().position(), glm::vec3(0, 10, 0));

    m.SetEnabled(false);
    m.SetEnabled(true); // the same tags again: no fault, still one live camera
    EXPECT_EQ(LiveCount(m), 1);
    EXPECT_THROW(m.AssignCamera("Nowhere"), std::invalid_argument);
}

TEST_F(CameraFeedbackTest, ACameraSwitchBlendsOverItsTime) {
    auto& brain = MakeBrain();
    auto& m = MakeManager(brain);
    engine.Frame();
    std::vector<std::string> events;
    const engine::Subscription listening1 =
        m.StartCameraBlend.Add([&] { events.push_back("start " + std::to_string(engine::Time::frameCount())); });
    const engine::Subscription listening2 =
        m.EndCameraBlend.Add([&] { events.push_back("end " + std::to_string(engine::Time::frameCount())); });

    // Blend time 1 s after a delay of 0.25 s, which is 8 frames. Seven frames reach only 0.21875
    // s, so nothing has moved yet and the eighth starts the blend.
    m.AssignCamera("Tray", 1.f, 0.25f, CameraBlendStyle::Linear);
    engine.RunFrames(7); // the delay, in real time: it ends in the frame whose clock reaches it
    EXPECT_FALSE(m.IsBlending);
    EXPECT_EQ(brain.transform().position(), glm::vec3(0, 10, 0));
    engine.Frame();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(m.IsBlending);
    EXPECT_TRUE(brain.IsBlending());
    // The manager hands the style and time to the brain through its default blend, then swaps the
    // priorities; the brain does the moving.
    EXPECT_EQ(brain.defaultBlend.style, CameraBlendStyle::Linear);
    EXPECT_FLOAT_EQ(brain.defaultBlend.time, 1.f);
    EXPECT_EQ(m.GetCamera("Tray")->priority, 1);
    EXPECT_EQ(m.GetCamera("Board")->priority, 0);
    // 16 of the blend's 32 frames: halfway from x = 0 to x = 16 is 8.
    engine.RunFrames(16);
    EXPECT_NEAR(brain.transform().position().x, 8.f, 1e-4f) << "halfway through the blend";
    engine.RunFrames(16);
    EXPECT_NEAR(brain.transform().position().x, 16.f, 1e-5f);
    EXPECT_FALSE(brain.IsBlending());
    EXPECT_FALSE(m.IsBlending);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(m.currentCameraTag(), "Tray");
    EXPECT_EQ(LiveCount(m), 1);
}

TEST_F(CameraFeedbackTest, ASecondSwitchStopsTheFirstWhereItIs) {
    auto& brain = MakeBrain();
    auto& m = MakeManager(brain);
    engine.Frame();
    int starts = 0, ends = 0;
    const engine::Subscription listening3 = m.StartCameraBlend.Add([&] { ++starts; });
    const engine::Subscription listening4 = m.EndCameraBlend.Add([&] { ++ends; });

    m.AssignCamera("Tray", 1.f, 0.f, CameraBlendStyle::Linear);
    engine.RunFrames(17); // one frame for the delay, then halfway to the tray
    EXPECT_NEAR(brain.transform().position().x, 8.f, 1e-4f);
    // Replaces the running switch. The blending flag stays set through the new delay, and the
    // current tag remains "Tray" until that delay of 8 frames is over.
    m.AssignCamera("Top", 0.5f, 0.25f, CameraBlendStyle::Linear);
    EXPECT_TRUE(m.IsBlending) << "the first switch stopped in the middle of its blend";
    engine.RunFrames(7);
    EXPECT_EQ(starts, 1) << "the second waits its own delay";
    EXPECT_EQ(m.currentCameraTag(), "Tray");
    engine.Frame();
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(m.currentCameraTag(), "Top");
    EXPECT_EQ(LiveCount(m), 1);
    engine.RunFrames(16);
    EXPECT_NEAR(brain.transform().position().y, 26.f, 1e-4f);
    EXPECT_NEAR(brain.transform().position().x, 0.f, 1e-4f);
    // The replaced switch raises no end event, so starts and ends need not pair up for a listener.
    EXPECT_EQ(ends, 1) << "only the second switch ended";
    EXPECT_FALSE(m.IsBlending);
}

} // namespace
