#include "game/board/GridManager.h"

#include <cmath>

namespace Main::Scripts::Grid {

FGrid* GridManager::FirstGrid() const { return fGrids.empty() ? nullptr : fGrids.front().get(); }

FTile* GridManager::GetNearestFTileOnAllFGrids(const glm::vec3& position) const {
    FTileData best;
    best.DeltaXY = 2147483647.0f; // the integer maximum, held as a float
    for (const engine::Handle<FGrid>& handle : fGrids) {
        const FGrid* grid = handle.get();
        if (!grid) continue;
        FTile* cell = grid->GetNearestFTileOnFGrid(position);
        if (!cell) continue;
        const glm::vec3 world = cell->WorldPos();
        const float delta = std::abs(world.x - position.x) + std::abs(world.z - position.z);
        if (!best.FTile) best.FTile = cell; // the search starts from the first grid's cell
        if (delta < best.DeltaXY) best = {cell, delta};
    }
    return best.FTile;
}

} // namespace Main::Scripts::Grid
