/*
 * Plays a range of levels many times over on worker threads and turns the results into per-level
 * statistics, a text table, an SVG chart and lists of levels that miss their limits. RunSimulation
 * lays out one job per level and run, the workers claim jobs through an atomic counter, and the
 * calling thread meanwhile reports progress and asks whether to stop. Results, finished flags and
 * the done count change only under one mutex, and they are tallied after the workers have been
 * joined. The formatting and checking functions then work from the finished report alone.
 */
#include "tools/qa/Simulator.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "engine/base/Log.h"
#include "engine/io/Resources.h"
#include "game/board/LevelContent.h"
#include "game/sdk/OrvoSettings.h"
#include "game/shell/LevelOrder.h"
#include "tools/qa/Session.h"

namespace Main::Scripts::QA {

namespace {

// Each step can be undone (xor with a right shift, multiplication by an odd number), so two
// different inputs never give the same output. 0 stays 0.
uint32_t Mix(uint32_t x) {
    // The finaliser of a 32-bit hash: every input bit reaches every output bit.
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// One run still to be played. The number goes into the seed, while the index says which level's
// statistics the result belongs to.
struct Job {
    size_t level = 0; // index into the report's levels
    int32_t number = 0;
    std::string name;
    int run = 0;
};

// An empty list gives 0, so a level without usable runs shows 0 rather than NaN.
double Mean(const std::vector<double>& v) {
    if (v.empty()) return 0;
    double s = 0;
    for (double x : v)
        s += x;
    return s / static_cast<double>(v.size());
}

// Sample standard deviation, dividing by n - 1; fewer than two values give 0, which also avoids
// dividing by zero. For 10 and 14 with mean 12 the squares sum to 8, so the result is sqrt(8 / 1),
// about 2.83.
double Spread(const std::vector<double>& v, double mean) {
    if (v.size() < 2) return 0;
    double s = 0;
    for (double x : v)
        s += (x - mean) * (x - mean);
    return std::sqrt(s / static_cast<double>(v.size() - 1));
}

std::string Percent(double fraction) { return fmt::format("{:.0f}%", fraction * 100.0); }

// Works character by character on the input, so the ampersands it writes are not escaped again.
// Apostrophes pass unchanged: the result suits element text and double-quoted attributes, not
// single-quoted ones.
std::string XmlEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

int32_t RunSeed(int32_t seed, int32_t number, int run) {
    // The xor keeps seed 0 away from 0, which Mix would leave as it is. The arithmetic is unsigned
    // throughout, so the products below wrap instead of overflowing.
    uint32_t h = Mix(static_cast<uint32_t>(seed) ^ 0x9e3779b9U);
    // The hash is mixed again between number and run, so swapping their values gives another seed:
    // level 2 run 3 is not level 3 run 2. Changing a constant or the order changes every
    // simulation's results.
    h = Mix(h ^ static_cast<uint32_t>(number) * 0x85ebca6bU);
    h = Mix(h ^ static_cast<uint32_t>(run) * 0xc2b2ae35U);
    // Dropping the top bit keeps the seed from 0 to 2147483647, so the conversion never gives a
    // negative number.
    return static_cast<int32_t>(h & 0x7fffffffU);
}

std::optional<WinRateBand> ReadWinRateBand(const std::string& levelName) {
    const std::optional<nlohmann::json> j = engine::Resources::LoadJson("levels/" + levelName);
    // A file that gives no JSON object counts as a level without a band; nothing is logged here
    // for it.
    if (!j || !j->is_object()) return std::nullopt;
    const auto it = j->find("winRateBand");
    if (it == j->end()) return std::nullopt;
    // The size is tested before the elements are read. Whole numbers pass too, so [0, 1] is a
    // valid band.
    if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number()) {
        engine::Log::Error(
            fmt::format("Level \"{}\": \"winRateBand\" must be [low, high], fractions from 0 to 1", levelName));
        return std::nullopt;
    }
    WinRateBand band{(*it)[0].get<double>(), (*it)[1].get<double>()};
    // Low and high may be equal. Written as a negated condition, the test would also turn down
    // NaN, which fails every comparison.
    if (!(band.low >= 0 && band.low <= band.high && band.high <= 1)) {
        engine::Log::Error(fmt::format("Level \"{}\": \"winRateBand\" needs 0 <= low <= high <= 1 (got {} and {})",
                                       levelName, band.low, band.high));
        return std::nullopt;
    }
    return band;
}

// The session lives only in this call, so its destructor puts the shared state back before the
// next run on the thread. End() is not called: the run goes without a quit.
SimulatedRun PlayOneRun(const std::string& levelName, int32_t runSeed, double step, const BotSettings& bot) {
    SimulatedRun run;
    SessionOptions so;
    so.step = step;
    so.seed = runSeed;
    so.inMemorySettings = true;
    Session session(so);
    // The lambda holds its own copy of the name because the session reads the content again each
    // time the scene is built.
    const bool loaded =
        session.LoadLevel("Simulate " + levelName, [levelName] { return Managers::LevelContent::Load(levelName); });
    // The counts stay 0 here; Summarise keeps such runs out of the averages.
    if (!loaded) {
        run.result = "error";
        return run;
    }
    session.engine().Frame();
    const LevelOutcome outcome = AutoplayBot::PlayLevel(session, bot);
    run.result = outcome.result;
    run.moves = outcome.moves;
    run.blasted = outcome.blasted;
    run.goal = outcome.goal;
    return run;
}

// Error runs count in runs and unfinished, and so lower the win rate, but stay out of the means.
// One success, one fail and one error give runs 3, unfinished 1, a win rate of 1/3, and means over
// two runs.
LevelStats Summarise(int32_t number, const std::string& name, const std::vector<SimulatedRun>& runs) {
    LevelStats s;
    s.number = number;
    s.name = name;
    s.runs = static_cast<int>(runs.size());
    std::vector<double> moves, blasted;
    for (const SimulatedRun& r : runs) {
        if (r.result == "success")
            ++s.won;
        else if (r.result == "fail")
            ++s.lost;
        else
            ++s.unfinished;
        // Separate from the chain above, as such a run counts both here and in lost.
        if (r.result == "fail" && r.blasted == 0) ++s.zeroBlastLosses;
        if (r.result == "error") continue;
        s.goal = std::max(s.goal, r.goal);
        moves.push_back(r.moves);
        blasted.push_back(r.blasted);
    }
    s.meanMoves = Mean(moves);
    s.sdMoves = Spread(moves, s.meanMoves);
    s.meanBlasted = Mean(blasted);
    s.sdBlasted = Spread(blasted, s.meanBlasted);
    return s;
}

SimulationReport RunSimulation(const SimulationOptions& options) {
    SimulationReport report;
    report.seed = options.seed;
    report.runsPerLevel = std::max(0, options.runs);
    // hardware_concurrency may return 0 when the count is unknown; at least one worker is needed.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    report.jobs = options.jobs > 0 ? options.jobs : static_cast<int>(cores);

    const std::optional<shell::LevelNames> list = shell::ShippedLevels();
    if (!list) {
        report.error = "content/GameSettings.json gives no level lists";
        return report;
    }
    const int32_t count = static_cast<int32_t>(list->tutorialLevels.size() + list->gameLevels.size());
    // Numbers start at 1 and run through the tutorials into the game levels: with 3 tutorials and
    // 20 game levels, 23 is the highest accepted.
    if (options.firstLevel < 1 || options.lastLevel < options.firstLevel || options.lastLevel > count) {
        report.error = fmt::format("levels {}..{} are not among the {} levels of content/GameSettings.json",
                                   options.firstLevel, options.lastLevel, count);
        return report;
    }

    std::vector<Job> jobs;
    for (int32_t number = options.firstLevel; number <= options.lastLevel; ++number) {
        LevelStats stats;
        stats.number = number;
        stats.name = shell::EntryForLevel(number, list->tutorialLevels, list->gameLevels);
        stats.band = ReadWinRateBand(stats.name);
        // The current size of report.levels is the index this level gets from the push_back below,
        // so its jobs have to be made first.
        for (int run = 0; run < report.runsPerLevel; ++run)
            jobs.push_back(Job{report.levels.size(), number, stats.name, run});
        report.levels.push_back(std::move(stats));
    }

    // Runs are handed out in order and their results kept by run, so the report is the same for
    // any number of jobs. Each run has an engine of its own on the thread that plays it.
    std::vector<SimulatedRun> results(jobs.size(), SimulatedRun{"error", 0, 0, 0});
    // Tells real results from the "error" placeholders, which would otherwise be tallied as runs
    // that failed to load.
    std::vector<char> finished(jobs.size(), 0);
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable changed;
    int done = 0;
    const auto start = std::chrono::steady_clock::now();
    auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    // Shared by all workers and captures locals by reference, so every thread must be joined
    // before this function returns.
    auto play = [&] {
        while (!stop.load()) {
            // Hands each index to exactly one worker. The counter runs past the end as workers
            // find nothing left, hence the bound check.
            const size_t i = next.fetch_add(1);
            if (i >= jobs.size()) break;
            const Job& job = jobs[i];
            const SimulatedRun run =
                PlayOneRun(job.name, RunSeed(options.seed, job.number, job.run), options.step, options.bot);
            // Locked only after the run has been played: runs go on in parallel and just the
            // storing takes turns.
            std::lock_guard lock(mutex);
            // a run that ends after the stop was asked for is not counted: the report holds the
            // runs that finished before it
            if (stop.load()) break;
            results[i] = run;
            finished[i] = 1;
            ++done;
            changed.notify_all();
        }
    };
    // The SDK's deployment settings are the process's, read once on first use: read here, before
    // the runs' threads ask for them.
    (void)OrvoSDK::OrvoSettings::BaseUrl();
    // Never more workers than runs. With no runs, no thread starts and the waiting loop below is
    // skipped.
    const int threads = std::min<int>(report.jobs, static_cast<int>(jobs.size()));
    std::vector<std::thread> players;
    players.reserve(static_cast<size_t>(std::max(0, threads)));
    for (int t = 0; t < threads; ++t)
        players.emplace_back(play);

    auto stopping = [&] { return options.stopRequested && options.stopRequested(); };
    {
        std::unique_lock lock(mutex);
        int reported = 0;
        while (done < static_cast<int>(jobs.size())) {
            // The timeout lets a stop request be noticed while long runs are still playing, and
            // picks up a run that finished while the lock was released and nobody was waiting.
            // Early wake-ups do no harm, since the counts are read again.
            changed.wait_for(lock, std::chrono::milliseconds(100));
            // Catches up one call at a time: if done went from 4 to 6, the callback gets 5 and
            // then 6. done is read again under the lock after each call.
            for (; reported < done; ++reported)
                if (options.onProgress) {
                    const SimulationProgress progress{reported + 1, static_cast<int>(jobs.size()), seconds()};
                    // The callback runs without the lock, so a slow one does not hold up workers
                    // storing results.
                    lock.unlock();
                    options.onProgress(progress);
                    lock.lock();
                }
            lock.unlock();
            const bool stopNow = stopping();
            lock.lock();
            if (stopNow) {
                // Set while the mutex is held. Workers test it again after locking, so no result
                // can be added from here on.
                stop = true;
                report.stopped = true;
                break;
            }
        }
    }
    // Workers look at stop only between runs, so after a stop this waits for the runs in play to
    // end. Once joined, the results can be read without the lock.
    for (std::thread& t : players)
        t.join();

    std::map<size_t, std::vector<SimulatedRun>> byLevel;
    // Walking in job order keeps each level's runs in run order, whichever worker finished first.
    for (size_t i = 0; i < jobs.size(); ++i) {
        if (!finished[i]) continue;
        byLevel[jobs[i].level].push_back(results[i]);
        ++report.runsPlayed;
    }
    for (size_t i = 0; i < report.levels.size(); ++i) {
        LevelStats& s = report.levels[i];
        // Summarise returns fresh statistics without a band, so the band is set aside and put
        // back. A level with no finished run gets an empty list and zeros.
        std::optional<WinRateBand> band = s.band;
        s = Summarise(s.number, s.name, byLevel[i]);
        s.band = band;
    }
    report.realSeconds = seconds();
    return report;
}

// Header and rows repeat the same column widths; change them together. The win column is a share
// of all runs, including those noted as not finished.
std::string FormatSimulationTable(const SimulationReport& r) {
    std::string out = fmt::format("{:>5}  {:<10} {:>5} {:>5} {:>6}  {:<10} {:>13} {:>15} {:>5} {:>9}\n", "level",
                                  "name", "runs", "won", "win", "band", "moves", "rings blasted", "goal", "lost at 0");
    for (const LevelStats& s : r.levels) {
        const std::string band = s.band ? fmt::format("{:.0f}-{:.0f}%", s.band->low * 100, s.band->high * 100)
                                        : std::string("-");
        std::string line =
            fmt::format("{:>5}  {:<10} {:>5} {:>5} {:>6}  {:<10} {:>13} {:>15} {:>5} {:>9}", s.number, s.name, s.runs,
                        s.won, Percent(s.WinRate()), band, fmt::format("{:.1f} ± {:.1f}", s.meanMoves, s.sdMoves),
                        fmt::format("{:.1f} ± {:.1f}", s.meanBlasted, s.sdBlasted), s.goal, s.zeroBlastLosses);
        if (s.unfinished > 0) line += fmt::format("  ({} not finished)", s.unfinished);
        out += line + "\n";
    }
    return out;
}

// Everything plotted is 1 minus a win rate, so unfinished runs raise the curve just as losses do,
// and a level without runs sits at 100 %.
std::string DifficultySvg(const SimulationReport& r) {
    constexpr double kWidth = 760, kHeight = 360, kLeft = 56, kRight = 16, kTop = 36, kBottom = 48;
    const double plotW = kWidth - kLeft - kRight, plotH = kHeight - kTop - kBottom;
    const size_t n = r.levels.size();
    // Each level gets an equal slot and is drawn at its middle. The plot is 688 wide, so 4 levels
    // get 172 each and the first stands at 56 + 86 = 142.
    const double slot = n > 0 ? plotW / static_cast<double>(n) : plotW;
    auto x = [&](size_t i) { return kLeft + slot * (static_cast<double>(i) + 0.5); };
    // SVG's y grows downwards: a loss rate of 1 lies at 36, the top of the plot, and 0 at 312.
    auto y = [&](double lossRate) { return kTop + plotH * (1.0 - lossRate); };

    std::string svg = fmt::format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{1}\" viewBox=\"0 0 {0} {1}\" "
        "font-family=\"sans-serif\" font-size=\"11\">\n"
        "<rect width=\"{0}\" height=\"{1}\" fill=\"#ffffff\"/>\n"
        "<text x=\"{2}\" y=\"20\" font-size=\"14\" fill=\"#202020\">Difficulty: share of bot runs lost per level "
        "({3} runs each, seed {4})</text>\n",
        kWidth, kHeight, kLeft, r.runsPerLevel, r.seed);
    // Grid lines and the vertical axis in steps of 20 %.
    for (int p = 0; p <= 100; p += 20) {
        const double yy = y(p / 100.0);
        svg += fmt::format("<line x1=\"{0}\" y1=\"{1:.1f}\" x2=\"{2}\" y2=\"{1:.1f}\" stroke=\"#e0e0e0\"/>\n",
                           kLeft, yy, kLeft + plotW);
        svg += fmt::format("<text x=\"{}\" y=\"{:.1f}\" text-anchor=\"end\" fill=\"#404040\">{}%</text>\n",
                           kLeft - 6, yy + 4, p);
    }
    // Each level's band, as the loss rate it allows.
    for (size_t i = 0; i < n; ++i) {
        const LevelStats& s = r.levels[i];
        if (!s.band) continue;
        // Turning wins into losses swaps the ends: a band of 0.4 to 0.7 covers losses from 0.6
        // down to 0.3, so top is 146.4 and bottom 229.2.
        const double top = y(1.0 - s.band->low), bottom = y(1.0 - s.band->high);
        // Drawn before the curve so that it lies behind it. The minimum height of 1 keeps a band
        // with equal ends visible.
        svg += fmt::format("<rect x=\"{:.1f}\" y=\"{:.1f}\" width=\"{:.1f}\" height=\"{:.1f}\" fill=\"#cfe3f7\"><title>{} band: won "
                           "{:.0f}-{:.0f}%</title></rect>\n",
                           x(i) - slot * 0.35, top, slot * 0.7, std::max(1.0, bottom - top), XmlEscape(s.name),
                           s.band->low * 100, s.band->high * 100);
    }
    // The curve.
    std::string points;
    for (size_t i = 0; i < n; ++i)
        points += fmt::format("{:.1f},{:.1f} ", x(i), y(1.0 - r.levels[i].WinRate()));
    if (!points.empty())
        svg += fmt::format("<polyline points=\"{}\" fill=\"none\" stroke=\"#c0392b\" stroke-width=\"2\"/>\n", points);
    for (size_t i = 0; i < n; ++i) {
        const LevelStats& s = r.levels[i];
        const double loss = 1.0 - s.WinRate();
        // Compares the plain win rate, without the margin BandViolations allows. 7 wins of 10
        // against a band of 0.4 to 0.6 gives a black dot here but no violation there.
        const bool outside = s.band && (s.WinRate() < s.band->low || s.WinRate() > s.band->high);
        svg += fmt::format("<circle cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"3.5\" fill=\"{}\"><title>{} {}: won {} of {} ({}), {:.1f} "
                           "moves</title></circle>\n",
                           x(i), y(loss), outside ? "#000000" : "#c0392b", s.number, XmlEscape(s.name), s.won,
                           s.runs, Percent(s.WinRate()), s.meanMoves);
        svg += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"middle\" fill=\"#404040\">{}</text>\n",
                           x(i), kTop + plotH + 16, s.number);
    }
    svg += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"middle\" fill=\"#202020\">level</text>\n",
                       kLeft + plotW / 2, kHeight - 10);
    // The rotation centre is the text's own anchor point, so both y values must stay equal.
    svg += fmt::format("<text x=\"14\" y=\"{:.1f}\" transform=\"rotate(-90 14 {:.1f})\" text-anchor=\"middle\" "
                       "fill=\"#202020\">runs lost</text>\n",
                       kTop + plotH / 2, kTop + plotH / 2);
    svg += "</svg>\n";
    return svg;
}

