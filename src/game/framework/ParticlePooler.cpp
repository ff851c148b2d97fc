#include "game/framework/ParticlePooler.h"

#include <cmath>

#include "engine/base/Log.h"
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
    // The tag's own record decides, found by its tag: the tag's place among the pools would name the
    // wrong record once a record with a repeated tag was skipped. A pool made later by AddToPool has
    // no record and no switch-off.
    const auto* record = RecordOf(poolTag);
    if (record && record->AutoDeactivate && !ps.settings.loop)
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
