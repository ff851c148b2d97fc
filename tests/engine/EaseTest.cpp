/*
 * Checks the easing functions and the keyframe curves that can take their place. Eases are
 * compared at their ends, at fixed points and with changed parameters, then with progress or ease
 * values outside the normal range. Curves are checked between their keys, outside them and without
 * any, and finally as eases, where progress is stretched over the curve's time. Exact comparisons
 * are used where a value must be hit precisely, and tolerances where it is computed from rounded
 * figures.
 */
#include "engine/tween/Ease.h"

#include <limits>
#include <stdexcept>

#include <gtest/gtest.h>

namespace engine {
namespace {

// Unset and INTERNAL_Custom are left out and tested separately below. A new ease has to be added
// by hand to get the end point check.
constexpr Ease kAllEases[] = {
    Ease::Linear,       Ease::InSine,  Ease::OutSine,  Ease::InOutSine,  Ease::InQuad,    Ease::OutQuad,
    Ease::InOutQuad,    Ease::InCubic, Ease::OutCubic, Ease::InOutCubic, Ease::InQuart,   Ease::OutQuart,
    Ease::InOutQuart,   Ease::InQuint, Ease::OutQuint, Ease::InOutQuint, Ease::InExpo,    Ease::OutExpo,
    Ease::InOutExpo,    Ease::InCirc,  Ease::OutCirc,  Ease::InOutCirc,  Ease::InElastic, Ease::OutElastic,
    Ease::InOutElastic, Ease::InBack,  Ease::OutBack,  Ease::InOutBack,  Ease::InBounce,  Ease::OutBounce,
    Ease::InOutBounce,
};

// Exactly, not nearly: a tween writes its end value itself only when the eased progress is 1.
TEST(EaseTest, EveryEaseStartsAtZeroAndEndsAtOne) {
    for (Ease ease : kAllEases) {
        // The overshoot must not disturb the ends, so values below and above the default are tried
        // too.
        for (float overshoot : {kDefaultOvershoot, 0.5f, 3.0f}) {
            EXPECT_EQ(Evaluate(ease, 0.0f, overshoot), 0.0f) << ToString(ease) << " " << overshoot;
            EXPECT_EQ(Evaluate(ease, 1.0f, overshoot), 1.0f) << ToString(ease) << " " << overshoot;
        }
    }
}

TEST(EaseTest, ValuesAtQuarterAndHalf) {
    struct Case {
        Ease ease;
        float quarter;
        float half;
    };
    // The figures can be worked out by hand. At a quarter, InQuad is 0.25² = 0.0625, OutQuad is 1
    // − 0.75² = 0.4375 and InOutQuad is 2 × 0.25² = 0.125. InExpo at a half is 2^−5 = 0.03125. The
    // InOut eases pass through 0.5 at the half, and the Back and Elastic ones may leave the range
    // from 0 to 1.
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.5f},
        {Ease::InSine, 0.0761205f, 0.2928932f},
        {Ease::OutSine, 0.3826834f, 0.7071068f},
        {Ease::InOutSine, 0.1464466f, 0.5f},
        {Ease::InQuad, 0.0625f, 0.25f},
        {Ease::OutQuad, 0.4375f, 0.75f},
        {Ease::InOutQuad, 0.125f, 0.5f},
        {Ease::InCubic, 0.015625f, 0.125f},
        {Ease::OutCubic, 0.578125f, 0.875f},
        {Ease::InOutCubic, 0.0625f, 0.5f},
        {Ease::InQuart, 0.00390625f, 0.0625f},
        {Ease::OutQuart, 0.68359375f, 0.9375f},
        {Ease::InOutQuart, 0.03125f, 0.5f},
        {Ease::InQuint, 0.0009765625f, 0.03125f},
        {Ease::OutQuint, 0.7626953f, 0.96875f},
        {Ease::InOutQuint, 0.015625f, 0.5f},
        {Ease::InExpo, 0.0055243f, 0.03125f},
        {Ease::OutExpo, 0.8232233f, 0.96875f},
        {Ease::InOutExpo, 0.015625f, 0.5f},
        {Ease::InCirc, 0.0317542f, 0.1339746f},
        {Ease::OutCirc, 0.6614378f, 0.8660254f},
        {Ease::InOutCirc, 0.0669873f, 0.5f},
        {Ease::InElastic, -0.0055243f, -0.0528837f},
        {Ease::OutElastic, 0.7008444f, 0.9783663f},
        {Ease::InOutElastic, 0.0257967f, 0.5f},
        {Ease::InBack, -0.0641366f, -0.0876975f},
        {Ease::OutBack, 0.8174097f, 1.0876975f},
        {Ease::InOutBack, -0.0996818f, 0.5f},
        {Ease::InBounce, 0.02734375f, 0.234375f},
        {Ease::OutBounce, 0.4726563f, 0.765625f},
        {Ease::InOutBounce, 0.1171875f, 0.5f},
    };
    for (const Case& c : cases) {
        // The tolerance covers the rounding of the decimals in the table.
        EXPECT_NEAR(Evaluate(c.ease, 0.25f), c.quarter, 2e-6f) << ToString(c.ease);
        EXPECT_NEAR(Evaluate(c.ease, 0.5f), c.half, 2e-6f) << ToString(c.ease);
    }
}

