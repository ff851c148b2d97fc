/*
 * Maps a linear progress u in 0..1 to an eased progress, by a closed formula for each named ease
 * or by sampling a curve of keyframes. Evaluate clamps u, then picks the formula; the bounce and
 * elastic families go through the helpers below, with the in-out forms built from two halves that
 * meet at 0.5. AnimationCurve keeps its keys sorted by time, and its sampling relies on that order
 * to find the span around t by binary search. EvaluateCurveEase joins the two views by stretching
 * u over the time range of a curve. Apart from AddKey, nothing here changes state.
 */
#include "engine/tween/Ease.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kHalfPi = kPi * 0.5f;
constexpr float kTwoPi = kPi * 2.0f;

// k is 2.75 squared, so each arc reaches 1 exactly where the next begins. The first gives 7.5625 /
// 7.5625 = 1 at u = 1 / 2.75; the second is centred on 1.5 / 2.75 and gives 0.25 + 0.75 = 1 at
// both of its ends. Changing one constant alone opens a jump between arcs.
float OutBounce(float u) {
    // Four parabolic arcs of decreasing height, the first ending at u = 1 / 2.75.
    constexpr float k = 7.5625f;
    if (u < 1.0f / 2.75f) return k * u * u;
    if (u < 2.0f / 2.75f) {
        u -= 1.5f / 2.75f;
        return k * u * u + 0.75f;
    }
    if (u < 2.5f / 2.75f) {
        u -= 2.25f / 2.75f;
        return k * u * u + 0.9375f;
    }
    u -= 2.625f / 2.75f;
    return k * u * u + 0.984375f;
}

// OutBounce turned by half a turn: time and value are both mirrored, so the small bounces come
// first.
float InBounce(float u) { return 1.0f - OutBounce(1.0f - u); }

// The phase shift that makes an elastic wave of the given amplitude start at 0. Amplitudes below 1
// cannot reach the end value, so they count as 1.
float ElasticShift(float& amplitude, float period) {
    // The amplitude is raised through the reference because the caller multiplies its wave by it
    // afterwards. A value below 1 would also push the asin argument above 1 and give NaN. Period /
    // 4 is what the general formula yields at amplitude 1, where asin(1) is a quarter turn.
    if (amplitude < 1.0f) {
        amplitude = 1.0f;
        return period / 4.0f;
    }
    return period / kTwoPi * std::asin(1.0f / amplitude);
}

// The wave grows by 2^(10v) while v runs from -1 to 0. At v = 0 the shift makes the sine equal -1
// / amplitude, so the result arrives at 1. At the start a remnant of up to amplitude / 1024 would
// be left, hence the exact return for u = 0.
float InElastic(float u, float amplitude, float period) {
    if (u == 0.0f) return 0.0f;
    if (u == 1.0f) return 1.0f;
    if (period == 0.0f) period = 0.3f;
    float shift = ElasticShift(amplitude, period);
    float v = u - 1.0f;
    return -(amplitude * std::pow(2.0f, 10.0f * v) * std::sin((v - shift) * kTwoPi / period));
}

// Here the wave decays from u = 0, where the sine term is -1 and cancels the added 1. At u = 1 the
// factor is still 2^-10, so the end value is returned exactly instead of computed.
float OutElastic(float u, float amplitude, float period) {
    if (u == 0.0f) return 0.0f;
    if (u == 1.0f) return 1.0f;
    if (period == 0.0f) period = 0.3f;
    float shift = ElasticShift(amplitude, period);
    return amplitude * std::pow(2.0f, -10.0f * u) * std::sin((u - shift) * kTwoPi / period) + 1.0f;
}

