/*
 * Checks how virtual cameras, the brain that follows them and their noise behave when the engine
 * is stepped by hand, frame by frame. A test builds a camera with a brain and one or more virtual
 * cameras, changes a priority, and then reads the brain's transform after a known number of
 * frames. The frame length is fixed, so expected positions are worked out from the frame count.
 * The frame in which a switch is noticed shows weight 0, and time counts from the frame after it.
 * Some tests skip the frame loop and ask a camera, a blend definition or the noise function
 * directly.
 */
#include "engine/world/VirtualCamera.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "engine/base/Math.h"
#include "engine/schedule/Time.h"
#include "engine/world/Camera.h"
#include "engine/world/CameraBrain.h"
#include "support/VectorNear.h"

using namespace enginetest;
using engine::Camera;
using engine::CameraBlendStyle;
using engine::CameraBrain;
using engine::CameraNoise;
using engine::GameObject;
using engine::Mathf;
using engine::VirtualCamera;

namespace {

using testsupport::ExpectNear;

// An eighth of a second per frame: a one-second blend takes exactly eight frames, with no
// rounding in the elapsed time.
class VirtualCameraTest : public ::testing::Test {
protected:
    VirtualCameraTest() : device(0.125), engine(device) { engine::Log::SetConsole(false); }
    ~VirtualCameraTest() override { engine::Log::SetConsole(true); }

    // Builds the camera object that the blend moves. With the default arguments a blend is linear
    // over one second, so n frames after the switch frame the weight is n/8.
    CameraBrain& MakeBrain(CameraBlendStyle style = CameraBlendStyle::Linear, float time = 1.f) {
        auto& go = GameObject::Create("Main Camera");
        go.SetTag("MainCamera");
        go.AddComponent<Camera>();
        auto& brain = go.AddComponent<CameraBrain>();
        brain.defaultBlend.style = style;
        brain.defaultBlend.time = time;
        return brain;
    }
    // The priority is written after the component exists, so cameras made with equal priorities
    // rank by the order of these calls.
    VirtualCamera& MakeVirtual(const char* name, glm::vec3 position, int priority) {
        auto& go = GameObject::Create(name);
        go.transform().SetPosition(position);
        auto& vc = go.AddComponent<VirtualCamera>();
        vc.priority = priority;
        return vc;
    }
    glm::vec3 CameraPosition(CameraBrain& brain) { return brain.transform().position(); }

