// Placement end to end on the headless device: a small board scene made of the real components, a
// finger that drags tray holders through the main camera, and what a player would see afterwards.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/world/Particles.h"
#include "game/board/BoardEvents.h"
#include "game/board/BoardFixture.h"
#include "game/board/FTileVisual.h"
#include "game/board/RingHolderGenerator.h"
#include "game/board/RingHolderVisual.h"

namespace boardtest {
namespace {

using Haptic = CV::Velk::Haptic::HapticType;
using ::testing::ElementsAre;

class PlacementTest : public BoardSceneFixture {
protected:
    PlacementTest() {
        MakeFeedback();
        placedListener = Main::Scripts::Board::BoardEvents::Placed->Add(
            [this](glm::ivec2 cell, const std::string& by) { placed.emplace_back(cell, by); });
    }
    ~PlacementTest() override { placedListener.Reset(); }

    /// What the board's placed hook reported: (cell, by).
    std::vector<std::pair<glm::ivec2, std::string>> placed;
    engine::Subscription placedListener;

    /// Presses on a tray holder, carries it to a cell in `frames` frames and lifts the finger.
    void DragToCell(const RingHolder& holder, const Main::Scripts::Grid::FTile& cell, int frames = 8) {
        pointer.Press(PickPoint(holder));
        pointer.MoveTo(CellPoint(cell), frames);
        pointer.Release();
    }

