// Ring holders: the ring list and its counts, the open and closed ends, the layout along the curve,
// placement and dragging, tip caps, the arrival sparkle and the animated transfer.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "BoardFixture.h"
#include "engine/base/Math.h"
#include "engine/world/Physics.h"
#include "game/board/BezierManager.h"
#include "game/board/DragSlot.h"
#include "game/board/FGrid.h"
#include "game/board/FGridSo.h"
#include "game/board/RingHolderTips.h"
#include "game/board/RingHolderVisual.h"
#include "game/board/RingParticles.h"

namespace boardtest {
namespace {

using Main::Scripts::RingHolders::BezierManager;
using Main::Scripts::RingHolders::DragSlot;
using Main::Scripts::RingHolders::RingHolderVisual;
using Main::Scripts::RingHolders::RingParticles;
using Haptic = CV::Velk::Haptic::HapticType;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Fixture for the holder tests. The pools exist before a test body runs, so a test can spawn loose
// rings and build holders straight away.
class RingHolderTest : public BoardFixture {
protected:
    RingHolderTest() { MakePools(); }

    // The pool's tag is the colour's name, so the ring comes out of the pool of its colour. It
    // stands at the origin and is in no holder's list until the test adds it.
    Ring& SpawnRing(MatchColor c) {
        return *rings->Spawn(std::string(Main::Scripts::Utilities::ToString(c)), glm::vec3(0.f));
    }

