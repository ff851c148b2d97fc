/*
 * Scalar, vector and quaternion helpers for rounding, interpolation, angles and smoothed motion.
 * They keep no state of their own; the smoothing functions carry theirs in the caller's
 * currentVelocity, which must be passed back on the next call. The angle functions rest on Repeat
 * to find the short way round, and the rotation functions take and return degrees while glm works
 * in radians. Euler and ToEuler rely on the same rotation order, so a change to one needs the
 * matching change in the other. Vectors too short to have a direction are caught before any
 * division by their length.
 */
#include "engine/base/Math.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>
#include <glm/mat3x3.hpp>

namespace engine {
namespace {

// Saturating float → int conversion; a plain cast of an out-of-range float is undefined.
int SaturatingToInt(float f) {
    // NaN fails both range tests below, so it needs a case of its own.
    if (std::isnan(f)) return 0;
    // The largest int has no exact float, but 2147483648 has; the next float below it, 2147483520,
    // still fits an int.
    if (f >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (f <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(f);
}

// Wraps degrees into [0, 360). fmod keeps the sign of its argument (−0 included, which would print
// as "-0"), and adding 360 to a tiny negative value can round up to 360 itself, which must read as 0.
float WrapDegrees360(double degrees) {
    double d = std::fmod(degrees, 360.0);
    if (d < 0.0) d += 360.0;
    auto f = static_cast<float>(d);
    return (f >= 360.0f || f == 0.0f) ? 0.0f : f;
}

} // namespace

// Rounds to the nearest whole number with halves going to the even one: 2.5 gives 2, 3.5 gives 4,
// and −2.5 (floor −3, which is odd) gives −2. NaN and infinities come back unchanged.
float Mathf::Round(float f) {
    if (!std::isfinite(f)) return f;
    // In double the difference to the floor is exact, so halves are recognised exactly.
    double value = f;
    double lower = std::floor(value);
    double diff = value - lower;
    if (diff > 0.5) return static_cast<float>(lower + 1.0);
    if (diff < 0.5) return static_cast<float>(lower);
    // A half: go to the even neighbour.
    return static_cast<float>(std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0);
}

int Mathf::RoundToInt(float f) { return SaturatingToInt(Round(f)); }
int Mathf::FloorToInt(float f) { return SaturatingToInt(std::floor(f)); }
int Mathf::CeilToInt(float f) { return SaturatingToInt(std::ceil(f)); }

// NaN fails both tests and is returned as it is. If min exceeds max, a value below min still gives
// min.
float Mathf::Clamp(float value, float min, float max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

int Mathf::Clamp(int value, int min, int max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

// Also works for a descending range: a = 10, b = 0, value = 2.5 gives −7.5 / −10 = 0.75. Equal
// ends would divide by zero, so they give 0.
float Mathf::InverseLerp(float a, float b, float value) {
    if (a == b) return 0.0f;
    return Clamp01((value - a) / (b - a));
}

float Mathf::LerpAngle(float a, float b, float t) {
    float delta = Repeat(b - a, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return a + delta * Clamp01(t);
}

float Mathf::MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

// Steps along the signed short way, so 350 towards 10 by 5 gives 355. The result is not wrapped;
// within reach, target is returned exactly as given.
float Mathf::MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
}

bool Mathf::Approximately(float a, float b) {
    // The tolerance grows with the larger magnitude, about 0.001 near 1000; the Epsilon term keeps
    // it above zero for values around 0.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}

// floor makes negative input wrap upwards: −20 with length 360 gives −20 + 360 = 340. The clamp
// catches rounding just outside the range, so length itself can be returned. A zero length gives
// NaN.
float Mathf::Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }

// A triangle wave of period 2 × length: with length 3, t = 4 gives 3 − |4 − 3| = 2.
float Mathf::PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}

// The signed short turn, above −180 and up to 180: 350 to 10 gives 20, 10 to 350 gives 340 − 360 =
// −20, and an exact half turn stays positive.
float Mathf::DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

// The weight 3t² − 2t³ has zero slope at both ends; t = 0.25 gives 0.15625, so from 0 to 10 the
// result is 1.5625.
float Mathf::SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float deltaTime,
                        float maxSpeed) {
    // The negated test also catches a NaN time step; the velocity is left untouched.
    if (!(deltaTime > 0.0f)) return current;
    // Critically damped spring with a rational approximation of exp(−ωΔt).
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // For x = 1 this is 1 / 2.715 ≈ 0.3683, against exp(−1) ≈ 0.3679.
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTarget = target;
    float maxChange = maxSpeed * smoothTime;
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    // Must be taken before the velocity changes, because both the new velocity and the position
    // use it.
    float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Never overshoot the real target.
    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
        output = originalTarget;
        currentVelocity = 0.0f;
    }
    return output;
}

glm::vec3 Mathf::Lerp(const glm::vec3& a, const glm::vec3& b, float t) { return a + (b - a) * Clamp01(t); }
glm::vec2 Mathf::Lerp(const glm::vec2& a, const glm::vec2& b, float t) { return a + (b - a) * Clamp01(t); }

glm::vec3 Mathf::MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistanceDelta) {
    glm::vec3 diff = target - current;
    float sq = glm::dot(diff, diff);
    // Squaring loses the sign, so a negative step is tested separately: it moves away from the
    // target instead of counting as within reach. Equal points return early because the division
    // below would be by zero.
    if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
    return current + diff / std::sqrt(sq) * maxDistanceDelta;
}

glm::vec2 Mathf::MoveTowards(const glm::vec2& current, const glm::vec2& target, float maxDistanceDelta) {
    glm::vec2 diff = target - current;
    float sq = glm::dot(diff, diff);
    if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
    return current + diff / std::sqrt(sq) * maxDistanceDelta;
}

glm::vec3 Mathf::Slerp(const glm::vec3& a, const glm::vec3& b, float t) {
    t = Clamp01(t);
    float lenA = glm::length(a);
    float lenB = glm::length(b);
    if (lenA < 1e-6f || lenB < 1e-6f) return a + (b - a) * t;
    glm::vec3 dirA = a / lenA;
    glm::vec3 dirB = b / lenB;
    float length = lenA + (lenB - lenA) * t;
    float cosAngle = std::clamp(glm::dot(dirA, dirB), -1.0f, 1.0f);
    // Below about 0.8 degrees the cross product is too short for a reliable axis, so the
    // directions are blended and normalized instead.
    if (cosAngle > 0.9999f) return glm::normalize(dirA + (dirB - dirA) * t) * length;
    glm::vec3 axis = glm::cross(dirA, dirB);
    if (glm::dot(axis, axis) < 1e-12f) {
        // Opposite directions: any perpendicular axis is as short as any other.
        axis = glm::cross(dirA, glm::vec3(0, 1, 0));
        // dirA lies along y, so its cross product with y vanishes; x is then perpendicular enough.
        if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(dirA, glm::vec3(1, 0, 0));
    }
    float angle = std::acos(cosAngle) * t;
    return glm::angleAxis(angle, glm::normalize(axis)) * dirA * length;
}

// Comparing squares avoids the root for vectors already short enough, and a zero vector is never
// divided by its length.
glm::vec3 Mathf::ClampMagnitude(const glm::vec3& v, float maxLength) {
    float sq = glm::dot(v, v);
    if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
    return v;
}

float Mathf::Angle(const glm::vec3& from, const glm::vec3& to) {
    float denominator = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (denominator < 1e-15f) return 0.0f;
    // Rounding can push the cosine slightly past ±1, where acos gives NaN.
    float cosAngle = std::clamp(glm::dot(from, to) / denominator, -1.0f, 1.0f);
    return std::acos(cosAngle) * Rad2Deg;
}

glm::vec3 Mathf::SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& currentVelocity,
                            float smoothTime, float deltaTime, float maxSpeed) {
    if (!(deltaTime > 0.0f)) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    glm::vec3 change = current - target;
    glm::vec3 originalTarget = target;
    change = ClampMagnitude(change, maxSpeed * smoothTime);
    glm::vec3 clampedTarget = current - change;
    glm::vec3 temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    glm::vec3 output = clampedTarget + (change + temp) * decay;
    // The dot product is positive when the output lies beyond the target as seen from current; the
    // velocity is zeroed so the next call does not carry on past it.
    if (glm::dot(originalTarget - current, output - originalTarget) > 0.0f) {
        output = originalTarget;
        currentVelocity = glm::vec3(0.0f);
    }
    return output;
}

