/*
 * Checks the arithmetic behind punch, shake and jump motions without running an engine or any
 * frames. Punch and Shake turn strength, duration and vibrato into a list of legs, each with a
 * target offset and a share of the time; EvaluatePunch and EvaluateShake then read the offset at a
 * given point from that list. The jump functions need no list and work straight from their
 * arguments. Shakes draw on a random stream passed in by the test, so a fixed seed makes them
 * repeatable. Rest positions are mostly compared exactly, while points on the way get a small
 * tolerance.
 */
#include "engine/tween/TweenShapes.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/base/Random.h"
#include "support/VectorNear.h"

namespace engine {
namespace {

using testsupport::ExpectNear;

float TotalDuration(const std::vector<ShapeSegment>& segments) {
    float total = 0.0f;
    for (const ShapeSegment& s : segments)
        total += s.duration;
    return total;
}

TEST(TweenShapesTest, SegmentCountIsVibratoTimesDurationAtLeastTwo) {
    struct Case {
        int vibrato;
        float duration;
        int count;
    };
    // The product is cut off, not rounded: 10 × 0.35 = 3.5 gives 3, and 10 × 2.55 = 25.5 gives 25.
    // Small, zero and negative products all end at the minimum of 2, one leg out and one home.
    const Case cases[] = {
        {10, 1.0f, 10}, {10, 0.35f, 3}, {3, 0.15f, 2}, {2, 0.2f, 2}, {0, 5.0f, 2}, {-4, 1.0f, 2}, {10, 2.55f, 25},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShapeSegmentCount(c.vibrato, c.duration), c.count) << c.vibrato << " x " << c.duration;
}

TEST(TweenShapesTest, PunchLegsAlternateShrinkAndGrowLonger) {
    // N = 4: legs last 1, 2, 3, 4 tenths; sizes 1, 3/4 (× elasticity, backwards), 1/2, then home.
    std::vector<ShapeSegment> legs = Punch(glm::vec3(2, 0, 0), 1.0f, 4, 0.5f);
    ASSERT_EQ(legs.size(), 4u);
    const float durations[] = {0.1f, 0.2f, 0.3f, 0.4f};
    // Leg 2 is 2 × 3/4 × 0.5 = 0.75 to the other side. Leg 3 is 2 × 1/2 = 1, with no elasticity
    // since it goes forwards. The last would be a quarter of the size but is replaced by zero.
    const float offsets[] = {2.0f, -0.75f, 1.0f, 0.0f};
    for (std::size_t i = 0; i < legs.size(); ++i) {
        EXPECT_NEAR(legs[i].duration, durations[i], 1e-6f) << i;
        ExpectNear(legs[i].offset, glm::vec3(offsets[i], 0, 0));
    }
    // Compared exactly, because any remainder here would leave the punched object displaced.
    EXPECT_EQ(legs.back().offset, glm::vec3(0.0f));
    EXPECT_NEAR(TotalDuration(legs), 1.0f, 1e-6f);
}

TEST(TweenShapesTest, PunchElasticityIsClamped) {
    // An elasticity of 3 acts as 1, so the backward leg gets its full 3/4 and no more. At −1 it
    // acts as 0 and the leg stops at the centre; unclamped, it would swing to the forward side.
    std::vector<ShapeSegment> stiff = Punch(glm::vec3(0, 1, 0), 1.0f, 4, 3.0f);
    ExpectNear(stiff[1].offset, glm::vec3(0, -0.75f, 0));
    std::vector<ShapeSegment> dead = Punch(glm::vec3(0, 1, 0), 1.0f, 4, -1.0f);
    ExpectNear(dead[1].offset, glm::vec3(0.0f));
}

TEST(TweenShapesTest, EvaluatePunchEasesEachLegOutQuadAndEndsAtZero) {
    std::vector<ShapeSegment> legs = Punch(glm::vec3(2, 0, 0), 1.0f, 4, 0.5f);
    EXPECT_EQ(EvaluatePunch(legs, 0.0f), glm::vec3(0.0f));
    ExpectNear(EvaluatePunch(legs, 0.05f), glm::vec3(1.5f, 0, 0)); // OutQuad(½) = ¾ of the way to 2
    ExpectNear(EvaluatePunch(legs, 0.1f), glm::vec3(2, 0, 0));
    // The second leg runs from 0.1 to 0.3, so 0.2 is its middle: three quarters of the way from 2
    // to −0.75, which is −0.0625.
    ExpectNear(EvaluatePunch(legs, 0.2f), glm::vec3(2.0f + (-0.75f - 2.0f) * 0.75f, 0, 0));
    EXPECT_EQ(EvaluatePunch(legs, 1.0f), glm::vec3(0.0f));
    EXPECT_EQ(EvaluatePunch(legs, 5.0f), glm::vec3(0.0f));

    // The game's counter punch: 0.2 s at vibrato 2 has the minimum of two legs, out and home.
    std::vector<ShapeSegment> small = Punch(glm::vec3(0.4f), 0.2f, 2, 0.5f);
    ASSERT_EQ(small.size(), 2u);
    ExpectNear(small[0].offset, glm::vec3(0.4f));
    EXPECT_EQ(EvaluatePunch(small, 1.0f), glm::vec3(0.0f));
}

TEST(TweenShapesTest, ShakeLegsFadeTurnAroundAndEndAtZero) {
    RandomStream random(123);
    const int vibrato = 10;
    std::vector<ShapeSegment> legs = Shake(random, 2.0f, 1.0f, vibrato, 0.0f, true, true);
    ASSERT_EQ(legs.size(), 10u);
    // The last leg is left out of the loop: its offset is zero, so it fits neither the fading
    // lengths nor a direction, and normalizing it would divide by zero.
    for (std::size_t i = 0; i + 1 < legs.size(); ++i) {
        EXPECT_NEAR(glm::length(legs[i].offset), 2.0f * (1.0f - static_cast<float>(i) / 10.0f), 1e-5f) << i;
        EXPECT_EQ(legs[i].offset.z, 0.0f) << i;
        // No randomness: every leg heads straight back the way the last one went.
        if (i > 0)
            EXPECT_NEAR(glm::dot(glm::normalize(legs[i].offset), glm::normalize(legs[i - 1].offset)), -1.0f, 1e-5f);
        // The shares grow as 1, 2, … 10 and add up to 55, so leg i gets (i + 1)/55 of the whole,
        // which is the fraction written here.
        EXPECT_NEAR(legs[i].duration, 2.0f * static_cast<float>(i + 1) / 110.0f, 1e-6f) << i;
    }
    EXPECT_EQ(legs.back().offset, glm::vec3(0.0f));
    EXPECT_EQ(EvaluateShake(legs, 1.0f), glm::vec3(0.0f));
    EXPECT_NEAR(TotalDuration(legs), 1.0f, 1e-5f);
}

TEST(TweenShapesTest, ShakeDirectionsTurnByAbout180WithinRandomness) {
    RandomStream random(9);
    std::vector<ShapeSegment> legs = Shake(random, 1.0f, 2.0f, 10, 20.0f, false, true);
    ASSERT_EQ(legs.size(), 20u);
    for (std::size_t i = 1; i + 1 < legs.size(); ++i) {
        float cosTurn = glm::dot(glm::normalize(legs[i].offset), glm::normalize(legs[i - 1].offset));
        // With a randomness of 20 a turn lies between 160 and 200 degrees, so its cosine is at
        // most that of 160, about −0.94.
        EXPECT_LE(cosTurn, std::cos(160.0f * 3.14159265f / 180.0f) + 1e-5f) << i;
        EXPECT_NEAR(glm::length(legs[i].offset), 1.0f, 1e-5f) << "no fade";
        // The shake lasts 2 s and has 20 legs, yet each counts 1/20: durations are shares that add
        // up to 1, not seconds.
        EXPECT_NEAR(legs[i].duration, 1.0f / 20.0f, 1e-6f) << "equal legs without fade";
    }
}

TEST(TweenShapesTest, ShakeIsDeterministicPerStreamAndLeavesThePlaneWhenNotPlanar) {
    // Two streams with the same seed must yield identical legs, so the offsets are compared
    // without tolerance.
    RandomStream a(77), b(77);
    std::vector<ShapeSegment> first = Shake(a, 1.0f, 1.0f, 10, 90.0f, true, false);
    std::vector<ShapeSegment> second = Shake(b, 1.0f, 1.0f, 10, 90.0f, true, false);
    ASSERT_EQ(first.size(), second.size());
    bool leftPlane = false;
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].offset, second[i].offset);
        // One leg out of the plane is enough. The closing leg is zero, and others may happen to
        // lie close to the plane.
        leftPlane |= std::fabs(first[i].offset.z) > 1e-3f;
    }
    EXPECT_TRUE(leftPlane);
}

