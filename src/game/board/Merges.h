#pragma once
// One chain found by a merge scan: a tree over a connected set of holders that can pass rings to
// each other. Each group is a receiving cell and the givers the search reached through it; the
// groups stand in depth-first pre-order, the chain's root (its first cell in row order) first.
#include <vector>

#include "engine/base/Object.h"
#include "engine/base/Pool.h"
#include "game/board/FTile.h"

struct MergeGroup {
    /// The receiver.
    engine::Handle<Main::Scripts::Grid::FTile> BaseCell;
    /// Its givers, in neighbour order (east, west, north, south).
    engine::PooledVector<engine::Handle<Main::Scripts::Grid::FTile>> GonnaMergeCells;
};

struct Merges {
    engine::PooledVector<MergeGroup> MergeList;
};