float InOutElastic(float u, float amplitude, float period) {
    if (u == 0.0f) return 0.0f;
    if (u == 1.0f) return 1.0f;
    if (period == 0.0f) period = 0.3f * 1.5f;
    float shift = ElasticShift(amplitude, period);
    // v runs from -1 to 1 with the halves joining at 0. There the sine term is -1, so the second
    // half gives -0.5 + 1 = 0.5, the value the first half approaches.
    float v = u * 2.0f - 1.0f;
    if (v < 0.0f) return -0.5f * (amplitude * std::pow(2.0f, 10.0f * v) * std::sin((v - shift) * kTwoPi / period));
    return amplitude * std::pow(2.0f, -10.0f * v) * std::sin((v - shift) * kTwoPi / period) * 0.5f + 1.0f;
}

} // namespace

float Evaluate(Ease ease, float u, float overshoot, float period) {
    // The clamp keeps the square roots of the Circ eases from going negative and lets the exact
    // tests for 0 and 1 catch any u beyond the ends.
    u = std::clamp(u, 0.0f, 1.0f);
    const float s = overshoot;
    switch (ease) {
    case Ease::Linear:
    case Ease::INTERNAL_Custom: return u;
    case Ease::InSine: return 1.0f - std::cos(u * kHalfPi);
    case Ease::OutSine: return std::sin(u * kHalfPi);
    case Ease::InOutSine: return (1.0f - std::cos(kPi * u)) * 0.5f;
    case Ease::InQuad: return u * u;
    case Ease::Unset:
    case Ease::OutQuad: return 1.0f - (1.0f - u) * (1.0f - u);
    // Both halves give 0.5 at u = 0.5; the second is the first mirrored in time and value. The
    // other in-out powers follow the same pattern.
    case Ease::InOutQuad: return u < 0.5f ? 2.0f * u * u : 1.0f - 2.0f * (1.0f - u) * (1.0f - u);
    case Ease::InCubic: return u * u * u;
    case Ease::OutCubic: {
        float v = u - 1.0f;
        return v * v * v + 1.0f;
    }
    case Ease::InOutCubic: {
        if (u < 0.5f) return 4.0f * u * u * u;
        // v runs from -1 to 0 over the second half, so the result goes from 0.5 * (-1 + 2) = 0.5
        // to 0.5 * 2 = 1.
        float v = 2.0f * u - 2.0f;
        return 0.5f * (v * v * v + 2.0f);
    }
    case Ease::InQuart: return u * u * u * u;
    case Ease::OutQuart: {
        float v = u - 1.0f;
        return 1.0f - v * v * v * v;
    }
    case Ease::InOutQuart: {
        if (u < 0.5f) return 8.0f * u * u * u * u;
        float v = u - 1.0f;
        return 1.0f - 8.0f * v * v * v * v;
    }
    case Ease::InQuint: return u * u * u * u * u;
    case Ease::OutQuint: {
        float v = u - 1.0f;
        return v * v * v * v * v + 1.0f;
    }
    case Ease::InOutQuint: {
        if (u < 0.5f) return 16.0f * u * u * u * u * u;
        float v = 2.0f * u - 2.0f;
        return 0.5f * (v * v * v * v * v + 2.0f);
    }
    // The power is still 2^-10, about 0.001, at u = 0, so the start needs its own case to be
    // exactly 0. OutExpo has the same gap at u = 1.
    case Ease::InExpo: return u == 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (u - 1.0f));
    case Ease::OutExpo: return u == 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * u);
    case Ease::InOutExpo: {
        if (u == 0.0f) return 0.0f;
        if (u == 1.0f) return 1.0f;
        // With v from -1 to 1, both branches come to 0.5 at v = 0. The two returns above remove
        // the remnant of about 0.0005 at either end.
        float v = 2.0f * u - 1.0f;
        if (v < 0.0f) return 0.5f * std::pow(2.0f, 10.0f * v);
        return 0.5f * (2.0f - std::pow(2.0f, -10.0f * v));
    }
    case Ease::InCirc: return 1.0f - std::sqrt(1.0f - u * u);
    case Ease::OutCirc: {
        float v = u - 1.0f;
        return std::sqrt(1.0f - v * v);
    }
    case Ease::InOutCirc: {
        if (u < 0.5f) return 0.5f * (1.0f - std::sqrt(1.0f - 4.0f * u * u));
        float v = 2.0f * u - 2.0f;
        return 0.5f * (std::sqrt(1.0f - v * v) + 1.0f);
    }
    // The elastic eases take overshoot as their amplitude, so a caller who passes nothing gets
    // 1.70158 and not 1.
    case Ease::InElastic: return InElastic(u, overshoot, period);
    case Ease::OutElastic: return OutElastic(u, overshoot, period);
    case Ease::InOutElastic: return InOutElastic(u, overshoot, period);
    // Negative while u is below s / (s + 1), which is about 0.63 for the default overshoot;
    // callers must accept results outside 0..1.
    case Ease::InBack: return u * u * ((s + 1.0f) * u - s);
    case Ease::OutBack: {
        float v = u - 1.0f;
        return v * v * ((s + 1.0f) * v + s) + 1.0f;
    }
    case Ease::InOutBack: {
        // The usual widening of the overshoot so that each half overshoots like the single ease.
        float s2 = s * 1.525f;
        // The widened s2 cancels out at the join: v = 1 gives 0.5 * (s2 + 1 - s2) = 0.5, and v =
        // -1 gives 0.5 * (-1 + 2) = 0.5.
        if (u < 0.5f) {
            float v = 2.0f * u;
            return 0.5f * (v * v * ((s2 + 1.0f) * v - s2));
        }
        float v = 2.0f * u - 2.0f;
        return 0.5f * (v * v * ((s2 + 1.0f) * v + s2) + 2.0f);
    }
    case Ease::InBounce: return InBounce(u);
    case Ease::OutBounce: return OutBounce(u);
    case Ease::InOutBounce: return u < 0.5f ? InBounce(u * 2.0f) * 0.5f : OutBounce(u * 2.0f - 1.0f) * 0.5f + 0.5f;
    }
    // Each case returns, so this is reached only by a number cast to Ease that matches no
    // enumerator.
    throw std::invalid_argument("ease: not an Ease value (" + std::to_string(static_cast<int>(ease)) + ")");
}

