// ringboard: play the game, let the bot play it, or run a QA scenario.
//   ringboard                      play in a window (a display is needed)
//   ringboard autoplay [...]       the bot plays real levels headless through the pointer
//   ringboard scenario FILE [...]  a QA scenario, headless, one JSON result
//   ringboard simulate [...]       the bot plays every level many times; win rates per level
//   ringboard --screenshot FILE.png [--frames N] [--scenario FILE] [--debug]
//                                  a picture drawn offscreen (no display server needed)
// What a command produces goes to the standard output; log lines go to the error stream. Exit
// status: 0 done, 1 failed, 2 a usage error, 130 stopped by Ctrl-C or SIGTERM.
//
// Index:
//   checks and output ..................... Allowed, WholeNumber, Usage, Fail, Emit, Print
//   the common options .................... Common, AddCommon
//   autoplay .............................. Stopped, AttemptJson, Autoplay
//   scenario .............................. Scenario
//   simulate .............................. ProgressLine, SimulationJson, SimulationCsv, Simulate
//   play and screenshots .................. Play, Screenshot
//   the help and the commands ............. PrintHelp, main
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "CommandLine.h"
#include "ContentCheck.h"
#include "Interrupt.h"
#include "Output.h"
#include "Window.h"
#include "engine/base/Log.h"
#include "engine/io/DataDir.h"
#include "engine/io/KeyValueStore.h"
#include "engine/io/Resources.h"
#include "game/board/LevelContent.h"
#include "game/monetization/AdsSetup.h"
#include "game/sdk/OrvoSettings.h"
#include "game/shell/LevelOrder.h"
#include "tools/qa/AutoplayBot.h"
#include "tools/qa/ScenarioRunner.h"
#include "tools/qa/Simulator.h"

#ifndef RINGBOARD_VERSION
#error "RINGBOARD_VERSION must give the program's version"
#endif

namespace {

using ringboard::CommandLineLimits;
namespace QA = Main::Scripts::QA;

// A CLI11 check from one of ours: empty text passes, any other is the reason, in words.
CLI::Validator Allowed(std::string (*check)(std::string_view)) {
    // The function pointer is captured by value because CLI11 runs the check while parsing, long
    // after this function has returned. The check sees the text as a view, so it can refuse an
    // argument but not rewrite it.
    return CLI::Validator([check](std::string& text) { return check(text); }, "");
}
CLI::Validator WholeNumber(int64_t min, int64_t max, std::string what) {
    // Everything is captured by copy, since the bounds and the wording must outlive this call and
    // last until the command line is parsed. Both ends of the range are handed on unchanged, so a
    // caller that passes 0 and 100 leaves it to CheckWholeNumber to word the refusal.
    return CLI::Validator([=](std::string& text) { return ringboard::CheckWholeNumber(text, min, max, what); }, "");
}

// A usage error: said with the program's name and a pointer to the help, exit status 2.
int Usage(const std::string& command, const std::string& message) {
    // With an empty command the hint reads 'ringboard --help'; with "autoplay" it reads 'ringboard
    // autoplay --help', because the separating space is printed only together with a name.
    std::fprintf(stderr, "ringboard: %s\nTry 'ringboard%s%s --help' for more information.\n", message.c_str(),
                 command.empty() ? "" : " ", command.c_str());
    return ringboard::kUsageExit;
}

// A failure of the run (not of its words): exit status 1, the reason on the error stream.
int Fail(const std::string& message) {
    std::fprintf(stderr, "ringboard: %s\n", message.c_str());
    // Returned rather than exited with, so that callers can write "return Fail(...)" and their
    // locals are still destroyed on the way out.
    return 1;
}

// Writes one output, or says why not; false when it failed.
bool Emit(const std::string& target, std::string_view bytes) {
    // An empty reason from WriteOutput means the bytes were written. The exit status is left to
    // the caller, because Simulate goes on to its other files after a failure while Autoplay and
    // Scenario return at once.
    if (const std::string why = ringboard::WriteOutput(target, bytes); !why.empty()) {
        std::fprintf(stderr, "ringboard: %s\n", why.c_str());
        return false;
    }
    return true;
}

// Printed text on the standard output, flushed; false (with the reason) when it cannot be written
// (a full disk behind a redirection, a closed pipe).
bool Print(const std::string& text) {
    // The flush is part of the test: fputs may only fill the stdio buffer, and an error of the
    // file behind it would then show up only when the buffer is written out. errno is read
    // straight afterwards, before another call can change it.
    if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "ringboard: cannot write the standard output: %s\n", std::strerror(errno));
        return false;
    }
    return true;
}

// One object is shared by the program and its three commands: AddCommon binds the same fields four
// times, so it does not matter which of them parsed the option. The CLI::Option pointers belong to
// the CLI::App objects and are valid only while those live.
struct Common {
    std::string dataDir;
    std::string backend;
    bool verbose = false;
    // The value alone cannot tell "--seed 0" from no seed at all. Code that needs the difference
    // calls Seed().
    int32_t seed = 0;
    // Autoplay and Simulate read this field directly, so 1/60 is their default. Scenario and
    // Screenshot go through Step(), which leaves the choice open when nothing was given.
    double step = 1.0 / 60.0;
    // The same options on the program and on each command: given anywhere, they count.
    std::vector<CLI::Option*> seedOptions;
    // Filled in the same way as seedOptions, one entry per AddCommon call. main also reads this
    // list to refuse --step for the window.
    std::vector<CLI::Option*> stepOptions;
    std::vector<CLI::Option*> dataDirOptions;

