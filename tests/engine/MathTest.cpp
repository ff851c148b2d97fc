/*
 * Checks the Mathf helpers for rounding, interpolation, angles and quaternion rotations against
 * answers worked out by hand. Exact equality is used where a result must be hit precisely, such as
 * clamped ends and reached targets, and a tolerance where roots or trigonometry come in. Rotations
 * are compared by the angle between them, because different quaternions or Euler triples can
 * describe one turn. The axis directions and the Euler order are fixed first, and later rotation
 * tests use Euler and AngleAxis results as their expected values.
 */
#include "engine/base/Math.h"

#include <cmath>
#include <limits>

#include "support/VectorNear.h"
#include <gtest/gtest.h>

namespace engine {
namespace {

using testsupport::ExpectNear;

// The same rotation (q and −q both count).
void ExpectSameRotation(const glm::quat& actual, const glm::quat& expected, float degrees = 0.01f) {
    EXPECT_LE(Mathf::Angle(actual, expected), degrees);
}

TEST(MathRoundTest, HalvesGoToEven) {
    struct Case {
        float in;
        int out;
    };
    // Ties go to the even neighbour: 10.5 gives 10, but 11.5 gives 12. −0.49999997 is the float
    // next to −0.5 on the zero side; subtracting 0.5 and truncating would give −1, because the sum
    // itself rounds to −1.
    const Case cases[] = {
        {10.5f, 10}, {11.5f, 12},   {-10.5f, -10}, {-11.5f, -12}, {0.5f, 0},   {1.5f, 2}, {2.5f, 2},
        {-0.5f, 0},  {2.49999f, 2}, {2.50001f, 3}, {-0.4f, 0},    {-0.6f, -1}, {7.0f, 7}, {-0.49999997f, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Mathf::RoundToInt(c.in), c.out) << c.in;
        EXPECT_EQ(Mathf::Round(c.in), static_cast<float>(c.out)) << c.in;
    }
}

TEST(MathRoundTest, OutOfRangeSaturatesAndNanIsZero) {
    // 3e9 lies beyond the int range, where a plain cast from float is undefined behaviour, as it
    // is for NaN.
    EXPECT_EQ(Mathf::RoundToInt(3e9f), std::numeric_limits<int>::max());
    EXPECT_EQ(Mathf::RoundToInt(-3e9f), std::numeric_limits<int>::min());
    EXPECT_EQ(Mathf::RoundToInt(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(Mathf::FloorToInt(-1.5f), -2);
    EXPECT_EQ(Mathf::CeilToInt(1.2f), 2);
}

TEST(MathScalarTest, SignOfZeroIsPlusOne) {
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-3.0f), -1.0f);
    EXPECT_EQ(Mathf::Sign(2.0f), 1.0f);
}

TEST(MathScalarTest, LerpClampsAndInverseLerpInverts) {
    EXPECT_EQ(Mathf::Lerp(2.0f, 10.0f, 1.5f), 10.0f);
    EXPECT_EQ(Mathf::Lerp(2.0f, 10.0f, -1.0f), 2.0f);
    // The range is 8 wide, so a quarter of the way is 2 + 2 = 4, and an unclamped 1.5 gives 2 + 12
    // = 14.
    EXPECT_EQ(Mathf::Lerp(2.0f, 10.0f, 0.25f), 4.0f);
    EXPECT_EQ(Mathf::LerpUnclamped(2.0f, 10.0f, 1.5f), 14.0f);
    EXPECT_EQ(Mathf::InverseLerp(2.0f, 10.0f, 4.0f), 0.25f);
    EXPECT_EQ(Mathf::InverseLerp(2.0f, 10.0f, 20.0f), 1.0f);
    // An empty range would mean dividing by zero; the expected answer is 0, although 5 lies above
    // both ends.
    EXPECT_EQ(Mathf::InverseLerp(3.0f, 3.0f, 5.0f), 0.0f);
    ExpectNear(Mathf::Lerp(glm::vec3(0), glm::vec3(2, 4, 6), 2.0f), glm::vec3(2, 4, 6));
    EXPECT_EQ(Mathf::Clamp(5, 0, 3), 3);
    EXPECT_EQ(Mathf::Clamp01(-0.5f), 0.0f);
}

TEST(MathScalarTest, MoveTowardsReturnsTargetWithinStep) {
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0.0f, 1.0f, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(1.0f, 0.0f, 0.3f), 0.7f);
    EXPECT_EQ(Mathf::MoveTowards(0.9f, 1.0f, 0.3f), 1.0f);

