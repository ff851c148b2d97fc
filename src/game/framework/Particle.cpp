/*
 * Ties a particle system's stop event to the pooler: Awake subscribes, each reported stop hands
 * the effect back, and OnDestroy unsubscribes.
 */
#include "game/framework/Particle.h"

#include <string>

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "game/framework/ManualParticlePooler.h"

void Particle::Awake() {
    _particleSystem = engine::Handle<engine::ParticleSystem>(GetComponent<engine::ParticleSystem>());
    if (auto* ps = _particleSystem.get()) ps->onStopped.Add([this] { OnParticleSystemStopped(); }, this);
}

void Particle::OnDestroy() {
    // Removes by the key given in Awake, as the callback captures this and must not outlive the
    // component.
    if (auto* ps = _particleSystem.get()) ps->onStopped.RemoveAll(this);
}

void Particle::OnParticleSystemStopped() {
    auto pooler = ManualParticlePooler::Instance();
    if (!pooler) {
        engine::Log::Warning("Particle: no ManualParticlePooler to give \"" + std::string(PoolTag) + "\" back to");
        return;
    }
    pooler->EnqueueFromPool(PoolTag, _particleSystem.get(), false);
}
