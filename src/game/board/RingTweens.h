#pragma once
// The tweens of the ring animations, in one place (internal to the board). Each is targeted at the
// ring's transform, so giving a ring back to its pool (which kills its transform's tweens) or
// destroying it stops them.
#include <glm/vec3.hpp>

#include "engine/Task.h"

namespace engine {
class Transform;
}

namespace Main::Scripts::RingHolders::detail {

/// Local position to `to` over `duration` (default easing).
void TweenLocalMove(engine::Transform& t, const glm::vec3& to, float duration);
/// Local rotation to the Euler angles `first` over `firstDuration`, then to `second` over
/// `secondDuration` (each the short way per axis).
void TweenLocalRotateThen(engine::Transform& t, const glm::vec3& first, float firstDuration, const glm::vec3& second,
                          float secondDuration);
/// One linear jump of `height` to the world point `to` over `duration`; the task ends when the jump
/// completes or is killed.
engine::Task<> JumpTo(engine::Transform& t, const glm::vec3& to, float height, float duration);

} // namespace Main::Scripts::RingHolders::detail
