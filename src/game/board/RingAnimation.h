#pragma once
// Shared speed of the ring animations, and the one-frame wait their tasks step with.
#include "engine/Task.h"

namespace Main::Scripts::RingHolders {

struct RingAnimation {
    /// Curve-parameter units per second at which a leaving ring slides along its holder.
    static constexpr float SpeedInRing = 1.5f;

    /// A task that finishes in the next frame (awaited from a task, it goes on once per frame).
    static engine::Task<> NextFrame();
};

} // namespace Main::Scripts::RingHolders
