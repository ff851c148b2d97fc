// Timed sequences: started on a component, resumed once per frame after the updates when their
// wait is over, stopped for good with their object.
#include "engine/base/Log.h"
#include "engine/detail/EngineImpl.h"

namespace engine {

// Runs the sequence at once up to its first wait, so the returned handle may belong to one that
// has already ended. An empty routine or an inactive owner gives the zero handle.
RoutineHandle Engine::Impl::StartRoutine(Component& owner, Routine routine) {
    auto h = routine.Release();
    if (!h) return {};
    if (shuttingDown || !owner.gameObject().activeInHierarchy() || owner.destroyed_) {
        Log::Error("Coroutine couldn't be started because the game object '" + owner.gameObject().name() +
                   "' is inactive!");
        // Release has taken the frame out of the Routine, so it must be destroyed here or it would
        // leak.
        h.destroy();
        return {};
    }
    auto s = std::make_unique<RoutineState>();
    s->id = nextRoutine++;
    s->owner = Handle<Component>(&owner);
    s->handle = h;
    // The resumed code may start further sequences and make the vector reallocate; the state
    // itself stays where it is on the heap.
    RoutineState* raw = s.get();
    routines.push_back(std::move(s));
    ResumeRoutine(*raw);
    return RoutineHandle{raw->id};
}

void Engine::Impl::ResumeRoutine(RoutineState& s) {
    Lifecycle::GameCodeScope scope;
    s.running = true;
    s.handle.resume();
    s.running = false;
    if (s.handle.done() || s.stop) KillRoutine(s);
}

// A coroutine can't be destroyed while it executes. A sequence that stops itself is only marked,
// and ResumeRoutine kills it once it suspends again.
void Engine::Impl::KillRoutine(RoutineState& s) {
    if (s.done) return;
    if (s.running) {
        s.stop = true;
        return;
    }
    s.done = true;
    auto h = std::exchange(s.handle, {});
    if (h) h.destroy();
}

void Engine::Impl::StopRoutine(RoutineHandle h) {
    for (auto& s : routines)
        if (s->id == h.id) KillRoutine(*s);
}

void Engine::Impl::StopAllRoutines(const Component& owner) {
    ObjectId id = owner.Id();
    for (size_t i = 0; i < routines.size(); ++i) {
        auto& s = routines[i];
        if (!s->done && s->owner.Id() == id) KillRoutine(*s);
    }
}

bool Engine::Impl::WaitSatisfied(RoutineState& s) {
    auto& w = s.handle.promise().wait;
    auto& t = engine->time();
    if (w.frame >= t.frameCount) return false;
    switch (w.kind) {
    case detail::WaitKind::None:
    case detail::WaitKind::Frame: return true;
    case detail::WaitKind::GameTime: return t.time >= w.value - 1e-9;
    case detail::WaitKind::RealTime:
        if (!w.deadlineKnown) {
            w.deadlineKnown = true;
            // Turns the duration into a deadline at the first check: 2 seconds with the real clock
            // at 20.0 gives 22.0.
            w.value = t.realtimeSinceStartup + w.value;
        }
        return t.realtimeSinceStartup >= w.value - 1e-9;
    case detail::WaitKind::Until: return w.condition && w.condition();
    case detail::WaitKind::While: return !w.condition || !w.condition();
    case detail::WaitKind::Routine:
        // An ended sequence may already be erased from the list, so an id that is not found counts
        // as over.
        for (auto& r : routines)
            if (r->id == w.other.id) return r->done;
        return true;
    case detail::WaitKind::Custom: return !w.keepWaiting || !w.keepWaiting(w.custom.get());
    case detail::WaitKind::Task: return !w.task || w.task->done;
    }
    return true;
}

void Engine::Impl::RoutinePhase() {
    // Sequences started during the loop are appended past n; StartRoutine has already run their
    // first part, so they wait for the next frame. Ended ones are only marked here and erased
    // after the loop, which keeps the indexes valid.
    size_t n = routines.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineState* s = routines[i].get();
        if (s->done) continue;
        Component* owner = s->owner.get();
        if (!owner || owner->destroyed_ || !owner->gameObject().activeInHierarchy()) {
            KillRoutine(*s);
            continue;
        }
        bool ready = false;
        try {
            ready = WaitSatisfied(*s);
        } catch (const std::exception& e) {
            // A condition that throws ends its sequence, while the others still get their turn.
            Log::Exception(e.what());
            KillRoutine(*s);
            continue;
        }
        if (ready) ResumeRoutine(*s);
    }
    std::erase_if(routines, [](const std::unique_ptr<RoutineState>& s) { return s->done; });
}

} // namespace engine
