// ringboard: play the game, let the bot play it, or run a QA scenario.
//   ringboard                      play (a window; without a display the bot plays instead)
//   ringboard autoplay [...]       the bot plays real levels headless through the pointer
//   ringboard scenario FILE [...]  a QA scenario, headless, one JSON result
//   ringboard simulate [...]       the bot plays every level many times; win rates per level
//   ringboard --screenshot FILE.png [--frames N] [--scenario FILE] [--debug]
//                                  a picture drawn offscreen (no display server needed)
// What a command produces goes to the standard output; log lines go to the error stream.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include <CLI/CLI.hpp>

#include "CommandLine.h"
#include "ContentCheck.h"
#include "Window.h"
#include "engine/Files.h"
#include "engine/DataDir.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "game/sdk/OrvoSettings.h"
#include "game/board/LevelContent.h"
#include "game/monetization/AdsSetup.h"
#include "game/shell/LevelOrder.h"
#include "tools/qa/AutoplayBot.h"
#include "tools/qa/ScenarioRunner.h"
#include "tools/qa/Simulator.h"

namespace {

using ringboard::CommandLineLimits;

// A CLI11 check from one of ours: empty text passes, any other is the reason, in words.
CLI::Validator Allowed(std::string (*check)(std::string_view)) {
    return CLI::Validator([check](std::string& text) { return check(text); }, "");
}
CLI::Validator WholeNumber(int64_t min, int64_t max, std::string what) {
    return CLI::Validator(
        [=](std::string& text) { return ringboard::CheckWholeNumber(text, min, max, what); }, "");
}

struct Common {
    std::string dataDir;
    std::string backend;
    bool verbose = false;
    int32_t seed = 0;
    double step = 1.0 / 60.0;
    // The same options on the program and on each command: given anywhere, they count.
    std::vector<CLI::Option*> seedOptions;
    std::vector<CLI::Option*> stepOptions;

