/*
 * Builds tweens that each animate one property of an interface element. Every function wraps the
 * element in a Handle, then passes Tweens::To a getter, a setter, an end value and a duration,
 * with the element itself as the target. The lambdas check the handle on each call, so once the
 * element is gone a getter answers zero and a setter does nothing.
 */
#include "engine/ui/UITweens.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/ui/UI.h"

namespace engine {

// The getters and setters hold handles: they never touch an element that is gone, even if a
// tween outlives it by a tick.

Tween TweenColor(Graphic& graphic, const glm::vec4& end, float duration) {
    Handle<Graphic> h(&graphic);
    return Tweens::To(
        graphic, [h] { return h ? h->color() : glm::vec4(0.f); },
        [h](glm::vec4 c) {
            if (Graphic* g = h.get()) g->SetColor(c);
        },
        end, duration);
}

Tween TweenFade(Graphic& graphic, float alpha, float duration) {
    Handle<Graphic> h(&graphic);
    return Tweens::To(
        graphic, [h] { return h ? h->alpha() : 0.f; },
        [h](float a) {
            if (Graphic* g = h.get()) g->SetAlpha(a);
        },
        alpha, duration);
}

Tween TweenFillAmount(Image& image, float end, float duration) {
    // std::clamp passes a NaN through, because its comparisons with NaN are false. The replacement
    // end is the fill at the time of this call, not at the first tick.
    if (std::isnan(end)) {
        Log::Error("TweenFillAmount: the end value is not a number; the fill stays where it is");
        end = image.fillAmount();
    }
    Handle<Image> h(&image);
    // Only the end value is clamped here: 1.4 becomes 1 and -0.2 becomes 0.
    return Tweens::To(
        image, [h] { return h ? h->fillAmount() : 0.f; },
        [h](float v) {
            if (Image* i = h.get()) i->SetFillAmount(v);
        },
        std::clamp(end, 0.f, 1.f), duration);
}

Tween TweenMaterialColor(Image& image, const glm::vec4& end, const std::string& property, float duration) {
    Handle<Image> h(&image);
    // The lambdas copy the property name, since the caller's string may be gone by the time a tick
    // runs. The material is fetched through the image on each call, so no reference to it is held
    // between ticks.
    return Tweens::To(
        image, [h, property] { return h ? h->material().GetColor(property) : glm::vec4(0.f); },
        [h, property](glm::vec4 c) {
            if (Image* i = h.get()) i->material().SetColor(property, c);
        },
        end, duration);
}

Tween TweenMaterialFloat(Image& image, float end, const std::string& property, float duration) {
    Handle<Image> h(&image);
    return Tweens::To(
        image, [h, property] { return h ? h->material().GetFloat(property) : 0.f; },
        [h, property](float v) {
            if (Image* i = h.get()) i->material().SetFloat(property, v);
        },
        end, duration);
}

Tween TweenFade(CanvasGroup& group, float alpha, float duration) {
    Handle<CanvasGroup> h(&group);
    return Tweens::To(
        group, [h] { return h ? h->alpha() : 0.f; },
        [h](float a) {
            if (CanvasGroup* g = h.get()) g->SetAlpha(a);
        },
        alpha, duration);
}

Tween TweenAnchorPos(RectTransform& rect, const glm::vec2& end, float duration) {
    Handle<RectTransform> h(&rect);
    return Tweens::To(
        rect, [h] { return h ? h->anchoredPosition() : glm::vec2(0.f); },
        [h](glm::vec2 p) {
            if (RectTransform* r = h.get()) r->SetAnchoredPosition(p);
        },
        end, duration);
}

} // namespace engine