    ExpectNear(Mathf::MoveTowards(glm::vec3(0), glm::vec3(3, 4, 0), 1.0f), glm::vec3(0.6f, 0.8f, 0));
    glm::vec3 target(0.1f, 0.2f, 0.3f);
    EXPECT_EQ(Mathf::MoveTowards(glm::vec3(0), target, 1.0f), target);
    // With no distance left there is no direction to step in; dividing by the zero length would
    // give NaN.
    EXPECT_EQ(Mathf::MoveTowards(target, target, 0.0f), target);
}

TEST(MathScalarTest, RepeatPingPongAndDeltaAngle) {
    // 7 − 2 × 3 leaves 1. A negative input wraps upwards, −1 to 2, where fmod would keep the minus
    // sign.
    EXPECT_FLOAT_EQ(Mathf::Repeat(7.0f, 3.0f), 1.0f);
    EXPECT_FLOAT_EQ(Mathf::Repeat(-1.0f, 3.0f), 2.0f);
    EXPECT_FLOAT_EQ(Mathf::PingPong(4.0f, 3.0f), 2.0f);
    EXPECT_FLOAT_EQ(Mathf::PingPong(1.0f, 3.0f), 1.0f);
    // 350 − 10 is 340, and the short way round is −20. An exact half turn reads as +180, and whole
    // turns drop out, so 810 counts as 90.
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10.0f, 350.0f), -20.0f);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350.0f, 10.0f), 20.0f);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0.0f, 180.0f), 180.0f);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0.0f, 720.0f + 90.0f), 90.0f);
    // The short way from 350 to 10 is +20, so halfway is 360; the result is not wrapped back to 0.
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350.0f, 10.0f, 0.5f), 360.0f);
}

TEST(MathScalarTest, Approximately) {
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
    // The tolerance at zero must be tighter than 1e-30, so a fixed absolute threshold such as 1e-6
    // would fail here.
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-30f));
}

TEST(MathScalarTest, SmoothDampReachesTargetWithoutOvershoot) {
    float value = 0.0f;
    float velocity = 0.0f;
    float previous = value;
    // The velocity is carried from call to call through the reference. 300 frames of 1/60 s make 5
    // s, over sixteen smoothing times, and on the way the value may neither fall back nor pass 10.
    for (int frame = 0; frame < 300; ++frame) {
        value = Mathf::SmoothDamp(value, 10.0f, velocity, 0.3f, 1.0f / 60.0f);
        ASSERT_LE(value, 10.0f) << frame;
        ASSERT_GE(value, previous) << frame;
        previous = value;
    }
    EXPECT_NEAR(value, 10.0f, 1e-3f);
    // A speed limit keeps the chased point within maxSpeed × smoothTime (here 0.5) of the value;
    // without it one step of 0.1 s would cover over half the distance of 100.
    velocity = 0.0f;
    float limited = Mathf::SmoothDamp(0.0f, 100.0f, velocity, 0.1f, 0.1f, 5.0f);
    EXPECT_GT(limited, 0.0f);
    EXPECT_LE(limited, 0.5f);
    velocity = 0.0f;
    EXPECT_GT(Mathf::SmoothDamp(0.0f, 100.0f, velocity, 0.1f, 0.1f), 50.0f);
    // A zero time step must leave the value alone, even with the velocity left over from the
    // previous call.
    EXPECT_EQ(Mathf::SmoothDamp(3.0f, 10.0f, velocity, 0.3f, 0.0f), 3.0f);
}

