#pragma once
// Which ends of a holder are capped. Rings leave and arrive only through an open end.
#include "engine/base/Event.h"
#include "engine/scene/Component.h"
#include "game/board/RingHolderTipsType.h"

namespace Main::Scripts::RingHolders {

class RingHolderTips : public engine::Component {
public:
    RingHolderTips() = default;
    explicit RingHolderTips(Utilities::RingHolderTipsType tips) : HolderTips(tips) {}
    /// A copy takes the type, not the listeners.
    RingHolderTips(const RingHolderTips& other) : engine::Component(other), HolderTips(other.HolderTips) {}

    Utilities::RingHolderTipsType HolderTips = Utilities::RingHolderTipsType::BothOpen;
    engine::Event<Utilities::RingHolderTipsType> RingHolderTipsChanged;

    /// Stores the type and raises RingHolderTipsChanged.
    void SetRingHolderTips(Utilities::RingHolderTipsType type);

    bool StartOpen() const;
    bool EndOpen() const;
    bool StartClose() const;
    bool EndClose() const;
    bool BothOpen() const;
};

} // namespace Main::Scripts::RingHolders
