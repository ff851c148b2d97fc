#pragma once
// The command line's numbers and words: what each numeric option allows, checked on the text as
// given (never wrapped, never rounded), the autoplay summary, and where log lines go.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ringboard {

struct CommandLineLimits {
    /// Autoplay attempts: each level played counts once, a lost level played again counts again.
    static constexpr int64_t kMinAttempts = 1;
    static constexpr int64_t kMaxAttempts = 100000;
    /// The headless and offscreen frame step, in seconds. Below the minimum a short wait would take
    /// billions of frames; above the maximum the game's motion would jump through whole animations.
    static constexpr double kMinStep = 1e-4;
    static constexpr double kMaxStep = 1.0;
    /// Frames around a picture: 100,000 is nearly half an hour of game time at 1/60 s.
    static constexpr int64_t kMaxFrames = 100000;
    /// The engine's random source takes a 32-bit seed.
    static constexpr int64_t kMinSeed = INT32_MIN;
    static constexpr int64_t kMaxSeed = INT32_MAX;
    /// Simulated runs per level, and the processes playing them at once.
    static constexpr int64_t kMinRuns = 1;
    static constexpr int64_t kMaxRuns = 100000;
    static constexpr int64_t kMinJobs = 1;
    static constexpr int64_t kMaxJobs = 256;
    /// Level numbers in play order; the content decides how many there are.
    static constexpr int64_t kMaxLevelNumber = 100000;
};

/// A whole number in decimal ("-12", "+3", "40"), the text and nothing else; nullopt for anything
/// else ("1.5", "1e3", "0x10", " 4", "") and for a number beyond the 64-bit range.
std::optional<int64_t> ParseWholeNumber(std::string_view text);
/// A finite decimal number ("0.02", "1e-3", "5"), the text and nothing else; nullopt for anything
/// else ("nan", "inf", "1/60", "") and for one beyond the double range ("1e400").
std::optional<double> ParseFiniteNumber(std::string_view text);

/// Empty when `text` is a whole number from min to max; otherwise what is allowed, in words:
/// "<what> is a whole number from <min> to <max>, not '<text>'".
std::string CheckWholeNumber(std::string_view text, int64_t min, int64_t max, std::string_view what);
/// Level numbers "A..B" (A to B, both included) or "A" (that one level), each a whole number from 1
/// to kMaxLevelNumber and A no greater than B; nullopt for anything else.
std::optional<std::pair<int64_t, int64_t>> ParseLevelRange(std::string_view text);
/// Empty when `text` is such a range; otherwise what is allowed, in words.
std::string CheckLevelRange(std::string_view text);

/// Empty when `text` is a frame step the game can run on; otherwise what is allowed, in words.
std::string CheckStep(std::string_view text);

/// "5 attempts at 4 levels: 4 won, mean 20.6 moves, 35020 simulated frames per real second (seed 2)".
/// `played` holds each attempt's level number and content level's name, in order.
std::string AutoplaySummary(const std::vector<std::pair<int32_t, std::string>>& played, int won, double meanMoves,
                            double framesPerRealSecond, int32_t seed);

/// The exit status of a usage error (an unknown option, a value outside what an option allows, an
/// option the command does not use).
inline constexpr int kUsageExit = 2;

/// Width of the help's option column.
inline constexpr size_t kHelpColumn = 28;

/// The width the help is wrapped to: the terminal's when the standard output is one, else
/// COLUMNS when it is a number, else 80; never below 40.
size_t HelpWidth();

/// `text` with every line longer than `width` broken between words. A broken line goes on under
/// its description: the column after the first run of two or more blanks that follows the line's
/// first word (an option's help, an ENVIRONMENT entry), else under its own first character.
std::string WrapHelp(std::string_view text, size_t width);

/// The help's closing sections: where content comes from, ENVIRONMENT (every variable the program
/// reads) and EXIT STATUS.
std::string HelpFooter();

/// What a player sees of a build without an application id: the SDK's own error ("(Orvo) APP ID
/// empty") stays in the engine's log; the error stream gets this one plain line instead.
inline constexpr std::string_view kAnalyticsOffLine =
    "ringboard: analytics are off (this build has no application id); to report to a backend, set "
    "RINGBOARD_SDK_APP_ID, RINGBOARD_SDK_APP_SECRET and RINGBOARD_SDK_BASE_URL (or --backend)";

/// Log lines go to the error stream, so the standard output holds only what a command produces:
/// warnings, errors and exceptions always, the engine's and game's information lines only when
/// `verbose`. Replaces the engine's own console echo for the life of the process. The SDK's "APP ID
/// empty" error is shown as kAnalyticsOffLine, once.
void SendLogToErrorStream(bool verbose);

} // namespace ringboard