// Without runs nothing is known, hence the whole range. 3 wins of 40 at z 3.29 give about 0.014 to
// 0.317. Unlike the plain normal interval it keeps a width at 0 wins or all wins; the clamps catch
// rounding at the ends.
std::pair<double, double> WilsonInterval(int won, int runs, double z) {
    if (runs <= 0) return {0.0, 1.0};
    const double n = runs, p = won / n, z2 = z * z;
    const double centre = (p + z2 / (2 * n)) / (1 + z2 / n);
    const double half = z * std::sqrt(p * (1 - p) / n + z2 / (4 * n * n)) / (1 + z2 / n);
    return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

std::vector<std::string> BandViolations(const SimulationReport& r) {
    constexpr double kZ = 3.29; // 99.9 %, two-sided
    std::vector<std::string> out;
    for (const LevelStats& s : r.levels) {
        if (!s.band || s.runs == 0) continue;
        const auto [low, high] = WilsonInterval(s.won, s.runs, kZ);
        // Reported only when interval and band do not overlap at all. With 3 wins of 40 the upper
        // end, about 0.317, is below a band starting at 0.4, so the level is listed.
        if (high < s.band->low || low > s.band->high)
            out.push_back(fmt::format("{} won {} of {} runs ({:.1f} %), its band is {:.0f} % to {:.0f} %", s.name,
                                      s.won, s.runs, s.WinRate() * 100, s.band->low * 100, s.band->high * 100));
    }
    return out;
}

// The allowance is a whole-number division with a floor of 1: at perRuns 500, 1400 runs allow 2
// such losses and a third is reported, while 40 runs allow 1. A perRuns of 0 or less acts as 1,
// which allows as many as there are runs.
std::vector<std::string> ZeroBlastViolations(const SimulationReport& r, int perRuns) {
    std::vector<std::string> out;
    for (const LevelStats& s : r.levels)
        // one such loss is always allowed: fewer runs than perRuns cannot tell a rare one from none
        if (s.runs > 0 && s.zeroBlastLosses > std::max(1, s.runs / std::max(1, perRuns)))
            out.push_back(fmt::format("{} was lost at zero rings blasted in {} of {} runs", s.name,
                                      s.zeroBlastLosses, s.runs));
    return out;
}

} // namespace Main::Scripts::QA
