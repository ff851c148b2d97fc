#pragma once
// A cell that an occupant can stand on. Occupants keep their cells as
// engine::Handle<IPlaceableTile> (cells are engine objects), never as raw pointers.
#include <cstdint>

#include <glm/vec3.hpp>

namespace Main::Scripts::Grid {

class FGrid;
class IPlaceableObject;

class IPlaceableTile {
public:
    virtual ~IPlaceableTile() = default;
    virtual void SetPlacedObject(IPlaceableObject& placedObject) = 0;
    /// Clears the occupant whatever the argument is; the argument is only the caller's view.
    virtual void SetPlacedObjectNull(IPlaceableObject* placedObject = nullptr) = 0;
    virtual void ClearTile() = 0;
    /// The grid that owns the cell, or null before the grid has loaded (or once it is gone).
    virtual FGrid* GetFGrid() const = 0;
    virtual glm::vec3 GetWorldPos() const = 0;
    virtual int32_t GetX() const = 0;
    virtual int32_t GetY() const = 0;
};

} // namespace Main::Scripts::Grid
