// Merge resolution: the pair rule, the pair step's choice, chain growth, the order in which chains
// and their groups play, and the single running chain.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "MatchFixture.h"
#include "game/board/PlaceableDragObject.h"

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
        PairCase{"end closed meets start closed on the open ends", {R, B}, T::EndClosed, {G, R}, T::StartClosed, true},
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
        StepCase{"receiver with a closed start takes on its end", {G}, T::BothOpen, {G, O, G}, T::StartClosed, G, 1, false}),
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
        for (const auto& giver : g.GonnaMergeCells)
            text += " " + std::to_string(At(giver).x) + std::to_string(At(giver).y);
        out.push_back(text);
    }
    return out;
}

TEST_F(MatchFixture, AChainGrowsDepthFirstFromItsFirstCellInRowOrder) {
    // 7 single-Red holders on a 3 × 3 board, (1, 2) and (2, 2) free. A breadth-first search would
    // put the group of (2, 0) after the group of (0, 1).
    MakeBoard(3, 3);
    for (glm::ivec2 c : {glm::ivec2{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}})
        PlaceHolder(c.x, c.y, {R});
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
    for (glm::ivec2 c : {glm::ivec2{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}})
        PlaceHolder(c.x, c.y, {R});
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
    for (const TransferSeen& t : transfers)
        EXPECT_FALSE(t.othersInFlight);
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

TEST_F(MatchFixture, AChainThatFinishedAtOnceInTheSlotDoesNotKeepTheFailureCheckAway) {
    MakeBoard(3, 1);
    PlaceHolder(0, 0, {R});
    PlaceHolder(1, 0, {R});
    PlaceHolder(2, 0, {G});
    matches->Check(true); // (0, 0) <- (1, 0) starts to play
    matches->Check(true); // a second placement's scan finds the same chain and waits for it
    // The step, the sweep (it frees (1, 0)) and a fresh scan that finds nothing: MatchEnd. Then the
    // waiting scan wakes to an empty slot and starts its stale chain, which has nothing left to move
    // and is over at once; its own fresh scan raises MatchEnd again.
    ASSERT_TRUE(Settle(2));
    eng.RunFrames(30);
    EXPECT_EQ(matchEnds, 2);
    EXPECT_EQ(ColorsAt(0, 0), (V{R, R}));
    EXPECT_TRUE(grid->GetFTile(1, 0)->IsEmpty());
    EXPECT_FALSE(level->HasEnded());

    // The finished chain is still in the slot. The last free cell taken by a holder that matches
    // nothing must still end resolution, and the full board must fail the level.
    PlaceHolder(1, 0, {B});
    matches->Check(true);
    EXPECT_EQ(matchEnds, 3);
    EXPECT_EQ(level->Result(), "fail");
}

TEST_F(MatchFixture, ARingDestroyedElsewhereShowsNoColourToTheScanOrThePairStep) {
    MakeBoard(2, 1);
    RingHolder& a = PlaceHolder(0, 0, {R, B});
    RingHolder& b = PlaceHolder(1, 0, {B});
    engine::Destroy(&a.Rings.back()->gameObject()); // its handle stays in a's list
    eng.Frame();
    ASSERT_EQ(a.Rings.size(), 2u);
    EXPECT_FALSE(MatchManager::HasMatchBetween(a, b));
    EXPECT_FALSE(MatchManager::HasMatchBetween(b, a));
    matches->Check(true);
    EXPECT_EQ(matchEnds, 1); // the scan went through and found nothing
    engine::Task<> step = matches->PlayMatchWithAnim(engine::Handle<RingHolder>(&a), engine::Handle<RingHolder>(&b));
    eng.RunFrames(30);
    EXPECT_TRUE(step.IsCompleted());
    EXPECT_TRUE(transfers.empty());
}

// ---------------------------------------------------------------- the scan against its list form

// The chain search exactly as the rules state it, with plain lists searched from the front: every
// cell of the board in row order as the candidate bases, a list of the cells taken as givers, the
// matched neighbours east, west, north, south, recursion depth first. The manager keeps per-cell
// marks instead of lists; its chains must be the same, chain for chain, group for group, giver for
// giver.
class ListScan {
public:
    using Cell = Main::Scripts::Grid::FTile;
    using Chain = std::vector<std::string>; // "xy< x'y' x''y''" per group

    std::vector<Chain> Run(const Main::Scripts::Grid::FGrid& grid) {
        chains_.clear();
        temp_.clear();
        gonna_.clear();
        for (const auto& cell : grid.FGridSoTiles())
            temp_.push_back(cell.get());
        const std::vector<Cell*> copy = temp_;
        for (Cell* cell : copy)
            Grow(grid, cell, -1);
        return chains_;
    }

private:
    static bool Contains(const std::vector<Cell*>& list, const Cell* cell) {
        return std::find(list.begin(), list.end(), cell) != list.end();
    }
    static const RingHolder* Matchable(const Cell& cell) {
        return cell.IsActive ? cell.PlacedRingHolder() : nullptr;
    }
    // The colours at a's open ends; the pair matches when b accepts one of them.
    static bool Match(const RingHolder& a, const RingHolder& b) {
        if (a.Rings.empty() || b.Rings.empty()) return false;
        const Ring* first = a.Rings.front().get();
        const Ring* last = a.Rings.back().get();
        if (a.Tips().StartOpen() && first && b.HasViableColor(first->Color)) return true;
        return a.Tips().EndOpen() && last && b.HasViableColor(last->Color);
    }
    static std::vector<Cell*> MatchedNeighbours(const Main::Scripts::Grid::FGrid& grid, const Cell& cell) {
        std::vector<Cell*> out;
        const RingHolder* own = cell.PlacedRingHolder();
        for (glm::ivec2 d : {glm::ivec2{1, 0}, glm::ivec2{-1, 0}, glm::ivec2{0, 1}, glm::ivec2{0, -1}}) {
            Cell* n = grid.GetTile(cell, d.x, d.y);
            if (!n || !own) continue;
            const RingHolder* other = Matchable(*n);
            if (!other || !Match(*own, *other)) continue;
            out.push_back(n);
        }
        return out;
    }
    static std::string Name(const Cell* c) { return std::to_string(c->XIndex) + "," + std::to_string(c->YIndex); }
    void Grow(const Main::Scripts::Grid::FGrid& grid, Cell* base, int chain) {
        if (!Contains(temp_, base) || !Matchable(*base)) return;
        std::vector<Cell*> candidates;
        for (Cell* n : MatchedNeighbours(grid, *base))
            if (Contains(temp_, n) && !Contains(gonna_, n)) candidates.push_back(n);
        if (candidates.empty()) return;
        std::string group = Name(base) + "<";
        for (Cell* c : candidates)
            group += " " + Name(c);
        if (chain < 0) {
            chains_.emplace_back();
            chain = static_cast<int>(chains_.size()) - 1;
        }
        chains_[static_cast<size_t>(chain)].push_back(group);
        temp_.erase(std::find(temp_.begin(), temp_.end(), base));
        gonna_.insert(gonna_.end(), candidates.begin(), candidates.end());
        for (Cell* c : candidates)
            Grow(grid, c, chain);
    }

    std::vector<Chain> chains_;
    std::vector<Cell*> temp_;
    std::vector<Cell*> gonna_;
};

std::vector<ListScan::Chain> ChainsOf(const MatchManager& matches) {
    std::vector<ListScan::Chain> out;
    auto name = [](const engine::Handle<Main::Scripts::Grid::FTile>& c) {
        return std::to_string(c->XIndex) + "," + std::to_string(c->YIndex);
    };
    for (const auto& chain : matches.allMergeList) {
        ListScan::Chain groups;
        for (const MergeGroup& g : chain->MergeList) {
            std::string text = name(g.BaseCell) + "<";
            for (const auto& giver : g.GonnaMergeCells)
                text += " " + name(giver);
            groups.push_back(text);
        }
        out.push_back(groups);
    }
    return out;
}

TEST_F(MatchFixture, TheScanFindsTheSameChainsInTheSameOrderAsTheListForm) {
    namespace Gr = Main::Scripts::Grid;
    MakeBoard(1, 1);
    std::mt19937 random(4711);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const T kTips[] = {T::BothOpen, T::BothOpen, T::BothOpen, T::StartClosed, T::EndClosed, T::BothClosed};
    std::vector<engine::Handle<engine::GameObject>> made;
    size_t chainsSeen = 0, groupsSeen = 0, longestChain = 0;
    for (int trial = 0; trial < 160; ++trial) {
        for (const auto& go : made)
            if (go) engine::Destroy(go.get());
        made.clear();
        // boards from a single cell to 9 × 9, the odd one long and thin, with holes
        const int width = trial % 20 == 0 ? 24 : 1 + below(9);
        const int height = trial % 20 == 0 ? 2 : 1 + below(9);
        std::vector<glm::ivec2> holes;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (below(100) < 15) holes.push_back({x, y});
        if (static_cast<int>(holes.size()) == width * height) holes.pop_back();
        auto& gridGo = engine::GameObject::Create("Random board");
        made.emplace_back(&gridGo);
        auto& board = gridGo.AddComponent<Gr::FGrid>(Gr::FGridSo::Rectangle(width, height, holes));
        eng.Frame(); // the board loads its layout
        ASSERT_TRUE(board.Initialized());
        matches->_fGrid = engine::Handle<Gr::FGrid>(&board);

        // two or three colours, so that chains grow long; some holders without rings, some on
        // holes, some cells blocked by a bare occupant
        const int colours = 1 + below(3);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                Gr::FTile& cell = *board.GetFTile(x, y);
                Gr::IPlaceableTile* tiles[] = {&cell};
                const int roll = below(100);
                if (roll < 8) {
                    auto& blocker = engine::GameObject::Create("Blocker").AddComponent<Gr::PlaceableDragObject>();
                    made.emplace_back(&blocker.gameObject());
                    blocker.Place(tiles);
                } else if (roll < 78) {
                    V rings(static_cast<size_t>(1 + below(4)));
                    for (MatchColor& c : rings)
                        c = static_cast<MatchColor>(below(colours));
                    RingHolder& holder = MakeHolder(rings, kTips[below(6)], cell.WorldPos());
                    made.emplace_back(&holder.gameObject());
                    if (below(100) < 5) holder.RemoveAllRings();
                    holder.Place(tiles);
                }
            }
        }
        const std::vector<ListScan::Chain> expected = ListScan().Run(board);
        matches->FindPossibleMerges();
        ASSERT_EQ(ChainsOf(*matches), expected) << "trial " << trial << ", " << width << " x " << height;
        chainsSeen += expected.size();
        for (const auto& chain : expected) {
            groupsSeen += chain.size();
            longestChain = std::max(longestChain, chain.size());
        }
    }
    // the boards were varied enough to mean something
    EXPECT_GT(chainsSeen, 200u) << groupsSeen << " groups";
    EXPECT_GT(groupsSeen, 600u);
    EXPECT_GE(longestChain, 10u);
}

} // namespace
} // namespace boardtest