TEST(TweenShapesTest, ShakeWithPerAxisStrength) {
    RandomStream random(5);
    // Only Z shakes: each leg swings the full (faded) strength along Z.
    std::vector<ShapeSegment> spin = Shake(random, glm::vec3(0, 0, 20), 1.0f, 6, 30.0f, true);
    ASSERT_EQ(spin.size(), 6u);
    for (std::size_t i = 0; i + 1 < spin.size(); ++i) {
        // Axes without strength stay at exactly zero even though the directions have a randomness
        // of 30.
        EXPECT_EQ(spin[i].offset.x, 0.0f);
        EXPECT_EQ(spin[i].offset.y, 0.0f);
        EXPECT_NEAR(std::fabs(spin[i].offset.z), 20.0f * (1.0f - static_cast<float>(i) / 6.0f), 1e-4f) << i;
    }
    EXPECT_EQ(spin.back().offset, glm::vec3(0.0f));

    // Equal strengths: legs of that length in any direction.
    std::vector<ShapeSegment> even = Shake(random, glm::vec3(10), 1.0f, 6, 90.0f, false);
    for (std::size_t i = 0; i + 1 < even.size(); ++i)
        EXPECT_NEAR(glm::length(even[i].offset), 10.0f, 1e-4f) << i;
    EXPECT_EQ(EvaluateShake(even, 1.0f), glm::vec3(0.0f));
}