    // Members are built in declaration order and the engine takes the device in its constructor,
    // so the device must stay declared first.
    devices::HeadlessDevice device;
    engine::Engine engine;
};

TEST(CameraBlendDefinitionTest, EachStyleRunsFromZeroToOneWithItsOwnShape) {
    struct Case {
        CameraBlendStyle style;
        float quarter, half, threeQuarters;
    };
    // The values are exact fractions of simple polynomials. HardIn is u³, so a quarter gives
    // 0.015625. EaseInOut is u²(3-2u), so a quarter gives 0.0625 × 2.5 = 0.15625. EaseIn matches
    // u²(2-u), so a half gives 0.25 × 1.5 = 0.375. Each Out style is its In style mirrored, 1 -
    // In(1-u): EaseOut at a quarter is 1 - 0.703125 = 0.296875.
    const Case cases[] = {
        {CameraBlendStyle::Linear, 0.25f, 0.5f, 0.75f},
        {CameraBlendStyle::EaseInOut, 0.15625f, 0.5f, 0.84375f},
        {CameraBlendStyle::EaseIn, 0.109375f, 0.375f, 0.703125f},
        {CameraBlendStyle::EaseOut, 0.296875f, 0.625f, 0.890625f},
        {CameraBlendStyle::HardIn, 0.015625f, 0.125f, 0.421875f},
        {CameraBlendStyle::HardOut, 0.578125f, 0.875f, 0.984375f},
    };
    for (const Case& c : cases) {
        engine::CameraBlendDefinition d;
        d.style = c.style;
        d.time = 1.f;
        SCOPED_TRACE(static_cast<int>(c.style));
        EXPECT_FLOAT_EQ(d.Weight(0.f), 0.f);
        EXPECT_NEAR(d.Weight(0.25f), c.quarter, 1e-6f);
        EXPECT_NEAR(d.Weight(0.5f), c.half, 1e-6f);
        EXPECT_NEAR(d.Weight(0.75f), c.threeQuarters, 1e-6f);
        EXPECT_FLOAT_EQ(d.Weight(1.f), 1.f);
        EXPECT_FLOAT_EQ(d.Weight(7.f), 1.f) << "progress past the end is clamped";
    }
    // A cut has no starting phase: its weight is already 1 at progress 0, where the other styles
    // give 0.
    engine::CameraBlendDefinition cut;
    cut.style = CameraBlendStyle::Cut;
    EXPECT_TRUE(cut.IsCut());
    EXPECT_FLOAT_EQ(cut.Weight(0.f), 1.f);
    engine::CameraBlendDefinition zeroTime;
    zeroTime.time = 0.f;
    EXPECT_TRUE(zeroTime.IsCut()) << "a blend of no time is a cut";

    // a custom curve over two seconds of curve time, read at u × 2, overshooting in the middle
    engine::CameraBlendDefinition custom;
    custom.style = CameraBlendStyle::Custom;
    // The last key sits at 2, so progress 0.5 reads the curve at time 1 and returns that key's
    // 1.2. The result is not limited to 1, which lets a custom curve overshoot its goal.
    custom.customCurve = engine::AnimationCurve({{0.f, 0.f, 0.f, 0.f}, {1.f, 1.2f, 0.f, 0.f}, {2.f, 1.f, 0.f, 0.f}});
    EXPECT_NEAR(custom.Weight(0.5f), 1.2f, 1e-5f);
    EXPECT_NEAR(custom.Weight(1.f), 1.f, 1e-5f);
}

TEST_F(VirtualCameraTest, APriorityChangeBlendsFrameByFrameOverTheBlendTime) {
    CameraBrain& brain = MakeBrain(CameraBlendStyle::Linear, 1.f);
    VirtualCamera& a = MakeVirtual("A", {0, 0, 0}, 10);
    VirtualCamera& b = MakeVirtual("B", {8, 0, 0}, 5);
    std::vector<std::string> activations;
    // Records each activation as "new<old". The old handle is empty for the first camera and is
    // written as "-", so the handles must be tested before they are followed.
    const engine::Subscription activated = brain.cameraActivated.Add([&](engine::Handle<VirtualCamera> to,
                                                                         engine::Handle<VirtualCamera> from) {
        activations.push_back((to ? to->gameObject().name() : "-") + "<" + (from ? from->gameObject().name() : "-"));
    });

    engine.Frame();
    ExpectNear(CameraPosition(brain), {0, 0, 0}, 1e-6f, "the first live camera is taken at once");
    EXPECT_FALSE(brain.IsBlending());
    EXPECT_EQ(brain.ActiveVirtualCamera().get(), &a);

    // Writing the field is enough: the brain picks the live camera again in the next frame,
    // without any call to announce the change.
    b.priority = 20;
    engine.Frame(); // the switch frame: weight 0
    EXPECT_TRUE(brain.IsBlending());
    EXPECT_EQ(brain.ActiveVirtualCamera().get(), &b);
    ExpectNear(CameraPosition(brain), {0, 0, 0}, 1e-6f, "switch frame");
    // B is 8 units away and a blend takes 8 frames, so the camera moves one unit per frame. At k =
    // 3 the elapsed time is 0.375 and x is 3.
    for (int k = 1; k < 8; ++k) {
        engine.Frame();
        EXPECT_TRUE(brain.IsBlending()) << "frame " << k;
        ExpectNear(CameraPosition(brain), {static_cast<float>(k), 0, 0}, 1e-5f, "frame " + std::to_string(k));
        EXPECT_NEAR(brain.BlendElapsed(), 0.125f * k, 1e-6f);
    }
    engine.Frame();
    EXPECT_FALSE(brain.IsBlending()) << "the frame that reaches the blend time ends it";
    ExpectNear(CameraPosition(brain), {8, 0, 0}, 1e-6f, "arrived");
    // The event comes once for each switch, not once per blended frame and not again when the
    // blend arrives.
    EXPECT_EQ(activations, (std::vector<std::string>{"A<-", "B<A"}));
}

TEST_F(VirtualCameraTest, TheStyleShapesEveryFrameOfTheBlend) {
    CameraBrain& brain = MakeBrain(CameraBlendStyle::EaseInOut, 2.f);
    MakeVirtual("A", {0, 0, 0}, 10);
    VirtualCamera& b = MakeVirtual("B", {0, 10, 0}, 5);
    engine.Frame();
    b.priority = 20;
    engine.Frame();
    // Two seconds at 0.125 per frame make 16 frames. At k = 4, u is 0.25 and y is 10 × 0.15625 =
    // 1.5625; at k = 16 the camera has arrived and the blend is over.
    for (int k = 1; k <= 16; ++k) {
        engine.Frame();
        float u = k / 16.f;
        float expected = 10.f * u * u * (3.f - 2.f * u);
        EXPECT_NEAR(CameraPosition(brain).y, expected, 1e-4f) << "frame " << k;
    }
    EXPECT_FALSE(brain.IsBlending());
}

TEST_F(VirtualCameraTest, ACutOrAZeroTimeBlendJumpsAtOnce) {
    // Covers both ways to a cut: the Cut style ignores its 2 seconds, and a Linear style with time
    // 0 has nothing to run through.
    for (auto [style, time] : {std::pair{CameraBlendStyle::Cut, 2.f}, std::pair{CameraBlendStyle::Linear, 0.f}}) {
        CameraBrain& brain = MakeBrain(style, time);
        VirtualCamera& a = MakeVirtual("A", {0, 0, 0}, 10);
        VirtualCamera& b = MakeVirtual("B", {3, 0, 0}, 5);
        engine.Frame();
        b.priority = 20;
        engine.Frame();
        EXPECT_FALSE(brain.IsBlending());
        ExpectNear(CameraPosition(brain), {3, 0, 0}, 1e-6f);
        // The objects must go before the next pass. A leftover B with priority 20 would outrank
        // the next pass's A at 10 and be live from its first frame.
        engine::DestroyImmediate(&brain.gameObject());
        engine::DestroyImmediate(&a.gameObject());
        engine::DestroyImmediate(&b.gameObject());
    }
}

TEST_F(VirtualCameraTest, ASwitchInTheMiddleOfABlendStartsOverFromWhereTheCameraStands) {
    CameraBrain& brain = MakeBrain(CameraBlendStyle::Linear, 1.f);
    VirtualCamera& a = MakeVirtual("A", {0, 0, 0}, 10);
    VirtualCamera& b = MakeVirtual("B", {8, 0, 0}, 5);
    VirtualCamera& c = MakeVirtual("C", {4, 8, 0}, 0);
    engine.Frame();
    b.priority = 20;
    // The first of the five frames is the switch frame at weight 0, so the other four add 0.5
    // seconds and bring the camera to x = 4.
    engine.RunFrames(5); // switch frame + 4: halfway
    ExpectNear(CameraPosition(brain), {4, 0, 0}, 1e-5f, "halfway to B");
    c.priority = 30;
    engine.Frame();
    EXPECT_TRUE(brain.IsBlending());
    EXPECT_FLOAT_EQ(brain.BlendElapsed(), 0.f) << "the new blend starts from its beginning";
    ExpectNear(CameraPosition(brain), {4, 0, 0}, 1e-5f, "from where the camera stood");
    // Half of the way from (4,0,0) to C at (4,8,0) is (4,4,0). Starting from B's own position at
    // (8,0,0) would give (6,4,0) instead.
    engine.RunFrames(4);
    ExpectNear(CameraPosition(brain), {4, 4, 0}, 1e-5f, "halfway from there to C");
    engine.RunFrames(4);
    ExpectNear(CameraPosition(brain), {4, 8, 0}, 1e-5f);
    EXPECT_FALSE(brain.IsBlending());
    (void)a;
}

TEST_F(VirtualCameraTest, TheOutgoingCameraKeepsFollowingItsTargetDuringTheBlend) {
    CameraBrain& brain = MakeBrain(CameraBlendStyle::Linear, 1.f);
    auto& target = GameObject::Create("Target");
    VirtualCamera& a = MakeVirtual("A", {0, 0, 0}, 10);
    a.body = VirtualCamera::BodyKind::WorldOffset;
    a.follow = &target.transform();
    // With no offset A stands exactly on the target, so the target's position can be used as A's
    // in the sums below.
    a.followOffset = {0, 0, 0};
    VirtualCamera& b = MakeVirtual("B", {0, 0, 0}, 5);
    engine.Frame();
    b.priority = 20;
    engine.Frame();
    // The blend reads A's state anew in every frame. Had it kept the pose A held at the switch,
    // both ends would be at 0 and the camera would not move at all.
    target.transform().SetPosition({8, 0, 0}); // A moves away while the camera leaves it
    engine.RunFrames(4);
    ExpectNear(CameraPosition(brain), {4, 0, 0}, 1e-5f, "halfway between A at 8 and B at 0");
}

TEST_F(VirtualCameraTest, BlendsRunOnGameTimeUnlessTheBrainIgnoresTheTimeScale) {
    for (bool ignore : {false, true}) {
        CameraBrain& brain = MakeBrain(CameraBlendStyle::Linear, 1.f);
        brain.ignoreTimeScale = ignore;
        VirtualCamera& a = MakeVirtual("A", {0, 0, 0}, 10);
        VirtualCamera& b = MakeVirtual("B", {8, 0, 0}, 5);
        engine.Frame();
        b.priority = 20;
        engine.Frame();
        // The clock is stopped only after the switch frame, so the blend has begun but has no
        // elapsed time. Four more frames then add 0 seconds of game time, or 0.5 when the scale is
        // ignored, which gives x = 0 or x = 4.
        engine::Time::SetTimeScale(0.f);
        engine.RunFrames(4);
        EXPECT_NEAR(CameraPosition(brain).x, ignore ? 4.f : 0.f, 1e-5f) << "ignoreTimeScale " << ignore;
        // The scale is set through a static call and belongs to no object of this pass, so it is
        // put back by hand.
        engine::Time::SetTimeScale(1.f);
        engine::DestroyImmediate(&brain.gameObject());
        engine::DestroyImmediate(&a.gameObject());
        engine::DestroyImmediate(&b.gameObject());
    }
}

TEST_F(VirtualCameraTest, TheLensBlendsWhenTheNewCameraSetsIt) {
    CameraBrain& brain = MakeBrain(CameraBlendStyle::Linear, 1.f);
    Camera& camera = *brain.GetComponent<Camera>();
    camera.fieldOfView = 60.f;
    MakeVirtual("A", {0, 0, 0}, 10);
    VirtualCamera& b = MakeVirtual("B", {0, 0, 0}, 5);
    // A virtual camera touches the field of view only with this flag set. A leaves it off, so the
    // blend starts from the camera's own 60.
    b.controlsLens = true;
    b.fieldOfView = 40.f;
    engine.Frame();
    EXPECT_FLOAT_EQ(camera.fieldOfView, 60.f) << "a camera that leaves the lens alone keeps the camera's";
    b.priority = 20;
    // The switch frame and four more give weight 0.5, halfway from 60 to 40. The next four frames
    // finish the blend at exactly 40.
    engine.RunFrames(5);
    EXPECT_NEAR(camera.fieldOfView, 50.f, 1e-4f);
    engine.RunFrames(4);
    EXPECT_FLOAT_EQ(camera.fieldOfView, 40.f);
}

TEST_F(VirtualCameraTest, TheLiveCameraIsTheHighestPriorityAndTheLastEnabledAmongEquals) {
    MakeBrain();
    VirtualCamera& a = MakeVirtual("A", {0, 0, 0}, 10);
    VirtualCamera& b = MakeVirtual("B", {1, 0, 0}, 10);
    // Live() answers from the current state without a frame having run. A and B are equal at 10,
    // and B came last.
    EXPECT_EQ(VirtualCamera::Live(), &b);
    b.gameObject().SetActive(false);
    EXPECT_EQ(VirtualCamera::Live(), &a);
    b.gameObject().SetActive(true);
    EXPECT_EQ(VirtualCamera::Live(), &b);
    // Disabling the component counts like deactivating its object: on return the camera is the
    // newest among its equals.
    a.SetEnabled(false);
    a.SetEnabled(true);
    EXPECT_EQ(VirtualCamera::Live(), &a) << "re-enabling makes it the newest";
    // Priority is compared before age: A is still the newest here, yet B's 11 beats its 10.
    b.priority = 11;
    EXPECT_EQ(VirtualCamera::Live(), &b);
    engine::DestroyImmediate(&b.gameObject());
    EXPECT_EQ(VirtualCamera::Live(), &a);
}

TEST_F(VirtualCameraTest, WithoutAVirtualCameraTheBrainLeavesTheCameraAlone) {
    CameraBrain& brain = MakeBrain();
    brain.transform().SetPosition({1, 2, 3});
    engine.RunFrames(2);
    // The tolerance is 0, so the position must come through both frames without even a rounding
    // change.
    ExpectNear(CameraPosition(brain), {1, 2, 3}, 0.f);
    EXPECT_FALSE(brain.ActiveVirtualCamera());
}

TEST_F(VirtualCameraTest, FollowOffsetsInWorldTargetAndHeadingAxes) {
    auto& target = GameObject::Create("Target");
    target.transform().SetPosition({1, 0, 2});
    // turned 90° to the right and pitched down 30°
    target.transform().SetRotation(Mathf::Euler(30.f, 90.f, 0.f));
    const glm::vec3 offset{0, 2, -10};
    struct Case {
        VirtualCamera::BodyKind body;
        glm::vec3 expected;
    };
    // None ignores the follow target and keeps the object at (5,5,5). WorldOffset adds the offset
    // unturned: (1,2,-8). TargetOffset turns it by the full rotation, pitch included.
    // HeadingOffset uses the 90° turn alone, so 10 behind becomes 10 towards negative x while the
    // height stays 2: (-9,2,2).
    const Case cases[] = {
        {VirtualCamera::BodyKind::None, {5, 5, 5}},
        {VirtualCamera::BodyKind::WorldOffset, glm::vec3{1, 0, 2} + offset},
        {VirtualCamera::BodyKind::TargetOffset, glm::vec3{1, 0, 2} + Mathf::Euler(30.f, 90.f, 0.f) * offset},
        {VirtualCamera::BodyKind::HeadingOffset, glm::vec3{1, 0, 2} + glm::vec3{-10, 2, 0}},
    };
    for (const Case& c : cases) {
        VirtualCamera& vc = MakeVirtual("V", {5, 5, 5}, 10);
        vc.body = c.body;
        vc.follow = &target.transform();
        vc.followOffset = offset;
        // Computing the state also moves the virtual camera's own transform, which the second
        // check below relies on.
        engine::CameraState s = vc.ComputeRawState({});
        ExpectNear(s.position, c.expected, 1e-4f, std::to_string(static_cast<int>(c.body)));
        ExpectNear(vc.transform().position(), c.expected, 1e-4f, "its own object shows where it stands");
        engine::DestroyImmediate(&vc.gameObject());
    }
}

TEST_F(VirtualCameraTest, AimLooksAtTheTargetOrTheGroupCentrePlusTheTrackedOffset) {
    auto& t1 = GameObject::Create("T1");
    t1.transform().SetPosition({4, 0, 10});
    auto& t2 = GameObject::Create("T2");
    t2.transform().SetPosition({-4, 0, 10});
    VirtualCamera& vc = MakeVirtual("V", {0, 0, 0}, 10);
    vc.aim = VirtualCamera::AimKind::LookAt;
    vc.lookAt = &t1.transform();
    // The aim point is (4,0,10) + (-4,10,0) = (0,10,10), which is 45° upwards from the origin.
    // Forward is +z, so turning (0,0,1) by the rotation gives the viewing direction.
    vc.trackedObjectOffset = {-4, 10, 0};
    engine::CameraState s = vc.ComputeRawState({});
    ExpectNear(s.rotation * glm::vec3(0, 0, 1), glm::normalize(glm::vec3(0, 10, 10)), 1e-5f, "look at");

    vc.aim = VirtualCamera::AimKind::LookAtGroup;
    // The centre is the mean of the members: (4,0,10) and (-4,0,10) give (0,0,10).
    vc.lookAtGroup = {&t1.transform(), &t2.transform()};
    vc.trackedObjectOffset = {0, 0, 0};
    s = vc.ComputeRawState({});
    ExpectNear(s.rotation * glm::vec3(0, 0, 1), {0, 0, 1}, 1e-5f, "group centre straight ahead");
    // T2 is destroyed while the group still lists it. The centre is then T1's position alone, so
    // the view turns to (4,0,10).
    engine::DestroyImmediate(&t2);
    s = vc.ComputeRawState({});
    ExpectNear(s.rotation * glm::vec3(0, 0, 1), glm::normalize(glm::vec3(4, 0, 10)), 1e-5f, "a gone member drops out");
}

TEST_F(VirtualCameraTest, NoiseScalesWithTheAmplitudeGainAndRunsAtTheFrequencyGain) {
    CameraBrain& brain = MakeBrain();
    VirtualCamera& vc = MakeVirtual("V", {0, 0, 0}, 10);
    auto& noise = vc.gameObject().AddComponent<CameraNoise>();
    noise.amplitudeGain = 0.f;
    engine.RunFrames(3);
    ExpectNear(CameraPosition(brain), {0, 0, 0}, 0.f, "gain 0 is perfectly still");
    // Noise time runs on even while the gain of 0 hides its effect.
    EXPECT_FLOAT_EQ(noise.noiseTime(), 3 * 0.125f);

    noise.amplitudeGain = 1.f;
    // Both offsets are read without a frame between them, so they belong to the same noise time
    // and differ by the gain alone.
    glm::vec3 one = noise.PositionOffset();
    noise.amplitudeGain = 2.f;
    ExpectNear(noise.PositionOffset(), one * 2.f, 1e-6f, "twice the gain, twice the offset");
    EXPECT_GT(glm::length(one), 0.f);
    engine.Frame();
    EXPECT_GT(glm::length(CameraPosition(brain)), 0.f) << "the live camera shakes";

    // The gain multiplies the time step: one frame now adds 4 × 0.125 = 0.5 to the noise time.
    noise.frequencyGain = 4.f;
    float before = noise.noiseTime();
    engine.Frame();
    EXPECT_FLOAT_EQ(noise.noiseTime() - before, 4 * 0.125f);
}

TEST(PerlinNoiseTest, SmoothBoundedAndZeroOnTheLattice) {
    // The second coordinate lies between lattice lines; on a whole number the noise would be 0 at
    // every whole x as well.
    float last = engine::PerlinNoise(0.f, 0.37f);
    float largest = 0.f;
    for (int i = 0; i <= 4000; ++i) {
        float x = i * 0.01f;
        float v = engine::PerlinNoise(x, 0.37f);
        ASSERT_GE(v, -1.f);
        ASSERT_LE(v, 1.f);
        EXPECT_LT(std::abs(v - last), 0.05f) << "continuous at " << x;
        largest = std::max(largest, std::abs(v));
        last = v;
    }
    // A function that returned 0 everywhere would pass the range and continuity checks, so some
    // real movement is demanded too.
    EXPECT_GT(largest, 0.2f) << "it does move";
    EXPECT_EQ(engine::PerlinNoise(3.f, 7.f), 0.f);
    EXPECT_EQ(engine::PerlinNoise(1.25f, 2.5f), engine::PerlinNoise(1.25f, 2.5f));
    // A NaN coordinate has to give 0, so that it cannot spread into a camera position.
    EXPECT_EQ(engine::PerlinNoise(NAN, 1.f), 0.f);
}

} // namespace