TEST(MathScalarTest, SmoothStep) {
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 0.5f), 5.0f);
    // t²(3 − 2t) at 0.25 is 0.0625 × 2.5 = 0.15625, scaled by 10.
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 0.25f), 1.5625f);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 2.0f), 10.0f);
}

TEST(MathVectorTest, SlerpTurnsDirectionAndLerpsLength) {
    glm::vec3 half = Mathf::Slerp(glm::vec3(1, 0, 0), glm::vec3(0, 0, 2), 0.5f);
    // Halfway the direction stands at 45°, with sqrt(0.5) on both axes, and the length is midway
    // between 1 and 2.
    float s = std::sqrt(0.5f) * 1.5f;
    ExpectNear(half, glm::vec3(s, 0, s));
    ExpectNear(Mathf::Slerp(glm::vec3(1, 0, 0), glm::vec3(0, 0, 2), 3.0f), glm::vec3(0, 0, 2));
    // Opposite directions still turn through 90° at the middle.
    glm::vec3 across = Mathf::Slerp(glm::vec3(1, 0, 0), glm::vec3(-1, 0, 0), 0.5f);
    EXPECT_NEAR(glm::length(across), 1.0f, 1e-5f);
    // Opposite vectors don't fix the plane of the turn, so the test leaves open which
    // perpendicular direction comes out.
    EXPECT_NEAR(across.x, 0.0f, 1e-5f);
}

TEST(MathVectorTest, AngleAndClampMagnitude) {
    EXPECT_NEAR(Mathf::Angle(glm::vec3(1, 0, 0), glm::vec3(0, 5, 0)), 90.0f, 1e-4f);
    EXPECT_NEAR(Mathf::Angle(glm::vec3(1, 0, 0), glm::vec3(-2, 0, 0)), 180.0f, 1e-4f);
    EXPECT_EQ(Mathf::Angle(glm::vec3(0), glm::vec3(1, 0, 0)), 0.0f);
    ExpectNear(Mathf::ClampMagnitude(glm::vec3(3, 4, 0), 1.0f), glm::vec3(0.6f, 0.8f, 0));
    EXPECT_EQ(Mathf::ClampMagnitude(glm::vec3(0.3f, 0.4f, 0), 1.0f), glm::vec3(0.3f, 0.4f, 0));
}

// A positive turn about an axis, in the left-handed world: +Y takes +Z to +X, +X takes +Y to +Z,
// +Z takes +X to +Y.
TEST(MathRotationTest, EulerTurnsFollowTheLeftHandedAxes) {
    ExpectNear(Mathf::RotateVector(Mathf::Euler(0, 90, 0), glm::vec3(0, 0, 1)), glm::vec3(1, 0, 0));
    ExpectNear(Mathf::RotateVector(Mathf::Euler(90, 0, 0), glm::vec3(0, 1, 0)), glm::vec3(0, 0, 1));
    ExpectNear(Mathf::RotateVector(Mathf::Euler(90, 0, 0), glm::vec3(0, 0, 1)), glm::vec3(0, -1, 0));
    ExpectNear(Mathf::RotateVector(Mathf::Euler(0, 0, 90), glm::vec3(1, 0, 0)), glm::vec3(0, 1, 0));
    ExpectNear(Mathf::RotateVector(Mathf::AngleAxis(90, glm::vec3(0, 3, 0)), glm::vec3(0, 0, 1)), glm::vec3(1, 0, 0));
}

