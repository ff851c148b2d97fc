#pragma once
// Pools of one-shot effects ("Holder Placed", "Blast <colour>") with the rotating policy. A spawned
// effect starts playing before it is placed; a pool marked AutoDeactivate switches a non-looping
// effect off again once it has stopped, checking at growing real-time intervals.
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/Singleton.h"
#include "engine/schedule/Routine.h"
#include "engine/world/Particles.h"
#include "game/framework/PoolerFamily.h"

namespace framework::detail {
struct ParticlePoolRecord {
    std::string Tag;
    /// An object carrying a particle system.
    engine::Handle<engine::GameObject> Template;
    int Size = 0;
    /// Switch the effect off after it has played (non-looping effects only).
    bool AutoDeactivate = false;
};
} // namespace framework::detail

class ParticlePooler;

extern template class framework::detail::PoolerFamily<engine::Singleton<ParticlePooler>, engine::ParticleSystem,
                                                      engine::GameObject, framework::detail::ParticlePoolRecord>;
extern template class framework::detail::RotatingPooler<engine::Singleton<ParticlePooler>, engine::ParticleSystem,
                                                        engine::GameObject, framework::detail::ParticlePoolRecord>;

class ParticlePooler final
    : public framework::detail::RotatingPooler<engine::Singleton<ParticlePooler>, engine::ParticleSystem,
                                               engine::GameObject, framework::detail::ParticlePoolRecord> {
public:
    using RotatingPooler::RotatingPooler;

    /// The first wait of the auto switch-off; each next wait is 2 to the power of the one before
    /// (0.5 s, about 1.41 s, 2.67 s, 6.34 s, 81 s, then practically never).
    static constexpr float FirstSwitchOffWait = 0.5f;

protected:
    void OnUnknownTag(const std::string& poolTag) override;
    void OnTaken(const std::string& poolTag, engine::ParticleSystem& ps) override;

private:
    engine::Routine AutoSwitchOff(engine::Handle<engine::ParticleSystem> ps);
};