    /// A playing "Holder Placed" effect at a point, among the pooled ones.
    bool HolderPlacedPlayingAt(const glm::vec3& at) const {
        for (auto* ps : particles->gameObject().GetComponentsInChildren<engine::ParticleSystem>(true))
            if (ps->gameObject().name() == templates.holderPlaced->name() && ps->isPlaying() &&
                glm::distance(ps->transform().position(), at) < 1e-4f)
                return true;
        return false;
    }
};

// Presets keep the colours known; the placed cells are not neighbours, so nothing merges.
BoardSceneSpec PresetSpec() {
    BoardSceneSpec spec;
    spec.firstColorSet = {R, G};
    spec.firstColorSet2 = {B, R};
    spec.firstColorSet3 = {G, B};
    return spec;
}

TEST_F(PlacementTest, DraggingATrayHolderOntoAFreeCellPlacesIt) {
    LoadBoard(PresetSpec());
    RingHolder* holder = TrayHolder(0);
    ASSERT_NE(holder, nullptr);
    EXPECT_THAT(ColorsOf(*holder), ElementsAre(R, G));
    const int64_t scansBefore = matches->ScanCount();
    auto& cell = Cell(1, 1);

    pointer.Press(PickPoint(*holder));
    EXPECT_TRUE(drag->IsDragging());
    EXPECT_FALSE(holder->Collider()->enabled());
    EXPECT_EQ(HapticCount(Haptic::Selection), 1);
    EXPECT_EQ(SoundCount("grab_click"), 1);
    pointer.MoveTo(CellPoint(cell), 8);
    // carried over the free cell: its picture lights up and the holder follows the finger, floating
    // by its lift above it (towards the top of the screen) so the finger does not hide it
    auto* picture = tileVisuals->GetVisual(&cell);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(drag->HoveringTileVisual(), picture);
    EXPECT_EQ(picture->Color(), drag->hoverColor);
    const glm::vec3 lift = holder->GetComponent<Main::Scripts::RingHolders::RingHolderVisual>()->carryLift;
    EXPECT_GT(lift.z, 0.f);
    EXPECT_LT(glm::distance(glm::vec2(holder->transform().position().x, holder->transform().position().z),
                            glm::vec2(cell.WorldPos().x + lift.x, cell.WorldPos().z + lift.z)),
              0.5f);

    pointer.Release();
    EXPECT_EQ(cell.PlacedObject.get(), holder);
    EXPECT_EQ(holder->PlacedCell(), &cell);
    EXPECT_EQ(holder->transform().position(), cell.WorldPos());
    EXPECT_EQ(holder->transform().parent(), &grid->transform());
    EXPECT_FALSE(holder->PlacedDragSlot);
    EXPECT_TRUE(slots[0]->IsEmpty);
    EXPECT_EQ(drag->MoveCount, 1);
    EXPECT_FALSE(holder->Collider()->enabled());
    EXPECT_EQ(picture->Color(), picture->NormalColor());
    EXPECT_TRUE(HolderPlacedPlayingAt(cell.WorldPos()));
    EXPECT_EQ(HapticCount(Haptic::SoftImpact), 1);
    EXPECT_EQ(SoundCount("grab_click"), 1); // the pick-up
    EXPECT_EQ(SoundCount("drop_thud"), 1);  // the landing
    EXPECT_EQ(generator->RingHolders().size(), 1u);
    EXPECT_GT(matches->ScanCount(), scansBefore) << "merge resolution is asked for";
    EXPECT_TRUE(matches->NewObjPlaced()) << "as a player's placement (Check(true))";
    EXPECT_THAT(placed, ElementsAre(std::pair{glm::ivec2(1, 1), std::string("drag")}));
    // two holders wait in the tray: no refill yet
    EXPECT_FALSE(slots[1]->IsEmpty);
    EXPECT_FALSE(slots[2]->IsEmpty);

    // a placed holder cannot be picked up again
    pointer.Press(PickPoint(*holder));
    EXPECT_FALSE(drag->IsDragging());
    pointer.Release();
    EXPECT_EQ(drag->MoveCount, 1);
    EXPECT_EQ(placed.size(), 1u);
}

// What lights up is what lies under the holder: carried over a free cell, the holder glides over
// that lit cell with its shadow on it (the finger still decides the cell); carried where nothing
// lights up, it floats by its lift above the finger again. A waiting holder is drawn at its
// slot's size, a carried one at a cell's size.
TEST_F(PlacementTest, ACarriedHolderGlidesOverTheLitCellWithItsShadowOnIt) {
    using Main::Scripts::RingHolders::RingHolderVisual;
    LoadBoard(PresetSpec());
    RingHolder* holder = TrayHolder(0);
    ASSERT_NE(holder, nullptr);
    const auto* visual = holder->GetComponent<RingHolderVisual>();
    eng.RunFrames(60);
    EXPECT_FLOAT_EQ(visual->drawnScale(), slots[0]->holderScale);
    auto& cell = Cell(1, 1);
    pointer.Press(PickPoint(*holder));
    pointer.MoveTo(CellPoint(cell) + glm::vec2(6.f, -5.f), 8);
    pointer.MoveTo(CellPoint(cell) + glm::vec2(6.f, -5.f), 30); // held there
    ASSERT_EQ(drag->HoveringTileVisual(), tileVisuals->GetVisual(&cell));
    EXPECT_FLOAT_EQ(visual->snap(), 1.f);
    EXPECT_LT(glm::distance(holder->transform().position(), cell.WorldPos() + RingHolderVisual::kSnapLift), 1e-3f);
    const engine::Transform* shadow = holder->transform().Find("Shadow");
    ASSERT_NE(shadow, nullptr);
    EXPECT_TRUE(shadow->gameObject().activeSelf());
    EXPECT_LT(glm::distance(glm::vec2(shadow->position().x, shadow->position().z),
                            glm::vec2(cell.WorldPos().x, cell.WorldPos().z)),
              1e-3f);
    EXPECT_FLOAT_EQ(visual->drawnScale(), 1.f) << "carried at a cell's size";

    // off the board nothing lights up: it follows the finger by its lift again
    const glm::vec2 beside = CellPoint(Cell(0, 1)) - glm::vec2(200.f, 0.f);
    pointer.MoveTo(beside, 30);
    pointer.MoveTo(beside, 20); // held there
    EXPECT_EQ(drag->HoveringTileVisual(), nullptr);
    EXPECT_FLOAT_EQ(visual->snap(), 0.f);
    EXPECT_LT(holder->transform().position().x, Cell(0, 1).WorldPos().x - 0.5f);
    pointer.Release();
    eng.RunFrames(40);
    EXPECT_EQ(TrayHolder(0), holder) << "back in its slot";
    EXPECT_FLOAT_EQ(visual->drawnScale(), slots[0]->holderScale) << "at its slot's size again";
}

TEST_F(PlacementTest, TheLastTrayHolderPlacedBringsAFullNewTray) {
    LoadBoard(PresetSpec());
    const std::vector<std::pair<int, int>> cells = {{0, 0}, {2, 0}, {0, 2}};
    std::vector<RingHolder*> first;
    for (size_t i = 0; i < 3; ++i)
        first.push_back(TrayHolder(i));
    // Nothing merges here, so each placement's scan ends at once: the tray as resolution sees it.
    std::vector<bool> trayFullAtMatchEnd;
    auto listening119 = matches->MatchEnd.Add([&] {
        bool full = true;
        for (const auto& slot : slots)
            full = full && !slot->IsEmpty;
        trayFullAtMatchEnd.push_back(full);
    });
    for (size_t i = 0; i < 3; ++i) {
        DragToCell(*first[i], Cell(cells[i].first, cells[i].second));
        EXPECT_EQ(Cell(cells[i].first, cells[i].second).PlacedObject.get(), first[i]);
    }
    EXPECT_EQ(drag->MoveCount, 3);
    EXPECT_EQ(generator->RingHolders().size(), 3u);
    EXPECT_THAT(trayFullAtMatchEnd, ElementsAre(false, false, true)) << "the refill comes before resolution";
    // refilled within the placement itself: every slot holds a new holder, drawn within min..max
    for (size_t i = 0; i < 3; ++i) {
        RingHolder* fresh = TrayHolder(i);
        ASSERT_NE(fresh, nullptr);
        EXPECT_NE(fresh, first[0]);
        EXPECT_NE(fresh, first[1]);
        EXPECT_NE(fresh, first[2]);
        EXPECT_GE(fresh->Rings.size(), 2u);
        EXPECT_LE(fresh->Rings.size(), 3u);
        EXPECT_TRUE(fresh->Collider()->enabled());
        EXPECT_EQ(fresh->transform().position(), slots[i]->Pos());
    }
}

TEST_F(PlacementTest, DropsOnAnOccupiedCellOrAHoleSendTheHolderBack) {
    BoardSceneSpec spec = PresetSpec();
    const glm::ivec2 hole{2, 2};
    spec.board = Main::Scripts::Grid::FGridSo::Rectangle(3, 3, std::span<const glm::ivec2>(&hole, 1));
    LoadBoard(spec);
    RingHolder* placed = TrayHolder(0);
    DragToCell(*placed, Cell(1, 1));
    ASSERT_EQ(Cell(1, 1).PlacedObject.get(), placed);

    struct Drop {
        const char* what;
        glm::ivec2 cell;
    };
    for (const Drop& d : {Drop{"occupied cell", {1, 1}}, Drop{"hole", {2, 2}}}) {
        SCOPED_TRACE(d.what);
        RingHolder* holder = TrayHolder(1);
        ASSERT_NE(holder, nullptr);
        DragToCell(*holder, Cell(d.cell.x, d.cell.y));
        EXPECT_EQ(TrayHolder(1), holder);
        EXPECT_FALSE(slots[1]->IsEmpty);
        EXPECT_EQ(holder->PlacedDragSlot.get(), slots[1].get());
        EXPECT_FALSE(holder->IsPlaced());
        EXPECT_EQ(holder->transform().position(), slots[1]->Pos());
        EXPECT_TRUE(holder->Collider()->enabled()) << "back in the tray it can be picked up again";
        EXPECT_EQ(drag->MoveCount, 1);
        EXPECT_EQ(drag->HoveringTileVisual(), nullptr);
    }
    EXPECT_EQ(Cell(1, 1).PlacedObject.get(), placed);
    EXPECT_TRUE(Cell(2, 2).IsEmpty());
    EXPECT_THAT(this->placed, ElementsAre(std::pair{glm::ivec2(1, 1), std::string("drag")}))
        << "a drop that sends the holder back is no placement";
}

TEST_F(PlacementTest, SwitchingTheInputOffMidDragPlacesTheHolderUnderTheFinger) {
    LoadBoard(PresetSpec());
    RingHolder* holder = TrayHolder(2);
    pointer.Press(PickPoint(*holder));
    pointer.MoveTo(CellPoint(Cell(0, 1)), 6);
    ASSERT_TRUE(drag->IsDragging());

    drag->SetIsActive(false);
    EXPECT_FALSE(drag->IsActive());
    EXPECT_FALSE(drag->IsDragging());
    EXPECT_EQ(Cell(0, 1).PlacedObject.get(), holder);
    EXPECT_EQ(holder->transform().position(), Cell(0, 1).WorldPos());
    EXPECT_EQ(drag->MoveCount, 1);
    EXPECT_TRUE(slots[2]->IsEmpty);
    EXPECT_EQ(generator->RingHolders().size(), 1u);
    EXPECT_TRUE(HolderPlacedPlayingAt(Cell(0, 1).WorldPos()));
    EXPECT_EQ(HapticCount(Haptic::SoftImpact), 1);
    EXPECT_TRUE(matches->NewObjPlaced());
    EXPECT_EQ(drag->HoveringTileVisual(), nullptr);
    // switching off again, with nothing in the hand, places nothing more
    drag->SetIsActive(false);
    EXPECT_EQ(drag->MoveCount, 1);
    EXPECT_EQ(placed.size(), 1u);

    // while off, the finger picks nothing up
    pointer.Release();
    RingHolder* other = TrayHolder(0);
    pointer.Press(PickPoint(*other));
    EXPECT_FALSE(drag->IsDragging());
    pointer.Release();
    drag->SetIsActive(true);
    DragToCell(*other, Cell(2, 1));
    EXPECT_EQ(Cell(2, 1).PlacedObject.get(), other);
}

TEST_F(PlacementTest, ATransferBetweenPlacedHoldersAnimatesAndEndsWithTheRightCounts) {
    LoadBoard(PresetSpec());
    RingHolder* a = TrayHolder(0); // R G
    RingHolder* b = TrayHolder(2); // G B
    DragToCell(*a, Cell(0, 0));
    DragToCell(*b, Cell(2, 2));
    pointer.Wait(30);
    ASSERT_THAT(ColorsOf(*a), ElementsAre(R, G));
    ASSERT_THAT(ColorsOf(*b), ElementsAre(G, B));
    const int ticks = SoundCount("ring_tick");

    // b's start run of green goes onto a's end, which shows green
    Ring* green = b->Rings[0].get();
    engine::Task<> transfer = b->TransferRings(b->GetRingsByColor(G), false, engine::Handle<RingHolder>(a));
    pointer.Wait(5);
    EXPECT_FALSE(transfer.IsCompleted());
    EXPECT_TRUE(green->IsAnimatedFromHolder);
    const glm::vec3 midFlight = green->transform().position();
    ASSERT_TRUE(eng.RunUntil([&] { return transfer.IsCompleted(); }, 240));
    EXPECT_NE(midFlight, green->transform().position());
    EXPECT_THAT(ColorsOf(*a), ElementsAre(R, G, G));
    EXPECT_THAT(ColorsOf(*b), ElementsAre(B));
    EXPECT_EQ(a->GreenAmount(), 2);
    EXPECT_EQ(b->GreenAmount(), 0);
    EXPECT_EQ(b->BlueAmount(), 1);
    EXPECT_EQ(green->transform().parent(), &a->RingsParent());
    EXPECT_EQ(SoundCount("ring_tick"), ticks + 1);
    pointer.Wait(90);
    EXPECT_NEAR(green->LastT, 0.75f, 2.f / 60.f) << "the arrival settles at the last resting place";
}

TEST_F(PlacementTest, PlacingNextToAMatchingHolderStartsMergeResolution) {
    LoadBoard(PresetSpec());
    RingHolder* a = TrayHolder(0); // R G
    RingHolder* b = TrayHolder(2); // G B
    DragToCell(*a, Cell(0, 0));
    pointer.Wait(10);
    int matchEnds = 0;
    auto listening251 = matches->MatchEnd.Add([&] { ++matchEnds; });

    // b's open start shows green like a's open end: the chain is rooted at (0, 0), so b gives
    DragToCell(*b, Cell(1, 0));
    EXPECT_TRUE(matches->NewObjPlaced() || matches->IsMerging());
    ASSERT_TRUE(eng.RunUntil([&] { return matchEnds > 0 && !matches->IsMerging(); }, 600));
    EXPECT_THAT(ColorsOf(*a), ElementsAre(R, G, G));
    EXPECT_THAT(ColorsOf(*b), ElementsAre(B));
    EXPECT_EQ(a->GreenAmount(), 2);
    EXPECT_EQ(b->GreenAmount(), 0);
    EXPECT_FALSE(level->HasEnded()) << "free cells are left";
}

} // namespace
} // namespace boardtest
