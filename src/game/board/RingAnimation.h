#pragma once
// Shared speed of the ring animations, and the one-frame wait their tasks step with.
#include <cstdint>
#include <utility>

#include "engine/schedule/Task.h"

namespace Main::Scripts::RingHolders {

struct RingAnimation {
    /// Curve-parameter units per second at which a leaving ring slides along its holder.
    static constexpr float SpeedInRing = 1.5f;

    /// Awaited from a task: goes on in the next frame (released in that frame's input phase, then
    /// resumed from its task queue). Waiting allocates nothing once the engine's list of waiters
    /// has grown; a wait whose task goes away unlinks itself.
    class FrameWait {
    public:
        FrameWait() = default;
        FrameWait(const FrameWait&) = delete;
        FrameWait& operator=(const FrameWait&) = delete;
        FrameWait(FrameWait&& o) noexcept : id_(std::exchange(o.id_, 0)) {}
        ~FrameWait();
        bool await_ready() const noexcept { return false; }
        template <class P> void await_suspend(std::coroutine_handle<P> h) {
            id_ = Register(engine::detail::FrameOf(h));
        }
        void await_resume() noexcept { id_ = 0; }

    private:
        static uint64_t Register(uint64_t taskFrame);
        uint64_t id_ = 0;
    };

    /// A wait that finishes in the next frame (awaited from a task, it goes on once per frame).
    static FrameWait NextFrame() { return FrameWait(); }
};

} // namespace Main::Scripts::RingHolders
