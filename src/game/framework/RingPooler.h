#pragma once
// Pools of rings, one per colour (the tag is the colour's name), with the borrow-and-return policy.
// The board's holders take rings with Spawn(colourName, ringParent); the blast and the progress bar
// give them back with EnqueueFromPool.
//
// The ring component is the board's (game/board/Ring.h). The pooler is written over the ring type so
// that this header needs only its name: code that builds a RingPooler or takes rings from it includes
// Ring.h, where the ring is complete.
#include <string>

#include "engine/scene/Singleton.h"
#include "game/framework/PoolerFamily.h"

template <class TRing>
class RingPoolerOf final
    : public framework::detail::GrowingPooler<engine::Singleton<RingPoolerOf<TRing>>, TRing, framework::detail::PoolRecord<TRing>> {
    using Base =
        framework::detail::GrowingPooler<engine::Singleton<RingPoolerOf<TRing>>, TRing, framework::detail::PoolRecord<TRing>>;

public:
    using Base::Base;

    /// Gives a ring back under the tag it was taken from: its running tweens stop where they are and
    /// it rests inactive under the pooler.
    void EnqueueFromPool(const std::string& poolTag, TRing* obj) { this->Return(poolTag, obj); }

protected:
    void BeforeReturn(TRing& ring) override { framework::detail::KillTweensOf(ring.transform()); }
};

class Ring;
using RingPooler = RingPoolerOf<Ring>;
