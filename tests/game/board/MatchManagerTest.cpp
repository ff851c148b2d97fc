// Merge resolution: the pair rule, the pair step's choice, chain growth, the order in which chains
// and their groups play, and the single running chain.
#include <gtest/gtest.h>

#include "MatchFixture.h"

namespace boardtest {
namespace {

using T = RingHolderTipsType;
using V = std::vector<MatchColor>;

// ---------------------------------------------------------------- pair rule

struct PairCase {
    const char* name;
    V a;
    T aTips;
    V b;
    T bTips;
    bool match;
};

class MatchPairRuleTest : public MatchFixture, public ::testing::WithParamInterface<PairCase> {};

TEST_P(MatchPairRuleTest, OpenEndsShowingTheSameColourMatchBothWays) {
    const PairCase& c = GetParam();
    MakeBoard(2, 1);
    RingHolder& a = PlaceHolder(0, 0, c.a, c.aTips);
    RingHolder& b = PlaceHolder(1, 0, c.b, c.bTips);
    EXPECT_EQ(MatchManager::HasMatchBetween(a, b), c.match) << c.name;
    EXPECT_EQ(MatchManager::HasMatchBetween(b, a), c.match) << c.name << " (reversed)";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MatchPairRuleTest,
    ::testing::Values(
        PairCase{"facing rings equal", {R, B}, T::BothOpen, {B, G}, T::BothOpen, true},
        PairCase{"far ends equal, facing rings differ", {B, R}, T::BothOpen, {G, B}, T::BothOpen, true},
        PairCase{"no common end colour", {R, B}, T::BothOpen, {G, O}, T::BothOpen, false},
        PairCase{"colour only in the middle", {R, B, G}, T::BothOpen, {B}, T::BothOpen, false},
        PairCase{"both closed gives nothing", {R}, T::BothClosed, {R}, T::BothOpen, false},
        PairCase{"start closed shows only its last", {R, B}, T::StartClosed, {R}, T::BothOpen, false},
        PairCase{"start closed, last ring matches", {R, B}, T::StartClosed, {B}, T::BothOpen, true},
        PairCase{"end closed shows only its first", {R, B}, T::EndClosed, {B}, T::BothOpen, false},
        PairCase{"end closed meets start closed on the open ends", {R, B}, T::EndClosed, {G, R}, T::StartClosed,
                 true},
        PairCase{"closed ends facing the same colour", {R, B}, T::StartClosed, {R, G}, T::EndClosed, false}),
    [](const ::testing::TestParamInfo<PairCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(MatchFixture, AHolderWithoutRingsMatchesNothing) {
    MakeBoard(2, 1);
    RingHolder& a = PlaceHolder(0, 0, {R});
    RingHolder& b = PlaceHolder(1, 0, {R});
    b.RemoveAllRings();
    EXPECT_FALSE(MatchManager::HasMatchBetween(a, b));
    EXPECT_FALSE(MatchManager::HasMatchBetween(b, a));
}

// ---------------------------------------------------------------- one pair step

struct StepCase {
    const char* name;
    V giver;
    T giverTips;
    V receiver;
    T receiverTips;
    MatchColor color;
    int rings;
    bool toStart;
};

class MatchPairStepTest : public MatchFixture, public ::testing::WithParamInterface<StepCase> {};

TEST_P(MatchPairStepTest, TheGiverPassesOneWholeRunThroughAnOpenEnd) {
    const StepCase& c = GetParam();
    MakeBoard(2, 1);
    RingHolder& a = PlaceHolder(0, 0, c.giver, c.giverTips);
    RingHolder& b = PlaceHolder(1, 0, c.receiver, c.receiverTips);
    matches->PlayMatchWithAnim(engine::Handle<RingHolder>(&a), engine::Handle<RingHolder>(&b));
    ASSERT_EQ(transfers.size(), 1u) << c.name;
    EXPECT_EQ(transfers[0].color, c.color) << c.name;
    EXPECT_EQ(transfers[0].rings, c.rings) << c.name;
    EXPECT_EQ(transfers[0].toStart, c.toStart) << c.name;
    eng.RunFrames(90);
    EXPECT_EQ(static_cast<int>(b.Rings.size()), static_cast<int>(c.receiver.size()) + c.rings) << c.name;
    EXPECT_EQ(static_cast<int>(a.Rings.size()), static_cast<int>(c.giver.size()) - c.rings) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MatchPairStepTest,
    ::testing::Values(
        // both ends of the giver accepted: its start run goes
        StepCase{"start run first", {R, R, B}, T::BothOpen, {B, R}, T::BothOpen, R, 2, false},
        // the receiver accepts at both ends: it receives on its start
        StepCase{"onto the start", {G}, T::BothOpen, {G, B, G}, T::BothOpen, G, 1, true},
        StepCase{"only the end is accepted", {R, B, B}, T::BothOpen, {B}, T::BothOpen, B, 2, true},
        StepCase{"start closed gives its last run", {B, R}, T::StartClosed, {B, R}, T::BothOpen, R, 1, false},
        StepCase{"receiver with a closed start takes on its end", {G}, T::BothOpen, {G, O, G}, T::StartClosed, G, 1,
                 false}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(MatchFixture, APairStepMovesNothingWhenTheHoldersNoLongerMatch) {
    MakeBoard(2, 1);
    RingHolder& a = PlaceHolder(0, 0, {R, B});
    RingHolder& b = PlaceHolder(1, 0, {G});
    matches->PlayMatchWithAnim(engine::Handle<RingHolder>(&a), engine::Handle<RingHolder>(&b));
    eng.RunFrames(30);
    EXPECT_TRUE(transfers.empty());
    EXPECT_EQ(ColorsOf(a), (V{R, B}));
    EXPECT_EQ(ColorsOf(b), (V{G}));
}

// ---------------------------------------------------------------- chains

glm::ivec2 At(const engine::Handle<Main::Scripts::Grid::FTile>& cell) { return {cell->XIndex, cell->YIndex}; }

std::vector<std::string> Describe(const Merges& chain) {
    std::vector<std::string> out;
    for (const MergeGroup& g : chain.MergeList) {
        std::string text = std::to_string(At(g.BaseCell).x) + std::to_string(At(g.BaseCell).y) + "<";
        for (const auto& giver : g.GonnaMergeCells) text += " " + std::to_string(At(giver).x) + std::to_string(At(giver).y);
        out.push_back(text);
    }
    return out;
}

TEST_F(MatchFixture, AChainGrowsDepthFirstFromItsFirstCellInRowOrder) {
    // 7 single-Red holders on a 3 × 3 board, (1, 2) and (2, 2) free. A breadth-first search would
    // put the group of (2, 0) after the group of (0, 1).
    MakeBoard(3, 3);
    for (glm::ivec2 c : {glm::ivec2{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}}) PlaceHolder(c.x, c.y, {R});
    // and a separate pair of Blue holders is not part of it (it does not touch the Reds' open ends)
    ASSERT_EQ(matches->FindPossibleMerges(), 1u);
    EXPECT_EQ(Describe(*matches->allMergeList[0]),
              (std::vector<std::string>{"00< 10 01", "10< 20 11", "20< 21", "01< 02"}));
}

TEST_F(MatchFixture, ChainsAreFoundInTheOrderOfTheirRootsAndCellsNeverRepeat) {
    MakeBoard(4, 3);
    PlaceHolder(0, 0, {R});
    PlaceHolder(1, 0, {R, B});
    PlaceHolder(2, 0, {B, G}); // joins the first chain through Blue
    PlaceHolder(3, 2, {O});
    PlaceHolder(2, 2, {O}); // second chain, rooted at (2, 2)
    PlaceHolder(0, 2, {P}); // alone
    ASSERT_EQ(matches->FindPossibleMerges(), 2u);
    EXPECT_EQ(Describe(*matches->allMergeList[0]), (std::vector<std::string>{"00< 10", "10< 20"}));
    EXPECT_EQ(Describe(*matches->allMergeList[1]), (std::vector<std::string>{"22< 32"}));
}

TEST_F(MatchFixture, TheLastFoundChainPlaysFirstWithItsGroupsReversed) {
    MakeBoard(3, 3);
    for (glm::ivec2 c : {glm::ivec2{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}}) PlaceHolder(c.x, c.y, {R});
    PlaceHolder(2, 2, {B});
    PlaceHolder(1, 2, {B, G}); // a second chain, rooted at (1, 2): last in row order
    matches->Check(false);
    ASSERT_EQ(matches->allMergeList.size(), 2u);
    // The second chain started at once, groups reversed in place; the first waits untouched.
    EXPECT_EQ(Describe(*matches->allMergeList[1]), (std::vector<std::string>{"12< 22"}));
    EXPECT_EQ(Describe(*matches->allMergeList[0]),
              (std::vector<std::string>{"00< 10 01", "10< 20 11", "20< 21", "01< 02"}));
    ASSERT_EQ(transfers.size(), 1u);
    EXPECT_EQ(transfers[0].from, glm::ivec2(2, 2));
    EXPECT_EQ(transfers[0].to, glm::ivec2(1, 2));

    ASSERT_TRUE(Settle());
    // The Red chain played farthest group first: (0, 2) gave to (0, 1) before anything else moved.
    ASSERT_GE(transfers.size(), 2u);
    EXPECT_EQ(transfers[1].from, glm::ivec2(0, 2));
    EXPECT_EQ(transfers[1].to, glm::ivec2(0, 1));
}

TEST_F(MatchFixture, TheWorkedExampleEndsWithTwoHoldersAndAFreeCell) {
    MakeBoard(3, 1);
    PlaceHolder(0, 0, {R, B});
    PlaceHolder(1, 0, {B, G});
    PlaceHolder(2, 0, {G});
    matches->Check(true);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(ColorsAt(0, 0), (V{R, B, B}));
    EXPECT_EQ(ColorsAt(1, 0), (V{G, G}));
    EXPECT_EQ(HolderAt(2, 0), nullptr);
    ASSERT_EQ(transfers.size(), 2u);
    EXPECT_EQ(transfers[0].from, glm::ivec2(2, 0)); // C gives first (the reversed group)
    EXPECT_FALSE(transfers[0].toStart);              // onto B's end
    EXPECT_EQ(transfers[1].from, glm::ivec2(1, 0));
    EXPECT_EQ(removed, (std::vector<glm::ivec2>{{2, 0}}));
    EXPECT_FALSE(level->HasEnded());
}

TEST_F(MatchFixture, AfterAPlacementOnlyOnePairStepPlaysBeforeTheSweepAndAFreshScan) {
    MakeBoard(4, 1);
    PlaceHolder(0, 0, {R});
    PlaceHolder(1, 0, {R});
    PlaceHolder(2, 0, {R});
    PlaceHolder(3, 0, {R});
    matches->Check(true);
    EXPECT_TRUE(matches->NewObjPlaced());
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(matches->NewObjPlaced());
    // One step of the placement's chain, the sweep that frees (3, 0), then the fresh scan's chain
    // (rooted at (0, 0) again) from its far end.
    EXPECT_EQ(log, (std::vector<std::string>{"T3020", "X30", "T2010", "T1000", "X10", "X20"}));
    EXPECT_EQ(ColorsAt(0, 0), (V{R, R, R, R}));
}

TEST_F(MatchFixture, WaitingScansNeverPlayTwoChainsAtOnce) {
    MakeBoard(5, 2);
    PlaceHolder(0, 0, {R, B});
    PlaceHolder(1, 0, {B, G});
    PlaceHolder(2, 0, {G, O});
    PlaceHolder(3, 0, {O});
    PlaceHolder(0, 1, {P});
    PlaceHolder(1, 1, {P, U});
    PlaceHolder(2, 1, {U});
    matches->Check(true);
    // more placements arrive while chains play: each scans at once and waits for the running chain
    for (int i = 0; i < 4; ++i) {
        eng.RunFrames(7);
        matches->Check(true);
    }
    ASSERT_TRUE(Settle(1, 3000));
    ASSERT_GE(transfers.size(), 4u);
    for (const TransferSeen& t : transfers) EXPECT_FALSE(t.othersInFlight);
    EXPECT_FALSE(AnyRingInFlight());
}

TEST_F(MatchFixture, APlacementNextToNothingRaisesMatchEndAtOnce) {
    MakeBoard(2, 1);
    PlaceHolder(0, 0, {R});
    matches->Check(true);
    EXPECT_EQ(matchEnds, 1);
    EXPECT_FALSE(level->HasEnded()); // one cell is still free
}

TEST_F(MatchFixture, FillingTheLastFreeCellWithNothingToMergeFailsTheLevel) {
    MakeBoard(2, 1);
    PlaceHolder(0, 0, {R});
    PlaceHolder(1, 0, {B});
    matches->Check(true);
    EXPECT_EQ(matchEnds, 1);
    EXPECT_EQ(level->Result(), "fail");
}

TEST_F(MatchFixture, AHolderThatGivesAwayItsLastRingFreesItsCellBeforeTheFailureCheck) {
    MakeBoard(2, 1);
    PlaceHolder(0, 0, {R, R});
    PlaceHolder(1, 0, {R});
    matches->Check(true);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(ColorsAt(0, 0), (V{R, R, R}));
    EXPECT_TRUE(grid->GetFTile(1, 0)->IsEmpty());
    EXPECT_FALSE(level->HasEnded());
}

} // namespace
} // namespace boardtest