const char* ToString(Ease ease) {
    switch (ease) {
    case Ease::Unset: return "Unset";
    case Ease::Linear: return "Linear";
    case Ease::InSine: return "InSine";
    case Ease::OutSine: return "OutSine";
    case Ease::InOutSine: return "InOutSine";
    case Ease::InQuad: return "InQuad";
    case Ease::OutQuad: return "OutQuad";
    case Ease::InOutQuad: return "InOutQuad";
    case Ease::InCubic: return "InCubic";
    case Ease::OutCubic: return "OutCubic";
    case Ease::InOutCubic: return "InOutCubic";
    case Ease::InQuart: return "InQuart";
    case Ease::OutQuart: return "OutQuart";
    case Ease::InOutQuart: return "InOutQuart";
    case Ease::InQuint: return "InQuint";
    case Ease::OutQuint: return "OutQuint";
    case Ease::InOutQuint: return "InOutQuint";
    case Ease::InExpo: return "InExpo";
    case Ease::OutExpo: return "OutExpo";
    case Ease::InOutExpo: return "InOutExpo";
    case Ease::InCirc: return "InCirc";
    case Ease::OutCirc: return "OutCirc";
    case Ease::InOutCirc: return "InOutCirc";
    case Ease::InElastic: return "InElastic";
    case Ease::OutElastic: return "OutElastic";
    case Ease::InOutElastic: return "InOutElastic";
    case Ease::InBack: return "InBack";
    case Ease::OutBack: return "OutBack";
    case Ease::InOutBack: return "InOutBack";
    case Ease::InBounce: return "InBounce";
    case Ease::OutBounce: return "OutBounce";
    case Ease::InOutBounce: return "InOutBounce";
    case Ease::INTERNAL_Custom: return "INTERNAL_Custom";
    }
    // An unknown value gets a placeholder instead of the exception Evaluate throws, so logging it
    // cannot fail.
    return "?";
}

