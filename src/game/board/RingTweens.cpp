/*
 * Small wrappers that start the ring animations as engine tweens; callers pass a live transform,
 * and only the jump gives back something to wait on.
 */
#include "game/board/RingTweens.h"

#include "engine/scene/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenShortcuts.h"

namespace Main::Scripts::RingHolders::detail {

void TweenLocalMove(engine::Transform& t, const glm::vec3& to, float duration) {
    engine::TweenLocalMove(t, to, duration);
}

void TweenLocalRotateThenUpright(engine::Transform& t, const glm::vec3& first, float firstDuration) {
    // The callback runs after the first turn, when the transform may be gone, so it takes a handle
    // and checks it instead of keeping the reference.
    engine::Handle<engine::Transform> target(&t);
    engine::TweenLocalRotate(t, first, firstDuration).OnComplete([target] {
        if (engine::Transform* tr = target.get())
            engine::TweenLocalRotate(*tr, glm::vec3(90.f, 0.f, 0.f), kUprightDuration);
    });
}

engine::Task<> JumpTo(engine::Transform& t, const glm::vec3& to, float height, float duration) {
    engine::Tween jump = engine::TweenJump(t, to, height, 1, duration);
    jump.SetEase(engine::Ease::Linear);
    return jump.AwaitCompletion();
}

} // namespace Main::Scripts::RingHolders::detail
