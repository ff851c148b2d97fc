/*
 * Keeps the waiters of a task and hands them on when it ends. Task frames are resumed later
 * through the main-thread queue, while callbacks and joins run inside Complete itself. Each Add
 * call returns a token with which Remove can withdraw that waiter beforehand.
 */
#include "engine/schedule/Task.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace engine {
namespace detail {

uint64_t TaskStateBase::AddFrame(uint64_t frame) {
    uint64_t t = nextToken++;
    continuations.push_back({t, frame, {}, {}});
    return t;
}

uint64_t TaskStateBase::AddCallback(std::function<void()> cb) {
    uint64_t t = nextToken++;
    continuations.push_back({t, 0, std::move(cb), {}});
    return t;
}

uint64_t TaskStateBase::AddJoin(std::shared_ptr<JoinState> join) {
    uint64_t t = nextToken++;
    continuations.push_back({t, 0, {}, std::move(join)});
    return t;
}

void JoinState::Arrive() {
    // A cancelled task arrives here too, so it counts as over: three open tasks take remaining
    // from 3 to 0, and the last one completes the join.
    if (--remaining == 0 && !done) Complete(false);
}

void TaskStateBase::Remove(uint64_t token) {
    std::erase_if(continuations, [token](const Continuation& c) { return c.token == token; });
}

void TaskStateBase::Complete(bool wasCancelled) {
    if (done) return;
    done = true;
    cancelled = wasCancelled;
    // Callbacks may add or remove waiters, so the loop works on a list of its own. With done
    // already set, a nested Complete returns at once.
    auto list = std::move(continuations);
    continuations.clear();
    for (auto& c : list) {
        if (c.frame) {
            PostResume(c.frame);
        } else if (c.join) {
            c.join->Arrive();
        } else if (c.callback) {
            try {
                c.callback();
            } catch (const std::exception& e) {
                Log::Exception(e.what());
            }
        }
    }
}

void TaskPromiseBase::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Exception(std::string(e.what()) + " (in a task)");
    } catch (...) {
        Log::Exception("unknown exception in a task");
    }
}

} // namespace detail

Task<void> WhenAll(std::span<const Task<void>> tasks) {
    auto join = MakePooledShared<detail::JoinState>();
    for (auto& t : tasks)
        if (!t.IsCompleted()) ++join->remaining;
    // An empty set, or one whose tasks are all over, would never get an arrival, so it completes
    // here.
    if (join->remaining == 0) {
        join->Complete(false);
        return Task<void>(join);
    }
    for (auto& t : tasks)
        if (!t.IsCompleted()) t.State()->AddJoin(join);
    return Task<void>(join);
}

} // namespace engine
