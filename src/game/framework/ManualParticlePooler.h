#pragma once
// Pools of particle effects with the borrow-and-return policy; a spawned effect starts playing once it
// is placed and comes back through EnqueueFromPool (the "Ring Add" effect gives itself back through
// its Particle component when it stops).
#include <string>

#include "engine/scene/Singleton.h"
#include "engine/world/Particles.h"
#include "game/framework/PoolerFamily.h"

class ManualParticlePooler;

extern template class framework::detail::PoolerFamily<engine::Singleton<ManualParticlePooler>, engine::ParticleSystem,
                                                      engine::ParticleSystem, framework::detail::PoolRecord<engine::ParticleSystem>>;
extern template class framework::detail::GrowingPooler<engine::Singleton<ManualParticlePooler>, engine::ParticleSystem,
                                                       framework::detail::PoolRecord<engine::ParticleSystem>>;

class ManualParticlePooler final
    : public framework::detail::GrowingPooler<engine::Singleton<ManualParticlePooler>, engine::ParticleSystem,
                                              framework::detail::PoolRecord<engine::ParticleSystem>> {
public:
    using GrowingPooler::GrowingPooler;

    /// Stops the effect and puts it back to rest under the pooler. forceDisable changes nothing: the
    /// effect is always switched off.
    void EnqueueFromPool(const std::string& poolTag, engine::ParticleSystem* obj, bool forceDisable = false) {
        Return(poolTag, obj);
    }

protected:
    void OnPlaced(engine::ParticleSystem& ps) override { ps.Play(); }
    void BeforeReturn(engine::ParticleSystem& ps) override { ps.Stop(); }
};
