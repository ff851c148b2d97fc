#pragma once
// Tweens of a transform: move, rotate, scale, jump, punch and shake. Each returns the tween,
// targeted at the transform (Tweens::Kill(transform) reaches it; it stops once the transform's
// object is destroyed). Start values are read at the tween's first tick after its delay.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/tween/Tween.h"

namespace engine {

class Transform;

/// How an Euler-angle rotation tween turns.
enum class RotateMode {
    Fast,          ///< the shortest way on each axis
    FastBeyond360, ///< the full difference of the angles (360 is a whole turn)
    WorldAxisAdd,  ///< turns by the given angles about the world axes, from the start rotation
    LocalAxisAdd,  ///< turns by the given angles about the object's own axes, from the start rotation
};

Tween TweenMove(Transform& transform, const glm::vec3& end, float duration);
Tween TweenLocalMove(Transform& transform, const glm::vec3& end, float duration);

/// To Euler angles in degrees (for the *AxisAdd modes: by them).
Tween TweenRotate(Transform& transform, const glm::vec3& eulerDegrees, float duration,
                  RotateMode mode = RotateMode::Fast);
Tween TweenLocalRotate(Transform& transform, const glm::vec3& eulerDegrees, float duration,
                       RotateMode mode = RotateMode::Fast);
/// To a rotation, the short way (spherical interpolation).
Tween TweenRotateQuaternion(Transform& transform, const glm::quat& end, float duration);
Tween TweenLocalRotateQuaternion(Transform& transform, const glm::quat& end, float duration);

/// The local scale.
Tween TweenScale(Transform& transform, const glm::vec3& end, float duration);
Tween TweenScale(Transform& transform, float end, float duration);

/// Moves to end while hopping numJumps times (at least 1) `height` up the vertical axis; the
/// tween's ease shapes the jump as a whole.
Tween TweenJump(Transform& transform, const glm::vec3& end, float height, int numJumps, float duration);
Tween TweenLocalJump(Transform& transform, const glm::vec3& end, float height, int numJumps, float duration);

/// Punches the local position, scale or rotation (Euler degrees) by amount and swings back to
/// exactly where it started. The tween's ease (OutQuad by default) eases each swing.
Tween TweenPunchPosition(Transform& transform, const glm::vec3& amount, float duration, int vibrato = 10,
                         float elasticity = 1.0f);
Tween TweenPunchScale(Transform& transform, const glm::vec3& amount, float duration, int vibrato = 10,
                      float elasticity = 1.0f);
Tween TweenPunchRotation(Transform& transform, const glm::vec3& amount, float duration, int vibrato = 10,
                         float elasticity = 1.0f);

/// Shakes the local position or rotation (degrees) and ends exactly where it started. A single
/// strength shakes in every direction; a vector strength per axis (0 keeps an axis still).
/// Swings are linear unless another ease is set.
Tween TweenShakePosition(Transform& transform, float duration, float strength = 1.0f, int vibrato = 10,
                         float randomness = 90.0f, bool fadeOut = true);
Tween TweenShakePosition(Transform& transform, float duration, const glm::vec3& strength, int vibrato = 10,
                         float randomness = 90.0f, bool fadeOut = true);
Tween TweenShakeRotation(Transform& transform, float duration, float strength = 90.0f, int vibrato = 10,
                         float randomness = 90.0f, bool fadeOut = true);
Tween TweenShakeRotation(Transform& transform, float duration, const glm::vec3& strength, int vibrato = 10,
                         float randomness = 90.0f, bool fadeOut = true);

} // namespace engine
