#pragma once
// The generic occupant: a bare object on a cell (the tutorial blocks cells with it). Such a cell is
// occupied but holds no ring holder.
#include <vector>

#include "engine/scene/Component.h"
#include "game/board/IPlaceableObject.h"
#include "game/board/IPlaceableTile.h"

namespace Main::Scripts::Grid {

class PlaceableDragObject : public engine::Component, public IPlaceableObject {
public:
    PlaceableDragObject() = default;
    /// A copy occupies nothing.
    PlaceableDragObject(const PlaceableDragObject& other) : engine::Component(other) {}

    /// The cells it occupies; empty when not placed.
    std::vector<engine::Handle<IPlaceableTile>> PlacedTiles;

    void Place(PlaceableTiles tiles) override;
    void Remove(PlaceableTiles tiles) override;
    void SetPlacedTile(PlaceableTiles tiles) override;
    void SetPlacedTileNull(PlaceableTiles tiles) override;
    engine::Transform& GetTransform() override { return transform(); }
    bool IsPlaced() const { return !PlacedTiles.empty(); }
};

} // namespace Main::Scripts::Grid
