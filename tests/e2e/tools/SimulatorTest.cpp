// The balancing simulator: runs on engines of their own, on threads of one process, give the same table for any number of
// jobs, the summary and the band rule read runs as a designer would, and every shipped level says
// which win rate it is made for.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/board/LevelContent.h"
#include "game/shell/LevelOrder.h"
#include "tools/qa/Simulator.h"

namespace {

using namespace Main::Scripts::QA;
using ::testing::HasSubstr;
using ::testing::Not;

// Arguments follow the field order of SimulatedRun: result, moves, rings blasted, goal. The
// default goal of 60 lets a test name only what it varies.
SimulatedRun MakeRun(const std::string& result, int32_t moves, int32_t blasted, int32_t goal = 60) {
    return SimulatedRun{result, moves, blasted, goal};
}

// Plays the same three levels twice from one seed, first on one job and then on three, and
// compares the two reports field by field. Progress is watched only in the single-job run.
TEST(SimulatorTest, TheSameSeedGivesTheSameTableForAnyNumberOfJobs) {
    SimulationOptions options;
    options.firstLevel = 1; // the two tutorials and the first game level
    options.lastLevel = 3;
    options.runs = 2;
    options.seed = 21;
    int calls = 0, lastDone = 0, total = 0;
    options.jobs = 1;
    options.onProgress = [&](const SimulationProgress& p) {
        ++calls;
        EXPECT_EQ(p.done, lastDone + 1);
        lastDone = p.done;
        total = p.total;
    };
    const SimulationReport one = RunSimulation(options);
    // The callback must go before the second run: lastDone already stands at 6, so a first report
    // with done = 1 would fail the check for lastDone + 1, and calls would climb past 6.
    options.onProgress = {};
    options.jobs = 3;
    const SimulationReport three = RunSimulation(options);

    ASSERT_TRUE(one.error.empty()) << one.error;
    // Progress comes once per run, not once per level: 3 levels × 2 runs = 6.
    EXPECT_EQ(calls, 6);
    EXPECT_EQ(total, 6);
    ASSERT_EQ(one.levels.size(), 3u);
    EXPECT_EQ(one.levels[0].name, "Tutorial1");
    EXPECT_EQ(one.levels[2].name, "Level1");
    EXPECT_EQ(three.jobs, 3);
    for (size_t i = 0; i < one.levels.size(); ++i) {
        const LevelStats &a = one.levels[i], &b = three.levels[i];
        SCOPED_TRACE(a.name);
        EXPECT_EQ(a.runs, 2);
        EXPECT_EQ(a.won + a.lost, 2) << "every run ended in a win or a loss";
        EXPECT_GT(a.goal, 0);
        EXPECT_GT(a.meanMoves, 0);
        EXPECT_EQ(a.won, b.won);
        // The means and the deviation are compared exactly, without a tolerance, so they may not
        // depend on the order in which the threads finish their runs.
        EXPECT_EQ(a.meanMoves, b.meanMoves);
        EXPECT_EQ(a.sdMoves, b.sdMoves);
        EXPECT_EQ(a.meanBlasted, b.meanBlasted);
    }
    // The table is the same text, apart from nothing: it holds no timing.
    EXPECT_EQ(FormatSimulationTable(one), FormatSimulationTable(three));
}

// Level 2 exists, yet nothing of it may appear in the report: a range that is only partly valid is
// refused as a whole, with the reason in error and no levels.
TEST(SimulatorTest, ARangeBeyondTheLevelListIsRefusedBeforeAnythingIsPlayed) {
    SimulationOptions options;
    options.firstLevel = 2;
    options.lastLevel = 1000;
    options.runs = 1;
    const SimulationReport report = RunSimulation(options);
    EXPECT_THAT(report.error, HasSubstr("are not among the"));
    EXPECT_TRUE(report.levels.empty());
}

// Each inequality changes one argument and holds the other two, so a seed that ignored the run,
// the level or the base seed would fail its own line.
TEST(SimulatorTest, RunSeedsDependOnSeedLevelAndRunOnly) {
    EXPECT_EQ(RunSeed(1, 3, 7), RunSeed(1, 3, 7));
    EXPECT_NE(RunSeed(1, 3, 7), RunSeed(1, 3, 8));
    EXPECT_NE(RunSeed(1, 3, 7), RunSeed(1, 4, 7));
    EXPECT_NE(RunSeed(1, 3, 7), RunSeed(2, 3, 7));
    // A negative base seed must still give a run seed that is not negative.
    EXPECT_GE(RunSeed(-5, 1, 0), 0);
}

// The five runs split into one win, two losses and two unfinished, as a timeout and an error both
// count as unfinished. The error run also blasted nothing, but it is no loss, so zeroBlastLosses
// stays at 1.
TEST(SimulatorTest, TheSummaryCountsWinsLossesAndLossesThatBlastedNothing) {
    const LevelStats s = Summarise(7, "Level5",
                                   {MakeRun("success", 20, 60), MakeRun("fail", 10, 0), MakeRun("fail", 14, 30),
                                    MakeRun("timeout", 40, 50), MakeRun("error", 0, 0, 0)});
    EXPECT_EQ(s.number, 7);
    EXPECT_EQ(s.runs, 5);
    EXPECT_EQ(s.won, 1);
    EXPECT_EQ(s.lost, 2);
    EXPECT_EQ(s.unfinished, 2);
    EXPECT_EQ(s.zeroBlastLosses, 1);
    // The error run carries a goal of 0 and comes last; the level's goal must not be taken from
    // it.
    EXPECT_EQ(s.goal, 60);
    // An error played nothing: it is left out of the means.
    EXPECT_DOUBLE_EQ(s.meanMoves, (20 + 10 + 14 + 40) / 4.0);
    EXPECT_DOUBLE_EQ(s.meanBlasted, (60 + 0 + 30 + 50) / 4.0);
    // This is the sample deviation. The mean of 20, 10, 14 and 40 is 21, the squared differences 1
    // + 121 + 49 + 361 make 532, and √(532 / 3) ≈ 13.3166. Dividing by 4 would give about 11.53.
    EXPECT_NEAR(s.sdMoves, 13.3166, 1e-3);
    // The rate is taken over all five runs, unfinished ones included: 1 / 5 = 0.2, where the four
    // played runs would give 0.25.
    EXPECT_DOUBLE_EQ(s.WinRate(), 0.2);
}

TEST(SimulatorTest, ALevelLeavesItsBandOnlyWhenItsRunsSayDistinctlySo) {
    struct Case {
        int won, runs;
        double low, high;
        bool leaves;
    };
    // The 30 of 100 case sets how cautious the rule must be. At a factor of 1.96 the Wilson
    // interval for it ends near 0.396, already under 0.4, so a rule built on that interval needs a
    // larger factor to stay quiet here.
    const Case cases[] = {
        {50, 100, 0.4, 0.6, false}, // inside
        {30, 100, 0.4, 0.6, false}, // below, but 100 runs cannot tell 30 % from 40 % for sure
        {15, 100, 0.4, 0.6, true}, // far below
        {100, 100, 0.2, 0.5, true}, // far above
        {2, 10, 0.5, 0.8, false}, // ten runs say little
        {0, 20, 0.5, 0.8, true}, // none of twenty won a level made to be won most times
        {20, 20, 0.9, 1.0, false},
    };
    for (const Case& c : cases) {
        SimulationReport report;
        LevelStats s;
        s.name = "L";
        s.runs = c.runs;
        s.won = c.won;
        s.band = WinRateBand{c.low, c.high};
        report.levels.push_back(s);
        // The copy has the same runs and wins and lacks only the band. If levels without a band
        // were judged too, a leaving case would give two violations instead of one.
        LevelStats unbanded = s;
        unbanded.name = "NoBand";
        unbanded.band.reset();
        report.levels.push_back(unbanded);
        const std::vector<std::string> out = BandViolations(report);
        SCOPED_TRACE(testing::Message() << c.won << "/" << c.runs << " in " << c.low << ".." << c.high);
        ASSERT_EQ(out.size(), c.leaves ? 1u : 0u);
        if (c.leaves)
            EXPECT_THAT(out[0], HasSubstr("L won " + std::to_string(c.won) + " of " + std::to_string(c.runs)));
    }
    // For 50 of 100 the plain normal interval would be 0.402 to 0.598; the tolerance of 0.001 is
    // tight enough to tell it from Wilson's 0.404 to 0.596.
    const auto [low, high] = WilsonInterval(50, 100, 1.96);
    EXPECT_NEAR(low, 0.404, 1e-3);
    EXPECT_NEAR(high, 0.596, 1e-3);
}

// At most one run in 500 may end lost before anything blasted; one such loss is always allowed.
TEST(SimulatorTest, LossesAtZeroAreCountedAgainstOneInFiveHundred) {
    struct Case {
        int runs, zero;
        bool leaves;
    };
    // The allowance works out as the larger of 1 and runs / 500: one loss for 8, 200 and 500 runs,
    // two for 1000. Each run count is tried at its allowance and one above it.
    const Case cases[] = {{8, 1, false},   {8, 2, true},   {200, 1, false},  {200, 2, true},
                          {500, 1, false}, {500, 2, true}, {1000, 2, false}, {1000, 3, true}};
    for (const Case& c : cases) {
        SimulationReport report;
        LevelStats s;
        s.name = "L";
        s.runs = c.runs;
        s.zeroBlastLosses = c.zero;
        report.levels = {s};
        const std::vector<std::string> out = ZeroBlastViolations(report);
        ASSERT_EQ(out.size(), c.leaves ? 1u : 0u) << c.zero << " of " << c.runs;
        if (c.leaves)
            EXPECT_EQ(out[0], "L was lost at zero rings blasted in " + std::to_string(c.zero) + " of " +
                                  std::to_string(c.runs) + " runs");
    }
}

TEST(SimulatorTest, ThePlotIsASelfContainedPictureOfEveryLevel) {
    SimulationReport report;
    report.runsPerLevel = 10;
    report.seed = 4;
    for (int i = 1; i <= 3; ++i) {
        LevelStats s;
        s.number = i;
        // The angle brackets are there on purpose: written raw into the SVG they would read as
        // markup.
        s.name = "Level<" + std::to_string(i) + ">";
        s.runs = 10;
        s.won = 10 - 3 * i;
        s.band = WinRateBand{0.2, 0.9};
        report.levels.push_back(s);
    }
    const std::string svg = DifficultySvg(report);
    EXPECT_THAT(svg, HasSubstr("<svg xmlns=\"http://www.w3.org/2000/svg\""));
    EXPECT_THAT(svg, HasSubstr("</svg>"));
    EXPECT_THAT(svg, HasSubstr("<polyline"));
    EXPECT_THAT(svg, HasSubstr("Level&lt;2&gt;")) << "names are escaped";
    EXPECT_THAT(svg, Not(HasSubstr("href"))) << "nothing outside the file";
    size_t circles = 0;
    // Searching on from at + 1 steps past the match just found, so each circle is counted once.
    // The total must equal the number of levels, which leaves no room for a circle used as
    // decoration.
    for (size_t at = svg.find("<circle"); at != std::string::npos; at = svg.find("<circle", at + 1))
        ++circles;
    EXPECT_EQ(circles, 3u);
}

TEST(SimulatorTest, EveryShippedLevelCarriesAWinRateBand) {
    const auto list = shell::ShippedLevels();
    ASSERT_TRUE(list);
    // The total is fixed, so adding or removing a shipped level means changing this number as
    // well.
    ASSERT_EQ(list->tutorialLevels.size() + list->gameLevels.size(), 30u);
    for (const auto* names : {&list->tutorialLevels, &list->gameLevels})
        for (const std::string& name : *names) {
            const std::optional<WinRateBand> band = ReadWinRateBand(name);
            ASSERT_TRUE(band) << name;
            // The comparison is strict: a band of zero width fails just as a reversed one does.
            EXPECT_LT(band->low, band->high) << name;
        }
}

} // namespace
