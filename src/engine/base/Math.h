#pragma once
// Scalar, vector and rotation helpers with the conventions the game was written against:
// a left-handed world (+X right, +Y up, +Z forward), angles in degrees, rounding halves to even.
//
// The quaternion algebra itself is GLM's; only the conventions layered on top (Euler order,
// look rotation, angle wrapping) are ours. A positive turn about +Y takes +Z to +X.
#include <limits>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {

struct Mathf {
    static constexpr float PI = 3.14159265358979323846f;
    static constexpr float Deg2Rad = PI / 180.0f;
    static constexpr float Rad2Deg = 180.0f / PI;
    /// The smallest positive (denormal) float.
    static constexpr float Epsilon = 1.401298464e-45f;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    // ---- Rounding ----------------------------------------------------------------------------
    /// Nearest whole number, halves to even (10.5 → 10, 11.5 → 12, −10.5 → −10).
    static float Round(float f);
    /// Round() as an int; NaN gives 0 and values beyond the int range saturate.
    static int RoundToInt(float f);
    static int FloorToInt(float f);
    static int CeilToInt(float f);
    /// +1 for zero and positive values, −1 for negative ones.
    static float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

    // ---- Ranges ------------------------------------------------------------------------------
    static float Clamp(float value, float min, float max);
    static int Clamp(int value, int min, int max);
    static float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }
    /// a → b with t clamped to 0..1.
    static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    /// Where value lies between a and b, clamped to 0..1; 0 when a == b.
    static float InverseLerp(float a, float b, float value);
    /// Lerp taking the short way round a 360° circle.
    static float LerpAngle(float a, float b, float t);
    /// current moved towards target by at most maxDelta; target itself when within the step.
    static float MoveTowards(float current, float target, float maxDelta);
    static float MoveTowardsAngle(float current, float target, float maxDelta);
    /// Equal within a relative 1e-6 (or a few denormals near zero).
    static bool Approximately(float a, float b);
    /// t wrapped into 0..length.
    static float Repeat(float t, float length);
    /// t bouncing between 0 and length.
    static float PingPong(float t, float length);
    /// The shortest signed difference target − current in degrees, in (−180, 180].
    static float DeltaAngle(float current, float target);
    /// Hermite smoothing between from and to (t clamped).
    static float SmoothStep(float from, float to, float t);
    /// Critically damped spring towards target; currentVelocity carries the state between calls.
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float deltaTime,
                            float maxSpeed = Infinity);

    // ---- Vectors -----------------------------------------------------------------------------
    static glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t);
    static glm::vec2 Lerp(const glm::vec2& a, const glm::vec2& b, float t);
    static glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistanceDelta);
    static glm::vec2 MoveTowards(const glm::vec2& current, const glm::vec2& target, float maxDistanceDelta);
    /// Interpolates the direction by angle and the length linearly, t clamped.
    static glm::vec3 Slerp(const glm::vec3& a, const glm::vec3& b, float t);
    /// a scaled down to at most maxLength.
    static glm::vec3 ClampMagnitude(const glm::vec3& v, float maxLength);
    /// The unsigned angle between two directions in degrees (0 when either is zero).
    static float Angle(const glm::vec3& from, const glm::vec3& to);
    static glm::vec3 SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& currentVelocity,
                                float smoothTime, float deltaTime, float maxSpeed = Infinity);

    // ---- Rotations ---------------------------------------------------------------------------
    static glm::quat Identity() { return glm::quat(1.0f, 0.0f, 0.0f, 0.0f); }
    /// Rotation from Euler angles in degrees: about Z, then X, then Y (fixed axes), q = qY·qX·qZ.
    static glm::quat Euler(float x, float y, float z);
    static glm::quat Euler(const glm::vec3& degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
    /// Euler angles of q in degrees, each wrapped into [0, 360).
    static glm::vec3 ToEuler(const glm::quat& q);
    /// A turn of angleDegrees about axis (normalised here; a zero axis gives the identity).
    static glm::quat AngleAxis(float angleDegrees, const glm::vec3& axis);
    /// The rotation whose +Z is forward and whose +Y leans towards up. A zero forward gives the
    /// identity; forward parallel to up gives FromToRotation(+Z, forward).
    static glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = glm::vec3(0, 1, 0));
    /// The smallest rotation taking direction from onto direction to.
    static glm::quat FromToRotation(const glm::vec3& from, const glm::vec3& to);
    /// Spherical interpolation the short way round, t clamped.
    static glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t);
    static glm::quat SlerpUnclamped(const glm::quat& a, const glm::quat& b, float t);
    /// q rotated towards target by at most maxDegreesDelta.
    static glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegreesDelta);
    /// The angle in degrees between two rotations.
    static float Angle(const glm::quat& a, const glm::quat& b);
    static glm::vec3 RotateVector(const glm::quat& q, const glm::vec3& v) { return q * v; }
};

} // namespace engine
