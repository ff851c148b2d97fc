// Holder generation: regrouping of a colour candidate, the colour draw, presets, tips, the refill
// rule, the refresh, the bounded retry, and designer-placed holders.
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "BoardFixture.h"
#include "BoardTestSupport.h"
#include "game/board/BoardEvents.h"
#include "game/board/LevelRingHolder.h"

namespace boardtest {
namespace {

using Main::Scripts::RingHolders::LevelRingHolder;
using Main::Scripts::RingHolders::RingHolderGenerator;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// One row of the FixColors table. FixColors rewrites its argument in place, so regrouped is what
// the vector holds afterwards and valid is the returned bool. Refused candidates are regrouped as
// well, so a refusal must be read from the return value and not from the contents.
struct FixCase {
    std::vector<MatchColor> candidate;
    std::vector<MatchColor> regrouped;
    bool valid;
};

// Runs are ordered by length, with first appearance breaking ties. In {G, R, R, G, B} the counts
// are G 2, R 2 and B 1, so B leads, then the G run, then the R run because G was met before R.
// Three of a colour is the limit, and an empty candidate counts as valid.
TEST(FixColorsTest, RegroupsIntoRunsSmallestFirstAndRefusesFourOfAColour) {
    const std::vector<FixCase> cases = {
        {{B, R, B, G}, {R, G, B, B}, true},       // singles in order of first appearance, then the pair
        {{R, R, R, B, B}, {B, B, R, R, R}, true}, // the largest run at the far end
        {{G, R, R, G, B}, {B, G, G, R, R}, true}, // equal runs keep first-appearance order
        {{P}, {P}, true},
        {{}, {}, true},
        {{R, R, R}, {R, R, R}, true},
        {{R, B, R, R, R}, {B, R, R, R, R}, false}, // four of one colour: thrown away
        {{O, O, O, O, O, O}, {O, O, O, O, O, O}, false},
    };
    for (const auto& c : cases) {
        // The call needs a vector it may change, so each case works on a copy.
        std::vector<MatchColor> colors = c.candidate;
        EXPECT_EQ(RingHolderGenerator::FixColors(colors), c.valid);
        EXPECT_EQ(colors, c.regrouped);
    }
}

class GeneratorTest : public BoardSceneFixture {
protected:
    // The override row that the generator reads while drawing, so a percentage written here after
    // the load already governs the next draw. The pointer is dereferenced unchecked: the level
    // must have an override row.
    Main::Remotes::Level_Remote::LevelRemote::LevelData& Row() { return *level->parameters.levelDataOverride; }