// ---- AnimationCurve ------------------------------------------------------------------------------

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    // AddKey and Evaluate search keys_ by bisection, which needs ascending times from the start.
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

// The new key goes after existing keys of the same time, the same tie rule as in the constructor.
// With times 0, 1, 1, 2, adding another 1 returns index 3.
int AnimationCurve::AddKey(const Keyframe& key) {
    auto at = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                               [](float time, const Keyframe& k) { return time < k.time; });
    // The iterator is taken again from insert, since the insertion may reallocate the vector and
    // invalidate the old one.
    at = keys_.insert(at, key);
    return static_cast<int>(at - keys_.begin());
}

float AnimationCurve::LastKeyTime() const { return keys_.empty() ? 0.0f : keys_.back().time; }

float AnimationCurve::Evaluate(float t) const {
    if (keys_.empty()) return 0.0f;
    // NaN fails both range tests below, and the search would then return the end iterator, which
    // must not be dereferenced.
    if (std::isnan(t)) return keys_.front().value;
    if (t <= keys_.front().time) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;
    // The first key later than t, and the one before it (both exist: t is strictly inside).
    auto next =
        std::upper_bound(keys_.begin(), keys_.end(), t, [](float time, const Keyframe& k) { return time < k.time; });
    const Keyframe& k1 = *next;
    const Keyframe& k0 = *(next - 1);
    // Greater than 0 even with duplicate times: k1 is strictly later than t and k0 is not. Two
    // keys at one time therefore make a jump, with the last of them starting the next span.
    float dt = k1.time - k0.time;
    // This has to come before the tangents are used, because infinity times a zero weight is NaN.
    // The step holds the earlier value right up to the time of k1.
    if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;
    float s = (t - k0.time) / dt;
    // Tangents are slopes per unit of time while s covers the span in 0..1, so they are scaled by
    // its length: slope 3 over a span of 2 becomes 6.
    float m0 = k0.outTangent * dt;
    float m1 = k1.inTangent * dt;
    float s2 = s * s;
    float s3 = s2 * s;
    // The cubic Hermite weights. h00 and h01 add up to 1; at s = 0.5 the four are 0.5, 0.125, 0.5
    // and -0.125.
    float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    float h10 = s3 - 2.0f * s2 + s;
    float h01 = -2.0f * s3 + 3.0f * s2;
    float h11 = s3 - s2;
    return h00 * k0.value + h10 * m0 + h01 * k1.value + h11 * m1;
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // Equal times would divide by zero in the slope, so one key with v0 remains and v1 is dropped.
    if (t0 == t1) return AnimationCurve({Keyframe{t0, v0, 0.0f, 0.0f}});
    float slope = (v1 - v0) / (t1 - t0);
    return AnimationCurve({Keyframe{t0, v0, slope, slope}, Keyframe{t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return AnimationCurve({Keyframe{t0, v0, 0.0f, 0.0f}});
    // With flat tangents the blend from v0 to v1 is 3s² - 2s³, so a quarter of the way in it has
    // covered about 0.156.
    return AnimationCurve({Keyframe{t0, v0, 0.0f, 0.0f}, Keyframe{t1, v1, 0.0f, 0.0f}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float v) {
    return AnimationCurve({Keyframe{t0, v, 0.0f, 0.0f}, Keyframe{t1, v, 0.0f, 0.0f}});
}

// The range is taken to begin at time 0: with the last key at 2, u = 0.25 samples t = 0.5. u is
// not clamped here, as the curve holds its end values, and the result is not scaled to finish at
// 1.
float EvaluateCurveEase(const AnimationCurve& curve, float u) { return curve.Evaluate(u * curve.LastKeyTime()); }

} // namespace engine