    static bool Given(const std::vector<CLI::Option*>& options) {
        for (const CLI::Option* o : options)
            if (o->count() > 0) return true;
        return false;
    }
    std::optional<int32_t> Seed() const { return Given(seedOptions) ? std::optional<int32_t>(seed) : std::nullopt; }
    std::optional<double> Step() const { return Given(stepOptions) ? std::optional<double>(step) : std::nullopt; }
};

// Every command takes the common options, before or after its name.
void AddCommon(CLI::App& app, Common& c) {
    app.add_option("--data-dir", c.dataDir,
                   "The persistent data directory (stored settings and the SDK's files). Play uses the "
                   "player's own directory when this is not given; autoplay and scenario runs use a fresh "
                   "temporary one, so they never touch the player's data");
    c.seedOptions.push_back(app.add_option("--seed", c.seed,
                                  "Seeds the engine's random source, so a run can be repeated exactly: a whole "
                                  "number from -2147483648 to 2147483647. Overrides a scenario's own seed")
                                ->check(WholeNumber(CommandLineLimits::kMinSeed, CommandLineLimits::kMaxSeed,
                                                    "the seed")));
    c.stepOptions.push_back(app.add_option("--step", c.step,
                                  "Fixed frame step of the headless device in seconds, from 0.0001 to 1 (default "
                                  "1/60). Overrides a scenario's own step")
                             ->check(Allowed(ringboard::CheckStep)));
    app.add_option("--backend", c.backend,
                   "The analytics backend's base URL (its path ends in /new/v2): https, or http on a loopback "
                   "address (127.0.0.1, ::1, localhost) for local development. Overrides RINGBOARD_SDK_BASE_URL")
        ->check(CLI::Validator(
            [](std::string& text) { return OrvoSDK::OrvoSettings::CheckBaseUrl(text); },
            "URL"));
    app.add_flag("--verbose", c.verbose,
                 "Also write the engine's and the game's information lines (to the error stream, like every log "
                 "line)");
}

int Autoplay(const Common& c, int levels, const std::string& level) {
    Main::Scripts::QA::AutoplayOptions options;
    options.levels = levels;
    options.seed = c.Seed();
    options.step = c.step;
    options.dataDir = c.dataDir;
    if (!level.empty()) options.level = level;
    const Main::Scripts::QA::AutoplayReport report =
        Main::Scripts::QA::RunAutoplay(options, [](const Main::Scripts::QA::LevelOutcome& outcome) {
            std::printf("%s\n", Main::Scripts::QA::FormatLevelLine(outcome).c_str());
            std::fflush(stdout);
        });
    std::vector<std::pair<int32_t, std::string>> played;
    for (const auto& l : report.levels) played.emplace_back(l.number, l.level);
    std::printf("%s\n",
                ringboard::AutoplaySummary(played, report.won, report.meanMoves, report.framesPerRealSecond, report.seed)
                    .c_str());
    // A level that could not be played is a failure of the run, never reported as success.
    for (const auto& l : report.levels) {
        if (l.result != "error") continue;
        std::fprintf(stderr, "ringboard: level %s could not be played: %s\n", l.level.c_str(),
                     l.reason.empty() ? "see the errors above" : l.reason.c_str());
        return 1;
    }
    return 0;
}

int Scenario(const Common& c, const std::string& file, const std::string& out) {
    Main::Scripts::QA::ScenarioOptions options;
    options.seed = c.Seed();
    options.step = c.Step();
    options.dataDir = c.dataDir;
    const Main::Scripts::QA::ScenarioResult result = Main::Scripts::QA::ScenarioRunner::RunFile(file, options);
    const std::string text = result.Text();
    if (out.empty()) {
        std::fwrite(text.data(), 1, text.size(), stdout);
    } else if (!engine::Files::WriteAllText(out, text)) {
        std::fprintf(stderr, "ringboard: cannot write the result to %s\n", out.c_str());
        return 1;
    }
    if (!result.ran) {
        std::fprintf(stderr, "ringboard: the scenario %s could not be run (see its error event)\n", file.c_str());
        return 1;
    }
    return 0;
}

struct SimulateArgs {
    std::string levels;
    int runs = 100;
    int jobs = 0;
    std::string plot;
    bool check = false;
};

// The progress line on the error stream: rewritten in place on a terminal, else a line per tenth.
class ProgressLine {
public:
    ProgressLine() : terminal_(::isatty(STDERR_FILENO) == 1) {}
    void Show(const Main::Scripts::QA::SimulationProgress& p) {
        const int tenth = p.total > 0 ? p.done * 10 / p.total : 10;
        if (!terminal_ && tenth == lastTenth_) return;
        if (terminal_ && p.done != p.total && p.realSeconds - lastShown_ < 0.1) return;
        lastTenth_ = tenth;
        lastShown_ = p.realSeconds;
        const double eta = p.done > 0 ? p.realSeconds * (p.total - p.done) / p.done : 0;
        std::fprintf(stderr, "%ssimulate: %d/%d runs (%d%%), %.0f s, about %.0f s to go%s", terminal_ ? "\r" : "",
                     p.done, p.total, p.total > 0 ? p.done * 100 / p.total : 100, p.realSeconds, eta,
                     terminal_ ? "   " : "\n");
        if (terminal_ && p.done == p.total) std::fprintf(stderr, "\n");
        std::fflush(stderr);
    }

private:
    bool terminal_;
    int lastTenth_ = -1;
    double lastShown_ = -1;
};

int Simulate(const Common& c, const SimulateArgs& args) {
    namespace QA = Main::Scripts::QA;
    QA::SimulationOptions options;
    options.runs = args.runs;
    options.jobs = args.jobs;
    options.seed = c.Seed().value_or(1);
    options.step = c.step;
    if (args.levels.empty()) {
        const std::optional<shell::LevelNames> list = shell::ShippedLevels();
        if (!list) {
            std::fprintf(stderr, "ringboard: content/GameSettings.json gives no level lists\n");
            return 1;
        }
        options.firstLevel = 1;
        options.lastLevel = static_cast<int32_t>(list->tutorialLevels.size() + list->gameLevels.size());
    } else {
        const auto range = ringboard::ParseLevelRange(args.levels); // checked when the option was read
        options.firstLevel = static_cast<int32_t>(range->first);
        options.lastLevel = static_cast<int32_t>(range->second);
    }
    ProgressLine progress;
    options.onProgress = [&progress](const QA::SimulationProgress& p) { progress.Show(p); };
    const QA::SimulationReport report = QA::RunSimulation(options);
    if (!report.error.empty()) {
        std::fprintf(stderr, "ringboard: %s\n", report.error.c_str());
        return 1;
    }
    std::fputs(QA::FormatSimulationTable(report).c_str(), stdout);
    const std::vector<std::string> outside = QA::BandViolations(report);
    const std::vector<std::string> zero = QA::ZeroBlastViolations(report);
    std::printf("%d runs of %zu levels in %.1f s on %d processes (seed %d): %zu outside their band, %zu lost at "
                "zero rings blasted in more than 1 run of 100\n",
                report.runsPerLevel * static_cast<int>(report.levels.size()), report.levels.size(), report.realSeconds,
                report.jobs, report.seed, outside.size(), zero.size());
    for (const std::string& line : outside) std::printf("outside its band: %s\n", line.c_str());
    for (const std::string& line : zero) std::printf("lost at zero: %s\n", line.c_str());
    if (!args.plot.empty() && !engine::Files::WriteAllText(args.plot, QA::DifficultySvg(report))) {
        std::fprintf(stderr, "ringboard: cannot write the plot to %s\n", args.plot.c_str());
        return 1;
    }
    int unfinished = 0;
    for (const QA::LevelStats& s : report.levels) unfinished += s.unfinished;
    if (unfinished > 0) std::printf("%d runs did not finish (timeout, stuck or error)\n", unfinished);
    // One loss at zero in a handful of runs says nothing about a rate of 1 in 100: that rule is
    // judged from 100 runs a level up.
    const bool judgeZero = report.runsPerLevel >= 100;
    if (args.check && (!outside.empty() || (judgeZero && !zero.empty()) || unfinished > 0)) return 1;
    return 0;
}

int Play(const Common& c) {
    // Checked before a window opens: content that lets no level be played would show a board that
    // never fills.
    if (const std::string why = ringboard::WhyNoLevelCanBePlayed(); !why.empty()) {
        std::fprintf(stderr, "ringboard: the game cannot start with the content in %s: %s\n",
                     engine::Resources::ContentDir().string().c_str(), why.c_str());
        return 1;
    }
    ringboard::PlayOptions options;
    options.dataDir = c.dataDir;
    options.seed = c.Seed();
    std::string whyNot;
    if (std::optional<int> code = ringboard::RunWindow(options, &whyNot)) return *code;
    std::fprintf(stderr, "ringboard: no window (%s); the bot plays instead (ringboard autoplay)\n", whyNot.c_str());
    return Autoplay(c, 5, {});
}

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

} // namespace