    /// Draws n colours and counts them.
    std::map<MatchColor, int> Draw(int n) {
        // A colour that was never drawn has no entry, so size() gives the number of distinct
        // colours seen, and at() throws for a colour that did not turn up.
        std::map<MatchColor, int> counts;
        for (int i = 0; i < n; ++i)
            ++counts[generator->GetRandomColor()];
        return counts;
    }
    // A snapshot in slot order. The entries are plain pointers that do not follow a refill, so
    // take a new snapshot after the tray changes.
    std::vector<RingHolder*> Tray() const {
        std::vector<RingHolder*> out;
        for (size_t i = 0; i < slots.size(); ++i)
            out.push_back(TrayHolder(i));
        return out;
    }
};

// The range is pinned to 3 while the presets have 1, 5 and 2 rings, so no preset could be mistaken
// for a random draw. The second list is also deliberately ungrouped: passing it through FixColors
// would turn it into R, G, G, B, B.
TEST_F(GeneratorTest, TheFirstFillUsesThePresetsWhateverTheRingRange) {
    BoardSceneSpec spec;
    spec.row.MinRingAmount = 3;
    spec.row.MaxRingAmount = 3;
    spec.firstColorSet = {R};
    spec.firstColorSet2 = {G, B, G, B, R};
    spec.firstColorSet3 = {B, B};
    LoadBoard(spec);
    EXPECT_TRUE(generator->FirstSetInit());
    const auto tray = Tray();
    EXPECT_THAT(ColorsOf(*tray[0]), ElementsAre(R));
    EXPECT_THAT(ColorsOf(*tray[1]), ElementsAre(G, B, G, B, R)) << "presets are taken as they are";
    EXPECT_THAT(ColorsOf(*tray[2]), ElementsAre(B, B));

    // later fills draw within the range
    generator->ReGenerateRingHolders();
    // Exactly three rings each. A second use of the presets would show up as sizes 1, 5 and 2.
    for (RingHolder* h : Tray())
        EXPECT_EQ(h->Rings.size(), 3u);
}

// The third list stays empty, which rules out the two given ones as well. The given lists have 4
// and 1 rings and the range allows just 2, so the size alone tells which source filled a slot.
TEST_F(GeneratorTest, PresetsNeedAllThreeLists) {
    BoardSceneSpec spec;
    spec.row.MinRingAmount = 2;
    spec.row.MaxRingAmount = 2;
    spec.firstColorSet = {R, R, R, R};
    spec.firstColorSet2 = {G};
    LoadBoard(spec);
    EXPECT_FALSE(generator->FirstSetInit());
    for (RingHolder* h : Tray())
        EXPECT_EQ(h->Rings.size(), 2u);
}

// With four colours and at most three rings of each, a valid holder can have up to 12 rings, so
// every count from 2 to 6 can be reached by redrawing.
TEST_F(GeneratorTest, NewTrayHoldersSitOnTheirSlotsWithGroupedValidColours) {
    BoardSceneSpec spec;
    spec.row.MinRingAmount = 2;
    spec.row.MaxRingAmount = 6;
    spec.levelColors = {R, G, B, O};
    LoadBoard(spec);
    std::set<std::string> names;
    // Chance decides the colours and counts, so one fill proves little. Twenty rounds over three
    // slots look at 60 holders.
    for (int round = 0; round < 20; ++round) {
        for (size_t i = 0; i < slots.size(); ++i) {
            RingHolder* h = TrayHolder(i);
            ASSERT_NE(h, nullptr);
            names.insert(h->gameObject().name());
            EXPECT_EQ(h->PlacedDragSlot.get(), slots[i].get());
            EXPECT_EQ(h->transform().parent(), &slots[i]->transform());
            EXPECT_EQ(h->transform().localPosition(), glm::vec3(0.f));
            EXPECT_FALSE(h->IsPlaced());
            const auto colors = ColorsOf(*h);
            EXPECT_GE(colors.size(), 2u);
            EXPECT_LE(colors.size(), 6u);
            // Regrouping a list that is already grouped leaves it as it was. Running FixColors on
            // a copy therefore checks both rules at once: the return value covers the limit per
            // colour, and the unchanged copy covers the grouping.
            std::vector<MatchColor> regrouped = colors;
            EXPECT_TRUE(RingHolderGenerator::FixColors(regrouped)) << "at most three rings of a colour";
            EXPECT_EQ(regrouped, colors) << "one run per colour, smallest first";
            // Rings are spaced evenly between the ends of the holder, and neither end is used. Two
            // rings give 1/3 and 2/3, and three give 0.25, 0.5 and 0.75.
            for (size_t k = 0; k < h->Rings.size(); ++k)
                EXPECT_FLOAT_EQ(h->Rings[k]->LastT, static_cast<float>(k + 1) / static_cast<float>(colors.size() + 1));
        }
        // The refill after the last round is made but not looked at, so its names do not enter the
        // set and the total stays at 20 x 3 = 60.
        generator->ReGenerateRingHolders();
        eng.Frame();
    }
    EXPECT_EQ(names.size(), 60u) << "every holder carries its own running number";
    EXPECT_TRUE(names.contains("RingHolder0"));
}

// Parameters set in code (not read, so not checked) are held to what a holder can show: the
// largest int would overflow the draw's exclusive end, and 100,000 rings would take minutes.
TEST_F(GeneratorTest, RingCountsBeyondWhatAHolderShowsAreHeldToItWithALoggedError) {
    // Being constexpr, the limit can be brace-initialised into the size_t members of Case; a
    // run-time int32_t would be refused there as a narrowing conversion.
    constexpr int32_t kMax = Main::Remotes::Level_Remote::LevelRemote::kMaxRingAmount;
    struct Case {
        int32_t min, max;
        size_t fewest, most;
    };
    // Both ends of the range are held separately. {2, largest int} keeps its 2 and loses the top,
    // {100000, 100000} collapses to exactly kMax, and {-5, 0} rises to 1 and 1, because a holder
    // has at least one ring.
    for (const Case& c : {Case{2, std::numeric_limits<int32_t>::max(), 2, kMax}, Case{100000, 100000, kMax, kMax},
                          Case{-5, 0, 1, 1}}) {
        BoardSceneSpec spec;
        spec.row.MinRingAmount = c.min;
        spec.row.MaxRingAmount = c.max;
        spec.levelColors = {R, G, B, O};
        // Created before LoadBoard because the first fill, which logs the error, happens during
        // the load. A new log for each case keeps an earlier case's message from satisfying a
        // later one.
        boardtest::LogLines log;
        LoadBoard(spec);
        for (RingHolder* h : Tray()) {
            ASSERT_NE(h, nullptr);
            EXPECT_GE(h->Rings.size(), c.fewest) << c.min << " " << c.max;
            EXPECT_LE(h->Rings.size(), c.most) << c.min << " " << c.max;
        }
        EXPECT_TRUE(log.Has(engine::LogKind::Error, "are held to")) << c.min << " " << c.max << "\n" << log.All();
    }
}

TEST_F(GeneratorTest, TheTrayRefillsOnlyWhenEverySlotIsEmpty) {
    LoadBoard();
    // The first fill's pointers, kept to tell an untouched holder from a replacement.
    const auto first = Tray();
    // SetEmpty clears the slot's state but leaves the old holder as its child. A child count of 1
    // therefore means nothing was added, and a wrongly made holder would raise it to 2.
    slots[0]->SetEmpty();
    slots[1]->SetEmpty();
    generator->TryGenerateRingHolders();
    EXPECT_EQ(TrayHolder(2), first[2]) << "one slot still occupied: nothing is made";
    EXPECT_TRUE(slots[0]->IsEmpty);
    EXPECT_TRUE(slots[1]->IsEmpty);
    EXPECT_EQ(slots[0]->transform().childCount(), 1) << "only the holder that was there before";

    // The last occupied slot is freed, which meets the condition, and the same call that did
    // nothing before now fills all three.
    slots[2]->SetEmpty();
    generator->TryGenerateRingHolders();
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_NE(TrayHolder(i), nullptr);
        EXPECT_NE(TrayHolder(i), first[i]);
    }
}

TEST_F(GeneratorTest, RefreshReplacesTheWaitingHoldersAndKeepsTheBoard) {
    LoadBoard();
    // Dragging this holder onto the board leaves slot 0 empty and slots 1 and 2 waiting, so the
    // refresh meets both kinds of slot. Unlike TryGenerateRingHolders, it does not wait for the
    // tray to be empty.
    RingHolder* placed = TrayHolder(0);
    pointer.Press(PickPoint(*placed));
    pointer.MoveTo(CellPoint(Cell(1, 1)), 6);
    pointer.Release();
    ASSERT_TRUE(placed->IsPlaced());
    // Handles and not raw pointers, because these holders are about to be destroyed: a handle
    // tests false once its object is gone, while a raw pointer would dangle.
    engine::Handle<RingHolder> waiting1(TrayHolder(1));
    engine::Handle<RingHolder> waiting2(TrayHolder(2));
    // A copy of the ring lists, since the originals vanish with their holders and the rings still
    // have to be checked afterwards.
    RingHolder::RingList waitingRings = waiting1->Rings;
    waitingRings.insert(waitingRings.end(), waiting2->Rings.begin(), waiting2->Rings.end());

    generator->ReGenerateRingHolders();
    // Destruction is complete after the next frame, so the handles are checked after it.
    eng.Frame();
    EXPECT_FALSE(waiting1) << "destroyed with its rings";
    EXPECT_FALSE(waiting2);
    for (size_t i = 0; i < 3; ++i)
        ASSERT_NE(TrayHolder(i), nullptr) << "every slot gets a new holder";
    // The generator's list holds what stands on the board. The new tray holders are not in it, so
    // the refresh leaves it at one entry.
    EXPECT_EQ(generator->RingHolders().size(), 1u);
    EXPECT_EQ(generator->RingHolders()[0].get(), placed);
    EXPECT_TRUE(placed->IsPlaced());
    for (const auto& r : waitingRings)
        EXPECT_FALSE(r) << "their rings go with them";
}

// Nothing on the board means no board colour to prefer, whatever the percentage. An even split of
// 300 draws gives about 150 each with a standard deviation near 9, so the bound of 100 leaves
// ample room for chance.
TEST_F(GeneratorTest, WithAnEmptyBoardEveryColourComesFromTheLevelColours) {
    BoardSceneSpec spec;
    spec.levelColors = {R, U};
    LoadBoard(spec);
    const auto counts = Draw(300);
    EXPECT_EQ(counts.size(), 2u);
    EXPECT_GT(counts.at(R), 100);
    EXPECT_GT(counts.at(U), 100);
}

// A higher percentage means fewer board colours: they are preferred on roughly 100 minus the
// percentage of the draws. At 50 that gives about 300 preferred pinks, plus a sixth of the other
// 300, or about 350 in all, which is the middle of the expected band.
TEST_F(GeneratorTest, SameColorPercentageSteersTheDrawTowardsBoardColours) {
    BoardSceneSpec spec;
    spec.levelColors = {R, G, B, O, P, U};
    LoadBoard(spec);
    // Registering the holder is what makes its colours count; making it is not enough.
    generator->AddRingHolder(MakeHolder({P, P}));
    // an orange holder that is not on the board does not count
    MakeHolder({O, O, O});

    struct Case {
        int percentage;
        int minPink, maxPink; // out of 600 draws
    };
    // 100: the board colour is never preferred (its fair share of six colours, about 100);
    // 0: used on almost every draw; 50: half preferred, plus its share of the other half.
    for (const Case& r : {Case{100, 60, 150}, Case{0, 590, 600}, Case{50, 300, 400}}) {
        SCOPED_TRACE(r.percentage);
        Row().FieldColorPercentage = r.percentage;
        const auto counts = Draw(600);
        // Pink may be missing from the map, and at() would then throw instead of letting the range
        // check fail.
        const int pink = counts.contains(P) ? counts.at(P) : 0;
        EXPECT_GE(pink, r.minPink);
        EXPECT_LE(pink, r.maxPink);
    }
    // Totals count rings, not holders: one holder with two pinks gives 2. The unregistered orange
    // holder adds nothing, which leaves a single active colour.
    generator->CalculateColors();
    EXPECT_EQ(generator->TotalOf(P), 2);
    EXPECT_EQ(generator->TotalOf(O), 0);
    EXPECT_EQ(generator->ActiveColorCount(), 1);
}

// Percentage 0 is the strongest pull towards the board, yet its one colour is not among the level
// colours. The draw then has nothing to prefer and falls back to R and G.
TEST_F(GeneratorTest, ABoardColourOutsideTheLevelColoursIsNeverDrawn) {
    BoardSceneSpec spec;
    spec.levelColors = {R, G};
    LoadBoard(spec);
    generator->AddRingHolder(MakeHolder({O}));
    Row().FieldColorPercentage = 0;
    const auto counts = Draw(200);
    EXPECT_FALSE(counts.contains(O));
}

// Each draw gives a single tip state. At 100 one end is closed, and the set must equal both
// variants, so a draw that always closed the same end would fail too.
TEST_F(GeneratorTest, ClosedTipsFollowTheirPercentageAndNeverCloseBothEnds) {
    LoadBoard();
    struct Case {
        int percentage;
        std::set<RingHolderTipsType> allowed;
    };
    for (const Case& r : {Case{0, {RingHolderTipsType::BothOpen}},
                          Case{100, {RingHolderTipsType::StartClosed, RingHolderTipsType::EndClosed}}}) {
        SCOPED_TRACE(r.percentage);
        Row().ClosedTipPercentage = r.percentage;
        std::set<RingHolderTipsType> seen;
        // If both ends are equally likely, 60 draws miss one of them with a chance of about 1 in
        // 2^59.
        for (int i = 0; i < 60; ++i)
            seen.insert(generator->DrawTips());
        EXPECT_EQ(seen, r.allowed);
    }
    // Relies on the loop's last case having left the percentage at 100. Moving the 0 case to the
    // end would break the check below.
    generator->ReGenerateRingHolders();
    for (RingHolder* h : Tray())
        EXPECT_NE(h->Tips().HolderTips, RingHolderTipsType::BothOpen);
}

// With red as the sole colour and four rings required, each candidate is R, R, R, R, which
// FixColors refuses. The retry has to be bounded, and once it gives up the refused candidate is
// used, so the tray is still playable in form though not in rule.
TEST_F(GeneratorTest, LevelDataThatCannotGiveAValidHolderIsReportedInsteadOfHanging) {
    BoardSceneSpec spec;
    spec.levelColors = {R};
    spec.row.MinRingAmount = 4;
    spec.row.MaxRingAmount = 4;
    // The failing draws run inside LoadBoard, so the log must be listening before it.
    LogLines log;
    LoadBoard(spec);
    EXPECT_TRUE(log.Has(engine::LogKind::Error, "Level 'BoardTest'"));
    EXPECT_TRUE(log.Has(engine::LogKind::Error, "after 10000 draws"));
    for (RingHolder* h : Tray()) {
        ASSERT_NE(h, nullptr) << "the tray is still filled";
        EXPECT_THAT(ColorsOf(*h), ElementsAre(R, R, R, R));
    }
}

// Creation neither regroups nor checks the colours: FixColors would turn {G, R, G} into R, G, G. A
// caller that needs valid colours has to prepare them before this call.
TEST_F(GeneratorTest, OneSlotsHolderComesFromTheSameCreationPathAsAFill) {
    LoadBoard();
    slots[1]->SetEmpty();
    RingHolder* made = generator->CreateRingHolder(*slots[1], {G, R, G}, RingHolderTipsType::StartClosed);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(TrayHolder(1), made);
    EXPECT_FALSE(slots[1]->IsEmpty);
    EXPECT_EQ(made->PlacedDragSlot.get(), slots[1].get());
    EXPECT_EQ(made->transform().parent(), &slots[1]->transform());
    EXPECT_EQ(made->transform().position(), slots[1]->Pos());
    EXPECT_THAT(ColorsOf(*made), ElementsAre(G, R, G)) << "the colours are taken as given";
    // The count is taken from the rings on the holder, two greens among three.
    EXPECT_EQ(made->GreenAmount(), 2);
    EXPECT_EQ(made->Tips().HolderTips, RingHolderTipsType::StartClosed);
    // The first of three rings, so 1 / (3 + 1).
    EXPECT_FLOAT_EQ(made->Rings[0]->LastT, 0.25f) << "its rings glide onto their places";
    EXPECT_TRUE(made->Collider()->enabled());
    // the fill made RingHolder0 … 2; the running number goes on
    EXPECT_EQ(made->gameObject().name(), "RingHolder3");
    EXPECT_TRUE(generator->RingHolders().empty()) << "a tray holder is not on the board";
}

// No override row is set here, so the row is looked up by levelIndex and the lookup fails. Row()
// must not be used in this test.
TEST_F(GeneratorTest, ALevelIndexBeyondTheRowsIsLoggedAndLeavesTheTrayEmpty) {
    auto levelSo = std::make_shared<Main::Remotes::Level_Remote::LevelRemoteSo>();
    levelSo->LoadJSONData();
    // Guards the premise: with 30 rows, index 40 is out of range. If the table grew past 40 rows,
    // the test would stop here instead of failing obscurely below.
    ASSERT_EQ(levelSo->RemoteInfo().LevelDataList.size(), 30u);
    Main::Scripts::Managers::LevelParameters parameters;
    parameters.levelIndex = 40;
    parameters.levelRemoteSo = levelSo;
    BoardSceneSpec spec;
    spec.parameters = parameters;
    LogLines log;
    LoadBoard(spec);
    eng.RunFrames(2);
    // The failure arrives as a logged exception and does not escape from LoadBoard.
    EXPECT_TRUE(log.Has(engine::LogKind::Exception, "Level index 40")) << log.All();
    for (size_t i = 0; i < slots.size(); ++i) {
        EXPECT_TRUE(slots[i]->IsEmpty) << i;
        // An empty flag alone would not reveal an object created before the row lookup failed, so
        // the slot's children are counted too.
        EXPECT_EQ(slots[i]->transform().childCount(), 0) << "no half-made holder waits in slot " << i;
    }
}

// ---------------------------------------------------------------- designer-placed holders

class LevelRingHolderTest : public BoardSceneFixture {
protected:
    /// A designer holder standing over a cell, created after the scene has loaded.
    RingHolder& Designer(const std::string& name, glm::vec3 at, std::vector<MatchColor> colors) {
        // The position is set before LevelRingHolder is added. The holder comes back without its
        // _ringPooler, which callers assign before they run a frame; the component's initial wait
        // leaves time for that.
        auto& go = engine::GameObject::Instantiate(templates.holder->gameObject());
        go.SetName(name);
        go.transform().SetPosition(at);
        go.AddComponent<LevelRingHolder>(std::move(colors), RingHolderTipsType::EndClosed);
        return *go.GetComponent<RingHolder>();
    }
};

TEST_F(LevelRingHolderTest, TakesTheCellUnderItOnceTheBoardHasLoaded) {
    LoadBoard();
    // Off the cell's centre on purpose, so the later position check proves that the holder was
    // moved onto the cell.
    RingHolder& h = Designer("Designer", Cell(2, 1).WorldPos() + glm::vec3(0.2f, 0.f, -0.3f), {B, G});
    h._ringPooler = rings;
    std::vector<std::pair<glm::ivec2, std::string>> placed;
    engine::Subscription id = Main::Scripts::Board::BoardEvents::Placed->Add(
        [&](glm::ivec2 cell, const std::string& by) { placed.emplace_back(cell, by); });
    // The two runs straddle the wait: after 2 frames it is not over, after 12 in total it is.
    eng.RunFrames(2);
    EXPECT_FALSE(h.IsPlaced()) << "it waits 0.1 s first";
    eng.RunFrames(10);
    id.Reset();
    // Exactly one event, whose second value marks the placement as the level's own.
    EXPECT_THAT(placed, ElementsAre(std::pair{glm::ivec2(2, 1), std::string("level")}));
    EXPECT_EQ(Cell(2, 1).PlacedObject.get(), &h);
    EXPECT_EQ(h.transform().position(), Cell(2, 1).WorldPos());
    EXPECT_THAT(ColorsOf(h), ElementsAre(B, G));
    EXPECT_EQ(h.Tips().HolderTips, RingHolderTipsType::EndClosed);
    EXPECT_EQ(h.GetComponent<LevelRingHolder>(), nullptr) << "the set-up removes itself";
    EXPECT_TRUE(generator->RingHolders().empty()) << "designer holders are not counted as tray placements";
}

// Rock has to be settled before Late is created. The log and the listener start after that, so
// Rock's own placement is not counted.
TEST_F(LevelRingHolderTest, AnOccupiedCellIsReportedAndTheHolderStaysOff) {
    LoadBoard();
    RingHolder& first = Designer("Rock", Cell(0, 0).WorldPos(), {R});
    first._ringPooler = rings;
    eng.RunFrames(12);
    ASSERT_EQ(Cell(0, 0).PlacedObject.get(), &first);

    LogLines log;
    int placed = 0;
    engine::Subscription id =
        Main::Scripts::Board::BoardEvents::Placed->Add([&](glm::ivec2, const std::string&) { ++placed; });
    // Again off-centre: a holder that snapped to the cell before being refused would no longer be
    // at this point.
    const glm::vec3 at = Cell(0, 0).WorldPos() + glm::vec3(0.1f, 0.f, 0.1f);
    RingHolder& second = Designer("Late", at, {G});
    second._ringPooler = rings;
    eng.RunFrames(12);
    id.Reset();
    EXPECT_EQ(placed, 0) << "a refused holder is no placement";
    // The message names the occupant, not the newcomer.
    EXPECT_TRUE(log.Has(engine::LogKind::Error, "This tile is already occupied by Rock"));
    EXPECT_FALSE(second.IsPlaced());
    EXPECT_EQ(second.transform().position(), at);
    EXPECT_EQ(Cell(0, 0).PlacedObject.get(), &first);
    EXPECT_THAT(ColorsOf(second), ElementsAre(G)) << "it still gets its rings";
}

} // namespace
} // namespace boardtest
