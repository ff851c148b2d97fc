/*
 * Fades a graphic through callbacks that hold a handle; once that is empty, reads give 0 and
 * writes do nothing.
 */
#include "game/framework/TweenExtension.h"

engine::Tween TweenExtension::TweenAlpha(engine::Graphic& graphic, float alpha, float duration) {
    engine::Handle<engine::Graphic> target(&graphic);
    auto get = [target] { return target ? target->alpha() : 0.f; };
    auto set = [target](float a) {
        if (auto* g = target.get()) g->SetAlpha(a);
    };
    return engine::Tweens::To(graphic, get, set, alpha, duration);
}
