#pragma once
// Tasks: eagerly started coroutines that can be awaited. Awaiting an unfinished task resumes later
// from the main-thread queue, never inside the code that finished it; awaiting a finished task goes
// on at once. A task that a component runs as a member is cancelled when that component is destroyed
// (it is never resumed on a dead object).
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/base/Object.h"
#include "engine/base/Pool.h"
#include "engine/schedule/Routine.h"

namespace engine {

namespace detail {

struct JoinState;

struct TaskStateBase {
    bool done = false;
    bool cancelled = false;
    struct Continuation {
        uint64_t token = 0;
        uint64_t frame = 0;                 // a task frame to resume from the queue
        std::function<void()> callback;    // or a plain callback, run at completion
        std::shared_ptr<JoinState> join;   // or a set of tasks waited on together (WhenAll)
    };
    std::vector<Continuation, PoolAllocator<Continuation>> continuations;
    uint64_t nextToken = 1;

    uint64_t AddFrame(uint64_t frame);
    uint64_t AddCallback(std::function<void()> cb);
    uint64_t AddJoin(std::shared_ptr<JoinState> join);
    void Remove(uint64_t token);
    /// Marks done and hands every waiter on: frames are posted to the main-thread queue.
    void Complete(bool wasCancelled);
    virtual ~TaskStateBase() = default;
};

template <class T> struct TaskState : TaskStateBase {
    std::optional<T> value;
};
template <> struct TaskState<void> : TaskStateBase {};

/// The state of a WhenAll task: done once the last task it waits for is over.
struct JoinState : TaskState<void> {
    size_t remaining = 0;
    void Arrive();
};

/// Registry of live task frames, owned by the engine.
uint64_t RegisterTaskFrame(std::coroutine_handle<> h, ObjectId owner, std::shared_ptr<TaskStateBase> state);
void FinishTaskFrame(uint64_t frame);
/// Queues a resume of a task frame on the main-thread queue.
void PostResume(uint64_t frame);
/// Real clock of the engine (seconds since start).
double RealClock();
uint64_t AddDelay(double deadline, uint64_t frame);
void RemoveDelay(uint64_t id);

struct TaskPromiseBase {
    uint64_t frame = 0;
    ObjectId owner;
    void unhandled_exception();
};

template <class P> uint64_t FrameOf(std::coroutine_handle<P> h) {
    if constexpr (std::is_base_of_v<TaskPromiseBase, P>) {
        return h.promise().frame;
    } else {
        static_assert(std::is_base_of_v<TaskPromiseBase, P>, "this awaitable can only be awaited inside a Task");
        return 0;
    }
}

template <class T> struct TaskAwaiter {
    std::shared_ptr<TaskState<T>> state;
    uint64_t token = 0;

    TaskAwaiter(std::shared_ptr<TaskState<T>> s) : state(std::move(s)) {}
    TaskAwaiter(const TaskAwaiter&) = delete;
    ~TaskAwaiter() {
        if (token && state && !state->done) state->Remove(token);
    }
    bool await_ready() const noexcept { return !state || state->done; }
    template <class P> void await_suspend(std::coroutine_handle<P> h) { token = state->AddFrame(FrameOf(h)); }
    T await_resume() {
        if constexpr (!std::is_void_v<T>) {
            if (state && state->value) return *state->value;
            return T{};
        }
    }
};

// The frames of tasks and their states come from the engine's pool: a busy frame starts and ends
// many short tasks.
template <class Derived, class T> struct TaskPromiseCommon : TaskPromiseBase, PooledStorage {
    std::shared_ptr<TaskState<T>> state = MakePooledShared<TaskState<T>>();

    TaskPromiseCommon() { Register(); }
    // A member coroutine of an engine object belongs to that object.
    template <class Self, class... Args>
        requires std::is_base_of_v<Object, std::remove_cvref_t<Self>>
    TaskPromiseCommon(Self& self, Args&...) {
        owner = static_cast<const Object&>(self).Id();
        Register();
    }
    template <class First, class... Args>
        requires(!std::is_base_of_v<Object, std::remove_cvref_t<First>>)
    TaskPromiseCommon(First&, Args&...) {
        Register();
    }

    void Register() {
        frame = RegisterTaskFrame(std::coroutine_handle<Derived>::from_promise(static_cast<Derived&>(*this)),
                                  owner, state);
    }
    std::suspend_never initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<Derived> h) noexcept {
            auto& p = h.promise();
            auto st = p.state;
            uint64_t f = p.frame;
            st->Complete(false);
            FinishTaskFrame(f); // destroyed later by the scheduler, never here
        }
        void await_resume() const noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }

