/*
 * Plays a swell-and-return bounce on the model and, separately, destroys the object on request.
 */
#include "game/feedback/StackObject.h"

#include "engine/scene/GameObject.h"
#include "engine/tween/TweenShortcuts.h"

void StackObject::CollectAnimation(float delay) {
    engine::Transform& model = Model();
    engine::Sequence s = engine::Tweens::Sequence();
    // The delay is a step of the sequence itself: with a delay of 0.2 the bounce ends at 0.5 s.
    s.AppendInterval(delay);
    s.Append(engine::TweenScale(model, 1.5f, 0.15f).SetEase(engine::Ease::InQuart));
    s.Append(engine::TweenScale(model, 1.f, 0.15f).SetEase(engine::Ease::OutQuart));
    s.SetTarget(model);
}

void StackObject::Pop() { engine::Destroy(&gameObject()); }

engine::Transform& StackObject::Model() const {
    engine::Transform* t = modelHolder.get();
    return t ? *t : transform();
}