TEST(EaseTest, BackOvershootIsAParameter) {
    // Without overshoot InBack is a plain cubic; with more it dips further below 0.
    EXPECT_NEAR(Evaluate(Ease::InBack, 0.5f, 0.0f), 0.125f, 1e-6f);
    // InBack is t²((s + 1)t − s): at a half, an overshoot of 3 gives 0.25 × (2 − 3) = −0.25,
    // against about −0.088 for the default.
    EXPECT_LT(Evaluate(Ease::InBack, 0.5f, 3.0f), Evaluate(Ease::InBack, 0.5f));
    EXPECT_GT(Evaluate(Ease::OutBack, 0.75f), 1.0f);
    EXPECT_NEAR(Evaluate(Ease::OutBack, 0.5f, 0.0f), 0.875f, 1e-6f);
}

TEST(EaseTest, ElasticAmplitudeBelowOneCountsAsOne) {
    // For elastic eases the third argument is the amplitude. The expected value is 1 − 0.5 ×
    // 2^−2.5.
    EXPECT_NEAR(Evaluate(Ease::OutElastic, 0.25f, 0.5f), 0.9116117f, 1e-6f);
    EXPECT_EQ(Evaluate(Ease::OutElastic, 0.25f, 0.5f), Evaluate(Ease::OutElastic, 0.25f, 1.0f));
    // A longer period swings less often: a different value at the same point.
    EXPECT_NE(Evaluate(Ease::OutElastic, 0.25f, 1.70158f, 0.6f), Evaluate(Ease::OutElastic, 0.25f));
}

TEST(EaseTest, ProgressIsClampedAndSpecialValues) {
    // Without the clamp the square would give 4 here, and the circle below would give 1 instead of
    // 0.
    EXPECT_EQ(Evaluate(Ease::InQuad, 2.0f), 1.0f);
    EXPECT_EQ(Evaluate(Ease::InCirc, -1.0f), 0.0f);
    // An ease that was never chosen behaves as OutQuad, while INTERNAL_Custom hands the progress
    // back unchanged.
    EXPECT_EQ(Evaluate(Ease::Unset, 0.25f), Evaluate(Ease::OutQuad, 0.25f));
    EXPECT_EQ(Evaluate(Ease::INTERNAL_Custom, 0.25f), 0.25f);
    EXPECT_THROW(Evaluate(static_cast<Ease>(999), 0.5f), std::invalid_argument);
}

