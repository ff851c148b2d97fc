#pragma once
// Something that occupies board cells: a ring holder, or the bare blocker the tutorial puts on the
// cells it closes. Implemented by components, so cells refer to it through
// engine::Handle<IPlaceableObject> and see a destroyed occupant as gone.
#include <span>

namespace engine {
class Transform;
}

namespace Main::Scripts::Grid {

class IPlaceableTile;

/// The cells of one placement, valid for the duration of the call.
using PlaceableTiles = std::span<IPlaceableTile* const>;

class IPlaceableObject {
public:
    virtual ~IPlaceableObject() = default;
    /// Takes the cells: records them and raises the grid's placed event once per cell.
    virtual void Place(PlaceableTiles tiles) = 0;
    /// Leaves the cells: forgets them and raises the grid's removed event once per cell.
    virtual void Remove(PlaceableTiles tiles) = 0;
    virtual void SetPlacedTile(PlaceableTiles tiles) = 0;
    virtual void SetPlacedTileNull(PlaceableTiles tiles) = 0;
    virtual engine::Transform& GetTransform() = 0;
};

} // namespace Main::Scripts::Grid
