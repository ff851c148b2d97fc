#pragma once
// Scene-wide holder of the boards of a scene; answers the nearest cell over all of them.
#include <vector>

#include <glm/vec3.hpp>

#include "engine/base/Object.h"
#include "engine/scene/Singleton.h"
#include "game/board/FGrid.h"

namespace Main::Scripts::Grid {

class GridManager : public engine::Singleton<GridManager> {
public:
    std::vector<engine::Handle<FGrid>> fGrids;

    /// The first grid of fGrids, or null.
    FGrid* FirstGrid() const;
    /// Each grid's nearest cell (no threshold), scored by |dx| + |dz| to the point; only a strictly
    /// smaller score replaces the best, so ties keep the grid listed first. Grids that are gone or
    /// not loaded are skipped; null when none answers.
    FTile* GetNearestFTileOnAllFGrids(const glm::vec3& position) const;

    // Hooks for occupancy changes on any grid; the game attaches nothing to them.
    void ObjectPlacedOnAnyGridTile() {}
    void ObjectRemovedOnAnyGridTile() {}
};

} // namespace Main::Scripts::Grid