TEST(MathRotationTest, EulerAppliesZThenXThenY) {
    // Z first, then X, then Y: +Z pitched by X to −Y stays there under the Y turn.
    ExpectNear(Mathf::RotateVector(Mathf::Euler(90, 90, 0), glm::vec3(0, 0, 1)), glm::vec3(0, -1, 0));
    // +X rolled by Z to +Y stays there under the Y turn.
    ExpectNear(Mathf::RotateVector(Mathf::Euler(0, 90, 90), glm::vec3(1, 0, 0)), glm::vec3(0, 1, 0));
    // +X rolled by Z to +Y, then pitched by X to +Z, then turned by Y to +X.
    ExpectNear(Mathf::RotateVector(Mathf::Euler(90, 90, 90), glm::vec3(1, 0, 0)), glm::vec3(1, 0, 0));
    // A quaternion product applies its rightmost factor first, so this spells out Z, then X, then
    // Y.
    ExpectSameRotation(Mathf::Euler(10, 20, 30), Mathf::AngleAxis(20, {0, 1, 0}) * Mathf::AngleAxis(10, {1, 0, 0}) *
                                                     Mathf::AngleAxis(30, {0, 0, 1}));
}

TEST(MathRotationTest, ToEulerRoundTripsAndWrapsInto0To360) {
    struct Case {
        glm::vec3 in;
        glm::vec3 out;
    };
    // Angles outside the range come back wrapped, −30 as 330 and 360 as 0. At a pitch of 90, y and
    // z turn about the same line, and the expected split puts the whole turn into y.
    const Case cases[] = {
        {{30, 45, 60}, {30, 45, 60}},     {{10, 200, 300}, {10, 200, 300}}, {{-30, 0, 0}, {330, 0, 0}},
        {{0, -90, 0}, {0, 270, 0}},       {{0, 360, 0}, {0, 0, 0}},         {{0, 0, -1}, {0, 0, 359}},
        {{80, 170, 350}, {80, 170, 350}}, {{0, 0, 0}, {0, 0, 0}},           {{90, 30, 0}, {90, 30, 0}},
        {{270, 0, 0}, {270, 0, 0}},
    };
    for (const Case& c : cases) {
        glm::vec3 e = Mathf::ToEuler(Mathf::Euler(c.in));
        SCOPED_TRACE(testing::Message() << "(" << c.in.x << ", " << c.in.y << ", " << c.in.z << ")");
        ExpectNear(e, c.out, 2e-3f);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GE(e[axis], 0.0f);
            EXPECT_LT(e[axis], 360.0f);
            // −0 equals 0 and so passes the range checks above; only the sign bit tells them
            // apart.
            EXPECT_FALSE(std::signbit(e[axis])) << "axis " << axis << " reads -0"; // it would print "-0"
        }
    }
}

TEST(MathRotationTest, ToEulerGivesAnEquivalentRotationOutsideItsRange) {
    // Pitch beyond 90° and straight up or down (where y and z share one degree of freedom).
    const glm::vec3 inputs[] = {{100, 0, 0}, {135, 20, 40}, {90, 30, 40}, {-90, 10, 70}, {45, 400, -720}};
    // The triples themselves may differ: a pitch of 100 is the same turn as (80, 180, 180). So the
    // angles go back through Euler and the rotations are compared.
    for (const glm::vec3& in : inputs) {
        glm::quat q = Mathf::Euler(in);
        ExpectSameRotation(Mathf::Euler(Mathf::ToEuler(q)), q, 0.05f);
    }
}

TEST(MathRotationTest, LookRotationBuildsTheBasis) {
    glm::quat q = Mathf::LookRotation(glm::vec3(1, 0, 1));
    ExpectNear(Mathf::ToEuler(q), glm::vec3(0, 45, 0), 1e-3f);

    glm::vec3 forward = glm::normalize(glm::vec3(1, 2, 3));
    glm::vec3 up(0, 1, 0);
    glm::quat look = Mathf::LookRotation(forward, up);
    glm::vec3 z = look * glm::vec3(0, 0, 1);
    glm::vec3 x = look * glm::vec3(1, 0, 0);
    glm::vec3 y = look * glm::vec3(0, 1, 0);
    ExpectNear(z, forward);
    // In the left-handed world, right is up × forward. The resulting y is not the given up but its
    // version perpendicular to forward, which z × x yields.
    ExpectNear(x, glm::normalize(glm::cross(up, forward)));
    ExpectNear(y, glm::cross(z, x));

    // Looking back along −Z is a half turn about +Y.
    glm::quat back = Mathf::LookRotation(glm::vec3(0, 0, -5));
    ExpectNear(back * glm::vec3(1, 0, 0), glm::vec3(-1, 0, 0));
    ExpectNear(back * glm::vec3(0, 1, 0), glm::vec3(0, 1, 0));
}