    // Looks through the registrations of one option and stops at the first that appeared on the
    // command line. The counts are filled in by parsing, so before app.parse the answer is false.
    static bool Given(const std::vector<CLI::Option*>& options) {
        for (const CLI::Option* o : options)
            if (o->count() > 0) return true;
        return false;
    }
    // "--seed 0" gives 0, no --seed gives nullopt. Each command then decides for itself: Autoplay
    // draws a random seed, Simulate takes 1, Scenario and Screenshot pass the nullopt on.
    std::optional<int32_t> Seed() const {
        return Given(seedOptions) ? std::optional<int32_t>(seed) : std::nullopt;
    }
    // A nullopt here lets a scenario's own step stand; returning the 1/60 default instead would
    // override it on every run.
    std::optional<double> Step() const { return Given(stepOptions) ? std::optional<double>(step) : std::nullopt; }
};

// Every command takes the common options, before or after its name.
void AddCommon(CLI::App& app, Common& c) {
    // The option pointer is kept as well as the bound string, so that main can refuse --data-dir
    // for simulate wherever it stood on the line.
    c.dataDirOptions.push_back(app.add_option(
        "--data-dir", c.dataDir,
        "The persistent data directory (stored settings and the SDK's files). Play uses the player's own "
        "directory when this is not given; autoplay, scenario and screenshot runs use a fresh temporary one, so "
        "they never touch the player's data. Not for simulate (its runs keep nothing)"));
    // CLI11 runs the check on the raw text before converting it, so a number that does not fit
    // int32_t is refused in the check's own words and not as a failed conversion.
    c.seedOptions.push_back(
        app.add_option("--seed", c.seed,
                       "Seeds the engine's random source, so a run can be repeated exactly: a whole "
                       "number from -2147483648 to 2147483647. Overrides a scenario's own seed")
            ->check(WholeNumber(CommandLineLimits::kMinSeed, CommandLineLimits::kMaxSeed, "the seed")));
    c.stepOptions.push_back(app.add_option("--step", c.step,
                                           "Fixed frame step of the headless device in seconds, from 0.0001 to 1 (default "
                                           "1/60). Overrides a scenario's own step. Not for the window (it follows the real "
                                           "clock)")
                                ->check(Allowed(ringboard::CheckStep)));
    // The check only tests the text; main applies the address later with SetBaseUrl. No option
    // pointer is kept, because main goes by whether the string is empty.
    app.add_option("--backend", c.backend,
                   "The analytics backend's base URL (its path ends in /new/v2): https, or http on a loopback "
                   "address (127.0.0.1, ::1, localhost) for local development. Overrides RINGBOARD_SDK_BASE_URL")
        ->check(CLI::Validator([](std::string& text) { return OrvoSDK::OrvoSettings::CheckBaseUrl(text); }, "URL"));
    app.add_flag("--verbose", c.verbose,
                 "Also write the engine's and the game's information lines (to the error stream, like every log "
                 "line)");
}

// Thrown from the bot's report of a level once a stop was asked for: the run unwinds (its
// temporary folder goes with its session) and what was played is summed up.
struct Stopped {};

// An ordered_json keeps its keys in the order they are added, so the order of these lines is the
// order in the output.
nlohmann::ordered_json AttemptJson(const QA::LevelOutcome& o) {
    nlohmann::ordered_json j;
    j["number"] = o.number;
    j["level"] = o.level;
    j["result"] = o.result;
    j["moves"] = o.moves;
    j["blasted"] = o.blasted;
    j["goal"] = o.goal;
    j["simulatedSeconds"] = o.simulatedSeconds;
    j["realMilliseconds"] = o.realMilliseconds;
    j["frames"] = o.frames;
    // "reason" is left out when there is none, so whoever reads the JSON has to treat this key as
    // optional.
    if (!o.reason.empty()) j["reason"] = o.reason;
    return j;
}

// CLI11 writes into these fields only when the option is given, so the initial values are the
// defaults. An empty level means the stored level number is followed, and an empty json means no
// JSON is written.
struct AutoplayArgs {
    int levels = 5;
    std::string level;
    std::string json;
};

