/*
 * Checks the grid that puts a board layout into the world: finding cells from points, neighbours
 * and footprints, naming a cell's shape, loading, occupancy and authoring. The grid uses the
 * layout asset's own cells instead of copying them, so occupants recorded through a grid stay in
 * the asset and have to be reset before the same layout is loaded again. Most tests make their
 * grid through the shared fixture, which runs one frame so that the grid has loaded before it is
 * asked anything.
 */
#include "game/board/FGrid.h"

#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "BoardTestSupport.h"

namespace Main::Scripts::Grid {
namespace {
using boardtest::EngineFixture;
using boardtest::LogLines;
using engine::LogKind;

// A width × height board whose cell (0, 0) sits on the grid's position.
std::shared_ptr<FGridSo> Board(int w, int h, std::vector<glm::ivec2> holes = {}, float size = 1.0f) {
    // The explicit zero offsets replace the centring that a rectangle gets by default, so indices
    // and world units match at size 1.
    return FGridSo::Rectangle(w, h, holes, size, 0.0f, 0.0f);
}

// A missing cell becomes (-99, -99), which no board index can equal. A null result then shows up
// as a failed comparison instead of a crash.
glm::ivec2 Index(const FTile* t) { return t ? glm::ivec2{t->XIndex, t->YIndex} : glm::ivec2{-99, -99}; }

class FGridTest : public EngineFixture {};

TEST_F(FGridTest, NearestCellRoundsHalvesToEvenAndClampsToTheBorder) {
    struct Case {
        glm::vec3 gridPos;
        float size;
        glm::vec3 point;
        glm::ivec2 cell;
    };
    // The expected cell is (point - grid position) / size, rounded and then clamped on each axis.
    // For the grid at (10, 3, -20), x gives 12.5 - 10 = 2.5, which rounds to 2, and z gives -16.5
    // + 20 = 3.5, which rounds to 4. On a 5 x 5 board, 40 is clamped to 4 and -7 to 0.
    const Case cases[] = {
        {{0, 0, 0}, 1.0f, {2.5f, 0, 0}, {2, 0}}, // half goes to the even column
        {{0, 0, 0}, 1.0f, {3.5f, 0, 0}, {4, 0}},
        {{0, 0, 0}, 1.0f, {1.5f, 0, 2.5f}, {2, 2}}, // both axes
        {{0, 0, 0}, 1.0f, {0.5f, 0, 0.5f}, {0, 0}},
        {{0, 0, 0}, 1.0f, {-0.5f, 0, 0}, {0, 0}},
        {{0, 0, 0}, 1.0f, {2.51f, 0, 0}, {3, 0}},
        {{0, 0, 0}, 1.0f, {2.49f, 0, 3.2f}, {2, 3}},
        {{0, 0, 0}, 1.0f, {40.0f, 0, -7.0f}, {4, 0}}, // far off the board: border cell
        {{0, 0, 0}, 1.0f, {-40.0f, 0, 40.0f}, {0, 4}},
        {{0, 0, 0}, 1.0f, {2.0f, 9.0f, 2.0f}, {2, 2}},    // world Y plays no part
        {{10, 3, -20}, 1.0f, {12.5f, 0, -16.5f}, {2, 4}}, // relative to the grid's position
        {{0, 0, 0}, 2.0f, {3.0f, 0, 5.0f}, {2, 2}},       // u = 1.5 → 2, v = 2.5 → 2
        {{0, 0, 0}, 2.0f, {7.0f, 0, 1.0f}, {4, 0}},       // u = 3.5 → 4, v = 0.5 → 0
    };
    for (const Case& c : cases) {
        FGrid& grid = MakeGrid(Board(5, 5, {}, c.size), c.gridPos);
        EXPECT_EQ(Index(grid.GetNearestFTileOnFGrid(c.point)), c.cell)
            << "point (" << c.point.x << ", " << c.point.z << ") size " << c.size;
    }
}

TEST_F(FGridTest, ThresholdIsAThreeDimensionalDistanceAndEqualityStillCounts) {
    FGrid& grid = MakeGrid(Board(3, 3));
    struct Case {
        glm::vec3 point;
        float threshold;
        bool found;
    };
    // The cell is chosen without regard to height, but the distance to it does include height. The
    // point (-3, 4, 0) picks cell (0, 0) at a distance of sqrt(9 + 16) = 5, so a threshold of 5
    // accepts it and 4.99 does not.
    const Case cases[] = {
        {{-3, 0, 0}, 3.0f, true}, // off the board: border cell at exactly the threshold
        {{-3, 0, 0}, 2.99f, false},  {{-3, 4, 0}, 5.0f, true}, // height counts: distance 5
        {{-3, 4, 0}, 4.99f, false},  {{1, 0, 1}, 0.0f, true},  // on the cell's centre
        {{1.2f, 0, 1}, 0.1f, false},
    };
    for (const Case& c : cases) {
        FTile* cell = grid.GetNearestFTileOnFGrid(c.point, c.threshold);
        EXPECT_EQ(cell != nullptr, c.found) << c.point.x << "," << c.point.y << " threshold " << c.threshold;
        // The threshold may reject the nearest cell, but it must never lead to a different one.
        if (cell) EXPECT_EQ(cell, grid.GetNearestFTileOnFGrid(c.point));
    }
}

TEST_F(FGridTest, LookupsReturnHolesLikeAnyCell) {
    FGrid& grid = MakeGrid(Board(3, 3, {{1, 1}}));
    FTile* hole = grid.GetNearestFTileOnFGrid({1, 0, 1}, 0.5f);
    ASSERT_NE(hole, nullptr);
    EXPECT_FALSE(hole->IsActive);
    // The two numbers are steps from the given cell, not board indices: (0, 1) plus (1, 0) is the
    // hole at (1, 1).
    EXPECT_EQ(grid.GetTile(*grid.GetFTile(0, 1), 1, 0), hole);
    EXPECT_FALSE(grid.GetTileActive(*grid.GetFTile(0, 1), 1, 0));
    EXPECT_TRUE(grid.GetTileActive(*grid.GetFTile(0, 1), 0, 1));
    // False can mean a hole or a place off the board. Code that has to tell them apart needs
    // GetTile, which returns the hole but gives null outside.
    EXPECT_FALSE(grid.GetTileActive(*grid.GetFTile(0, 1), -1, 0)); // outside the rectangle
    EXPECT_EQ(grid.GetTile(*grid.GetFTile(0, 1), -1, 0), nullptr);
}

TEST_F(FGridTest, FootprintStopsAtTheFirstMissingCell) {
    FGrid& grid = MakeGrid(Board(3, 3, {{2, 1}}));
    const std::vector<glm::ivec2> offsets = {{0, 0}, {1, 0}, {0, 1}};
    struct Case {
        glm::vec3 point;
        bool all;
        std::vector<glm::ivec2> cells; // {-99,-99} for an empty entry
    };
    // In the third case the step to (3, 0) fails, so the last entry stays empty too, although (2,
    // 1) exists. In the fourth, 0.9 rounds to column 1 and only the last step leaves the board.
    const Case cases[] = {
        {{0, 0, 0}, true, {{0, 0}, {1, 0}, {0, 1}}},
        {{1, 0, 1}, true, {{1, 1}, {2, 1}, {1, 2}}},          // a hole exists: the caller tests IsActive
        {{2, 0, 0}, false, {{2, 0}, {-99, -99}, {-99, -99}}}, // (3, 0) is outside
        {{0.9f, 0, 2}, false, {{1, 2}, {2, 2}, {-99, -99}}},  // (1, 3) is outside
    };
    for (const Case& c : cases) {
        FGrid::FTilesInfo info = grid.GetNearestFTileAndOthersOnFGrid(c.point, offsets);
        EXPECT_EQ(info.AllTilesExists, c.all) << c.point.x << "," << c.point.z;
        // The result keeps one entry per offset even when the search stops early, so entries and
        // offsets can be matched by position.
        ASSERT_EQ(info.FTiles.size(), offsets.size());
        for (size_t i = 0; i < offsets.size(); ++i)
            EXPECT_EQ(Index(info.FTiles[i]), c.cells[i]) << i;
    }
    EXPECT_EQ(grid.GetNearestFTileAndOthersOnFGrid({0, 0, 0}, offsets).AsPlaceable().size(), 3u);
}

TEST_F(FGridTest, NeighboursGoEastWestNorthSouthAndNorthIsWorldPlusZ) {
    FGrid& grid = MakeGrid(Board(3, 3));
    FTile& centre = *grid.GetFTile(1, 1);
    std::vector<glm::ivec2> visited;
    // The order of this table is part of what is tested: (1, 0), (-1, 0), (0, 1), (0, -1). A
    // rising row index means a rising world z.
    for (const glm::ivec2& d : kNeighbourOffsets)
        visited.push_back(Index(grid.GetTile(centre, d.x, d.y)));
    EXPECT_EQ(visited, (std::vector<glm::ivec2>{{2, 1}, {0, 1}, {1, 2}, {1, 0}}));
    EXPECT_GT(grid.GetTile(centre, 0, 1)->WorldPos().z, centre.WorldPos().z);
    EXPECT_GT(grid.GetTile(centre, 1, 0)->WorldPos().x, centre.WorldPos().x);
}

TEST_F(FGridTest, FindShapeNamesTheSidesWithActiveNeighbours) {
    // The centre of a 3 × 3 board with the given edge neighbours removed (w, e, n, s as holes).
    struct Case {
        bool w, e, n, s; // active?
        ShapeInfo shape;
    };
    // The names follow two rules. With three neighbours the shape is named after the missing side,
    // so a hole to the east gives ThreeInsideEast. With one or two neighbours it is named after
    // the sides that are present. These are 15 of the 16 combinations; a cell with no neighbour
    // has its own test.
    const Case cases[] = {
        {true, true, true, true, ShapeInfo::FourInside},
        {true, false, true, true, ShapeInfo::ThreeInsideEast},
        {false, true, true, true, ShapeInfo::ThreeInsideWest},
        {true, true, false, true, ShapeInfo::ThreeInsideNorth},
        {true, true, true, false, ShapeInfo::ThreeInsideSouth},
        {false, true, true, false, ShapeInfo::TwoInsideNorthEast},
        {true, false, true, false, ShapeInfo::TwoInsideNorthWest},
        {false, true, false, true, ShapeInfo::TwoInsideSouthEast},
        {true, false, false, true, ShapeInfo::TwoInsideSouthWest},
        {false, true, false, false, ShapeInfo::OneInsideEast},
        {true, false, false, false, ShapeInfo::OneInsideWest},
        {false, false, true, false, ShapeInfo::OneInsideNorth},
        {false, false, false, true, ShapeInfo::OneInsideSouth},
        {false, false, true, true, ShapeInfo::TwoInsideVertical},
        {true, true, false, false, ShapeInfo::TwoInsideHorizontal},
    };
    for (const Case& c : cases) {
        // Only the four edge neighbours become holes. The diagonal cells stay active throughout
        // and must not affect the shape.
        std::vector<glm::ivec2> holes;
        if (!c.w) holes.push_back({0, 1});
        if (!c.e) holes.push_back({2, 1});
        if (!c.n) holes.push_back({1, 2});
        if (!c.s) holes.push_back({1, 0});
        FGrid& grid = MakeGrid(Board(3, 3, holes));
        LogLines log;
        EXPECT_EQ(grid.FindShape(*grid.GetFTile(1, 1)), c.shape) << static_cast<int>(c.shape);
        EXPECT_EQ(log.Count(LogKind::Error), 0);
    }
    // The rectangle's edge counts as clear: a corner of a full board sees east and north only.
    FGrid& full = MakeGrid(Board(3, 3));
    EXPECT_EQ(full.FindShape(*full.GetFTile(0, 0)), ShapeInfo::TwoInsideNorthEast);
}

TEST_F(FGridTest, FindShapeOfAnIsolatedCellLogsAndGivesNone) {
    FGrid& grid = MakeGrid(Board(3, 3, {{0, 1}, {2, 1}, {1, 2}, {1, 0}}));
    LogLines log;
    // The corners of the board are still active here, so this also shows that diagonal cells do
    // not count. The caller gets None along with the logged error.
    EXPECT_EQ(grid.FindShape(*grid.GetFTile(1, 1)), ShapeInfo::None);
    EXPECT_TRUE(log.Has(LogKind::Error, "This Case Should Not Happen"));
}

TEST_F(FGridTest, GetFTileOutOfRangeLogsWhichIndex) {
    FGrid& grid = MakeGrid(Board(3, 2));
    struct Case {
        int x, y;
        const char* message;
    };
    // The board is 3 wide and 2 high, so x runs from 0 to 2 and y from 0 to 1. In the last case x
    // is valid and y equals the height, so the message has to blame y.
    const Case cases[] = {{-1, 0, "X index out of range"},
                          {3, 0, "X index out of range"},
                          {0, -1, "Y index out of range"},
                          {2, 2, "Y index out of range"}};
    for (const Case& c : cases) {
        LogLines log;
        EXPECT_EQ(grid.GetFTile(c.x, c.y), nullptr);
        EXPECT_TRUE(log.Has(LogKind::Error, c.message)) << c.x << "," << c.y;
    }
    EXPECT_TRUE(grid.TileExists(2, 1));
    EXPECT_FALSE(grid.TileExists(3, 1));
}

TEST_F(FGridTest, LoadingSharesTheAssetCellsAndAnnouncesTheGrid) {
    auto so = Board(4, 3, {{3, 2}});
    std::vector<FGrid*> announced;
    // The event belongs to the class and not to one grid, so a listener can be in place before the
    // grid exists. It has to be, since the announcement comes while MakeGrid runs its frame.
    engine::Subscription id = FGrid::OnFGridInitialized->Add([&](FGrid& g) { announced.push_back(&g); });
    FGrid& grid = MakeGrid(so, {5, 0, 5});
    id.Reset();

    ASSERT_EQ(announced, std::vector<FGrid*>{&grid});
    EXPECT_TRUE(grid.Initialized());
    EXPECT_EQ(grid.width(), 4);
    EXPECT_EQ(grid.height(), 3);
    // Comparing addresses shows that the grid hands out the asset's own list and not an equal
    // copy.
    EXPECT_EQ(&grid.FGridSoTiles(), &so->FTiles);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            FTile* cell = grid.Tiles()(x, y);
            EXPECT_EQ(cell, so->FTiles[static_cast<size_t>(y * 4 + x)].get());
            EXPECT_EQ(cell->GetFGrid(), &grid);
            EXPECT_EQ(cell->WorldPos(), glm::vec3(5.0f + x, 0.0f, 5.0f + y)); // a plain translation
        }
    EXPECT_FALSE(grid.Tiles()(3, 2)->IsActive);
}

TEST_F(FGridTest, AGridWithoutAUsableLayoutStaysUninitialised) {
    bool announced = false;
    engine::Subscription id = FGrid::OnFGridInitialized->Add([&](FGrid&) { announced = true; });
    {
        LogLines log;
        FGrid& grid = MakeGrid(nullptr);
        EXPECT_FALSE(grid.Initialized());
        // A grid that did not load still answers lookups, with null.
        EXPECT_EQ(grid.GetNearestFTileOnFGrid({0, 0, 0}), nullptr);
        EXPECT_TRUE(log.Has(LogKind::Error, "no layout asset"));
    }
    {
        auto so = Board(3, 3);
        so->FTiles.pop_back(); // (2, 2) missing: the list is read by index
        // This removes (1, 0), leaving 7 of 9 cells. The highest remaining indices still describe
        // a 3 x 3 board, so the gap shows only in the count. Reading such a list by index would
        // return the wrong cells.
        so->FTiles.erase(so->FTiles.begin() + 1);
        LogLines log;
        FGrid& grid = MakeGrid(so);
        EXPECT_FALSE(grid.Initialized());
        EXPECT_TRUE(log.Has(LogKind::Error, "7 cells for a 3 x 3 board")) << log.All();
    }
    id.Reset();
    // One listener covers both failed loads, so neither grid may have been announced.
    EXPECT_FALSE(announced);
}

TEST_F(FGridTest, OccupancyEndsWithResetOrWithTheOccupantsObject) {
    auto so = Board(3, 3);
    FGrid& grid = MakeGrid(so);
    auto& a = MakeOccupant("A");
    auto& b = MakeOccupant("B");
    std::vector<IPlaceableTile*> cellsA = {grid.GetFTile(0, 0), grid.GetFTile(1, 0)};
    std::vector<IPlaceableTile*> cellsB = {grid.GetFTile(2, 2)};
    int placed = 0;
    // Counts the events of the first occupant alone. It takes two cells and the other occupant
    // one, so the total has to be 2 and not 3.
    auto listening241 = grid.OnObjectPlacedOnTileInGrid.Add(
        [&](IPlaceableObject& o, IPlaceableTile&) { placed += &o == &a ? 1 : 0; });
    a.Place(cellsA);
    b.Place(cellsB);
    EXPECT_EQ(placed, 2); // once per cell
    EXPECT_FALSE(grid.GetFTile(1, 0)->IsEmpty());
    EXPECT_EQ(grid.GetFTile(1, 0)->PlacedObject.get(), &a);

    // A destroyed occupant no longer holds its cell, once the end of the frame has destroyed it.
    engine::Destroy(&b.gameObject());
    EXPECT_FALSE(grid.GetFTile(2, 2)->IsEmpty());
    eng.Frame();
    EXPECT_TRUE(grid.GetFTile(2, 2)->IsEmpty());

    // The level end clears the asset, so the next load of the same layout starts free.
    grid.ResetFGridSoTiles();
    for (const auto& t : so->FTiles)
        EXPECT_TRUE(t->IsEmpty());
    // The cells are taken again so that a reset that missed some would leave occupants behind for
    // the next grid to show.
    a.Place(cellsA);
    grid.ResetFGridSoTiles();
    engine::Destroy(&grid.gameObject());
    eng.Frame();
    FGrid& next = MakeGrid(so);
    for (const auto& t : next.FGridSoTiles())
        EXPECT_TRUE(t->IsEmpty());
    // The cells outlive the first grid, so loading has to point them at the new one. Otherwise
    // they would still refer to a destroyed grid.
    EXPECT_EQ(next.GetFTile(0, 0)->GetFGrid(), &next);
}

TEST_F(FGridTest, SetPlacedObjectNullClearsWhateverTheArgument) {
    FGrid& grid = MakeGrid(Board(2, 1));
    auto& a = MakeOccupant("A");
    auto& b = MakeOccupant("B");
    FTile& cell = *grid.GetFTile(0, 0);
    cell.SetPlacedObject(a);
    // The cell is held by the first occupant and the second is passed in, yet the cell is freed.
    // Code that wants to release only its own hold has to compare the occupant first.
    cell.SetPlacedObjectNull(&b);
    EXPECT_TRUE(cell.IsEmpty());
    cell.SetPlacedObject(a);
    grid.ClearTile(cell);
    EXPECT_TRUE(cell.IsEmpty());
}

TEST_F(FGridTest, MarkTileDecidesWhetherTheCellBelongsToTheBoard) {
    // The cell starts inactive, so the first mark has to switch the flag on. Mark and flag change
    // together.
    FTile cell(0, 0, glm::vec3(0.0f), false);
    cell.MarkTile(Utilities::FillType::Fill);
    EXPECT_TRUE(cell.IsActive);
    EXPECT_EQ(cell.MarkedFillType(), Utilities::FillType::Fill);
    cell.MarkTile(Utilities::FillType::Empty);
    EXPECT_FALSE(cell.IsActive);
}

TEST_F(FGridTest, AuthoredGridSavesIntoItsAssetAndLoadsBack) {
    auto& go = engine::GameObject::Create("Editor");
    auto& editor = go.AddComponent<FGrid>(std::make_shared<FGridSo>());
    editor.SetLattice(3, 2, 0.5f, -1.0f, 2.0f);
    editor.InitializeGrid();
    ASSERT_TRUE(editor.Initialized());
    // The position follows from the lattice just set: x = -1 + 2 * 0.5 = 0 and z = 2 + 1 * 0.5 =
    // 2.5.
    EXPECT_EQ(editor.Tiles()(2, 1)->LocalPos, glm::vec3(0.0f, 0.0f, 2.5f));
    editor.Tiles()(0, 0)->MarkTile(Utilities::FillType::Fill);
    editor.Tiles()(2, 1)->MarkTile(Utilities::FillType::Fill);
    // Saving has to come before ClearGrid, which leaves the grid uninitialised. The shared pointer
    // taken next keeps the asset at hand for the second grid.
    editor.SaveGridSo();
    auto so = editor.fGridSo();
    editor.ClearGrid();
    EXPECT_FALSE(editor.Initialized());

    // All 3 * 2 = 6 cells are saved, including the four that were never marked, so the list can
    // still be read by index. Just the two marked ones are active.
    ASSERT_EQ(so->FTiles.size(), 6u);
    EXPECT_EQ(so->XAmount(), 3);
    EXPECT_EQ(so->YAmount(), 2);
    EXPECT_EQ(so->ActiveCount(), 2);
    FGrid& grid = MakeGrid(so);
    EXPECT_EQ(grid.size(), 0.5f);
    EXPECT_TRUE(grid.GetFTile(2, 1)->IsActive);
    // The lookup undoes the lattice: (0 + 1) / 0.5 = 2 and (2.5 - 2) / 0.5 = 1.
    EXPECT_EQ(Index(grid.GetNearestFTileOnFGrid({0.0f, 0, 2.5f})), glm::ivec2(2, 1));
}

TEST_F(FGridTest, ACopiedGridKeepsItsSettingsButNotTheListeners) {
    FGrid& grid = MakeGrid(Board(2, 2));
    auto listening317 = grid.OnObjectPlacedOnTileInGrid.Add([](IPlaceableObject&, IPlaceableTile&) {});
    EXPECT_EQ(grid.OnObjectPlacedOnTileInGrid.Count(), 2u); // its own handler and ours
    auto& copy = engine::GameObject::Instantiate(grid.gameObject());
    eng.Frame();
    FGrid* cloned = copy.GetComponent<FGrid>();
    ASSERT_NE(cloned, nullptr);
    // The copy has registered its own handler and nothing else. Two would mean that the test's
    // listener was copied along, and it would then hear events from a grid it never subscribed to.
    EXPECT_EQ(cloned->OnObjectPlacedOnTileInGrid.Count(), 1u);
    // Both grids refer to the same layout asset; copying the object does not duplicate it.
    EXPECT_EQ(cloned->fGridSo(), grid.fGridSo());
    EXPECT_TRUE(cloned->Initialized());
    cloned->gameObject().SetActive(false);
    EXPECT_EQ(cloned->OnObjectPlacedOnTileInGrid.Count(), 0u); // dropped when disabled
}

} // namespace
} // namespace Main::Scripts::Grid
