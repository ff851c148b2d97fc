#pragma once
// The tween module: owns the pooled tween records and advances every running tween once per
// frame in the tweens phase (after the updates, before the resumed timed sequences), by the scaled
// frame time × the global tween time scale × the tween's own time scale (real-time tweens: the
// unscaled frame time). A tween created during a frame starts advancing in the next frame.
//
// Records are pooled and reused, so a frame of updating allocates nothing once the pool is warm.
// Nothing here points at scene objects: targets are object ids, checked on every tick.
#include <memory>

#include "engine/Engine.h"
#include "engine/base/Pool.h"
#include "engine/tween/Tween.h"

namespace engine {

class Object;

namespace detail {

struct TweenManagerAccess;

/// What a tween animates. Begin reads the start value at the tween's first tick after its delay;
/// Apply writes the value for a point in time. Implementations reach scene objects through
/// handles only and do nothing once their object is gone. Their storage comes from the engine's pool
/// (tweens start and end many times a frame).
class TweenPlugin : public PooledStorage {
public:
    struct StartInfo {
        bool relative = false; ///< the end value is an offset from the start value
        Ease ease = Ease::Unset;
    };
    virtual ~TweenPlugin() = default;
    virtual void Begin(const StartInfo& info) = 0;
    /// u: progress through the cycle, 0..1 (already mirrored on the backward cycles of a yoyo);
    /// eased: u through the tween's ease; cycles: how many times end − start to add on top
    /// (incremental loops), otherwise 0.
    virtual void Apply(float u, float eased, int cycles) = 0;
};

/// start + (end − start) × (cycles + eased), with both ends written exactly as given: float
/// arithmetic would otherwise leave the last frame a rounding error away from the end value.
template <class T> T TweenInterpolate(const T& start, const T& end, const T& change, float eased, int cycles) {
    if (cycles == 0 && eased == 1.0f) return end;
    if (cycles == 0 && eased == 0.0f) return start;
    return start + change * (static_cast<float>(cycles) + eased);
}

} // namespace detail

class TweenManager final : public EngineModule {
public:
    TweenManager();
    ~TweenManager() override;

    void OnPhase(FramePhase phase) override;

    /// A new tween driven by plugin, over duration seconds, optionally targeted at an object.
    Tween Create(std::unique_ptr<detail::TweenPlugin> plugin, float duration, const Object* target = nullptr);
    Sequence CreateSequence();

    /// Live tween records, sequence contents included.
    int LiveRecords() const;
    /// Records the pool holds (live or ready for reuse).
    int PooledRecords() const;

    struct Impl;

private:
    friend struct detail::TweenManagerAccess;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
