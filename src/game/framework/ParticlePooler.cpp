#include "game/framework/ParticlePooler.h"

#include <cmath>

#include "engine/Log.h"
#include "game/framework/BetterWaitForSeconds.h"

template class framework::detail::PoolerFamily<engine::Singleton<ParticlePooler>, engine::ParticleSystem,
                                               engine::GameObject, framework::detail::ParticlePoolRecord>;
template class framework::detail::RotatingPooler<engine::Singleton<ParticlePooler>, engine::ParticleSystem,
                                                 engine::GameObject, framework::detail::ParticlePoolRecord>;

void ParticlePooler::OnUnknownTag(const std::string& poolTag) {
    engine::Log::Info("\"" + poolTag + "\" tag doesn't exist!");
}

void ParticlePooler::OnTaken(const std::string& poolTag, engine::ParticleSystem& ps) {
    ps.Play();
    // Records and pools are made in the same order, so the tag's place among the pools is its
    // record's place in Pools. A pool made later by AddToPool has no record and no switch-off.
    int index = CreationIndex(poolTag);
    if (index < 0 || index >= static_cast<int>(Pools.size())) return;
    if (Pools[static_cast<size_t>(index)].AutoDeactivate && !ps.settings.loop)
        StartRoutine(AutoSwitchOff(engine::Handle<engine::ParticleSystem>(&ps)));
}

engine::Routine ParticlePooler::AutoSwitchOff(engine::Handle<engine::ParticleSystem> ps) {
    float wait = FirstSwitchOffWait;
    while (ps && ps->isPlaying()) {
        auto pause = BetterWaitForSeconds::WaitRealtime(wait);
        co_await pause;
        if (!ps) co_return;
        if (ps->isStopped()) ps->gameObject().SetActive(false);
        ps->transform().SetParent(&transform(), true);
        wait = std::pow(2.f, wait);
    }
}