TEST(TweenShapesTest, EvaluateShakeIsLinearWithinALeg) {
    RandomStream random(1);
    std::vector<ShapeSegment> legs = Shake(random, 1.0f, 1.0f, 4, 90.0f, false, true);
    // Four legs without fade take a quarter each. At 0.125 the first is half done, and at 0.375
    // the offset is midway between the first two targets, with no easing as in a punch.
    ExpectNear(EvaluateShake(legs, 0.125f), legs[0].offset * 0.5f);
    ExpectNear(EvaluateShake(legs, 0.25f), legs[0].offset);
    ExpectNear(EvaluateShake(legs, 0.375f), (legs[0].offset + legs[1].offset) * 0.5f);
    // An empty list of legs means no offset.
    EXPECT_EQ(EvaluateShake({}, 0.5f), glm::vec3(0.0f));
}

TEST(TweenShapesTest, JumpReachesItsHeightMidHopAndArrivesExactly) {
    glm::vec3 start(1.0f, 0.5f, -2.0f);
    glm::vec3 end(5.0f, 2.5f, 3.7f);
    EXPECT_EQ(EvaluateJump(start, end, 1.0f, 1, 0.0f), start);
    EXPECT_EQ(EvaluateJump(start, end, 1.0f, 1, 1.0f), end);
    // Mid-hop: the straight line between the heights plus the full height.
    ExpectNear(EvaluateJump(start, end, 1.0f, 1, 0.5f), glm::vec3(3.0f, 1.5f + 1.0f, 0.85f));
    // A quarter of a hop is half of its rise: OutQuad(½) = ¾ of the height.
    EXPECT_NEAR(JumpHop(2.0f, 1, 0.25f), 1.5f, 1e-6f);
    EXPECT_NEAR(JumpHop(2.0f, 1, 0.75f), 1.5f, 1e-6f);
}

TEST(TweenShapesTest, SeveralHopsLandBetweenEachOther) {
    // Each of the two hops takes half the time and reaches the full height: tops at 0.25 and 0.75,
    // and a landing at 0.5.
    EXPECT_NEAR(JumpHop(1.0f, 2, 0.25f), 1.0f, 1e-6f);
    EXPECT_NEAR(JumpHop(1.0f, 2, 0.5f), 0.0f, 1e-6f);
    EXPECT_NEAR(JumpHop(1.0f, 2, 0.75f), 1.0f, 1e-6f);
    EXPECT_EQ(JumpHop(1.0f, 3, 1.0f), 0.0f);
    // Fewer than one jump counts as one.
    EXPECT_EQ(JumpHop(1.0f, 0, 0.5f), 1.0f);
}

} // namespace
} // namespace engine