int main(int argc, char** argv) {
    // Said once, whatever the command: when the settings file cannot be written, the run's progress
    // is lost, and the player must know. Once per process: a run may open its store more than once
    // (each reset of the process state reopens it), and each store says it of itself.
    bool toldNotSaving = false;
    const engine::Subscription notSaving = engine::KeyValueStore::OnNotSaving.Add([&toldNotSaving](const std::string& line) {
        if (toldNotSaving) return;
        toldNotSaving = true;
        std::fprintf(stderr, "ringboard: %s\n", line.c_str());
    });
    CLI::App app{"ringboard: a puzzle of ring holders. Without a command it opens the game's window; without a "
                 "display the bot plays instead."};
    app.require_subcommand(0, 1);
    app.footer("The game's content (levels, boards, default settings) comes from the folder named by "
               "RINGBOARD_CONTENT_DIR when it is set, else from share/ringboard/content beside the installed "
               "program's bin folder, else from the source tree the program was built from. Log lines go to the "
               "error stream; --verbose adds the information lines.");
    Common common;
    AddCommon(app, common);
    app.add_option_function<std::string>(
           "--ads",
           [](const std::string& mode) { CVVelk::Monetization::AdsSetup::SetDefaultMode(CVVelk::Monetization::AdsSetup::ParseMode(mode)); },
           "Ads: \"simulate\" shows a stand-in placeholder for each ad, \"none\" runs the ad hooks without a "
           "service. The window and a picture of the game run the hooks without a service unless told otherwise, the "
           "bot always does (it closes no placeholder); a scenario has no ad manager unless it names one (\"ads\") "
           "or this is given")
        ->check(CLI::IsMember({"simulate", "none"}));
    app.add_option_function<int>("--msaa", [](const int& n) { ringboard::SetMultisampling(n); },
                                 "Samples per pixel of the window's and the screenshot's picture: 0 (none), 2, 4 or 8 "
                                 "(default " + std::to_string(ringboard::kDefaultMultisampling) +
                                     "; without multisampling the edge filter smooths the edges)")
        ->check(CLI::IsMember({0, 2, 4, 8}));
    app.add_flag_callback("--no-edge-filter", [] { ringboard::SetEdgeFilter(false); },
                          "Leave the edges of a picture drawn without multisampling as they are (no smoothing)");

    CLI::App* autoplay = app.add_subcommand(
        "autoplay", "A bot plays real levels on the headless device through the pointer and reports each attempt "
                    "(level number and name, result, moves, rings blasted / goal, simulated seconds, real "
                    "milliseconds) and a summary");
    AddCommon(*autoplay, common);
    int levels = 5;
    std::string level;
    autoplay->add_option("--levels", levels,
                         "How many attempts to play, from 1 to 100000 (default 5): every level played counts once, so "
                         "a lost level played again counts again")
        ->check(WholeNumber(CommandLineLimits::kMinAttempts, CommandLineLimits::kMaxAttempts,
                            "the number of attempts"));
    autoplay->add_option("--level", level,
                         "Play this content level (content/levels/NAME.json) every time instead of following the "
                         "stored level number");

    CLI::App* scenario = app.add_subcommand(
        "scenario", "QA: runs a scenario file headless and writes one JSON result (docs/scenario-format.md); the "
                    "same file and seed give a byte-identical result");
    AddCommon(*scenario, common);
    std::string file, out;
    scenario->add_option("FILE", file, "The scenario file")->required();
    scenario->add_option("--out", out, "Write the result here instead of to the standard output");

    CLI::App* simulate = app.add_subcommand(
        "simulate", "Balancing: the bot plays every level many times, each run in a process of its own, and prints "
                    "per level the win rate, its band (from the level's file), the mean and spread of moves and of "
                    "rings blasted, and the losses that blasted nothing. The same seed gives the same table for any "
                    "number of jobs");
    AddCommon(*simulate, common);
    SimulateArgs simulateArgs;
    simulate
        ->add_option("--levels", simulateArgs.levels,
                     "Level numbers in play order (tutorials first): one number or a range A..B (default: every "
                     "level of content/GameSettings.json)")
        ->check(Allowed(ringboard::CheckLevelRange));
    simulate
        ->add_option("--runs", simulateArgs.runs, "Runs per level, from 1 to 100000 (default 100)")
        ->check(WholeNumber(CommandLineLimits::kMinRuns, CommandLineLimits::kMaxRuns, "the number of runs"));
    simulate
        ->add_option("--jobs", simulateArgs.jobs,
                     "Runs played at the same time, from 1 to 256 (default: one per core)")
        ->check(WholeNumber(CommandLineLimits::kMinJobs, CommandLineLimits::kMaxJobs, "the number of jobs"));
    simulate->add_option("--plot", simulateArgs.plot, "Also draw the difficulty curve into this SVG file");
    simulate->add_flag("--check", simulateArgs.check,
                       "Exit with 1 when a level's runs leave its win-rate band, a run does not finish, or (with 100 "
                       "runs or more) a level is lost at zero rings blasted in more than 1 run of 100");

    std::string screenshot, shotScenario;
    int frames = 0;
    CLI::Option* screenshotOption = app.add_option(
        "--screenshot", screenshot,
        "Draws the game offscreen (SDL_VIDEODRIVER=offscreen, no display server needed) and writes the last "
        "frame as a PNG; without --scenario it plays the stored current level (a fresh game unless --data-dir "
        "is given)");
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

    CLI11_PARSE(app, argc, argv);
    ringboard::SendLogToErrorStream(common.verbose);
    if (!common.backend.empty()) {
        std::string why;
        if (!OrvoSDK::OrvoSettings::SetBaseUrl(common.backend, &why)) {
            std::fprintf(stderr, "ringboard: --backend: %s\n", why.c_str());
            return 105;
        }
    }

    // One content folder for the whole run, or a clear no before anything starts.
    const engine::ContentSearch content = engine::Resources::FindContent();
    if (content.found.empty()) {
        std::fprintf(stderr, "ringboard: %s\n", content.Describe().c_str());
        return 1;
    }
    engine::Resources::SetContentDir(content.found);
    if (common.verbose)
        std::fprintf(stderr, "ringboard: content from %s (%s)\n", content.found.string().c_str(),
                     content.places.back().what.c_str());

    // A data directory that cannot be used is a clear no before anything starts, not a run that
    // plays on in memory and keeps nothing.
    if (!common.dataDir.empty()) {
        const std::string why = engine::DataDir::CannotUse(common.dataDir);
        if (!why.empty()) {
            std::fprintf(stderr, "ringboard: the data directory %s cannot be used: %s\n", common.dataDir.c_str(),
                         why.c_str());
            return 1;
        }
    }
    if (screenshotOption->count() > 0 && (*autoplay || *scenario || *simulate)) {
        std::fprintf(stderr, "ringboard: --screenshot goes without a command (use --scenario FILE to play a scenario)\n");
        return 1;
    }
    if (*autoplay) return Autoplay(common, levels, level);
    if (*scenario) return Scenario(common, file, out);
    if (*simulate) return Simulate(common, simulateArgs);
    if (screenshotOption->count() > 0)
        return Screenshot(common, screenshot,
                          framesOption->count() > 0 ? std::optional<int>(frames) : std::nullopt, shotScenario,
                          shotDebug);
    return Play(common);
}
