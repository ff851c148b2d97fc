#pragma once
// The coin-bonus upgrade's share of a won level's prize, as the level reads it when it pays; the
// offers part of the level scene sets its source.
#include <cstdint>

#include "engine/EngineLocal.h"

namespace Main::Scripts::Board {

/// Money a won level pays on top of its prize (the coin-bonus upgrade's value); nothing without
/// the Offers part. Set by that part, read by the level when it pays.
struct LevelPrizeBonus {
    using Source = int32_t (*)();
    static inline engine::EngineLocal<Source> source = Source{nullptr};
    /// 0 or more.
    static int32_t Current() {
        const Source from = source;
        const int32_t bonus = from ? from() : 0;
        return bonus > 0 ? bonus : 0;
    }
};

} // namespace Main::Scripts::Board
