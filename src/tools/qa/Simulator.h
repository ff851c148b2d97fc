#pragma once
// The balancing simulator: the autoplay bot plays every level of a range many times, each run on a
// fresh engine, and the runs are summed up per level (win rate, moves, rings blasted, losses that
// blasted nothing) against the win-rate band written in the level's content file.
//
// Every run is played on a fresh engine of its own, on one of the simulator's threads (an engine's
// state, from its clock and random source to the game's static facades, is the engine's own), with
// its own seed derived from the simulation's seed, the level number and the run's index. A run's
// result thus depends on nothing but those three, whatever the number of jobs.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/qa/AutoplayBot.h"

namespace Main::Scripts::QA {

/// The bot's win rate a level is made for, as written in its content file ("winRateBand": [lo, hi],
/// fractions from 0 to 1).
struct WinRateBand {
    double low = 0;
    double high = 1;
};

/// One run's result.
struct SimulatedRun {
    std::string result; // "success", "fail", "timeout", "stuck", "error"
    int32_t moves = 0;
    int32_t blasted = 0;
    int32_t goal = 0;
};

struct LevelStats {
    int32_t number = 0;
    std::string name;
    std::optional<WinRateBand> band;
    int32_t goal = 0;
    int runs = 0;
    int won = 0;
    int lost = 0;
    /// Runs that did not end in a win or a loss (timeout, stuck, error).
    int unfinished = 0;
    /// Losses with not a single ring blasted.
    int zeroBlastLosses = 0;
    double meanMoves = 0;
    double sdMoves = 0;
    double meanBlasted = 0;
    double sdBlasted = 0;

    double WinRate() const { return runs > 0 ? static_cast<double>(won) / runs : 0.0; }
};

struct SimulationProgress {
    int done = 0;
    int total = 0;
    double realSeconds = 0;
};

struct SimulationOptions {
    /// Level numbers in play order (tutorials first), both included.
    int32_t firstLevel = 1;
    int32_t lastLevel = 1;
    int runs = 100;
    /// Runs playing at the same time, each on a thread of its own; 0: one per core.
    int jobs = 0;
    int32_t seed = 1;
    double step = 1.0 / 60.0;
    BotSettings bot;
    /// Called on the simulator's thread after each finished run.
    std::function<void(const SimulationProgress&)> onProgress;
    /// Asked between runs and while they play: true stops the simulation (no run starts any more,
    /// the runs that finished before are summed up, the report says it was stopped).
    std::function<bool()> stopRequested;
};

struct SimulationReport {
    std::vector<LevelStats> levels;
    int32_t seed = 0;
    int runsPerLevel = 0;
    int jobs = 0;
    double realSeconds = 0;
    /// Stopped before every run was played: the levels hold the runs that finished.
    bool stopped = false;
    /// Runs that finished (all of them unless stopped).
    int runsPlayed = 0;
    /// Set when the level list or a level could not be read: nothing was played.
    std::string error;
};

/// The seed of run `run` of level `number`: a mix of the three, so neighbouring runs and levels
/// get unrelated streams.
int32_t RunSeed(int32_t seed, int32_t number, int run);

/// The band written in content/levels/<name>.json, if any (a malformed one is logged and ignored).
std::optional<WinRateBand> ReadWinRateBand(const std::string& levelName);

/// Plays one run on a fresh engine of this thread.
SimulatedRun PlayOneRun(const std::string& levelName, int32_t runSeed, double step, const BotSettings& bot);

/// Plays the range on threads of its own (the calling thread's engine, if any, is not touched).
SimulationReport RunSimulation(const SimulationOptions& options);

/// Sums up a level's runs.
LevelStats Summarise(int32_t number, const std::string& name, const std::vector<SimulatedRun>& runs);

/// The table: one line per level and a header.
std::string FormatSimulationTable(const SimulationReport& report);

/// A self-contained SVG of the difficulty curve: the share of runs lost per level, with each
/// level's band (as a loss rate) behind it.
std::string DifficultySvg(const SimulationReport& report);

/// Where the runs say a level left its band: "Level7 won 3 of 40 runs (7.5 %), its band is 40 %
/// to 70 %". A level leaves its band when even the most favourable reading of its runs (the 99.9 %
/// score interval of the observed win rate, so a small simulation does not raise false alarms)
/// lies outside the band. Levels without a band are not checked.
std::vector<std::string> BandViolations(const SimulationReport& report);

/// Levels lost at zero rings blasted in more than one run of `perRuns` (one such loss is always
/// allowed, however few the runs).
std::vector<std::string> ZeroBlastViolations(const SimulationReport& report, int perRuns = 500);

/// The interval of a binomial proportion (Wilson score) for `won` of `runs` at `z` standard
/// deviations.
std::pair<double, double> WilsonInterval(int won, int runs, double z);

} // namespace Main::Scripts::QA