// RunAutoplay reports each attempt through a callback, which stores it, prints its line and may
// end the run by throwing Stopped. The totals, the JSON and the exit status are then worked out
// from the stored attempts alone, so a stopped run and a finished one take the same path.
int Autoplay(const Common& c, const AutoplayArgs& args) {
    QA::AutoplayOptions options;
    options.levels = args.levels;
    // Drawn here when not given, so that a stopped run can still say which seed it played.
    options.seed = c.Seed().value_or(static_cast<int32_t>(std::random_device{}() & 0x7fffffff));
    options.step = c.step;
    options.dataDir = c.dataDir;
    // Set only when a name was given, so that otherwise options.level keeps its own default and
    // not an empty name.
    if (!args.level.empty()) options.level = args.level;
    // With --json going to the standard output, the attempt lines and the summary are held back,
    // so that the stream carries one JSON document and nothing else.
    const bool text = args.json != ringboard::kStandardOutput;
    // Collected in the callback and not taken from RunAutoplay's return value, because that value
    // is lost when Stopped is thrown.
    std::vector<QA::LevelOutcome> played;
    bool printed = true;
    // Has to come before the run starts. The callback asks StopRequested only after an attempt was
    // reported, so that attempt is still counted and printed.
    ringboard::CatchStopSignals();
    bool stopped = false;
    try {
        (void)QA::RunAutoplay(options, [&](const QA::LevelOutcome& outcome) {
            // Stored before the test for a stop below; the other way round, the last attempt would
            // be missing from the summary and the JSON.
            played.push_back(outcome);
            // After one failed write no further line is tried, so the reason is reported once.
            if (text && printed) printed = Print(QA::FormatLevelLine(outcome) + "\n");
            // A failed print leaves by the same throw as a requested stop. The two are told apart
            // afterwards by `printed`, which is why it is tested before `stopped` is acted on.
            if (ringboard::StopRequested() || !printed) throw Stopped{};
        });
    } catch (const Stopped&) {
        stopped = true;
    }
    // Catches a stop that came after the last callback had looked, when nothing was thrown. Such a
    // run also counts as stopped and ends with the interrupted status.
    stopped = stopped || ringboard::StopRequested();
    // Print has already given the reason. The summary and the JSON are skipped as well.
    if (!printed) return 1;

    std::vector<std::pair<int32_t, std::string>> names;
    int won = 0;
    double moves = 0, realMs = 0;
    uint64_t frames = 0;
    for (const QA::LevelOutcome& l : played) {
        names.emplace_back(l.number, l.level);
        // Only the exact result "success" is a win; an attempt with another result still counts in
        // the number played and in the means below.
        won += l.result == "success" ? 1 : 0;
        moves += l.moves;
        realMs += l.realMilliseconds;
        frames += l.frames;
    }
    // An empty list would divide by zero, so the mean is then 0. With three attempts of 10, 12 and
    // 17 moves it is 39 / 3 = 13.
    const double meanMoves = played.empty() ? 0 : moves / static_cast<double>(played.size());
    // Frames per second of real time, not of simulated time: 6000 frames in 1500 ms give 6000 /
    // 1.5 = 4000. The test for zero covers a run with no measured time.
    const double framesPerSecond = realMs > 0 ? static_cast<double>(frames) / (realMs / 1000.0) : 0;
    // The seed can be dereferenced here because value_or above gave it a value in either case.
    const std::string summary = ringboard::AutoplaySummary(names, won, meanMoves, framesPerSecond, *options.seed);
    if (text && !Print(summary + "\n")) return 1;
    if (!args.json.empty()) {
        nlohmann::ordered_json j;
        j["seed"] = *options.seed;
        // This is the number requested. After a stop the "attempts" array is shorter, and
        // "stopped" says why.
        j["attemptsAsked"] = args.levels;
        j["stopped"] = stopped;
        j["won"] = won;
        j["meanMoves"] = meanMoves;
        j["framesPerRealSecond"] = framesPerSecond;
        j["attempts"] = nlohmann::ordered_json::array();
        for (const QA::LevelOutcome& l : played)
            j["attempts"].push_back(AttemptJson(l));
        // A failed write returns 1 even when the run was stopped, since this comes before the
        // interrupted status is returned.
        if (!Emit(args.json, j.dump(2) + "\n")) return 1;
    }
    // Tested after the summary and the JSON were written, so a stop with Ctrl-C still leaves a
    // full account of the attempts that were played.
    if (stopped) {
        std::fprintf(stderr, "ringboard: stopped after %zu of %d attempts\n", played.size(), args.levels);
        return ringboard::kInterruptedExit;
    }
    // A level that could not be played is a failure of the run, never reported as success.
    for (const auto& l : played) {
        // A lost level is a normal result and leaves the status at 0; only "error" fails the run.
        // The first such attempt is the one named, as the loop returns there.
        if (l.result != "error") continue;
        return Fail("level " + l.level +
                    " could not be played: " + (l.reason.empty() ? std::string("see the errors above") : l.reason));
    }
    return 0;
}

// Hands the file to ScenarioRunner and writes the text it returns. A seed or step that was not
// given stays nullopt, so the values in the scenario file are not overridden by this program's
// defaults.
int Scenario(const Common& c, const std::string& file, const std::string& out) {
    QA::ScenarioOptions options;
    options.seed = c.Seed();
    options.step = c.Step();
    options.dataDir = c.dataDir;
    const QA::ScenarioResult result = QA::ScenarioRunner::RunFile(file, options);
    // Written before result.ran is looked at: the error event that the message below refers to is
    // in this text, so a scenario that could not run must still produce its output.
    if (!Emit(out.empty() ? std::string(ringboard::kStandardOutput) : out, result.Text())) return 1;
    if (!result.ran) return Fail("the scenario " + file + " could not be run (see its error event)");
    return 0;
}

// An empty `levels` stands for the whole list. The text is checked while parsing and turned into
// numbers only later, in main and in Simulate.
struct SimulateArgs {
    std::string levels;
    int runs = 100;
    // 0 is outside the range --jobs accepts, so it can only mean that the option was not given.
    int jobs = 0;
    std::string plot;
    std::string json;
    std::string csv;
    bool check = false;
};