glm::quat Mathf::Euler(float x, float y, float z) {
    glm::quat qx = glm::angleAxis(x * Deg2Rad, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(y * Deg2Rad, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(z * Deg2Rad, glm::vec3(0, 0, 1));
    // The rightmost factor acts first: the rotation is about z, then x, then y.
    return qy * qx * qz;
}

glm::vec3 Mathf::ToEuler(const glm::quat& q) {
    // Read the angles off the rotation matrix M = Ry·Rx·Rz:
    //   M12 = −sin x,  M02 = sin y cos x, M22 = cos y cos x,  M10 = cos x sin z, M11 = cos x cos z.
    double w = q.w, x = q.x, y = q.y, z = q.z;
    // Normalizing first lets the matrix terms hold for a quaternion of any length; one of nearly
    // zero length gives zero angles.
    double norm = std::sqrt(w * w + x * x + y * y + z * z);
    if (norm < 1e-12) return glm::vec3(0.0f);
    w /= norm, x /= norm, y /= norm, z /= norm;
    double m12 = 2.0 * (y * z - w * x);
    double m02 = 2.0 * (x * z + w * y);
    double m22 = 1.0 - 2.0 * (x * x + y * y);
    double m10 = 2.0 * (x * y + w * z);
    double m11 = 1.0 - 2.0 * (x * x + z * z);
    double ex = std::asin(std::clamp(-m12, -1.0, 1.0));
    double ey, ez;
    // This root is |cos x|. Near zero, both atan2 calls would work on rounding noise.
    if (std::sqrt(m10 * m10 + m11 * m11) > 1e-6) {
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        // Looking straight up or down: only y ∓ z is defined; put it all into y.
        double m00 = 1.0 - 2.0 * (y * y + z * z);
        double m20 = 2.0 * (x * z - w * y);
        // Euler(90, 50, 20) therefore reads back as about (90, 30, 0), which is the same rotation.
        ey = std::atan2(-m20, m00);
        ez = 0.0;
    }
    constexpr double toDegrees = 180.0 / 3.14159265358979323846;
    return {WrapDegrees360(ex * toDegrees), WrapDegrees360(ey * toDegrees), WrapDegrees360(ez * toDegrees)};
}

// The axis may have any length; one too short to give a direction yields no rotation.
glm::quat Mathf::AngleAxis(float angleDegrees, const glm::vec3& axis) {
    float sq = glm::dot(axis, axis);
    if (sq < 1e-20f) return Identity();
    return glm::angleAxis(angleDegrees * Deg2Rad, axis / std::sqrt(sq));
}

// Turns z onto forward, with up only choosing the roll: y ends up perpendicular to forward, on the
// side of up.
glm::quat Mathf::LookRotation(const glm::vec3& forward, const glm::vec3& up) {
    float forwardSq = glm::dot(forward, forward);
    if (forwardSq < 1e-20f) return Identity();
    glm::vec3 axisZ = forward / std::sqrt(forwardSq);
    glm::vec3 side = glm::cross(up, axisZ);
    float sideSq = glm::dot(side, side);
    float upSq = glm::dot(up, up);
    // Parallel (or zero) up: no side axis to build from.
    if (upSq < 1e-20f || sideSq < 1e-12f * upSq) return FromToRotation(glm::vec3(0, 0, 1), axisZ);
    glm::vec3 axisX = side / std::sqrt(sideSq);
    glm::vec3 axisY = glm::cross(axisZ, axisX);
    return glm::normalize(glm::quat_cast(glm::mat3(axisX, axisY, axisZ)));
}

glm::quat Mathf::FromToRotation(const glm::vec3& from, const glm::vec3& to) {
    float fromSq = glm::dot(from, from);
    float toSq = glm::dot(to, to);
    if (fromSq < 1e-20f || toSq < 1e-20f) return Identity();
    // glm::rotation expects unit vectors, hence the divisions.
    return glm::normalize(glm::rotation(from / std::sqrt(fromSq), to / std::sqrt(toSq)));
}

glm::quat Mathf::Slerp(const glm::quat& a, const glm::quat& b, float t) {
    return SlerpUnclamped(a, b, Clamp01(t));
}

// A t outside 0..1 extrapolates along the same arc, which Slerp prevents by clamping.
glm::quat Mathf::SlerpUnclamped(const glm::quat& a, const glm::quat& b, float t) {
    // glm::slerp takes the short way (it flips b when the dot product is negative).
    return glm::normalize(glm::slerp(glm::normalize(a), glm::normalize(b), t));
}

// Turns by a fraction of the angle: 30 of 90 degrees gives t = 1/3. Only the upper end is capped,
// so a negative step turns away from the goal.
glm::quat Mathf::RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegreesDelta) {
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegreesDelta / angle));
}

float Mathf::Angle(const glm::quat& a, const glm::quat& b) {
    float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    // The absolute value treats q and −q as the same rotation. Angles under about 0.16 degrees
    // read as 0, so RotateTowards then jumps to its goal and never divides by zero.
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Rad2Deg;
}

} // namespace engine
