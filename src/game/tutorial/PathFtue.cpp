/*
 * Moves a tutorial hand along its points with one repeating routine. Awake looks up the ripple
 * controller and the canvas; OnEnable then refreshes the target positions, puts the hand on the
 * first point and starts the routine, which travels to each point and presses or releases there.
 * The routine handle and _pressed are shared with OnDisable, which ends the run and puts the hand
 * back.
 */
#include "game/tutorial/PathFtue.h"

#include <glm/geometric.hpp>

#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/UITweens.h"
#include "game/feedback/TapFeedback.h"
#include "game/framework/UsefulFunctions.h"

using CV::Velk::UI::TapFeedback::TapFeedbackController;

// The routine handle and _pressed are not copied, so a copy starts released and holds no claim on
// the original's running routine.
PathFtue::PathFtue(const PathFtue& other)
    : engine::Component(other), handT(other.handT), isLooped(other.isLooped), xRotation(other.xRotation),
      yRotation(other.yRotation), zRotation(other.zRotation), rippleOnPress(other.rippleOnPress),
      points(other.points) {}

void PathFtue::Awake() {
    _tapFeedbackController = engine::Handle<TapFeedbackController>(engine::FindObjectOfType<TapFeedbackController>());
    _canvas = engine::Handle<engine::Canvas>(GetComponentInParent<engine::Canvas>());
}

// An interface element gives its own anchored position; other targets are projected onto the
// canvas. A point with no target, or with no canvas to project onto, keeps the targetPos it had.
void PathFtue::ComputeTargets() {
    for (PathPoint& p : points) {
        engine::GameObject* target = p.target.get();
        if (!target) continue;
        if (auto* rect = target->GetComponent<engine::RectTransform>())
            p.targetPos = rect->anchoredPosition();
        else if (engine::Canvas* c = _canvas.get())
            p.targetPos = UsefulFunctions::WorldToCanvasPosition(target->transform(), *c);
    }
}

void PathFtue::PlaceAtFirstPoint() {
    engine::RectTransform* hand = handT.get();
    if (!hand || points.empty()) return;
    hand->SetAnchoredPosition(points.front().targetPos);
    hand->transform().SetLocalEulerAngles(glm::vec3(0.f));
}

void PathFtue::OnEnable() {
    if (points.empty()) {
        engine::Log::Error("PathFtue on '" + gameObject().name() + "' has no points to follow");
        return;
    }
    if (!handT) {
        engine::Log::Error("PathFtue on '" + gameObject().name() + "' has no hand (handT)");
        return;
    }
    // Both the placement and the routine read targetPos, so the targets come first.
    ComputeTargets();
    PlaceAtFirstPoint();
    _pressed = false;
    _sequence = StartRoutine(HandSequence());
}

void PathFtue::Start() { PlaceAtFirstPoint(); }

void PathFtue::OnDisable() {
    // a disabled component keeps its sequences running: stop the hand's by hand
    if (_sequence) StopRoutine(_sequence);
    _sequence = {};
    // Tweens run apart from the routine; one left alive would pull the hand away again after the
    // reset below.
    engine::Tweens::Kill(*this);
    _pressed = false;
    PlaceAtFirstPoint();
}

engine::Routine PathFtue::HandSequence() {
    // Tweens run on the real clock and waits are real-time waits, so the hand keeps its speed at
    // any time scale, 0 included (a tween time scale of 1 / time scale has no value at 0).
    bool waited = false; // in this round of the path
    for (size_t i = 0;; i = (i + 1) % points.size()) {
        engine::RectTransform* hand = handT.get();
        if (!hand) co_return;
        // Copied, so the values stay the same across the waits below.
        const PathPoint point = points[i];
        const float distance = glm::distance(hand->anchoredPosition(), point.targetPos);
        // 600 units at 300 per second take 2 s; a speed of 0 or less gives 0, and the hand jumps.
        const float duration = point.handSpeed > 0.f ? distance / point.handSpeed : 0.f;
        if (duration > 0.f) {
            engine::TweenAnchorPos(*hand, point.targetPos, duration).SetId(*this).SetUpdate(true);
            engine::WaitForSecondsRealtime travel{duration};
            co_await travel;
            waited = true;
        } else {
            hand->SetAnchoredPosition(point.targetPos);
        }
        // The hand may have been destroyed during the wait, so its handle is read again.
        hand = handT.get();
        if (!hand) co_return;
        // Only a change of state animates: two pressed points in a row make a drag without a
        // second press.
        if (point.shouldFingerPress != _pressed) {
            if (point.shouldFingerPress) {
                const glm::vec3 pressedAngles{xRotation, yRotation, zRotation};
                engine::TweenRotate(hand->transform(), pressedAngles, kPressTime).SetId(*this).SetUpdate(true);
                // Waits 0.3 s of the 0.4 s turn, so the ripple starts just before the hand is
                // fully tilted.
                engine::WaitForSecondsRealtime press{kPressTime - 0.1f};
                co_await press;
                if (rippleOnPress && handT)
                    if (TapFeedbackController* ripples = _tapFeedbackController.get())
                        ripples->PlayParticle(handT->transform().position());
            } else {
                engine::TweenRotate(hand->transform(), glm::vec3(0.f), kReleaseTime).SetId(*this).SetUpdate(true);
                engine::WaitForSecondsRealtime release{kReleaseTime};
                co_await release;
            }
            _pressed = point.shouldFingerPress;
            waited = true;
        }
        // Without looping, the jump leaves no distance to the first point, so the next round
        // starts there at once. _pressed carries over: a path that ends pressed is released at the
        // first point if that one is unpressed.
        if (i + 1 == points.size()) {
            if (engine::RectTransform* h = handT.get(); h && !isLooped)
                h->SetAnchoredPosition(points.front().targetPos);
            if (!waited) {
                // a path whose every step is instant still gives the frame back once per round
                engine::NextFrame frame;
                co_await frame;
            }
            waited = false;
        }
    }
}