// The progress line on the error stream: rewritten in place on a terminal, else a line per tenth.
class ProgressLine {
public:
    // The error stream is the one asked about, since the line is written there. Sending the table
    // to a file with a redirection therefore still leaves the line rewriting itself on the
    // terminal.
    ProgressLine() : terminal_(::isatty(STDERR_FILENO) == 1) {}
    void Show(const QA::SimulationProgress& p) {
        // Integer division gives the tenth reached: 37 of 250 runs is 370 / 250 = 1. With no runs
        // at all it is 10, as if finished, which also avoids dividing by zero.
        const int tenth = p.total > 0 ? p.done * 10 / p.total : 10;
        // Without a terminal a call is dropped while the tenth is the one last shown, so a log
        // file gets a line for 0%, 10% and so on and not one per run.
        if (!terminal_ && tenth == lastTenth_) return;
        // On a terminal the line is redrawn at most ten times a second. The last run is exempt,
        // because otherwise the line could stay short of 100% and never get its newline.
        if (terminal_ && p.done != p.total && p.realSeconds - lastShown_ < 0.1) return;
        lastTenth_ = tenth;
        lastShown_ = p.realSeconds;
        // Assumes the rest goes at the average pace so far: 50 of 200 runs in 10 s leave 10 * 150
        // / 50 = 30 s. Before the first run is done there is no pace, and 0 is shown.
        const double eta = p.done > 0 ? p.realSeconds * (p.total - p.done) / p.done : 0;
        // "\r" goes back to the start of the line without clearing it. The three spaces at the end
        // cover what is left of a slightly longer line, such as when the time to go falls from 100
        // to 99.
        std::fprintf(stderr, "%ssimulate: %d/%d runs (%d%%), %.0f s, about %.0f s to go%s", terminal_ ? "\r" : "",
                     p.done, p.total, p.total > 0 ? p.done * 100 / p.total : 100, p.realSeconds, eta,
                     terminal_ ? "   " : "\n");
        if (terminal_ && p.done == p.total) std::fprintf(stderr, "\n");
        std::fflush(stderr);
    }
    // A stop ends the line that was being rewritten.
    void End() {
        // A lastTenth_ of -1 means nothing was ever shown, so there is no open line to end. Off a
        // terminal each line already has its newline.
        if (terminal_ && lastTenth_ >= 0) std::fprintf(stderr, "\n");
    }

private:
    bool terminal_;
    // -1 equals no real tenth, so the first call to Show gets past the test for a repeated one.
    int lastTenth_ = -1;
    // One second before the start, so the first line on a terminal is not held back by the 0.1 s
    // limit.
    double lastShown_ = -1;
};

// The two lists are passed in and not worked out again, so that the JSON, the printed table and
// the --check status rest on the same findings.
nlohmann::ordered_json SimulationJson(const QA::SimulationReport& report, const std::vector<std::string>& outside,
                                      const std::vector<std::string>& zero) {
    nlohmann::ordered_json j;
    j["seed"] = report.seed;
    j["runsPerLevel"] = report.runsPerLevel;
    j["runsPlayed"] = report.runsPlayed;
    j["jobs"] = report.jobs;
    j["realSeconds"] = report.realSeconds;
    j["stopped"] = report.stopped;
    j["levels"] = nlohmann::ordered_json::array();
    for (const QA::LevelStats& s : report.levels) {
        nlohmann::ordered_json l;
        l["number"] = s.number;
        l["name"] = s.name;
        // A level without a band gets null, which is what a default-made json value is. The key is
        // present either way, unlike "reason" in AttemptJson.
        l["band"] = s.band ? nlohmann::ordered_json::array({s.band->low, s.band->high}) : nlohmann::ordered_json();
        l["goal"] = s.goal;
        l["runs"] = s.runs;
        l["won"] = s.won;
        l["lost"] = s.lost;
        l["unfinished"] = s.unfinished;
        l["winRate"] = s.WinRate();
        l["meanMoves"] = s.meanMoves;
        l["sdMoves"] = s.sdMoves;
        l["meanBlasted"] = s.meanBlasted;
        l["sdBlasted"] = s.sdBlasted;
        l["zeroBlastLosses"] = s.zeroBlastLosses;
        j["levels"].push_back(l);
    }
    j["outsideBand"] = outside;
    j["lostAtZero"] = zero;
    return j;
}

// The header and the row format below must stay in step: both have 15 columns in the same order,
// and a column added to one has to be added at the same place in the other.
std::string SimulationCsv(const QA::SimulationReport& report) {
    std::string out = "number,name,runs,won,lost,unfinished,win_rate,band_low,band_high,goal,mean_moves,sd_moves,"
                      "mean_blasted,sd_blasted,zero_blast_losses\n";
    for (const QA::LevelStats& s : report.levels) {
        // A level without a band leaves band_low and band_high as empty fields, so the later
        // columns do not shift. Win rates have four decimals (0.5 is written 0.5000), means and
        // spreads two.
        out += fmt::format("{},{},{},{},{},{},{:.4f},{},{},{},{:.2f},{:.2f},{:.2f},{:.2f},{}\n", s.number, s.name,
                           s.runs, s.won, s.lost, s.unfinished, s.WinRate(),
                           s.band ? fmt::format("{}", s.band->low) : std::string(),
                           s.band ? fmt::format("{}", s.band->high) : std::string(), s.goal, s.meanMoves,
                           s.sdMoves, s.meanBlasted, s.sdBlasted, s.zeroBlastLosses);
    }
    return out;
}

