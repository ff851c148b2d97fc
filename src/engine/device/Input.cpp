/*
 * Folds the device's pointer events into one pointer state per frame and answers the Input queries
 * from it. Queries reach the module through Current, which polls first, so the first query or the
 * input phase, whichever comes first in a frame, takes the events and later calls find them taken.
 * Without an engine the queries give false, zero or empty answers.
 */
#include "engine/device/Input.h"

#include <string>

#include "engine/base/Log.h"

namespace engine {

void InputModule::OnPhase(FramePhase phase) {
    if (phase == FramePhase::Input) Poll();
}

void InputModule::Poll() {
    uint64_t frame = Engine::Current().time().frameCount;
    // Before the first frame nothing has happened yet: leave the events for frame 1.
    if (frame == 0 || frame == polledFrame_) return;
    polledFrame_ = frame;
    // Saved before the events move position_, so delta() spans the whole frame; down_ and up_ are
    // cleared here, while held_ carries over.
    previousPosition_ = position_;
    down_ = false;
    up_ = false;
    events_.clear();
    Engine::Current().device().CollectPointerEvents(events_);
    for (const PointerEvent& e : events_) {
        position_ = e.position;
        switch (e.kind) {
        case PointerEvent::Kind::Down:
            if (!held_) {
                held_ = true;
                down_ = true;
            }
            break;
        case PointerEvent::Kind::Up:
            if (held_) {
                held_ = false;
                up_ = true;
            }
            break;
        case PointerEvent::Kind::Move: break;
        }
    }
}

namespace {

/// The module with this frame's events taken, or null without an engine.
InputModule* Current() {
    if (!Engine::HasCurrent()) return nullptr;
    auto& m = Engine::Current().Module<InputModule>();
    m.Poll();
    return &m;
}

bool Primary(int button, const char* what) {
    if (button < 0) {
        Log::Error(std::string("Input.") + what + ": invalid mouse button index " + std::to_string(button));
        return false;
    }
    return button == 0;
}

} // namespace

bool Input::GetMouseButtonDown(int button) {
    // The button is checked first, so a call for another button takes no events.
    InputModule* m = Primary(button, "GetMouseButtonDown") ? Current() : nullptr;
    return m && m->down();
}

bool Input::GetMouseButtonUp(int button) {
    InputModule* m = Primary(button, "GetMouseButtonUp") ? Current() : nullptr;
    return m && m->up();
}

bool Input::GetMouseButton(int button) {
    InputModule* m = Primary(button, "GetMouseButton") ? Current() : nullptr;
    return m && m->held();
}

glm::vec3 Input::mousePosition() {
    InputModule* m = Current();
    return m ? glm::vec3(m->position(), 0.f) : glm::vec3(0.f);
}

int Input::touchCount() {
    InputModule* m = Current();
    return (m && (m->held() || m->up())) ? 1 : 0;
}

Touch Input::GetTouch(int index) {
    // A zero count also covers a missing engine, so m below is not null.
    if (index != 0 || touchCount() == 0) {
        Log::Error("Input.GetTouch: no touch at index " + std::to_string(index));
        return {};
    }
    InputModule* m = Current();
    Touch t;
    t.position = m->position();
    // A new press reports no movement, since the distance from the pointer's earlier position is
    // not a drag.
    t.deltaPosition = m->down() ? glm::vec2(0.f) : m->delta();
    // Ended is tested before Began, so a press and release within one frame reads as Ended.
    if (m->up())
        t.phase = TouchPhase::Ended;
    else if (m->down())
        t.phase = TouchPhase::Began;
    else if (t.deltaPosition != glm::vec2(0.f))
        t.phase = TouchPhase::Moved;
    else
        t.phase = TouchPhase::Stationary;
    return t;
}

const std::vector<PointerEvent>& Input::PointerEventsThisFrame() {
    static const std::vector<PointerEvent> none;
    InputModule* m = Current();
    return m ? m->events() : none;
}

} // namespace engine
