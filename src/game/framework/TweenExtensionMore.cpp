// Virtual-camera offset tweens and the squash-and-stretch jump.
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/scene/Transform.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/world/VirtualCamera.h"
#include "game/framework/TweenExtension.h"

engine::Tween TweenExtension::TweenCameraOffset(engine::VirtualCamera& camera, const glm::vec3& endValue,
                                                float duration) {
    // The tween outlives this call, so both lambdas hold a handle instead of the reference. Once
    // the camera is gone, reading gives zero and writing does nothing.
    engine::Handle<engine::VirtualCamera> target(&camera);
    auto get = [target] { return target ? target->followOffset : glm::vec3(0.f); };
    auto set = [target](glm::vec3 v) {
        if (auto* c = target.get()) c->followOffset = v;
    };
    return engine::Tweens::To(camera, get, set, endValue, duration);
}

engine::Tween TweenExtension::TweenCameraAimOffset(engine::VirtualCamera& camera, const glm::vec3& endValue,
                                                   float duration) {
    // As with the follow offset, the handle lets a running tween outlast its camera without
    // touching a destroyed object.
    engine::Handle<engine::VirtualCamera> target(&camera);
    auto get = [target] { return target ? target->trackedObjectOffset : glm::vec3(0.f); };
    auto set = [target](glm::vec3 v) {
        if (auto* c = target.get()) c->trackedObjectOffset = v;
    };
    return engine::Tweens::To(camera, get, set, endValue, duration);
}

// All steps are inserted at absolute times. For a duration of 2 the crouch starts at 0, stretch
// and lean at 0.3, the jump at 0.6, the return to normal scale and the lean back at 1.1, the
// second stretch at 1.6, the landing squash at 2.6 and the final settling at 2.9, ending at 3.2.
engine::Sequence TweenExtension::FancyJump(engine::Transform& transform, const glm::vec3& endValue,
                                           float jumpPower, float duration, float bumpH, float stretchH) {
    // The width makes b * b * bumpH equal 1, which keeps the volume constant: bumpH 0.64 gives b =
    // 1.25. Both heights must be above zero.
    const float b = std::sqrt(1.f / bumpH);
    const float c = std::sqrt(1.f / stretchH);
    // Scale, rotation and direction are read when the sequence is built, not when it plays, so it
    // settles to the values held at this call.
    const glm::vec3 startScale = transform.localScale();
    const glm::vec3 startEuler = transform.eulerAngles();
    const glm::vec3 toTarget = endValue - transform.position();
    const float len = glm::length(toTarget);
    // Avoids dividing by zero when the target is the current position; the axis is then zero too,
    // and there is no lean.
    const glm::vec3 dir = len < 1e-6f ? glm::vec3(0.f) : toTarget / len;
    // Perpendicular to both up and the jump direction. With up +Y and a jump along +X it is (0, 0,
    // -1), so the lean below is -15 degrees about Z. A jump straight along up gives no lean.
    const glm::vec3 axis = glm::cross(transform.up(), dir);
    const glm::vec3 bump(b, bumpH, b);
    const glm::vec3 stretch(c, stretchH, c);

    engine::Sequence seq = engine::Tweens::Sequence();
    seq.SetTarget(transform);
    seq.Insert(0.f, engine::TweenScale(transform, bump, 0.3f).SetEase(engine::Ease::Linear));
    seq.Insert(0.3f, engine::TweenScale(transform, stretch, 0.3f).SetEase(engine::Ease::Linear));
    seq.Insert(0.3f, engine::TweenRotate(transform, axis * 15.f, 0.3f).SetEase(engine::Ease::InCubic));
    seq.Insert(0.6f, engine::TweenJump(transform, endValue, jumpPower, 1, duration).SetEase(engine::Ease::Linear));
    seq.Insert(0.6f + 0.25f * duration, engine::TweenScale(transform, startScale, 0.3f).SetEase(engine::Ease::Linear));
    seq.Insert(0.6f + 0.25f * duration,
               engine::TweenRotate(transform, axis * -15.f, 0.5f * duration).SetEase(engine::Ease::Linear));
    seq.Insert(0.6f + 0.5f * duration, engine::TweenScale(transform, stretch, 0.3f).SetEase(engine::Ease::Linear));
    seq.Insert(0.6f + duration, engine::TweenScale(transform, bump, 0.3f).SetEase(engine::Ease::Linear));
    seq.Insert(0.6f + duration, engine::TweenRotate(transform, startEuler, 0.3f).SetEase(engine::Ease::OutCubic));
    seq.Insert(0.9f + duration, engine::TweenScale(transform, startScale, 0.3f).SetEase(engine::Ease::Linear));
    return seq;
}