// Fills the options, runs the simulation, and then derives the table, the files and the exit
// status from the one report. The status is chosen in order: a simulation error, a failed table
// print, a stop, a failed file, and last the findings that --check asks about.
int Simulate(const Common& c, const SimulateArgs& args, int32_t levelCount) {
    QA::SimulationOptions options;
    options.runs = args.runs;
    options.jobs = args.jobs;
    // A fixed default, unlike the random one in Autoplay, so two runs without --seed can be
    // compared with each other.
    options.seed = c.Seed().value_or(1);
    options.step = c.step;
    options.firstLevel = 1;
    // Level numbers start at 1, so the last one equals the count.
    options.lastLevel = levelCount;
    if (!args.levels.empty()) {
        // The dereferences below rely on that check. main has also refused a range that ends past
        // levelCount, so the upper end fits an int32_t.
        const auto range = ringboard::ParseLevelRange(args.levels); // checked when the option was read
        options.firstLevel = static_cast<int32_t>(range->first);
        options.lastLevel = static_cast<int32_t>(range->second);
    }
    ProgressLine progress;
    // The callback holds a reference to the local `progress`, which lives until this function
    // returns and so outlasts the RunSimulation call.
    options.onProgress = [&progress](const QA::SimulationProgress& p) { progress.Show(p); };
    ringboard::CatchStopSignals();
    // Here a stop does not unwind by an exception as in Autoplay: the simulation is given this
    // question to ask, and the report comes back with `stopped` set and the runs played so far.
    options.stopRequested = [] { return ringboard::StopRequested(); };
    const QA::SimulationReport report = QA::RunSimulation(options);
    // Comes first because nothing below should judge or print a report that carries an error.
    if (!report.error.empty()) return Fail(report.error);
    // A finished run ends its own line when the last run is shown; a stopped one does not get
    // there, and the table would start on the same terminal line.
    if (report.stopped) progress.End();
    // Worked out once for three uses: the table, the JSON and the --check status.
    const std::vector<std::string> outside = QA::BandViolations(report);
    const std::vector<std::string> zero = QA::ZeroBlastViolations(report);
    int unfinished = 0;
    for (const QA::LevelStats& s : report.levels)
        unfinished += s.unfinished;

    // The table goes to the standard output unless one of the files does.
    const bool text = args.json != ringboard::kStandardOutput && args.csv != ringboard::kStandardOutput &&
                      args.plot != ringboard::kStandardOutput;
    if (text) {
        std::string table = QA::FormatSimulationTable(report);
        table += fmt::format("{} runs of {} levels in {:.1f} s on {} threads (seed {}): {} outside their band, {} "
                             "lost at zero rings blasted in more than 1 run of 500\n",
                             report.runsPlayed, report.levels.size(), report.realSeconds, report.jobs, report.seed,
                             outside.size(), zero.size());
        for (const std::string& line : outside)
            table += "outside its band: " + line + "\n";
        for (const std::string& line : zero)
            table += "lost at zero: " + line + "\n";
        if (unfinished > 0) table += fmt::format("{} runs did not finish (timeout, stuck or error)\n", unfinished);
        // When the table cannot be printed the function returns here, before the plot, JSON and
        // CSV files are tried.
        if (!Print(table)) return 1;
    }
    // In the lines below Emit stands to the left of && on purpose: each requested file is tried
    // even after an earlier one failed. With `written` first, one failure would skip the rest.
    bool written = true;
    if (!args.plot.empty()) written = Emit(args.plot, QA::DifficultySvg(report)) && written;
    if (!args.json.empty())
        written = Emit(args.json, SimulationJson(report, outside, zero).dump(2) + "\n") && written;
    if (!args.csv.empty()) written = Emit(args.csv, SimulationCsv(report)) && written;
    if (report.stopped) {
        // The number of runs a full simulation would have had: 100 runs of each of 40 levels make
        // 4000.
        const int total = report.runsPerLevel * static_cast<int>(report.levels.size());
        std::fprintf(stderr, "ringboard: stopped after %d of %d runs\n", report.runsPlayed, total);
        // Returned before --check is considered, so a partly played simulation is not judged
        // against its bands. The files above have been written by then.
        return ringboard::kInterruptedExit;
    }
    if (!written) return 1;
    // Without --check the findings are only listed and the status stays 0. With it, one entry in
    // either list or one unfinished run is enough for 1.
    if (args.check && (!outside.empty() || !zero.empty() || unfinished > 0)) return 1;
    return 0;
}

int Play(const Common& c) {
    // Checked before a window opens: content that lets no level be played would show a board that
    // never fills.
    if (const std::string why = ringboard::WhyNoLevelCanBePlayed(); !why.empty())
        return Fail("the game cannot start with the content in " + engine::Resources::ContentDir().string() + ": " + why);
    // The step is not passed on; main has already refused --step for the window.
    ringboard::PlayOptions options;
    options.dataDir = c.dataDir;
    options.seed = c.Seed();
    std::string whyNot;
    // A value means the window did open, and it is the exit status to return. Only nullopt goes on
    // to the message below, with the reason that RunWindow left in whyNot.
    if (std::optional<int> code = ringboard::RunWindow(options, &whyNot)) return *code;
    return Fail("no window can be opened: " + whyNot +
                ". Without a display: 'ringboard --screenshot FILE.png' draws the game offscreen, 'ringboard "
                "autoplay' lets the bot play");
}

