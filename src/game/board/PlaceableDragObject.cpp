/*
 * Keeps an occupant and its cells in step: each change updates the occupant's own list first, then
 * tells each cell, then raises the event on that cell's grid, if it has one.
 */
#include "game/board/PlaceableDragObject.h"

#include "game/board/FGrid.h"

namespace Main::Scripts::Grid {

void PlaceableDragObject::Place(PlaceableTiles tiles) {
    SetPlacedTile(tiles);
    for (IPlaceableTile* tile : tiles) {
        if (!tile) continue;
        tile->SetPlacedObject(*this);
        if (FGrid* grid = tile->GetFGrid()) grid->OnObjectPlacedOnTileInGrid.Invoke(*this, *tile);
    }
}

void PlaceableDragObject::Remove(PlaceableTiles tiles) {
    // Clears the whole list before the first event, so listeners already see this object as not
    // placed.
    SetPlacedTileNull(tiles);
    for (IPlaceableTile* tile : tiles) {
        if (!tile) continue;
        tile->SetPlacedObjectNull(this);
        if (FGrid* grid = tile->GetFGrid()) grid->OnObjectRemovedOnTileInGrid.Invoke(*this, *tile);
    }
}

void PlaceableDragObject::SetPlacedTile(PlaceableTiles tiles) {
    PlacedTiles.clear();
    for (IPlaceableTile* tile : tiles)
        PlacedTiles.emplace_back(tile);
}

void PlaceableDragObject::SetPlacedTileNull(PlaceableTiles) { PlacedTiles.clear(); }

} // namespace Main::Scripts::Grid
