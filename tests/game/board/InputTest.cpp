// Placement input details: the drop threshold, taps for the power-ups, a press and release within
// one frame, the tile pictures and their registry, and the generic occupant.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BoardFixture.h"
#include "BoardTestSupport.h"
#include "engine/device/Input.h"
#include "game/board/FTileVisual.h"
#include "game/board/PlaceableDragObject.h"

namespace boardtest {
namespace {

using Main::Scripts::Grid::FTile;
using Main::Scripts::Grid::FTileVisual;
using Main::Scripts::Grid::PlaceableDragObject;

class InputTest : public BoardSceneFixture {
protected:
    /// Where the board ray through a screen point meets the board, as the inputs see it.
    glm::vec3 BoardPointAt(glm::vec2 screen) const {
        // The mask limits the ray to the grid layer, so a holder in front of the board does not
        // shorten it. A miss is recorded as a failure but does not stop the test, and the returned
        // point then means nothing.
        engine::RaycastHit hit;
        const engine::Ray ray = camera->ScreenPointToRay(glm::vec3(screen, 0.f));
        EXPECT_TRUE(engine::Physics::Raycast(ray, hit, 60.f, BoardLayers::GridMask()));
        return hit.point;
    }
};

TEST_F(InputTest, ADropExactlyAtThePlaceThresholdStillPlaces) {
    LoadBoard();
    // a point on the board off the cell's centre, and its exact distance as the drop will measure it
    const FTile& cell = Cell(1, 1);
    // A few pixels off the centre, because at the exact centre the distance would be near zero and
    // no threshold could be set just below it.
    const glm::vec2 screen = CellPoint(cell) + glm::vec2(14.f, 9.f);
    const float distance = glm::distance(BoardPointAt(screen), cell.WorldPos());
    // Confirms that the pixel offset amounts to a real distance on the board before it is used as
    // a threshold.
    ASSERT_GT(distance, 0.05f);

    struct Case {
        float threshold;
        bool placed;
    };
    // nextafter gives the largest float below the distance, so the two thresholds are neighbours
    // and pin the comparison to "less than or equal". The refused case must come first: it returns
    // the holder to slot 1, where the second case picks it up again.
    for (const Case& c : {Case{std::nextafter(distance, 0.f), false}, Case{distance, true}}) {
        SCOPED_TRACE(c.threshold);
        drag->placeThreshold = c.threshold;
        RingHolder* holder = TrayHolder(1);
        pointer.Press(PickPoint(*holder));
        pointer.MoveTo(screen, 5);
        pointer.Release();
        EXPECT_EQ(holder->IsPlaced(), c.placed);
        EXPECT_EQ(cell.PlacedObject.get() == holder, c.placed);
    }
}

// Pick-up and release both have to be handled although no frame passes between them. The holder
// ends on its slot with its collider on, ready for another pick-up, and the return does not count
// as a move.
TEST_F(InputTest, APressAndReleaseWithinOneFramePicksUpAndReturns) {
    LoadBoard();
    RingHolder* holder = TrayHolder(0);
    pointer.TapWithinFrame(PickPoint(*holder));
    EXPECT_FALSE(drag->IsDragging());
    EXPECT_EQ(TrayHolder(0), holder);
    EXPECT_TRUE(holder->Collider()->enabled());
    EXPECT_EQ(holder->transform().position(), slots[0]->Pos());
    EXPECT_EQ(drag->MoveCount, 0);
}

TEST_F(InputTest, APressBesideEveryHolderPicksNothing) {
    LoadBoard();
    // A free board cell, so the press does hit something, just not a holder.
    pointer.Press(CellPoint(Cell(1, 1)));
    EXPECT_FALSE(drag->IsDragging());
    EXPECT_EQ(drag->CurrentDragObj(), nullptr);
    pointer.Release();
}

// The board needs every kind of target at once: a free cell, a placed holder, an occupant that is
// not a RingHolder, and a hole. Blocker and hole still produce the plain tap event, but neither of
// the specific ones.
TEST_F(InputTest, TapsReportFreeCellsAndHoldersButNotBlockersOrHoles) {
    BoardSceneSpec spec;
    const glm::ivec2 hole{2, 2};
    // The span points at the local hole variable and covers that one element.
    spec.board = Main::Scripts::Grid::FGridSo::Rectangle(3, 3, std::span<const glm::ivec2>(&hole, 1));
    LoadBoard(spec);
    RingHolder* holder = TrayHolder(0);
    pointer.Press(PickPoint(*holder));
    pointer.MoveTo(CellPoint(Cell(0, 0)), 5);
    pointer.Release();
    ASSERT_TRUE(holder->IsPlaced());
    auto& blocker = engine::GameObject::Create("Blocker").AddComponent<PlaceableDragObject>();
    Main::Scripts::Grid::IPlaceableTile* blocked[] = {&Cell(1, 0)};
    blocker.Place(blocked);

    // Counting starts after the holder has been dragged into place, since the release that ends a
    // drag is a tap as well and would put the count off by one.
    int taps = 0;
    std::vector<const FTile*> tiles;
    std::vector<const RingHolder*> holders;
    auto listening93 = tap->FingerTap.Add([&] { ++taps; });
    auto listening94 = tap->FingerTappedTile.Add([&](FTile& c) { tiles.push_back(&c); });
    auto listening95 = tap->FingerTappedRingHolder.Add([&](RingHolder& h) { holders.push_back(&h); });

    struct Case {
        const char* what;
        glm::vec2 screen;
        const FTile* tile;
        const RingHolder* holder;
    };
    const std::vector<Case> cases = {
        {"free cell", CellPoint(Cell(2, 1)), &Cell(2, 1), nullptr},
        {"holder", CellPoint(Cell(0, 0)), nullptr, holder},
        {"tutorial blocker", CellPoint(Cell(1, 0)), nullptr, nullptr},
        {"hole", CellPoint(Cell(2, 2)), nullptr, nullptr},
        {"beside the board", PickPoint(*TrayHolder(1)), nullptr, nullptr},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        tiles.clear();
        holders.clear();
        pointer.Tap(cases[i].screen);
        // taps runs on through all cases while the two lists are cleared, hence i + 1.
        EXPECT_EQ(taps, static_cast<int>(i + 1)) << "every release is a tap";
        EXPECT_EQ(tiles.size(), cases[i].tile ? 1u : 0u);
        if (cases[i].tile && !tiles.empty()) EXPECT_EQ(tiles[0], cases[i].tile);
        EXPECT_EQ(holders.size(), cases[i].holder ? 1u : 0u);
        if (cases[i].holder && !holders.empty()) EXPECT_EQ(holders[0], cases[i].holder);
    }
    // Three taps without a holder followed the one that hit it, so such taps leave the last holder
    // in place.
    EXPECT_EQ(tap->LastTappedRingHolder(), holder);
}

// One picture for each cell of the 3 x 3 board. The first half drives a picture directly; the
// second half checks that dragging drives the same highlight.
TEST_F(InputTest, TilePicturesAttachToTheirCellsAndLightUpWhileHovered) {
    LoadBoard();
    ASSERT_EQ(tileVisuals->fTileVisuals.size(), 9u);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y) {
            FTileVisual* picture = tileVisuals->GetVisual(&Cell(x, y));
            ASSERT_NE(picture, nullptr);
            EXPECT_EQ(picture->AttachedFTile(), &Cell(x, y));
        }
    FTileVisual& picture = *tileVisuals->GetVisual(&Cell(0, 1));
    const glm::vec4 normal = picture.NormalColor();
    EXPECT_EQ(picture.Color(), normal);
    picture.StartHover({1.f, 0.f, 0.f, 1.f});
    EXPECT_EQ(picture.Color(), glm::vec4(1.f, 0.f, 0.f, 1.f));
    picture.EndHover();
    EXPECT_EQ(picture.Color(), normal);
    picture.SetColor({0.2f, 0.2f, 0.2f, 1.f}); // the tutorial's dimming
    EXPECT_EQ(picture.Color(), glm::vec4(0.2f, 0.2f, 0.2f, 1.f));