// `frames` stays optional down to TakeScreenshot because the default depends on the scenario: 120
// frames without one, none after the last step with one. Filling in a number here would lose that.
int Screenshot(const Common& c, const std::string& out, std::optional<int> frames, const std::string& scenario,
               bool debug) {
    ringboard::ScreenshotOptions options;
    options.debug = debug;
    options.out = out;
    options.frames = frames;
    options.scenario = scenario;
    options.dataDir = c.dataDir;
    options.seed = c.Seed();
    options.step = c.Step();
    return ringboard::TakeScreenshot(options);
}

// The help, wrapped to the terminal.
void PrintHelp(const CLI::App& app, CLI::AppFormatMode mode) {
    // Passing the program is enough for a command's help too: CLI11 hands the request on to the
    // command that was parsed, so 'ringboard simulate --help' prints the options of simulate.
    std::fputs(ringboard::WrapHelp(app.help("", mode), ringboard::HelpWidth()).c_str(), stdout);
}

} // namespace

// Goes through fixed stages: declare the options, parse, refuse combinations that make no sense,
// apply the process-wide settings (backend, content folder, ads, multisampling, edge filter), then
// run one command. The settings must be in place before the command starts, and the usage errors
// come before content is looked for.
int main(int argc, char** argv) {
    // Said once, whatever the command: when the settings file cannot be written, the run's progress
    // is lost, and the player must know. Once per process: a run may open its store more than once
    // (each reset of the process state reopens it), and each store says it of itself.
    bool toldNotSaving = false;
    // The handler refers to toldNotSaving, so that flag is declared first: locals are destroyed in
    // reverse order, and the subscription goes before the flag does.
    const engine::Subscription notSaving =
        engine::KeyValueStore::OnNotSaving->Add([&toldNotSaving](const std::string& line) {
            if (toldNotSaving) return;
            toldNotSaving = true;
            std::fprintf(stderr, "ringboard: %s\n", line.c_str());
        });
    CLI::App app{"ringboard: a puzzle of ring holders. Without a command it opens the game's window (a display is "
                 "needed); the commands play headless.",
                 "ringboard"};
    app.get_formatter()->column_width(ringboard::kHelpColumn);
    // CLI11 answers this flag by throwing CallForVersion during parsing. The string given here is
    // what the handler below prints through what().
    app.set_version_flag("--version", std::string("ringboard ") + RINGBOARD_VERSION,
                         "Print the program's name and version and exit");
    // No command is allowed, since that means the window or a picture. A second command is a usage
    // error, so at most one of the three can be set after parsing.
    app.require_subcommand(0, 1);
    // Options the program takes for some commands only are read wherever they stand, and refused
    // by name where they do nothing.
    app.fallthrough();
    app.footer(ringboard::HelpFooter());
    // The options keep references to these fields, and the fields are read again when the command
    // runs, so the object has to stay in main's scope.
    Common common;
    AddCommon(app, common);
    std::string ads;
    // The pointer is kept to ask later whether --ads was given at all. Without it the default mode
    // is left as it is, which for a scenario differs from asking for "none".
    CLI::Option* adsOption =
        app.add_option("--ads", ads,
                       "Ads: \"simulate\" shows a stand-in placeholder for each ad, \"none\" runs the ad hooks without "
                       "a service. For the window, a picture and a scenario: the window and a picture run the hooks "
                       "without a service unless told otherwise; a scenario has no ad manager unless it names one "
                       "(\"ads\") or this is given. The bot always plays without a service (it closes no "
                       "placeholder)")
            ->check(CLI::IsMember({"simulate", "none"}));
    int msaa = ringboard::kDefaultMultisampling;
    CLI::Option* msaaOption =
        app.add_option("--msaa", msaa,
                       "Samples per pixel of the window's and the screenshot's picture: 0 (none), 2, 4 or 8 (default " +
                           std::to_string(ringboard::kDefaultMultisampling) +
                           "; without multisampling the edge filter smooths the edges)")
            ->check(CLI::IsMember({0, 2, 4, 8}));
    bool noEdgeFilter = false;
    CLI::Option* noEdgeFilterOption = app.add_flag(
        "--no-edge-filter", noEdgeFilter,
        std::string("Leave the edges of the window's or a screenshot's picture drawn without multisampling as they are (no "
                    "smoothing)"));

    // Commands are added after app.fallthrough() because a CLI11 subcommand takes over that
    // setting when it is created. Without it, an option of the program written after the command's
    // name would be unknown and not refused with its own message.
    CLI::App* autoplay = app.add_subcommand(
        "autoplay", "A bot plays real levels on the headless device through the pointer and reports each attempt "
                    "(level number and name, result, moves, rings blasted / goal, simulated seconds, real "
                    "milliseconds) and a summary");
    AddCommon(*autoplay, common);
    AutoplayArgs autoplayArgs;
    autoplay
        ->add_option("--levels", autoplayArgs.levels,
                     "How many attempts to play, from 1 to 100000 (default 5): every level played counts once, so "
                     "a lost level played again counts again")
        ->check(WholeNumber(CommandLineLimits::kMinAttempts, CommandLineLimits::kMaxAttempts, "the number of attempts"));
    autoplay->add_option("--level", autoplayArgs.level,
                         "Play this content level (content/levels/NAME.json) every time instead of following the "
                         "stored level number");
    autoplay->add_option("--json", autoplayArgs.json,
                         "Also write the attempts and the summary as JSON to this file ('-': the standard output, "
                         "instead of the lines)");

    CLI::App* scenario = app.add_subcommand(
        "scenario", "QA: runs a scenario file headless and writes one JSON result (docs/scenario-format.md); the "
                    "same file and seed give a byte-identical result");
    AddCommon(*scenario, common);
    std::string file, out;
    scenario->add_option("FILE", file, "The scenario file")->required();
    scenario->add_option("--out", out, "Write the result to this file instead of the standard output ('-')");

    CLI::App* simulate = app.add_subcommand(
        "simulate",
        "Balancing: the bot plays every level many times, each run on a fresh engine of its own (one thread per job), and prints "
        "per level the win rate, its band (from the level's file), the mean and spread of moves and of "
        "rings blasted, and the losses that blasted nothing. The same seed gives the same table for any "
        "number of jobs");
    // This also gives simulate a --data-dir, which it cannot use. main refuses it with an
    // explanation, where leaving it out would give no reason.
    AddCommon(*simulate, common);
    SimulateArgs simulateArgs;
    simulate
        ->add_option("--levels", simulateArgs.levels,
                     "Level numbers in play order (tutorials first): one number or a range A..B (default: every "
                     "level of content/GameSettings.json)")
        ->check(Allowed(ringboard::CheckLevelRange));
    simulate->add_option("--runs", simulateArgs.runs, "Runs per level, from 1 to 100000 (default 100)")
        ->check(WholeNumber(CommandLineLimits::kMinRuns, CommandLineLimits::kMaxRuns, "the number of runs"));
    simulate
        ->add_option("--jobs", simulateArgs.jobs, "Runs played at the same time, from 1 to 256 (default: one per core)")
        ->check(WholeNumber(CommandLineLimits::kMinJobs, CommandLineLimits::kMaxJobs, "the number of jobs"));
    simulate->add_option("--plot", simulateArgs.plot,
                         "Also draw the difficulty curve into this SVG file ('-': the standard output, instead of the "
                         "table)");
    simulate->add_option("--json", simulateArgs.json,
                         "Also write the table as JSON to this file ('-': the standard output, instead of the table)");
    simulate->add_option("--csv", simulateArgs.csv,
                         "Also write the table as CSV, one row per level, to this file ('-': the standard output, "
                         "instead of the table)");
    simulate->add_flag("--check", simulateArgs.check,
                       "Exit with 1 when a level's runs leave its win-rate band, a run does not finish, or a level is "
                       "lost at zero rings blasted in more than 1 run of 500 (one such loss is always allowed)");

    std::string screenshot, shotScenario;
    // This 0 is not a default for the picture: framesOption's count decides below whether the
    // number is passed on.
    int frames = 0;
    CLI::Option* screenshotOption = app.add_option(
        "--screenshot", screenshot,
        "Draws the game offscreen (no display server needed) and writes the last frame as a PNG to this file "
        "('-': the standard output); without --scenario it plays the stored current level (a fresh game unless "
        "--data-dir is given). Goes without a command");
    // The check has to let 0 through, because it sees only its own text and not whether --scenario
    // was given. The stricter minimum of 1 is applied after parsing. needs() makes --frames
    // without --screenshot a parse error.
    CLI::Option* framesOption =
        app.add_option("--frames", frames,
                       "With --screenshot: frames the game runs before the picture, from 1 to 100000 (default " +
                           std::to_string(ringboard::ScreenshotOptions::kDefaultFrames) +
                           "); with --scenario too: frames run after its last step, from 0 to 100000 (default 0)")
            ->check(WholeNumber(0, CommandLineLimits::kMaxFrames, "the number of frames"))
            ->needs(screenshotOption);
    app.add_option("--scenario", shotScenario,
                   "With --screenshot: play this QA scenario (docs/scenario-format.md) first and draw its last frame")
        ->needs(screenshotOption);
    bool shotDebug = false;
    app.add_flag("--debug", shotDebug,
                 "With --screenshot: draw the debug panel open over the picture (a scenario's \"debug\": true does "
                 "the same)")
        ->needs(screenshotOption);

    // The order of the handlers matters: CLI11's help and version exceptions derive from
    // ParseError, so with ParseError first, asking for help would end as a usage error with status
    // 2.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        PrintHelp(app, CLI::AppFormatMode::Normal);
        return 0;
    } catch (const CLI::CallForAllHelp&) {
        PrintHelp(app, CLI::AppFormatMode::All);
        return 0;
    } catch (const CLI::CallForVersion& e) {
        std::printf("%s\n", e.what());
        return 0;
    } catch (const CLI::ParseError& e) {
        // If parsing got as far as a command, the hint names it, for example 'ringboard simulate
        // --help'; otherwise it points to the program's own help.
        const std::vector<CLI::App*> chosen = app.get_subcommands();
        return Usage(chosen.empty() ? std::string() : chosen.front()->get_name(), e.what());
    }
    ringboard::SendLogToErrorStream(common.verbose);

    // Which command runs, and the options it has no use for.
    const bool shot = screenshotOption->count() > 0;
    // A CLI::App converts to true when it was parsed. An empty name stands for the window or a
    // picture, which `shot` tells apart.
    const std::string command = *autoplay ? "autoplay" : *scenario ? "scenario" : *simulate ? "simulate" : "";
    if (shot && !command.empty())
        return Usage(command, "--screenshot goes without a command (--screenshot FILE.png --scenario FILE draws a "
                              "scenario's last frame)");
    // Both the window and a picture run without a command, so one test serves --msaa and
    // --no-edge-filter.
    const bool draws = command.empty();
    if (msaaOption->count() > 0 && !draws)
        return Usage(command, "--msaa: " + command +
                                  " draws nothing (it plays headless); --msaa is for the window "
                                  "and --screenshot");
    if (noEdgeFilterOption->count() > 0 && !draws)
        return Usage(command, "--no-edge-filter: " + command +
                                  " draws nothing (it plays headless); it is for the "
                                  "window and --screenshot");
    // A scenario is let through, because it can run with an ad manager; the two commands played by
    // the bot cannot.
    if (adsOption->count() > 0 && (command == "autoplay" || command == "simulate"))
        return Usage(command, "--ads: the bot always plays without an ad service (it closes no placeholder); --ads "
                              "is for the window, --screenshot and scenario");
    // Given looks at the registrations on the program and on the commands, so 'ringboard
    // --data-dir DIR simulate' is refused just like the option after the name.
    if (Common::Given(common.dataDirOptions) && command == "simulate")
        return Usage(command, "--data-dir: simulate keeps nothing (every run plays on settings in memory)");
    if (Common::Given(common.stepOptions) && command.empty() && !shot)
        return Usage("", "--step: the window's game follows the real clock; --step is for --screenshot and the "
                         "commands");
    // One stream holds one output.
    if ((simulateArgs.json == ringboard::kStandardOutput) + (simulateArgs.csv == ringboard::kStandardOutput) +
            (simulateArgs.plot == ringboard::kStandardOutput) >
        1)
        return Usage(command, "only one of --plot, --json and --csv can go to the standard output ('-')");
    // SetBaseUrl can still refuse an address that passed the check while parsing, and that is
    // reported as a usage error. It is applied here so that it holds for the command that follows.
    if (!common.backend.empty()) {
        std::string why;
        if (!OrvoSDK::OrvoSettings::SetBaseUrl(common.backend, &why)) return Usage(command, "--backend: " + why);
    }
    // The option can be given with an empty name, so its count alone does not prove that there is
    // somewhere to write.
    if (shot && screenshot.empty())
        return Usage("", "--screenshot: the picture needs a file name ('-': the standard output)");
    // Without a scenario the picture is the last frame the game ran, so at least one must run.
    if (shot && framesOption->count() > 0 && shotScenario.empty() && frames < 1)
        return Usage("", "--frames: without --scenario the game runs at least 1 frame before the picture (1 to "
                         "100000)");

    // One content folder for the whole run, or a clear no before anything starts.
    const engine::ContentSearch content = engine::Resources::FindContent();
    // Status 1 and not 2: the command line was right, the content it needs was not found.
    if (content.found.empty()) return Fail(content.Describe());
    engine::Resources::SetContentDir(content.found);
    if (common.verbose)
        std::fprintf(stderr, "ringboard: content from %s (%s)\n", content.found.string().c_str(),
                     content.places.back().what.c_str());

    // A data directory that cannot be used is a clear no before anything starts, not a run that
    // plays on in memory and keeps nothing.
    if (!common.dataDir.empty()) {
        // An empty answer means the directory can be used. The test is skipped when no directory
        // was given, as each command then picks its own.
        const std::string why = engine::DataDir::CannotUse(common.dataDir);
        if (!why.empty()) return Fail("the data directory " + common.dataDir + " cannot be used: " + why);
    }
    // ParseMode gets only "simulate" or "none" here, since IsMember refused other words while
    // parsing.
    if (adsOption->count() > 0)
        CVVelk::Monetization::AdsSetup::SetDefaultMode(CVVelk::Monetization::AdsSetup::ParseMode(ads));
    // Both setters are called only when their option was given, so the defaults otherwise stay
    // with the code that owns them.
    if (msaaOption->count() > 0) ringboard::SetMultisampling(msaa);
    if (noEdgeFilterOption->count() > 0) ringboard::SetEdgeFilter(false);

    if (*autoplay) return Autoplay(common, autoplayArgs);
    if (*scenario) return Scenario(common, file, out);
    if (*simulate) {
        // Read only after SetContentDir above, because the list comes from the content folder. The
        // other commands do not need it.
        const std::optional<shell::LevelNames> list = shell::ShippedLevels();
        if (!list) return Fail("content/GameSettings.json gives no level lists");
        // Tutorials and game levels share one numbering from 1: 3 tutorials and 40 game levels
        // make 43, with the first game level at number 4.
        const auto count = static_cast<int32_t>(list->tutorialLevels.size() + list->gameLevels.size());
        if (!simulateArgs.levels.empty()) {
            const auto range = ringboard::ParseLevelRange(simulateArgs.levels);
            // The upper end can be tested only now that the count is known; the check while
            // parsing saw just the text. With 43 levels, 40..50 is refused because 50 is greater
            // than 43.
            if (range->second > count)
                return Usage(command, fmt::format("--levels: levels {}..{} are not among the {} levels of "
                                                  "content/GameSettings.json",
                                                  range->first, range->second, count));
        }
        return Simulate(common, simulateArgs, count);
    }
    if (shot)
        return Screenshot(common, screenshot, framesOption->count() > 0 ? std::optional<int>(frames) : std::nullopt,
                          shotScenario, shotDebug);
    // Reached with no command and no --screenshot, which leaves the window.
    return Play(common);
}
