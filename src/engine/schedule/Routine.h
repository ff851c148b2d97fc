#pragma once
// Timed sequences: coroutines started on a component that resume once per frame, after a wait in
// game or real time, on a condition, after another sequence or a task. They stop for good when their
// object is deactivated or destroyed.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "engine/base/Pool.h"

namespace engine {

namespace detail {
struct TaskStateBase;
}

/// Identifies a running sequence (for StopRoutine and for waiting on it). Zero is none.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

/// Wait until the next frame.
struct NextFrame {};
/// Wait for game seconds (scaled time; never ends while the time scale is 0).
struct WaitForSeconds {
    float seconds = 0.f;
};
/// Wait for real seconds; the deadline is the real clock at the first check plus the wait.
struct WaitForSecondsRealtime {
    float seconds = 0.f;
};
/// Wait until a condition holds (checked once per frame, from the next frame on).
struct WaitUntil {
    std::function<bool()> condition;
};
/// Wait while a condition holds.
struct WaitWhile {
    std::function<bool()> condition;
};

/// A yield instruction of one's own: waits while KeepWaiting() is true.
template <class T>
concept CustomYield = requires(T& t) {
    { t.KeepWaiting() } -> std::convertible_to<bool>;
};

template <class T> class Task;

namespace detail {
enum class WaitKind { None, Frame, GameTime, RealTime, Until, While, Routine, Custom, Task };

struct RoutineWait {
    WaitKind kind = WaitKind::None;
    double value = 0;          // seconds, or a deadline once known
    bool deadlineKnown = false;
    uint64_t frame = 0;        // frame in which the wait began
    std::function<bool()> condition;
    // a yield instruction of one's own: its object (pooled) and how to ask it
    std::shared_ptr<void> custom;
    bool (*keepWaiting)(void*) = nullptr;
    RoutineHandle other;
    std::shared_ptr<TaskStateBase> task;
};
} // namespace detail

class Routine {
public:
    // Frames of sequences come from the engine's pool.
    struct promise_type : PooledStorage {
        detail::RoutineWait wait;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        struct Awaiter {
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        Awaiter await_transform(NextFrame);
        Awaiter await_transform(WaitForSeconds w);
        Awaiter await_transform(WaitForSecondsRealtime w);
        Awaiter await_transform(WaitUntil w);
        Awaiter await_transform(WaitWhile w);
        Awaiter await_transform(RoutineHandle other);
        template <class T> Awaiter await_transform(Task<T>& task);
        template <class T> Awaiter await_transform(Task<T>&& task) { return await_transform(task); }
        template <CustomYield Y> Awaiter await_transform(Y y) {
            // kept without a std::function (whose captured pointer would be a heap allocation)
            std::shared_ptr<void> state = MakePooledShared<Y>(std::move(y));
            return Custom(std::move(state),
                          [](void* p) { return static_cast<bool>(static_cast<Y*>(p)->KeepWaiting()); });
        }

    private:
        Awaiter Begin(detail::WaitKind kind);
        Awaiter Custom(std::shared_ptr<void> state, bool (*keepWaiting)(void*));
        Awaiter TaskWait(std::shared_ptr<detail::TaskStateBase> state);
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() { Reset(); }

    /// Gives up ownership of the coroutine (the scheduler takes it).
    std::coroutine_handle<promise_type> Release() { return std::exchange(handle_, {}); }
    explicit operator bool() const { return static_cast<bool>(handle_); }

private:
    explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    std::coroutine_handle<promise_type> handle_;
};

} // namespace engine
