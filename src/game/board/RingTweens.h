#pragma once
// The tweens of the ring animations, in one place (internal to the board). Each is targeted at the
// ring's transform, so giving a ring back to its pool (which kills its transform's tweens) or
// destroying it stops them.
#include <glm/vec3.hpp>

#include "engine/schedule/Task.h"

namespace engine {
class Transform;
}

namespace Main::Scripts::RingHolders::detail {

/// Local position to `to` over `duration` (default easing).
void TweenLocalMove(engine::Transform& t, const glm::vec3& to, float duration);
/// How long a flying ring takes to settle upright after its first turn.
constexpr float kUprightDuration = 0.25f;
/// Local rotation to the Euler angles `first` over `firstDuration`, then upright (90, 0, 0) over
/// kUprightDuration (each the short way per axis). The second turn's callback holds only the ring's
/// handle, small enough to be kept inside the callback without a heap block.
void TweenLocalRotateThenUpright(engine::Transform& t, const glm::vec3& first, float firstDuration);
/// One linear jump of `height` to the world point `to` over `duration`; the task ends when the jump
/// completes or is killed.
engine::Task<> JumpTo(engine::Transform& t, const glm::vec3& to, float height, float duration);

} // namespace Main::Scripts::RingHolders::detail
