#include "game/board/RingTweens.h"

#include "engine/Transform.h"
#include "engine/Tween.h"
#include "engine/TweenShortcuts.h"

namespace Main::Scripts::RingHolders::detail {

void TweenLocalMove(engine::Transform& t, const glm::vec3& to, float duration) {
    engine::TweenLocalMove(t, to, duration);
}

void TweenLocalRotateThen(engine::Transform& t, const glm::vec3& first, float firstDuration, const glm::vec3& second,
                          float secondDuration) {
    engine::Handle<engine::Transform> target(&t);
    engine::TweenLocalRotate(t, first, firstDuration).OnComplete([target, second, secondDuration] {
        if (engine::Transform* tr = target.get()) engine::TweenLocalRotate(*tr, second, secondDuration);
    });
}

engine::Task<> JumpTo(engine::Transform& t, const glm::vec3& to, float height, float duration) {
    engine::Tween jump = engine::TweenJump(t, to, height, 1, duration);
    jump.SetEase(engine::Ease::Linear);
    return jump.AwaitCompletion();
}

} // namespace Main::Scripts::RingHolders::detail