    // The order here must follow the numeric values of MatchColor, because ExpectCountsMatchRings
    // uses a colour's value as the index into the same kind of vector. A holder of G, R, B, B
    // gives {1, 1, 2, 0, 0, 0}.
    static std::vector<int> Counts(const RingHolder& h) {
        return {h.RedAmount(),    h.GreenAmount(), h.BlueAmount(),
                h.OrangeAmount(), h.PinkAmount(),  h.PurpleAmount()};
    }
    // Recounts the colours from the ring list itself and compares them with the amounts the holder
    // keeps. A change to the list that forgets an amount, or the other way round, shows up here.
    static void ExpectCountsMatchRings(const RingHolder& h) {
        // One slot for each of the six colours, indexed by the colour's value. A colour outside 0
        // to 5 would write past the vector.
        std::vector<int> expected(6, 0);
        for (MatchColor c : ColorsOf(h))
            ++expected[static_cast<size_t>(c)];
        EXPECT_EQ(Counts(h), expected);
    }
};

// ---------------------------------------------------------------- ends

struct RunCase {
    const char* name;
    RingHolderTipsType tips;
    std::vector<MatchColor> stack;
    MatchColor query;
    std::vector<int> expected; // stack indices, in the order given
};

// When both open ends show the colour, the start run wins and the other end is left out: in R, R,
// B, R the answer for R is {0, 1} without index 3. An end run is listed from the outside inwards,
// {2, 1}, which is the order in which its rings can slide out. A closed end is passed over even
// when its ring matches.
TEST_F(RingHolderTest, GetRingsByColorTakesTheRunAtAnOpenEnd) {
    const std::vector<RunCase> cases = {
        {"start run, in index order", RingHolderTipsType::BothOpen, {R, R, B, R}, R, {0, 1}},
        {"colour at neither end", RingHolderTipsType::BothOpen, {R, R, B, R}, B, {}},
        {"end run, last ring first", RingHolderTipsType::BothOpen, {B, R, R}, R, {2, 1}},
        {"closed start: only the end run", RingHolderTipsType::StartClosed, {R, B, R}, R, {2}},
        {"whole stack of one colour", RingHolderTipsType::BothOpen, {G, G, G}, G, {0, 1, 2}},
        {"closed end: start run", RingHolderTipsType::EndClosed, {R, R, B}, R, {0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own holder, so neither the stack nor the tips of one case reach the
        // next.
        RingHolder& h = MakeHolder(c.stack, c.tips);
        EXPECT_EQ(IndicesOf(h, h.GetRingsByColor(c.query)), c.expected);
    }
}

struct ViableCase {
    RingHolderTipsType tips;
    std::vector<MatchColor> stack;
    MatchColor color;
    bool expected;
};

// A colour counts when the ring at an open end has it. In R, G, B with both ends open, B is viable
// but G is not, since it sits between two other rings. With both ends closed no colour is viable.
TEST_F(RingHolderTest, HasViableColorLooksOnlyAtOpenEnds) {
    const std::vector<ViableCase> cases = {
        {RingHolderTipsType::StartClosed, {R, B}, R, false}, {RingHolderTipsType::StartClosed, {R, B}, B, true},
        {RingHolderTipsType::EndClosed, {R, B}, R, true},    {RingHolderTipsType::EndClosed, {R, B}, B, false},
        {RingHolderTipsType::BothClosed, {R, B}, R, false},  {RingHolderTipsType::BothClosed, {R, B}, B, false},
        {RingHolderTipsType::BothOpen, {R, G, B}, B, true},  {RingHolderTipsType::BothOpen, {R, G, B}, G, false},
    };
    for (const auto& c : cases) {
        // These cases carry no name, so the trace names the tips and the colour to tell a failing
        // row from the others.
        SCOPED_TRACE(std::string(Main::Scripts::Utilities::ToString(c.tips)) + " / " +
                     std::string(Main::Scripts::Utilities::ToString(c.color)));
        EXPECT_EQ(MakeHolder(c.stack, c.tips).HasViableColor(c.color), c.expected);
    }
}

TEST_F(RingHolderTest, TipPredicatesFollowTheType) {
    using Main::Scripts::RingHolders::RingHolderTips;
    struct Row {
        RingHolderTipsType type;
        bool startOpen, endOpen, startClose, endClose, bothOpen;
    };
    const std::vector<Row> rows = {
        {RingHolderTipsType::BothOpen, true, true, false, false, true},
        {RingHolderTipsType::StartClosed, false, true, true, false, false},
        {RingHolderTipsType::EndClosed, true, false, false, true, false},
        {RingHolderTipsType::BothClosed, false, false, true, true, false},
    };
    // One component goes through all the rows, so each row also checks that nothing of the
    // previous type lingers in the predicates.
    auto& tips = engine::GameObject::Create("tips").AddComponent<RingHolderTips>();
    std::vector<RingHolderTipsType> raised;
    auto listening115 = tips.RingHolderTipsChanged.Add([&](RingHolderTipsType t) { raised.push_back(t); });
    for (const auto& r : rows) {
        tips.SetRingHolderTips(r.type);
        EXPECT_EQ(tips.StartOpen(), r.startOpen);
        EXPECT_EQ(tips.EndOpen(), r.endOpen);
        EXPECT_EQ(tips.StartClose(), r.startClose);
        EXPECT_EQ(tips.EndClose(), r.endClose);
        EXPECT_EQ(tips.BothOpen(), r.bothOpen);
    }
    // Four settings must raise four events. The number is compared here, not the types that came
    // with them.
    EXPECT_EQ(raised.size(), rows.size());
}

// ---------------------------------------------------------------- list and counts

TEST_F(RingHolderTest, AddFromStartKeepsTheOrderAndRecountsEveryColour) {
    RingHolder& h = MakeHolder({R, B, B});
    std::vector<std::pair<MatchColor, bool>> placed;
    auto listen = [&](Ring& r) {
        // The colour is copied into the listener when it is attached, so an entry in placed tells
        // which ring raised the event. The flag beside it tells whether the ring came as new.
        r.OnRingPlaced.Add([&placed, c = r.Color](bool n) { placed.emplace_back(c, n); }, &placed);
    };
    for (auto& r : h.Rings)
        listen(*r);
    Ring& green = SpawnRing(G);
    listen(green);

    h.AddFromStart(green, false);
    EXPECT_THAT(ColorsOf(h), ElementsAre(G, R, B, B));
    // One Red, one Green and two Blue, in the order that Counts returns them.
    EXPECT_EQ(Counts(h), (std::vector<int>{1, 1, 2, 0, 0, 0}));
    // the new ring arrives as new, every former ring is placed again as not new
    EXPECT_THAT(placed, ElementsAre(std::pair{G, true}, std::pair{R, false}, std::pair{B, false}, std::pair{B, false}));
    // The ring must also hang under the holder's ring parent, not merely be in the list, or it
    // would not move along with the holder.
    EXPECT_EQ(&green.transform().parent()->gameObject(), &h.RingsParent().gameObject());

    // Emptied so that the first entry after the next insert belongs to the pink ring. The rings
    // already in the holder still have their listeners and add entries behind it.
    placed.clear();
    Ring& pink = SpawnRing(P);
    listen(pink);
    // The flag has the opposite sense to the one of AddRing: true here makes the ring arrive as
    // not new, while true for AddRing makes it arrive as new.
    h.AddFromStart(pink, true); // a test insert arrives as not new
    EXPECT_THAT(ColorsOf(h), ElementsAre(P, G, R, B, B));
    EXPECT_EQ(placed.front(), (std::pair{P, false}));
    ExpectCountsMatchRings(h);
}

TEST_F(RingHolderTest, CountsStayInStepWithTheList) {
    RingHolder& h = MakeHolder({R, G, G, U});
    ExpectCountsMatchRings(h);
    // The reference outlives the removal below, because RemoveRing takes the ring off the list
    // without destroying it. The same ring is removed a second time and then added again.
    Ring& g = *h.Rings[1];
    h.RemoveRing(g);
    EXPECT_THAT(ColorsOf(h), ElementsAre(R, G, U));
    ExpectCountsMatchRings(h);
    h.RemoveRing(g); // not there any more: nothing changes
    ExpectCountsMatchRings(h);
    // AddRing appends: the Green that stood at index 1 comes back at index 3.
    h.AddRing(g, false);
    EXPECT_THAT(ColorsOf(h), ElementsAre(R, G, U, G));
    ExpectCountsMatchRings(h);
    h.RemoveAllRings();
    EXPECT_TRUE(h.Rings.empty());
    EXPECT_EQ(Counts(h), std::vector<int>(6, 0));

    // A ring destroyed by someone else leaves an empty handle behind; emptying the holder still
    // leaves every count at zero.
    RingHolder& other = MakeHolder({B, O});
    // The ring is destroyed behind the holder's back, and a frame is run before its handle is
    // expected to be empty. With no ring left to read a colour from, the Orange amount cannot be
    // brought down by going through the list, so emptying the holder has to clear the amounts
    // themselves.
    engine::Destroy(&other.Rings[1]->gameObject());
    eng.Frame();
    ASSERT_FALSE(other.Rings[1]);
    other.RemoveAllRings();
    EXPECT_TRUE(other.Rings.empty());
    EXPECT_EQ(Counts(other), std::vector<int>(6, 0));
}

TEST_F(RingHolderTest, InvalidColoursNameTheParameter) {
    RingHolder& h = MakeHolder({R});
    // The six colours have the values 0 to 5, so 6 is the first one past the end. The value -1
    // further down covers the other side.
    const auto bad = static_cast<MatchColor>(6);
    try {
        h.AddColor(bad);
        // Reached when the call returns normally. An exception of another type is not caught below
        // and fails the test as well.
        FAIL() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("matchColor"));
    }
    try {
        (void)h.GetAmountByColor(static_cast<MatchColor>(-1));
        FAIL() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("firstColorToCheck"));
    }
    // The rejected AddColor must leave the amounts as they were: still the one Red the holder
    // began with.
    EXPECT_EQ(h.RedAmount(), 1);
}

TEST_F(RingHolderTest, ANewArrivalSwitchesTheTrailOffAndPlaysFeedback) {
    // Sets up the feedback whose sounds and haptics are counted below.
    MakeFeedback();
    RingHolder& h = MakeHolder({R});
    eng.Frame();
    Ring& ring = SpawnRing(B);
    // The trail is switched on first, so that the two adds can be told apart: a plain one leaves
    // it on, an arrival turns it off.
    ring.SetTrail(true);
    h.AddRing(ring, false);
    EXPECT_TRUE(ring.TrailRenderer->emitting) << "a plain add leaves the trail alone";
    EXPECT_EQ(SoundCount("ring_tick"), 0);

    Ring& arriving = SpawnRing(G);
    arriving.SetTrail(true);
    h.AddRing(arriving, true);
    EXPECT_FALSE(arriving.TrailRenderer->emitting);
    EXPECT_EQ(SoundCount("ring_tick"), 1);
    EXPECT_EQ(HapticCount(Haptic::Selection), 1);
}

// ---------------------------------------------------------------- layout

TEST_F(RingHolderTest, RestingRingsSpreadEvenlyBetweenTheEnds) {
    // With n rings, the ring at index i rests at (i + 1) / (n + 1), which leaves the same gap
    // between neighbours as before the first and after the last. Four rings give 1/5, 2/5, 3/5 and
    // 4/5.
    const std::vector<std::vector<float>> expected = {{0.5f}, {1.f / 3, 2.f / 3}, {0.2f, 0.4f, 0.6f, 0.8f}};
    for (const auto& ts : expected) {
        std::vector<MatchColor> colors(ts.size(), R);
        RingHolder& h = MakeHolder(colors, RingHolderTipsType::BothOpen, {2.f, 0.f, 1.f});
        // LastT is on its resting value as soon as this returns, without a frame in between, while
        // the ring's visible pose still glides there. That is why the curve values are checked at
        // once and the positions only after some frames.
        h.AdjustRings();
        for (size_t i = 0; i < ts.size(); ++i) {
            EXPECT_FLOAT_EQ(h.GetT(*h.Rings[i]), ts[i]);
            EXPECT_FLOAT_EQ(h.Rings[i]->LastT, ts[i]);
        }
        eng.RunFrames(40); // the glide onto the resting poses is over
        for (size_t i = 0; i < ts.size(); ++i) {
            const glm::vec3 want = glm::vec3(2.f, 0.f, 1.f) + BezierManager::GetLocalBezierPosition(ts[i]);
            const glm::vec3 got = h.Rings[i]->transform().position();
            EXPECT_NEAR(glm::distance(got, want), 0.f, 1e-4f) << "ring " << i << " of " << ts.size();
        }
    }
}

TEST_F(RingHolderTest, TheLayoutSlidesARingAtOneUnitPerSecondAndSettles) {
    RingHolder& h = MakeHolder({R});
    Ring& ring = *h.Rings[0];
    eng.Frame();
    // A lone ring rests at 0.5, so setting it back to 0 gives the layout a long way to slide. Six
    // frames of 1/60 s at one unit per second bring it to 0.1.
    ring.LastT = 0.f;
    eng.RunFrames(6);
    EXPECT_NEAR(ring.LastT, 6.f / 60.f, 1e-4f);
    // The gap to 0.5 is 0.01, less than two frames' travel of 2/60, about 0.033. The layout
    // therefore treats the ring as arrived and does not correct the rest.
    ring.LastT = 0.49f; // within twice a frame of 0.5: it stays
    eng.RunFrames(3);
    EXPECT_FLOAT_EQ(ring.LastT, 0.49f);
    // a ring owned by an animation is left alone
    ring.IsAnimatedFromHolder = true;
    ring.LastT = 0.1f;
    ring.transform().SetPosition({5.f, 5.f, 5.f});
    eng.RunFrames(3);
    // Neither the curve value nor the position may be written while the flag is set, or the layout
    // would fight the animation that moves the ring.
    EXPECT_FLOAT_EQ(ring.LastT, 0.1f);
    EXPECT_EQ(ring.transform().position(), glm::vec3(5.f, 5.f, 5.f));
}

// A settled ring is not laid out again while nothing changes, but it follows every change the
// layout reads: its holder moving, a parent above the holder turning, another curve, or the ring
// itself pushed away by someone else.
TEST_F(RingHolderTest, ASettledRingFollowsEveryChangeOfWhatItsLayoutReads) {
    RingHolder& h = MakeHolder({R, B}, RingHolderTipsType::BothOpen, {1.f, 0.f, 0.f});
    engine::GameObject& board = engine::GameObject::Create("BoardRoot");
    h.transform().SetParent(&board.transform(), true);
    eng.RunFrames(40);
    Ring& ring = *h.Rings[1];
    // Read from the ring instead of taken as 2/3, because the layout may stop up to two frames'
    // travel short of the exact resting value.
    const float t = ring.LastT;
    // The curve offset is added in world axes and is not turned by the holder's rotation. A ring
    // thus keeps its place relative to the holder's position even when a parent turns, which the
    // 90 degree case below depends on.
    auto expectOnCurve = [&](const char* after) {
        const glm::vec3 want = h.transform().position() + BezierManager::GetLocalBezierPosition(t);
        EXPECT_NEAR(glm::distance(ring.transform().position(), want), 0.f, 1e-4f) << after;
    };
    expectOnCurve("settling");

    h.transform().SetPosition({3.f, 0.f, 2.f});
    eng.Frame();
    expectOnCurve("the holder moved");

    // The holder stands away from the board's origin, so turning the board also carries the holder
    // to another place. The ring has to follow that without any call on the holder itself.
    board.transform().SetLocalRotation(engine::Mathf::Euler({0.f, 90.f, 0.f}));
    board.transform().SetLocalPosition({0.f, 1.f, 0.f});
    eng.Frame();
    expectOnCurve("a parent above the holder moved and turned");
    // The rotation comes from the ring's curve value and the curve point 0.05 before it. It is
    // expected as a world rotation, so the turned board must not show in it.
    const glm::quat want = BezierManager::GetLocalBezierRotation(t, BezierManager::GetLocalBezierPosition(t - 0.05f));
    // A quaternion and its negative describe the same rotation, hence the absolute value. A dot
    // product of 1 means equal rotations.
    EXPECT_NEAR(std::abs(glm::dot(ring.transform().rotation(), want)), 1.f, 1e-5f);

    // the rings' parent turns under a holder that stays put: the same world pose needs another
    // local one
    h.RingsParent().SetLocalRotation(engine::Mathf::Euler({0.f, 45.f, 0.f}));
    eng.Frame();
    expectOnCurve("the rings' parent turned");
    EXPECT_NEAR(std::abs(glm::dot(ring.transform().rotation(), want)), 1.f, 1e-5f);

    // Nothing the holder owns has changed here. A layout that watched its own inputs alone would
    // leave the ring where it was pushed.
    ring.transform().SetPosition({9.f, 9.f, 9.f});
    eng.Frame();
    expectOnCurve("the ring was pushed away");

    engine::BezierSegment straight;
    // A flat line along X at height 0. The value t stays the same, so the ring moves because the
    // curve under it changed.
    straight.p0 = {-1.f, 0.f, 0.f};
    straight.c0 = {-0.5f, 0.f, 0.f};
    straight.c1 = {0.5f, 0.f, 0.f};
    straight.p1 = {1.f, 0.f, 0.f};
    engine::GameObject::Create("Curve").AddComponent<BezierManager>(engine::BezierSpline({straight}));
    eng.Frame();
    expectOnCurve("another curve is in use");
    // expectOnCurve asks BezierManager for the wanted place, so it would also pass if the old
    // curve were still answering. The height is known from the straight line itself and does not
    // rest on that answer.
    EXPECT_NEAR(ring.transform().position().y, h.transform().position().y, 1e-4f);
}

// ---------------------------------------------------------------- placement and dragging

TEST_F(RingHolderTest, PlaceAndRemoveTakeTheCellsAndRaiseTheGridEvents) {
    auto& gridGo = engine::GameObject::Create("Board");
    auto& grid = gridGo.AddComponent<Main::Scripts::Grid::FGrid>(Main::Scripts::Grid::FGridSo::Rectangle(2, 2));
    eng.Frame();
    int placedEvents = 0, removedEvents = 0;
    auto listening263 = grid.OnObjectPlacedOnTileInGrid.Add([&](auto&, auto&) { ++placedEvents; });
    auto listening264 = grid.OnObjectRemovedOnTileInGrid.Add([&](auto&, auto&) { ++removedEvents; });
    RingHolder& h = MakeHolder({R});
    Main::Scripts::Grid::FTile* a = grid.GetFTile(0, 0);
    Main::Scripts::Grid::FTile* b = grid.GetFTile(1, 0);
    // The holder is placed on two cells at once. The first one in the array becomes its
    // PlacedCell, while both cells point to the same holder.
    Main::Scripts::Grid::IPlaceableTile* cells[] = {a, b};

    h.Place(cells);
    EXPECT_TRUE(h.IsPlaced());
    EXPECT_EQ(h.PlacedCell(), a);
    EXPECT_EQ(a->PlacedObject.get(), &h);
    EXPECT_EQ(b->PlacedObject.get(), &h);
    // The event is raised per cell, not per holder, so two cells give two events. Removing below
    // behaves the same way.
    EXPECT_EQ(placedEvents, 2);

    h.Remove(cells);
    EXPECT_FALSE(h.IsPlaced());
    EXPECT_TRUE(a->IsEmpty());
    EXPECT_TRUE(b->IsEmpty());
    EXPECT_EQ(removedEvents, 2);
}

TEST_F(RingHolderTest, ADroppedTrayHolderGoesBackAndAPlacedOneStaysOnItsCell) {
    auto& slotGo = engine::GameObject::Create("Slot");
    slotGo.transform().SetPosition({0.f, 0.f, -3.f});
    auto& slot = slotGo.AddComponent<DragSlot>();
    RingHolder& h = MakeHolder({R}, RingHolderTipsType::BothOpen, slot.Pos());
    // The slot is what an unplaced holder returns to when the drag ends.
    h.PlacedDragSlot = engine::Handle<DragSlot>(&slot);
    ASSERT_NE(h.Collider(), nullptr);

    h.OnDragStart();
    EXPECT_FALSE(h.Collider()->enabled());
    h.OnDrag({1.f, 0.35f, 1.f});
    // carried, it floats by its picture's lift above the point under the finger, its shadow shown
    const auto* visual = h.GetComponent<Main::Scripts::RingHolders::RingHolderVisual>();
    ASSERT_NE(visual, nullptr);
    EXPECT_GT(visual->carryLift.y, 0.f);
    EXPECT_EQ(h.transform().position(), glm::vec3(1.f, 0.35f, 1.f) + visual->carryLift);
    EXPECT_TRUE(h.transform().Find("Shadow")->gameObject().activeSelf());
    h.OnDragEnd();
    EXPECT_FALSE(h.transform().Find("Shadow")->gameObject().activeSelf());
    EXPECT_EQ(h.transform().position(), slot.Pos());
    EXPECT_TRUE(h.Collider()->enabled()) << "back in the tray it can be picked up again";

    auto& grid = engine::GameObject::Create("Board").AddComponent<Main::Scripts::Grid::FGrid>(
        Main::Scripts::Grid::FGridSo::Rectangle(1, 1));
    eng.Frame();
    Main::Scripts::Grid::IPlaceableTile* cells[] = {grid.GetFTile(0, 0)};
    h.OnDragStart();
    // The slot is let go and the cell taken before the drag ends, so OnDragEnd finds a placed
    // holder and puts it on the cell's position instead of back in the tray. The collider then
    // stays off.
    h.PlacedDragSlot.Reset();
    h.Place(cells);
    h.OnDragEnd();
    EXPECT_EQ(h.transform().position(), grid.GetFTile(0, 0)->WorldPos());
    EXPECT_FALSE(h.Collider()->enabled()) << "a placed holder can never be grabbed again";
}

// ---------------------------------------------------------------- tips, highlight, sparkle

TEST_F(RingHolderTest, ClosedEndsGetCapsAtTheCurveEnds) {
    struct Row {
        RingHolderTipsType tips;
        // Positions as curve values: 0 is the start of the curve and 1 its end.
        std::vector<float> capsAt;
    };
    const std::vector<Row> rows = {{RingHolderTipsType::BothOpen, {}},
                                   {RingHolderTipsType::StartClosed, {0.f}},
                                   {RingHolderTipsType::EndClosed, {1.f}},
                                   {RingHolderTipsType::BothClosed, {0.f, 1.f}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(Main::Scripts::Utilities::ToString(row.tips)));
        const glm::vec3 at{3.f, 0.f, -1.f};
        RingHolder& h = MakeHolder({R}, row.tips, at);
        std::vector<glm::vec3> caps;
        for (int i = 0; i < h.transform().childCount(); ++i) {
            engine::Transform* child = h.transform().GetChild(i);
            // Caps are recognised by carrying the template's name, so this search finds nothing if
            // spawned caps are renamed.
            if (child->gameObject().name() == templates.tip->name()) caps.push_back(child->position());
        }
        // The loop below indexes capsAt with the cap's number, so a differing count has to stop
        // the test first. With both ends closed, the start cap is expected before the end cap
        // among the children.
        ASSERT_EQ(caps.size(), row.capsAt.size());
        for (size_t i = 0; i < caps.size(); ++i)
            EXPECT_NEAR(glm::distance(caps[i], at + BezierManager::GetLocalBezierPosition(row.capsAt[i])), 0.f, 1e-5f);
    }
    RingHolder& h = MakeHolder({R});
    try {
        // The value 4 lies outside the four types listed above. The visual is called directly, so
        // it has to reject the value itself.
        h.GetComponent<RingHolderVisual>()->OnTipsChanged(static_cast<RingHolderTipsType>(4));
        FAIL() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("tipsType"));
    }
}

TEST_F(RingHolderTest, MoveSwapPickShowsAndHidesTheHighlight) {
    RingHolder& h = MakeHolder({R});
    ASSERT_TRUE(h.pickedGo);
    EXPECT_FALSE(h.pickedGo->activeSelf());
    h.PickedByMoveSwap();
    EXPECT_TRUE(h.pickedGo->activeSelf());
    h.UnPickedByMoveSwap();
    EXPECT_FALSE(h.pickedGo->activeSelf());
    h.MarkToGetDestroyed();
    // Marking sets a flag and the holder is still there afterwards. The sweep over the board acts
    // on the mark.
    EXPECT_TRUE(h.MarkedToGetDestroyed);
}

TEST_F(RingHolderTest, AnArrivingRingSparklesAndTheSparkleGoesBackToItsPool) {
    RingHolder& h = MakeHolder({R}, RingHolderTipsType::BothOpen, {1.f, 0.f, 2.f});
    eng.Frame();
    Ring& ring = *h.Rings[0];
    auto* sparkle = ring.GetComponent<RingParticles>();
    ASSERT_NE(sparkle, nullptr);
    // Taken before the arrival as the baseline: the pool must be one short while the sparkle plays
    // and back at this number afterwards.
    const int resting = manualParticles->CountInPool(RingParticles::RingAddTag);

    ring.OnRingPlaced.Invoke(false);
    EXPECT_EQ(sparkle->LastEffect(), nullptr);
    ring.OnRingPlaced.Invoke(true);
    engine::ParticleSystem* ps = sparkle->LastEffect();
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_EQ(ps->transform().position(), ring.transform().position());
    // This stop action makes the particle system report when it has stopped, and that report is
    // what brings it back to its pool.
    EXPECT_EQ(ps->settings.stopAction, engine::ParticleSystemStopAction::Callback);
    EXPECT_EQ(manualParticles->CountInPool(RingParticles::RingAddTag), resting - 1);

    ring.OnRingDisabled.Invoke(); // blasted: the sparkle stops and reports back to the pool
    EXPECT_TRUE(eng.RunUntil([&] { return manualParticles->CountInPool(RingParticles::RingAddTag) == resting; }, 120));
    // The pointer is still usable here because the effect was returned to its pool and switched
    // off, not destroyed.
    EXPECT_FALSE(ps->gameObject().activeSelf());
}

// ---------------------------------------------------------------- transfers

TEST_F(RingHolderTest, ARunTransfersOverFramesAndLandsOnTheTargetStart) {
    MakeFeedback();
    RingHolder& from = MakeHolder({R, B, B}, RingHolderTipsType::BothOpen, {0.f, 0.f, 0.f});
    RingHolder& to = MakeHolder({B, G}, RingHolderTipsType::BothOpen, {1.f, 0.f, 0.f});
    eng.Frame();
    const RingHolder::RingList run = from.GetRingsByColor(B); // the end run: last ring first
    ASSERT_EQ(IndicesOf(from, run), (std::vector<int>{2, 1}));
    // Kept from the run, since the list indices of both rings shift as soon as the first one
    // leaves.
    Ring* last = run[0].get();
    Ring* middle = run[1].get();

    // The flag chooses the side of the target: true lands on its start, false on its end. The side
    // by which the rings leave the source follows from the run, here the end.
    engine::Task<> transfer = from.TransferRings(run, true, engine::Handle<RingHolder>(&to));
    eng.Frame();
    EXPECT_FALSE(transfer.IsCompleted());
    EXPECT_TRUE(last->IsAnimatedFromHolder);
    EXPECT_TRUE(last->TrailRenderer->emitting);
    EXPECT_EQ(from.Rings.size(), 3u) << "rings leave the list only once they have slid out";

    // The last ring slides out through the end first (t 3/4 → 1 at 1.5 per second, 10 frames); the
    // middle one needs twice as long. The source's counts drop as each leaves.
    eng.RunFrames(12);
    // Thirteen frames have passed. The ring from 3/4 needed 10 to leave, the one from 1/2 needs
    // about 20, so one Blue is gone and one remains. The first is still in the air, which is why
    // the target's list has not grown yet.
    EXPECT_THAT(ColorsOf(from), ElementsAre(R, B));
    EXPECT_EQ(from.BlueAmount(), 1);
    EXPECT_EQ(to.Rings.size(), 2u);

    ASSERT_TRUE(eng.RunUntil([&] { return transfer.IsCompleted(); }, 180));
    EXPECT_FALSE(transfer.IsCancelled());
    EXPECT_THAT(ColorsOf(from), ElementsAre(R));
    EXPECT_THAT(ColorsOf(to), ElementsAre(B, B, B, G));
    EXPECT_EQ(to.Rings[0].get(), middle) << "the ring that landed last went onto the start last";
    EXPECT_EQ(to.Rings[1].get(), last);
    EXPECT_EQ(to.BlueAmount(), 3);
    EXPECT_EQ(to.GreenAmount(), 1);
    EXPECT_EQ(from.BlueAmount(), 0);
    for (Ring* r : {last, middle}) {
        EXPECT_FALSE(r->IsAnimatedFromHolder);
        EXPECT_FALSE(r->TrailRenderer->emitting);
        EXPECT_EQ(r->transform().parent(), &to.RingsParent());
    }
    // Each ring arrives as new by itself, so two rings give two ticks and two haptics, not one for
    // the whole run.
    EXPECT_EQ(SoundCount("ring_tick"), 2);
    EXPECT_EQ(HapticCount(Haptic::Selection), 2);

    // the per-frame layout then slides every ring of the target to its new resting place
    eng.RunFrames(90);
    for (size_t i = 0; i < to.Rings.size(); ++i) {
        // Four rings now rest at 0.2, 0.4, 0.6 and 0.8. The tolerance is the two frames' travel
        // within which the layout stops correcting.
        const float t = static_cast<float>(i + 1) / 5.f;
        EXPECT_NEAR(to.Rings[i]->LastT, t, 2.f / 60.f);
    }
}

// The angle between two rotations in degrees.
float AngleBetween(const glm::quat& a, const glm::quat& b) {
    // The dot product is the cosine of half the angle: about 0.707 gives 45 degrees, doubled to
    // 90. The absolute value treats a quaternion and its negative as the same rotation, and the
    // cap at 1 keeps rounding from handing acos a value it has no answer for.
    const float d = std::min(1.f, std::abs(glm::dot(a, b)));
    return glm::degrees(2.f * std::acos(d));
}

TEST_F(RingHolderTest, AFlyingRingSlidesOutTurnsAndJumpsOneUnitHighInThreeTenthsOfASecond) {
    // Source at the origin, target one unit along +X: the ring leaves through the source's end
    // and lands on the target's end.
    RingHolder& from = MakeHolder({R, B}, RingHolderTipsType::BothOpen, {0.f, 0.f, 0.f});
    RingHolder& to = MakeHolder({B}, RingHolderTipsType::BothOpen, {1.f, 0.f, 0.f});
    eng.Frame();
    Ring& ring = *from.Rings[1];
    std::vector<bool> placedAs;
    auto listening445 = ring.OnRingPlaced.Add([&](bool newRing) { placedAs.push_back(newRing); });

    engine::Task<> transfer = from.TransferRings(from.GetRingsByColor(B), false, engine::Handle<RingHolder>(&to));
    struct Sample {
        glm::vec3 position;
        glm::quat localRotation;
    };
    // The state before the first frame takes index 0, so that an index into frames equals the
    // number of frames run. The checks on leftAt and landedAt depend on this.
    std::vector<Sample> frames(1, Sample{ring.transform().position(), ring.transform().localRotation()});
    int leftAt = -1, landedAt = -1;
    for (int frame = 1; frame <= 60; ++frame) {
        eng.Frame();
        frames.push_back({ring.transform().position(), ring.transform().localRotation()});
        // The ring leaves the source's list at the moment its slide ends and its jump begins, so
        // the shrinking list marks the start of the flight.
        if (leftAt < 0 && from.Rings.size() == 1) {
            leftAt = frame;
            EXPECT_EQ(from.BlueAmount(), 0);
        }
        if (landedAt < 0 && to.Rings.size() == 2) {
            landedAt = frame;
            EXPECT_FALSE(transfer.IsCompleted()) << "a short wait follows the landing";
        }
    }
    ASSERT_TRUE(eng.RunUntil([&] { return transfer.IsCompleted(); }, 60));
    ASSERT_GT(leftAt, 0);
    ASSERT_GT(landedAt, leftAt);

    // Slide-out from t = 2/3 past 1 at 1.5 per second: 14 steps of 1/40.
    EXPECT_NEAR(leftAt, 14, 1);
    // The jump takes 0.3 s (18 frames) ...
    EXPECT_NEAR(landedAt - leftAt, 18, 1);
    // ... from the source's end to the target's end, one arc 1 unit high, at an even pace.
    const glm::vec3 start = from.transform().position() + BezierManager::GetLocalBezierPosition(1.f);
    const glm::vec3 end = to.transform().position() + BezierManager::GetLocalBezierPosition(1.f);
    // The search stops before the landing frame, so the peak is measured on the jump alone.
    // Samples come once a frame and may miss the very top, hence the tolerance.
    float top = -1e9f;
    for (int f = leftAt; f < landedAt; ++f)
        top = std::max(top, frames[static_cast<size_t>(f)].position.y);
    EXPECT_NEAR(top - start.y, 1.f, 0.03f);
    // Nine frames are half of the 18 the jump takes. Start and end lie one unit apart, so a frame
    // covers about 0.056 and the tolerance of 0.07 forgives being one frame off.
    const Sample& half = frames[static_cast<size_t>(leftAt + 9)];
    EXPECT_NEAR(half.position.x, (start.x + end.x) * 0.5f, 0.07f) << "linear: halfway after half the time";

    // The turn: 0.2 s towards the look at the target (yaw 90°) times 90, then 0.25 s to (90, 0, 0).
    const glm::quat turned =
        engine::Mathf::Euler(engine::Mathf::ToEuler(engine::Mathf::LookRotation({1.f, 0.f, 0.f})) * 90.f);
    const glm::quat upright = engine::Mathf::Euler(90.f, 0.f, 0.f);
    // True if any recorded frame in the window comes within one degree of the wanted rotation. The
    // window is cut to the frames that exist. The parameter from hides the holder of the same name
    // in here.
    auto reaches = [&](const glm::quat& want, int from, int until) {
        for (int f = std::max(0, from); f <= until && f < static_cast<int>(frames.size()); ++f)
            if (AngleBetween(frames[static_cast<size_t>(f)].localRotation, want) < 1.f) return true;
        return false;
    };
    // The first turn ends 0.2 s, or 12 frames, after the ring has left. A yaw of 90 times 90 is
    // 8100 degrees, which is 22 full turns and a half, so the ring ends up facing 180 degrees.
    EXPECT_TRUE(reaches(turned, leftAt + 11, leftAt + 13));
    EXPECT_FALSE(reaches(upright, leftAt, leftAt + 22)) << "upright only after the second turn";
    // Both turns together take 0.45 s, or 27 frames, while the jump is over after 18. The second
    // turn therefore goes on after the landing and must not be cut off by it.
    EXPECT_TRUE(reaches(upright, leftAt + 26, leftAt + 28));

    // It arrives as a new ring, once.
    EXPECT_THAT(placedAs, ElementsAre(true));
    EXPECT_FALSE(ring.IsAnimatedFromHolder);
    EXPECT_EQ(to.Rings.back().get(), &ring);
}

TEST_F(RingHolderTest, ATransferThroughTheStartArrivesAtTheTargetEnd) {
    RingHolder& from = MakeHolder({G, G, R}, RingHolderTipsType::EndClosed, {0.f, 0.f, 0.f});
    RingHolder& to = MakeHolder({B, G}, RingHolderTipsType::BothOpen, {0.f, 0.f, 1.f});
    eng.Frame();
    const RingHolder::RingList run = from.GetRingsByColor(G);
    ASSERT_EQ(IndicesOf(from, run), (std::vector<int>{0, 1}));
    engine::Task<> transfer = from.TransferRings(run, false, engine::Handle<RingHolder>(&to));
    eng.Frame();
    // sliding out through the start: the ring walks the curve backwards, turned along it
    const float t = run[0]->transform().localPosition().x;
    // The name t holds a local x here, not a curve value. The first of three rings rests at 0.25
    // and one frame at 1.5 per second takes it back to about 0.225, so its x must be smaller than
    // at 0.25.
    EXPECT_LT(t, BezierManager::GetLocalBezierPosition(0.25f).x);
    ASSERT_TRUE(eng.RunUntil([&] { return transfer.IsCompleted(); }, 180));
    EXPECT_THAT(ColorsOf(from), ElementsAre(R));
    EXPECT_THAT(ColorsOf(to), ElementsAre(B, G, G, G));
    EXPECT_EQ(to.GreenAmount(), 3);
}

TEST_F(RingHolderTest, ATransferStopsSafelyWhenTheSourceIsDestroyed) {
    RingHolder& from = MakeHolder({R, B}, RingHolderTipsType::BothOpen, {0.f, 0.f, 0.f});
    RingHolder& to = MakeHolder({B}, RingHolderTipsType::BothOpen, {1.f, 0.f, 0.f});
    eng.Frame();
    engine::Task<> transfer = from.TransferRings(from.GetRingsByColor(B), true, engine::Handle<RingHolder>(&to));
    // The slide-out takes about 14 frames, so after three the ring is still in the source's list
    // when the source goes. The transfer must come to an end by itself and leave the target's list
    // and amounts untouched.
    eng.RunFrames(3);
    engine::Destroy(&from.gameObject());
    eng.RunFrames(60);
    EXPECT_TRUE(transfer.IsCompleted());
    EXPECT_THAT(ColorsOf(to), ElementsAre(B));
    EXPECT_EQ(to.BlueAmount(), 1);
}

TEST_F(RingHolderTest, ARingWhoseTargetIsGoneGoesBackToItsPool) {
    RingHolder& from = MakeHolder({R, B}, RingHolderTipsType::BothOpen, {0.f, 0.f, 0.f});
    RingHolder& to = MakeHolder({B}, RingHolderTipsType::BothOpen, {1.f, 0.f, 0.f});
    eng.Frame();
    // Counted after both holders have taken their Blues, so one more at the end is the ring that
    // lost its target.
    const int resting = rings->CountInPool("Blue");
    engine::Task<> transfer = from.TransferRings(from.GetRingsByColor(B), true, engine::Handle<RingHolder>(&to));
    // The target goes while the ring is still sliding out. The ring leaves the source all the
    // same, so without the return to the pool no list would hold it.
    engine::Destroy(&to.gameObject());
    ASSERT_TRUE(eng.RunUntil([&] { return transfer.IsCompleted(); }, 180));
    EXPECT_THAT(ColorsOf(from), ElementsAre(R));
    EXPECT_EQ(rings->CountInPool("Blue"), resting + 1);
}

TEST_F(RingHolderTest, InstantTransfersAndTheSnapshotMoveOnlyTheLists) {
    RingHolder& from = MakeHolder({R, B, B});
    RingHolder& to = MakeHolder({B, G});
    // No frame is run between this call and the checks, so the lists and amounts must be right as
    // soon as it returns. True puts the rings on the target's start, as in the animated transfer.
    from.TransferRingsInstant(from.GetRingsByColor(B), true, to);
    EXPECT_THAT(ColorsOf(from), ElementsAre(R));
    EXPECT_THAT(ColorsOf(to), ElementsAre(B, B, B, G));
    ExpectCountsMatchRings(from);
    ExpectCountsMatchRings(to);

    to.SaveRingsBeforeMatch();
    const std::vector<MatchColor> before = ColorsOf(to);
    // The Green at index 3 leaves the list after the snapshot was taken. Loading the snapshot has
    // to bring it back at the same place, so the order is compared and not just the number of
    // rings.
    RingHolder::RemoveRingsInstant(to, to.GetRingsByColor(G));
    EXPECT_THAT(ColorsOf(to), ElementsAre(B, B, B));
    to.LoadRingsBeforeMatch();
    EXPECT_EQ(ColorsOf(to), before);
}

} // namespace
} // namespace boardtest
