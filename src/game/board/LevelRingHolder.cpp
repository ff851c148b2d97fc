/*
 * Seats a designer's holder on the board in one pass. Start launches a single routine that waits
 * for the grid, fills the RingHolder on the same object, places it on the nearest cell and then
 * destroys this component. Init runs before Place, so the rings are there when the cell is taken
 * and Placed is announced.
 */
#include "game/board/LevelRingHolder.h"

#include <string>

#include "engine/base/Log.h"
#include "engine/scene/Container.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/board/BoardEvents.h"
#include "game/board/FGrid.h"
#include "game/board/FTile.h"
#include "game/board/RingHolder.h"

namespace Main::Scripts::RingHolders {

void LevelRingHolder::OnInject(engine::Container& container) {
    _fGrid = container.Resolve<Grid::FGrid>("LevelRingHolder");
}

void LevelRingHolder::Start() { StartRoutine(SetUp()); }

engine::Routine LevelRingHolder::SetUp() {
    engine::WaitForSeconds settle{0.1f};
    co_await settle;
    if (!_fGrid) _fGrid = engine::Handle<Grid::FGrid>(engine::FindObjectOfType<Grid::FGrid>());
    // The search above runs once; if it finds no grid either, this wait never ends and the holder
    // stays without rings.
    engine::WaitUntil boardLoaded{[this] { return _fGrid && _fGrid->Initialized(); }};
    co_await boardLoaded;

    RingHolder* holder = GetComponent<RingHolder>();
    if (!holder) {
        engine::Log::Error("LevelRingHolder on '" + gameObject().name() + "' has no RingHolder on its object");
        engine::Destroy(this);
        co_return;
    }
    holder->Init(colors, tips);

    Grid::FTile* cell = _fGrid->GetNearestFTileOnFGrid(transform().position());
    // The first holder keeps a contested cell; this one keeps its rings and position but gets no
    // cell and raises no Placed.
    if (cell && cell->PlacedObject) {
        engine::Log::Error("This tile is already occupied by " + cell->PlacedObject->GetTransform().gameObject().name());
    } else if (cell) {
        Grid::IPlaceableTile* tiles[] = {cell};
        holder->Place(tiles);
        transform().SetPosition(cell->WorldPos());
        Board::BoardEvents::Placed->Invoke(glm::ivec2(cell->XIndex, cell->YIndex), "level");
    }
    engine::Destroy(this);
}

} // namespace Main::Scripts::RingHolders
