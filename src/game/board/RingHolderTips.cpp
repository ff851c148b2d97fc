/*
 * Stores which ends of a holder are capped, tells listeners when that is set, and answers open or
 * closed for each end.
 */
#include "game/board/RingHolderTips.h"

namespace Main::Scripts::RingHolders {

using Utilities::RingHolderTipsType;

void RingHolderTips::SetRingHolderTips(RingHolderTipsType type) {
    // Stored before the event, so a listener that queries the tips sees the new type. Setting the
    // same type again still raises it.
    HolderTips = type;
    RingHolderTipsChanged.Invoke(type);
}

bool RingHolderTips::StartOpen() const {
    return HolderTips == RingHolderTipsType::BothOpen || HolderTips == RingHolderTipsType::EndClosed;
}
bool RingHolderTips::EndOpen() const {
    return HolderTips == RingHolderTipsType::BothOpen || HolderTips == RingHolderTipsType::StartClosed;
}
bool RingHolderTips::StartClose() const {
    return HolderTips == RingHolderTipsType::StartClosed || HolderTips == RingHolderTipsType::BothClosed;
}
bool RingHolderTips::EndClose() const {
    return HolderTips == RingHolderTipsType::EndClosed || HolderTips == RingHolderTipsType::BothClosed;
}
bool RingHolderTips::BothOpen() const { return HolderTips == RingHolderTipsType::BothOpen; }

} // namespace Main::Scripts::RingHolders
