/*
 * Instantiates the growing pooler and its shared base for particle systems once, giving the
 * header's extern template declarations the definitions that other source files link against.
 */
#include "game/framework/ManualParticlePooler.h"

template class framework::detail::PoolerFamily<engine::Singleton<ManualParticlePooler>, engine::ParticleSystem,
                                               engine::ParticleSystem, framework::detail::PoolRecord<engine::ParticleSystem>>;
template class framework::detail::GrowingPooler<engine::Singleton<ManualParticlePooler>, engine::ParticleSystem,
                                                framework::detail::PoolRecord<engine::ParticleSystem>>;
