#include "game/board/FTile.h"

#include "engine/base/Log.h"
#include "engine/scene/Transform.h"
#include "game/board/FGrid.h"
#include "game/board/MatchManager.h"
#include "game/board/RingHolder.h"

namespace Main::Scripts::Grid {

FTile::FTile(int32_t xIndex, int32_t yIndex, const glm::vec3& localPos, bool isActive)
    : XIndex(xIndex), YIndex(yIndex), LocalPos(localPos), IsActive(isActive),
      _filledType(isActive ? Utilities::FillType::Fill : Utilities::FillType::Empty) {}

glm::vec3 FTile::WorldPos() const {
    Grid::FGrid* grid = FGrid.get();
    return grid ? LocalPos + grid->transform().position() : LocalPos;
}

void FTile::SetPlacedObject(IPlaceableObject& placedObject) {
    PlacedObject = engine::Handle<IPlaceableObject>(&placedObject);
    // Occupancy lives in a handle so that a destroyed occupant frees its cell; an occupant that is
    // not an engine object cannot be held that way.
    if (!PlacedObject)
        engine::Log::Error(fmt::format("The occupant of cell ({}, {}) is not an engine object; the cell stays free",
                                       XIndex, YIndex));
}

void FTile::SetPlacedObjectNull(IPlaceableObject*) { PlacedObject.Reset(); }

void FTile::ClearTile() { PlacedObject.Reset(); }

Grid::FGrid* FTile::GetFGrid() const { return FGrid.get(); }

void FTile::MarkTile(Utilities::FillType fillType) {
    _filledType = fillType;
    IsActive = fillType == Utilities::FillType::Fill;
}

RingHolders::RingHolder* FTile::PlacedRingHolder() const {
    IPlaceableObject* occupant = PlacedObject.get();
    if (!occupant) return nullptr;
    // An id names one object for good (generational), so the answer holds while the id is the same.
    if (!(PlacedObject.Id() == _holderOf)) {
        _holderOf = PlacedObject.Id();
        _holder = dynamic_cast<RingHolders::RingHolder*>(occupant);
    }
    return _holder;
}

bool FTile::CheckMatchable() {
    RingHolders::RingHolder* holder = IsActive ? PlacedRingHolder() : nullptr;
    _rh = engine::Handle<RingHolders::RingHolder>(holder);
    return holder != nullptr;
}

std::vector<FTile*>& FTile::GetMatchedNeighbors(std::vector<FTile*>& list) {
    list.clear();
    const RingHolders::RingHolder* own = PlacedRingHolder();
    Grid::FGrid* grid = FGrid.get();
    if (!own || !grid) return list;
    for (const glm::ivec2& d : kNeighbourOffsets) {
        FTile* n = grid->GetTile(*this, d.x, d.y);
        if (!n || !n->CheckMatchable()) continue;
        if (!MatchManager::HasMatchBetween(*own, *n->_rh.get())) continue;
        list.push_back(n);
    }
    return list;
}

} // namespace Main::Scripts::Grid
