/*
 * Each co_await in a timed sequence lands in one of the overloads here, which records in the
 * promise what is being waited for and lets the coroutine suspend. Nothing is timed in this code:
 * the scheduler's routine phase reads the record once per frame and resumes the coroutine when the
 * wait is over. Begin has to come before the other fields are set, because it wipes the whole
 * record.
 */
#include "engine/schedule/Routine.h"

#include "engine/Engine.h"
#include "engine/base/Log.h"
#include "engine/schedule/Task.h"

namespace engine {

void Routine::promise_type::unhandled_exception() {
    try {
        // Rethrowing gives access to the exception's text. As the handler returns normally, the
        // coroutine goes on to its final suspend and the scheduler removes it like one that ended.
        throw;
    } catch (const std::exception& e) {
        Log::Exception(std::string(e.what()) + " (in a timed sequence)");
    } catch (...) {
        Log::Exception("unknown exception in a timed sequence");
    }
}

Routine::promise_type::Awaiter Routine::promise_type::Begin(detail::WaitKind kind) {
    wait = detail::RoutineWait{};
    wait.kind = kind;
    // WaitSatisfied refuses until frameCount has passed this stamp: a wait begun in frame 10 is
    // first checked in frame 11.
    wait.frame = Engine::HasCurrent() ? Engine::Current().time().frameCount : 0;
    return {};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(NextFrame) {
    return Begin(detail::WaitKind::Frame);
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitForSeconds w) {
    Begin(detail::WaitKind::GameTime);
    // The deadline is fixed now, on the game clock: 1.5 seconds asked for at 12.0 ends at 13.5.
    wait.value = Engine::Current().time().time + w.seconds;
    return {};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitForSecondsRealtime w) {
    Begin(detail::WaitKind::RealTime);
    wait.value = w.seconds;
    wait.deadlineKnown = false;
    return {};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitUntil w) {
    Begin(detail::WaitKind::Until);
    wait.condition = std::move(w.condition);
    return {};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitWhile w) {
    Begin(detail::WaitKind::While);
    wait.condition = std::move(w.condition);
    return {};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(RoutineHandle other) {
    Begin(detail::WaitKind::Routine);
    wait.other = other;
    return {};
}

Routine::promise_type::Awaiter Routine::promise_type::Custom(std::shared_ptr<void> state, bool (*keepWaiting)(void*)) {
    Begin(detail::WaitKind::Custom);
    wait.custom = std::move(state);
    wait.keepWaiting = keepWaiting;
    return {};
}

Routine::promise_type::Awaiter Routine::promise_type::TaskWait(std::shared_ptr<detail::TaskStateBase> state) {
    Begin(detail::WaitKind::Task);
    wait.task = std::move(state);
    return {};
}

} // namespace engine
