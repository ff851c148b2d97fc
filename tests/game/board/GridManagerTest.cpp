/*
 * Checks how a GridManager finds the cell nearest to a world point across several grids, and what
 * it returns when grids are gone or none are listed. The fixture builds two single-cell grids but
 * leaves the manager's list empty, so a test that needs grids assigns fGrids itself. The order of
 * that list matters, because it settles ties.
 */
#include "game/board/GridManager.h"

#include <gtest/gtest.h>

#include "BoardTestSupport.h"

namespace Main::Scripts::Grid {
namespace {

class GridManagerTest : public boardtest::EngineFixture {
protected:
    // Two one-cell grids: A's cell at x = 0, B's at x = 2 (both at z = 0).
    void SetUp() override {
        a = &MakeGrid(FGridSo::Rectangle(1, 1, {}, 1.0f, 0.0f, 0.0f), {0, 0, 0}, "A");
        b = &MakeGrid(FGridSo::Rectangle(1, 1, {}, 1.0f, 0.0f, 0.0f), {2, 0, 0}, "B");
        manager = &engine::GameObject::Create("Grids").AddComponent<GridManager>();
    }
    FGrid* a = nullptr;
    FGrid* b = nullptr;
    GridManager* manager = nullptr;
};

// At x = 1.2 the distances are 1.2 to A and 0.8 to B, so B wins although A is listed first. Only
// at x = 1 does the order decide.
TEST_F(GridManagerTest, NearestOverAllGridsKeepsTheEarlierGridOnATie) {
    struct Case {
        bool aFirst;
        glm::vec3 point;
        const char* expected;
    };
    const Case cases[] = {
        {true, {1.0f, 0, 0}, "A"},                                  // tie: the grid listed first
        {false, {1.0f, 0, 0}, "B"},   {true, {1.2f, 0, 0}, "B"},    // strictly smaller wins
        {false, {0.8f, 0, 0}, "A"},   {true, {1.0f, 0, 0.7f}, "A"}, // |dz| adds the same to both
        {true, {1.0f, 5.0f, 0}, "A"},                               // world Y is ignored
    };
    for (const Case& c : cases) {
        manager->fGrids = c.aFirst ? std::vector<engine::Handle<FGrid>>{a, b}
                                   : std::vector<engine::Handle<FGrid>>{b, a};
        FTile* cell = manager->GetNearestFTileOnAllFGrids(c.point);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->GetFGrid()->gameObject().name(), c.expected) << c.point.x << " aFirst " << c.aFirst;
    }
}

TEST_F(GridManagerTest, GoneGridsAreSkippedAndNoGridGivesNone) {
    EXPECT_EQ(manager->GetNearestFTileOnAllFGrids({0, 0, 0}), nullptr);
    EXPECT_EQ(manager->FirstGrid(), nullptr);
    manager->fGrids = {a, b};
    EXPECT_EQ(manager->FirstGrid(), a);
    // The list keeps its entry for A after A is destroyed. The query stands on A's old cell, so
    // getting B back shows that the dead entry was passed over.
    engine::Destroy(&a->gameObject());
    eng.Frame();
    FTile* cell = manager->GetNearestFTileOnAllFGrids({0, 0, 0});
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetFGrid(), b);
}

TEST_F(GridManagerTest, TheSceneReachesTheManagerByType) { EXPECT_EQ(GridManager::Instance().get(), manager); }

} // namespace
} // namespace Main::Scripts::Grid