TEST(MathRotationTest, LookRotationDegenerateCases) {
    ExpectSameRotation(Mathf::LookRotation(glm::vec3(0)), Mathf::Identity(), 1e-4f);
    ExpectSameRotation(Mathf::LookRotation(glm::vec3(0, 0, 1)), Mathf::Identity(), 1e-3f);
    // Forward parallel to up: the rotation from +Z to forward.
    glm::quat upward = Mathf::LookRotation(glm::vec3(0, 2, 0), glm::vec3(0, 1, 0));
    ExpectNear(upward * glm::vec3(0, 0, 1), glm::vec3(0, 1, 0));
    // up × forward is zero here and gives no right axis, hence the separate rule.
    ExpectSameRotation(upward, Mathf::FromToRotation(glm::vec3(0, 0, 1), glm::vec3(0, 1, 0)));
    glm::quat downward = Mathf::LookRotation(glm::vec3(0, -1, 0), glm::vec3(0, 1, 0));
    ExpectNear(downward * glm::vec3(0, 0, 1), glm::vec3(0, -1, 0));
}

TEST(MathRotationTest, SlerpClampsAndTakesTheShortWay) {
    glm::quat a = Mathf::Identity();
    glm::quat b = Mathf::Euler(0, 90, 0);
    ExpectSameRotation(Mathf::Slerp(a, b, 0.5f), Mathf::Euler(0, 45, 0));
    ExpectSameRotation(Mathf::Slerp(a, b, 2.0f), b);
    ExpectSameRotation(Mathf::Slerp(a, b, -1.0f), a);
    ExpectSameRotation(Mathf::SlerpUnclamped(a, b, 2.0f), Mathf::Euler(0, 180, 0));
    // From 10° to 350° the short way passes 0°, not 180°.
    ExpectSameRotation(Mathf::Slerp(Mathf::Euler(0, 10, 0), Mathf::Euler(0, 350, 0), 0.5f), Mathf::Identity());
}

TEST(MathRotationTest, AngleAxisFromToAndRotateTowards) {
    ExpectSameRotation(Mathf::AngleAxis(45, glm::vec3(0)), Mathf::Identity(), 1e-4f);
    ExpectNear(Mathf::FromToRotation(glm::vec3(1, 0, 0), glm::vec3(0, 0, 3)) * glm::vec3(1, 0, 0), glm::vec3(0, 0, 1));
    // The cross product of opposite vectors is zero and names no axis. Any perpendicular one would
    // do, so only the vector's final direction is checked.
    ExpectNear(Mathf::FromToRotation(glm::vec3(1, 0, 0), glm::vec3(-1, 0, 0)) * glm::vec3(1, 0, 0),
               glm::vec3(-1, 0, 0));
    EXPECT_NEAR(Mathf::Angle(Mathf::Identity(), Mathf::Euler(0, 90, 0)), 90.0f, 1e-3f);
    glm::quat step = Mathf::RotateTowards(Mathf::Identity(), Mathf::Euler(0, 90, 0), 30.0f);
    EXPECT_NEAR(Mathf::Angle(Mathf::Identity(), step), 30.0f, 1e-2f);
    // 200° is more than the 90° that remain, so the turn stops at the target.
    ExpectSameRotation(Mathf::RotateTowards(Mathf::Identity(), Mathf::Euler(0, 90, 0), 200.0f), Mathf::Euler(0, 90, 0));
}

} // namespace
} // namespace engine
