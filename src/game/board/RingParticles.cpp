#include "game/board/RingParticles.h"

#include "engine/scene/Transform.h"
#include "game/framework/ManualParticlePooler.h"

namespace Main::Scripts::RingHolders {

void RingParticles::Awake() {
    if (!ring) ring = engine::Handle<Ring>(GetComponent<Ring>());
    if (Ring* r = ring.get()) {
        r->OnRingPlaced.Add([this](bool newRing) { OnRingPlaced(newRing); }, this);
        r->OnRingDisabled.Add([this] { OnRingDisabled(); }, this);
    }
}

void RingParticles::OnDestroy() {
    if (Ring* r = ring.get()) {
        r->OnRingPlaced.RemoveAll(this);
        r->OnRingDisabled.RemoveAll(this);
    }
}

void RingParticles::OnRingPlaced(bool newRing) {
    if (!newRing) return;
    engine::Handle<ManualParticlePooler> pooler = ManualParticlePooler::Instance();
    if (!pooler) return; // a scene without the sparkle pool simply shows none
    engine::ParticleSystem* ps = pooler->Spawn(RingAddTag, transform().position());
    _ps = engine::Handle<engine::ParticleSystem>(ps);
    // Its Particle component hands it back to the pool when it reports its stop.
    if (ps) ps->settings.stopAction = engine::ParticleSystemStopAction::Callback;
}

void RingParticles::OnRingDisabled() {
    if (engine::ParticleSystem* ps = _ps.get()) ps->Stop();
}

} // namespace Main::Scripts::RingHolders
