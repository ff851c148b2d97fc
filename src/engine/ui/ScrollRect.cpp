/*
 * Turns drag events into movement of the content rectangle, then carries that movement on as a
 * decaying glide. Drags, glides and SetVerticalNormalizedPosition all go through ScrollBy, which
 * asks Clamped for the permitted part of a move before writing the anchored position. Limits,
 * deltas and velocity are in screen pixels; only the final write converts to canvas units. Drag
 * callbacks set _dragging and _velocity, and LateUpdate glides only while no drag is on.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/schedule/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

// Keeps [lo, hi] (the content along one axis) covering [vlo, vhi] (the viewport) after moving by d;
// content shorter than the viewport keeps its top (or left) edge on the viewport's.
float ClampAxis(float d, float lo, float hi, float vlo, float vhi, bool topAligned) {
    // With content -50..100, viewport 0..100 and d = 80, the low edge would land at 30, so d is
    // cut to 50. Content longer than the viewport can't leave a gap at both ends, so at most one
    // correction applies.
    const float len = hi - lo, view = vhi - vlo;
    if (len <= view) return topAligned ? vhi - hi : vlo - lo;
    const float moved_lo = lo + d, moved_hi = hi + d;
    if (moved_lo > vlo) d -= moved_lo - vlo;
    if (moved_hi < vhi) d += vhi - moved_hi;
    return d;
}

} // namespace

void ScrollRect::Awake() {
    EventTrigger* trigger = GetComponent<EventTrigger>();
    if (!trigger) trigger = &gameObject().AddComponent<EventTrigger>();
    // Registered with this as owner, because the lambdas capture it and OnDestroy removes them by
    // that key.
    trigger->AddListener(
        EventTriggerType::BeginDrag,
        [this](const PointerEventData&) {
            _dragging = true;
            // A new drag stops any glide still running.
            _velocity = glm::vec2(0.f);
        },
        this);
    trigger->AddListener(
        EventTriggerType::Drag, [this](const PointerEventData& d) { OnDrag(d); }, this);
    trigger->AddListener(
        EventTriggerType::EndDrag, [this](const PointerEventData&) { _dragging = false; }, this);
}

void ScrollRect::OnDestroy() {
    if (EventTrigger* trigger = GetComponent<EventTrigger>())
        for (auto& entry : trigger->triggers())
            entry.callback.RemoveAll(this);
}

void ScrollRect::OnCloned(const CloneMap& map) {
    content = map.Remap(content);
    viewport = map.Remap(viewport);
}

RectTransform* ScrollRect::View() const {
    if (RectTransform* v = viewport.get()) return v;
    return GetComponent<RectTransform>();
}

glm::vec2 ScrollRect::Clamped(glm::vec2 d) const {
    RectTransform* c = content.get();
    RectTransform* v = View();
    if (!c || !v) return glm::vec2(0.f);
    const Rect cr = c->ScreenRect(), vr = v->ScreenRect();
    glm::vec2 out(0.f);
    // A disabled axis stays at 0, so it never moves, not even to realign short content.
    if (horizontal) out.x = ClampAxis(d.x, cr.min.x, cr.max.x, vr.min.x, vr.max.x, false);
    if (vertical) out.y = ClampAxis(d.y, cr.min.y, cr.max.y, vr.min.y, vr.max.y, true);
    return out;
}

void ScrollRect::ScrollBy(glm::vec2 screenDelta) {
    RectTransform* c = content.get();
    if (!c) return;
    const glm::vec2 d = Clamped(screenDelta);
    if (d == glm::vec2(0.f)) return;
    Canvas* canvas = c->canvas();
    // Anchored positions are in canvas units: at scale factor 1.5, 30 pixels become 20 units. The
    // floor avoids dividing by zero.
    const float scale = canvas ? std::max(canvas->rootCanvas().scaleFactor(), 1e-6f) : 1.f;
    c->SetAnchoredPosition(c->anchoredPosition() + d / scale);
    UILayout::SyncChain(c->transform());
}

void ScrollRect::OnDrag(const PointerEventData& data) {
    const glm::vec2 d(horizontal ? data.delta.x : 0.f, vertical ? data.delta.y : 0.f);
    ScrollBy(d);
    const float dt = Time::unscaledDeltaTime();
    // Averages with the previous velocity to smooth uneven frames: from rest, 10 pixels in 0.02 s
    // gives 250, not 500.
    if (dt > 0.f) _velocity = glm::mix(_velocity, d / dt, 0.5f);
}

void ScrollRect::LateUpdate() {
    if (_dragging || !inertia || _velocity == glm::vec2(0.f)) return;
    const float dt = Time::unscaledDeltaTime();
    const glm::vec2 before = _velocity * dt;
    // Measured before ScrollBy moves the content; afterwards the remaining room would be smaller
    // and look like an edge hit.
    const glm::vec2 allowed = Clamped(before);
    ScrollBy(before);
    // The power of dt makes the decay independent of frame rate: at 0.135, a speed of 1000 falls
    // to 135 after one second.
    _velocity *= std::pow(std::clamp(decelerationRate, 0.f, 1.f), dt);
    // at an edge, or too slow to see: at rest
    if (glm::length(allowed - before) > 1e-3f || glm::length(_velocity) < 1.f) _velocity = glm::vec2(0.f);
}

float ScrollRect::verticalNormalizedPosition() const {
    RectTransform* c = content.get();
    RectTransform* v = View();
    if (!c || !v) return 1.f;
    const Rect cr = c->ScreenRect(), vr = v->ScreenRect();
    const float overflow = cr.height() - vr.height();
    if (overflow <= 0.f) return 1.f;
    // the top of the content above the viewport's top: 0 at the top, overflow at the bottom
    return std::clamp(1.f - (cr.max.y - vr.max.y) / overflow, 0.f, 1.f);
}

void ScrollRect::SetVerticalNormalizedPosition(float value) {
    RectTransform* c = content.get();
    RectTransform* v = View();
    if (!c || !v) return;
    const Rect cr = c->ScreenRect(), vr = v->ScreenRect();
    const float overflow = std::max(0.f, cr.height() - vr.height());
    // With a viewport top of 100, an overflow of 200 and value 0.25, the content's top belongs at
    // 250.
    const float wantTop = vr.max.y + (1.f - std::clamp(value, 0.f, 1.f)) * overflow;
    ScrollBy({0.f, wantTop - cr.max.y});
}

} // namespace engine