    // the highlight follows a carried holder from free cell to free cell and leaves occupied ones
    RingHolder* first = TrayHolder(0);
    // Puts a holder on (1, 1), which gives the second drag an occupied cell to enter.
    pointer.Press(PickPoint(*first));
    pointer.MoveTo(CellPoint(Cell(1, 1)), 4);
    pointer.Release();
    RingHolder* second = TrayHolder(1);
    pointer.Press(PickPoint(*second));
    pointer.MoveTo(CellPoint(Cell(2, 1)), 4);
    EXPECT_EQ(drag->HoveringTileVisual(), tileVisuals->GetVisual(&Cell(2, 1)));
    // Moving from the free cell to the occupied one must both clear the current highlight and
    // restore the old picture's colour. The picture dimmed earlier belongs to (0, 1), so it does
    // not disturb this check.
    pointer.MoveTo(CellPoint(Cell(1, 1)), 4);
    EXPECT_EQ(drag->HoveringTileVisual(), nullptr) << "an occupied cell does not light up";
    EXPECT_EQ(tileVisuals->GetVisual(&Cell(2, 1))->Color(), tileVisuals->GetVisual(&Cell(2, 1))->NormalColor());
    pointer.Release();
}

// The list gets two faulty entries: a picture without a cell at the very front, and one whose
// object is destroyed. A lookup has to report such entries and carry on.
TEST_F(InputTest, GetVisualReportsMissingPicturesCellsAndQueries) {
    LoadBoard();
    auto& loose = engine::GameObject::Instantiate(templates.tileVisual->gameObject());
    auto* unattached = loose.GetComponent<FTileVisual>();
    auto& doomed = engine::GameObject::Instantiate(templates.tileVisual->gameObject());
    // At the front, so the search for (2, 2) meets it before the right picture. That case
    // therefore logs an error and still finds its result.
    tileVisuals->fTileVisuals.insert(tileVisuals->fTileVisuals.begin(), engine::Handle<FTileVisual>(unattached));
    tileVisuals->AddVisual(*doomed.GetComponent<FTileVisual>());
    engine::Destroy(&doomed);
    eng.Frame();

    // Without a match nothing ends the search early, so this query also gets to the destroyed
    // picture's entry.
    const FTile elsewhere(7, 7, glm::vec3(0.f), true); // a cell no picture is attached to
    struct Case {
        const FTile* query;
        const char* logged;
        bool found;
    };
    for (const Case& c :
         {Case{nullptr, "tile == null", false}, Case{&Cell(2, 2), "tileVisual.AttachedFTile == null", true},
          Case{&elsewhere, "tileVisual == null", false}}) {
        SCOPED_TRACE(c.logged);
        LogLines log;
        EXPECT_EQ(tileVisuals->GetVisual(c.query) != nullptr, c.found);
        EXPECT_TRUE(log.Has(engine::LogKind::Error, c.logged));
    }
    // the unattached picture attaches when a grid reports it has loaded
    loose.transform().SetPosition(Cell(0, 2).WorldPos());
    tileVisuals->OnFGridInit(*grid);
    EXPECT_EQ(unattached->AttachedFTile(), &Cell(0, 2));
}

// One occupant over two cells raises one event per cell, hence 2 for placing and 2 for removing.
// Remove is given the same cells as Place, and both the cells and the occupant's own placed state
// are cleared.
TEST_F(InputTest, TheGenericOccupantTakesAndLeavesCellsLikeAHolder) {
    LoadBoard();
    int placedEvents = 0, removedEvents = 0;
    auto listening191 = grid->OnObjectPlacedOnTileInGrid.Add([&](auto&, auto&) { ++placedEvents; });
    auto listening192 = grid->OnObjectRemovedOnTileInGrid.Add([&](auto&, auto&) { ++removedEvents; });
    auto& blocker = engine::GameObject::Create("Blocker").AddComponent<PlaceableDragObject>();
    Main::Scripts::Grid::IPlaceableTile* cells[] = {&Cell(0, 0), &Cell(0, 1)};
    blocker.Place(cells);
    EXPECT_TRUE(blocker.IsPlaced());
    EXPECT_FALSE(Cell(0, 0).IsEmpty());
    EXPECT_FALSE(Cell(0, 1).IsEmpty());
    EXPECT_EQ(placedEvents, 2);
    EXPECT_EQ(&blocker.GetTransform(), &blocker.transform());
    blocker.Remove(cells);
    EXPECT_FALSE(blocker.IsPlaced());
    EXPECT_TRUE(Cell(0, 0).IsEmpty());
    EXPECT_EQ(removedEvents, 2);
}

} // namespace
} // namespace boardtest