    template <class U> TaskAwaiter<U> await_transform(Task<U>& t) { return TaskAwaiter<U>(t.State()); }
    template <class U> TaskAwaiter<U> await_transform(Task<U>&& t) { return TaskAwaiter<U>(t.State()); }
    template <class A>
        requires(!requires(A a) { a.State(); })
    A&& await_transform(A&& a) {
        return std::forward<A>(a);
    }
};

} // namespace detail

template <class T = void> class Task {
public:
    struct promise_type : detail::TaskPromiseCommon<promise_type, T> {
        using detail::TaskPromiseCommon<promise_type, T>::TaskPromiseCommon;
        Task get_return_object() { return Task(this->state); }
        template <class U> void return_value(U&& v) { this->state->value = std::forward<U>(v); }
    };

    Task() = default;
    explicit Task(std::shared_ptr<detail::TaskState<T>> s) : state_(std::move(s)) {}

    bool IsCompleted() const { return !state_ || state_->done; }
    bool IsCancelled() const { return state_ && state_->cancelled; }
    T Result() const {
        if (state_ && state_->value) return *state_->value;
        return T{};
    }
    const std::shared_ptr<detail::TaskState<T>>& State() const { return state_; }
    /// Runs a callback once the task is over (at once if it already is).
    void ContinueWith(std::function<void()> cb) const {
        if (IsCompleted())
            cb();
        else
            state_->AddCallback(std::move(cb));
    }

private:
    std::shared_ptr<detail::TaskState<T>> state_;
};

template <> class Task<void> {
public:
    struct promise_type : detail::TaskPromiseCommon<promise_type, void> {
        using detail::TaskPromiseCommon<promise_type, void>::TaskPromiseCommon;
        Task get_return_object() { return Task(this->state); }
        void return_void() {}
    };

    Task() = default;
    explicit Task(std::shared_ptr<detail::TaskState<void>> s) : state_(std::move(s)) {}

    bool IsCompleted() const { return !state_ || state_->done; }
    bool IsCancelled() const { return state_ && state_->cancelled; }
    void Result() const {}
    const std::shared_ptr<detail::TaskState<void>>& State() const { return state_; }
    void ContinueWith(std::function<void()> cb) const {
        if (IsCompleted())
            cb();
        else
            state_->AddCallback(std::move(cb));
    }

    /// A task that is already finished.
    static Task CompletedTask() {
        auto s = MakePooledShared<detail::TaskState<void>>();
        s->done = true;
        return Task(s);
    }

private:
    std::shared_ptr<detail::TaskState<void>> state_;
};

/// A task finished by hand (for callbacks such as a tween's completion).
template <class T = void> class TaskCompletionSource {
public:
    TaskCompletionSource() : state_(MakePooledShared<detail::TaskState<T>>()) {}
    Task<T> GetTask() const { return Task<T>(state_); }
    bool IsCompleted() const { return state_->done; }
    template <class U = T>
        requires(!std::is_void_v<U>)
    void SetResult(U v) {
        if (state_->done) return;
        state_->value = std::move(v);
        state_->Complete(false);
    }
    void SetResult()
        requires std::is_void_v<T>
    {
        if (!state_->done) state_->Complete(false);
    }
    void SetCanceled() {
        if (!state_->done) state_->Complete(true);
    }

private:
    std::shared_ptr<detail::TaskState<T>> state_;
};

/// Waits real milliseconds (from a task). Zero or less goes on at once.
struct Delay {
    explicit Delay(int ms) : milliseconds(ms) {}
    int milliseconds;
    uint64_t id = 0;
    Delay(const Delay&) = delete;
    Delay(Delay&& o) noexcept : milliseconds(o.milliseconds), id(std::exchange(o.id, 0)) {}
    ~Delay() {
        if (id) detail::RemoveDelay(id);
    }
    bool await_ready() const noexcept { return milliseconds <= 0; }
    template <class P> void await_suspend(std::coroutine_handle<P> h) {
        id = detail::AddDelay(detail::RealClock() + milliseconds / 1000.0, detail::FrameOf(h));
    }
    void await_resume() noexcept { id = 0; }
};

/// A task that finishes when every task of the set has finished.
Task<void> WhenAll(std::span<const Task<void>> tasks);

template <class T> Routine::promise_type::Awaiter Routine::promise_type::await_transform(Task<T>& task) {
    return TaskWait(task.State());
}

} // namespace engine
