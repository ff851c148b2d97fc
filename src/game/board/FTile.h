#pragma once
// One board cell. Cells are engine objects so that occupants can hold them by handle; they are not
// scene objects and get no lifecycle calls. The layout asset owns them and the grid shares them.
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/base/Object.h"
#include "game/board/FillType.h"
#include "game/board/IPainterMarkable.h"
#include "game/board/IPlaceableObject.h"
#include "game/board/IPlaceableTile.h"

namespace Main::Scripts::RingHolders {
class RingHolder; // merge resolution caches the holder on a cell (CheckMatchable)
}

namespace Main::Scripts::Grid {

class FTile final : public engine::Object, public IPlaceableTile, public IPainterMarkable {
public:
    FTile() = default;
    FTile(int32_t xIndex, int32_t yIndex, const glm::vec3& localPos, bool isActive);

    /// The occupant; reads as none once the occupant's object is destroyed.
    engine::Handle<IPlaceableObject> PlacedObject;
    /// The grid that owns the cell; set when the grid loads.
    engine::Handle<Grid::FGrid> FGrid;
    int32_t XIndex = 0;
    int32_t YIndex = 0;
    /// Centre relative to the grid's position, as authored.
    glm::vec3 LocalPos{0.0f};
    bool IsActive = false;
    /// Nothing in the game reads it; kept for the merge code that sets it.
    bool IsWaitingForMatch = false;
    /// Cache written by CheckMatchable (merge resolution).
    engine::Handle<RingHolders::RingHolder> _rh;

    /// LocalPos plus the grid object's world position: a plain translation, the grid's rotation and
    /// scale are not applied.
    glm::vec3 WorldPos() const;
    bool IsEmpty() const { return !PlacedObject; }
    Utilities::FillType MarkedFillType() const { return _filledType; }
    void SetWaitingForMatch(bool waiting) { IsWaitingForMatch = waiting; }

    // ---- merge resolution ----
    /// Active and occupied by a ring holder; the holder is cached in _rh (cleared otherwise).
    bool CheckMatchable();
    /// The neighbours (east, west, north, south) that hold a holder able to pass rings with this
    /// cell's holder. Clears the list first and returns it.
    std::vector<FTile*>& GetMatchedNeighbors(std::vector<FTile*>& list);
    /// The occupant as a ring holder, or null (free cell, or another kind of occupant).
    RingHolders::RingHolder* PlacedRingHolder() const;

    // IPlaceableTile
    void SetPlacedObject(IPlaceableObject& placedObject) override;
    void SetPlacedObjectNull(IPlaceableObject* placedObject = nullptr) override;
    void ClearTile() override;
    Grid::FGrid* GetFGrid() const override;
    glm::vec3 GetWorldPos() const override { return WorldPos(); }
    int32_t GetX() const override { return XIndex; }
    int32_t GetY() const override { return YIndex; }

    // IPainterMarkable: the painter's mark decides whether the cell belongs to the board.
    void MarkTile(Utilities::FillType fillType) override;

private:
    Utilities::FillType _filledType = Utilities::FillType::Empty;
    // The occupant the cached holder answer was worked out for: the scan asks for every cell's
    // holder several times, and the cast across the occupant interface is the costly part.
    mutable engine::ObjectId _holderOf;
    mutable RingHolders::RingHolder* _holder = nullptr;
};

} // namespace Main::Scripts::Grid