TEST(AnimationCurveTest, LinearAndFlatEndedCurves) {
    // The arguments are start time, start value, end time and end value, so the slope is 4 / 2 =
    // 2.
    AnimationCurve line = AnimationCurve::Linear(0.0f, 0.0f, 2.0f, 4.0f);
    EXPECT_FLOAT_EQ(line.Evaluate(1.0f), 2.0f);
    EXPECT_FLOAT_EQ(line.Evaluate(0.5f), 1.0f);
    EXPECT_EQ(line.LastKeyTime(), 2.0f);

    AnimationCurve s = AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(s.Evaluate(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(s.Evaluate(0.25f), 0.15625f); // 3t² − 2t³

    // Here the two times come first and the value last, unlike the two factories above.
    AnimationCurve flat = AnimationCurve::Constant(0.0f, 1.0f, 7.0f);
    EXPECT_EQ(flat.Evaluate(0.3f), 7.0f);
}

TEST(AnimationCurveTest, HeldOutsideItsKeys) {
    AnimationCurve line = AnimationCurve::Linear(1.0f, 3.0f, 2.0f, 5.0f);
    EXPECT_EQ(line.Evaluate(0.0f), 3.0f);
    EXPECT_EQ(line.Evaluate(9.0f), 5.0f);
    // NaN has no place among the keys and counts as lying before the first one.
    EXPECT_EQ(line.Evaluate(std::numeric_limits<float>::quiet_NaN()), 3.0f);
    // A curve without keys is 0 everywhere it is asked, and one with a single key has that key's
    // value.
    EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0.0f);
    EXPECT_EQ(AnimationCurve({Keyframe{0.5f, 2.0f}}).Evaluate(0.1f), 2.0f);
}

// A Keyframe lists time, value, arriving slope and leaving slope. The slopes are per unit of time,
// so they are multiplied by the span between the keys: 1.5 × 2 equals 3 × 1, and both curves give
// 0.125 at their middle.
TEST(AnimationCurveTest, HermiteUsesTangentsScaledBySpan) {
    // Flat start, arriving with slope 3: h01 + h11 × 3 at the middle = 0.5 − 0.125 × 3.
    AnimationCurve curve({Keyframe{0.0f, 0.0f, 0.0f, 0.0f}, Keyframe{1.0f, 1.0f, 3.0f, 0.0f}});
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 0.125f);
    // The same shape over a span twice as long with a slope half as steep.
    AnimationCurve wide({Keyframe{0.0f, 0.0f, 0.0f, 0.0f}, Keyframe{2.0f, 1.0f, 1.5f, 0.0f}});
    EXPECT_FLOAT_EQ(wide.Evaluate(1.0f), 0.125f);
}

TEST(AnimationCurveTest, InfiniteTangentMakesAStep) {
    const float inf = std::numeric_limits<float>::infinity();
    // The infinite leaving slope holds the value 1 right up to the next key, and the jump to 5
    // happens at that key's own time.
    AnimationCurve step({Keyframe{0.0f, 1.0f, 0.0f, inf}, Keyframe{1.0f, 5.0f, 0.0f, 0.0f}});
    EXPECT_EQ(step.Evaluate(0.99f), 1.0f);
    EXPECT_EQ(step.Evaluate(1.0f), 5.0f);
}

TEST(AnimationCurveTest, KeysAreKeptInTimeOrder) {
    AnimationCurve curve({Keyframe{1.0f, 10.0f}, Keyframe{0.0f, 0.0f}});
    EXPECT_EQ(curve.Keys().front().time, 0.0f);
    // AddKey returns the index at which the key landed: 0.5 goes between 0 and 1, and 3.0 goes
    // behind the three keys already there.
    EXPECT_EQ(curve.AddKey(Keyframe{0.5f, 20.0f}), 1);
    EXPECT_EQ(curve.AddKey(Keyframe{3.0f, 0.0f}), 3);
    EXPECT_EQ(curve.Evaluate(0.5f), 20.0f);
    EXPECT_EQ(curve.LastKeyTime(), 3.0f);
}

TEST(AnimationCurveTest, CurveAsEaseIsEvaluatedOverItsLastKeyTime) {
    AnimationCurve line = AnimationCurve::Linear(0.0f, 0.0f, 2.0f, 4.0f);
    // Progress is multiplied by the last key time: 0.5 × 2 = 1, where the line is at 2. Values are
    // not scaled to 1, so full progress gives 4.
    EXPECT_FLOAT_EQ(EvaluateCurveEase(line, 0.5f), 2.0f);
    EXPECT_FLOAT_EQ(EvaluateCurveEase(line, 1.0f), 4.0f);
    EXPECT_EQ(EvaluateCurveEase(AnimationCurve(), 0.5f), 0.0f);
}

} // namespace
} // namespace engine
