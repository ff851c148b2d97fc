#pragma once
// Easing functions for tweens and authored animation curves.
#include <vector>

namespace engine {

enum class Ease {
    Unset, ///< no ease chosen: evaluates as OutQuad, the default of a single tween
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
    INTERNAL_Custom, ///< the tween carries an animation curve: use EvaluateCurveEase
};

constexpr float kDefaultOvershoot = 1.70158f;

/// The eased progress at u (clamped to 0..1). overshoot is the Back overshoot and the Elastic
/// amplitude; period is the Elastic period (0 picks 0.3, or 0.45 for InOutElastic).
/// INTERNAL_Custom has no curve here and evaluates as Linear. An out-of-range value throws
/// std::invalid_argument naming "ease".
float Evaluate(Ease ease, float u, float overshoot = kDefaultOvershoot, float period = 0.0f);

/// The name of an ease ("OutQuad"), for logs.
const char* ToString(Ease ease);

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;  ///< slope arriving at the key (value per time)
    float outTangent = 0.0f; ///< slope leaving the key
};

/// A curve through keyframes, cubic Hermite between neighbouring keys, held at the first and last
/// values outside them. An infinite tangent on either side of a span makes the span a step.
class AnimationCurve {
public:
    AnimationCurve() = default;
    /// Keys are sorted by time (stably, so equal times keep their order).
    explicit AnimationCurve(std::vector<Keyframe> keys);

    /// The value at time t; 0 for a curve without keys.
    float Evaluate(float t) const;
    /// The time of the last key (0 without keys).
    float LastKeyTime() const;
    /// Inserts a key in time order; returns its index.
    int AddKey(const Keyframe& key);
    const std::vector<Keyframe>& Keys() const { return keys_; }

    /// A straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    /// A smooth S from (t0, v0) to (t1, v1), flat at both ends.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    /// The value v from t0 to t1.
    static AnimationCurve Constant(float t0, float t1, float v);

private:
    std::vector<Keyframe> keys_;
};

/// A curve used as an ease: the curve at u × (time of its last key).
float EvaluateCurveEase(const AnimationCurve& curve, float u);

} // namespace engine
