#pragma once
// Sits on the "Ring Add" effect: when its particle system reports that it has stopped (its stop
// action set to Callback), the effect goes back to the ManualParticlePooler.
#include "engine/scene/Component.h"
#include "engine/world/Particles.h"
#include "game/framework/PoolTags.h"

class Particle : public engine::Component {
public:
    static constexpr const char* PoolTag = PoolTags::RingAdd;

    Particle() = default;
    // A copy finds the particle system of its own object when it is created.
    Particle(const Particle& other) : engine::Component(other) {}

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnParticleSystemStopped();
    engine::Handle<engine::ParticleSystem> _particleSystem;
};
