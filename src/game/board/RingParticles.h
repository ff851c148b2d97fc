#pragma once
// The arrival sparkle of a ring: a "Ring Add" effect from the manual particle pool each time the ring
// lands on a holder from another one; stopped when the ring is blasted.
#include "engine/scene/Component.h"
#include "engine/world/Particles.h"
#include "game/board/Ring.h"

namespace Main::Scripts::RingHolders {

class RingParticles : public engine::Component {
public:
    static constexpr const char* RingAddTag = "Ring Add";

    RingParticles() = default;
    /// A copy finds the ring of its own object when it is created.
    RingParticles(const RingParticles& other) : engine::Component(other) {}

    engine::Handle<Ring> ring;

    /// The effect it spawned last (empty when none).
    engine::ParticleSystem* LastEffect() const { return _ps.get(); }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnRingPlaced(bool newRing);
    void OnRingDisabled();
    engine::Handle<engine::ParticleSystem> _ps;
};

} // namespace Main::Scripts::RingHolders
