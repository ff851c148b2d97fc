/*
 * Reads numbers out of command-line words, lays out the help text, words the autoplay result and
 * routes log lines to the error stream. The Check functions build on the Parse functions: they
 * return an empty string for acceptable text, else a sentence that quotes the text as it was
 * typed. WrapHelp finds where a broken row goes on from runs of two or more blanks, so the help
 * tables built here depend on their exact spacing. Only the log subscriber keeps state between
 * calls.
 */
#include "CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <system_error>

#include <sys/ioctl.h>
#include <unistd.h>

#include <fmt/format.h>

#include "engine/base/Log.h"

namespace ringboard {
namespace {
// from_chars reads a leading minus but no plus: a plus is taken off here, and a sign after it
// ("+-1", "++1") leaves nothing to read.
std::string_view Unsigned(std::string_view text) {
    // Text such as "-5" passes through with its minus. A lone "+" comes out empty, like "+-1", and
    // both parsers take empty text as no number.
    if (text.empty() || text.front() != '+') return text;
    text.remove_prefix(1);
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) return {};
    return text;
}
} // namespace

std::optional<int64_t> ParseWholeNumber(std::string_view text) {
    std::string_view digits = Unsigned(text);
    if (digits.empty()) return std::nullopt;
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 10);
    // from_chars stops at the first character it cannot use and still reports success: "1.5" gives
    // 1 with end at the point. Comparing end with the end of the text refuses that, while ec
    // catches a value beyond 64 bits.
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

std::optional<double> ParseFiniteNumber(std::string_view text) {
    std::string_view digits = Unsigned(text);
    if (digits.empty()) return std::nullopt;
    double value = 0;
    const auto [end, ec] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::general);
    // from_chars accepts "inf" and "nan" as whole, valid text, so only isfinite turns them away.
    // "1/60" reads as 1 and is refused because end stops at the slash.
    if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string CheckWholeNumber(std::string_view text, int64_t min, int64_t max, std::string_view what) {
    const std::optional<int64_t> value = ParseWholeNumber(text);
    // Both limits are allowed values. Text that is no number and a number out of range get the
    // same message.
    if (value && *value >= min && *value <= max) return {};
    return fmt::format("{} is a whole number from {} to {}, not '{}'", what, min, max, text);
}

std::optional<std::pair<int64_t, int64_t>> ParseLevelRange(std::string_view text) {
    const size_t dots = text.find("..");
    // Without dots both ends are the same text, so "7" becomes 7 to 7; "3..5" splits into "3" and
    // "5". The split is at the first "..", so "1...5" leaves ".5", which ParseWholeNumber refuses.
    const std::string_view first = dots == std::string_view::npos ? text : text.substr(0, dots);
    const std::string_view last = dots == std::string_view::npos ? text : text.substr(dots + 2);
    // Signs are no part of a level number.
    for (std::string_view part : {first, last})
        if (part.empty() || part.front() == '+' || part.front() == '-') return std::nullopt;
    const std::optional<int64_t> a = ParseWholeNumber(first), b = ParseWholeNumber(last);
    // Checking A from below and B from above is enough: with A no greater than B, each also keeps
    // the other limit.
    if (!a || !b || *a < 1 || *b > CommandLineLimits::kMaxLevelNumber || *a > *b) return std::nullopt;
    return std::make_pair(*a, *b);
}

std::string CheckLevelRange(std::string_view text) {
    if (ParseLevelRange(text)) return {};
    return fmt::format("the levels are a level number or a range A..B of level numbers from 1 to {} with A no "
                       "greater than B, not '{}'",
                       CommandLineLimits::kMaxLevelNumber, text);
}

std::string CheckStep(std::string_view text) {
    const std::optional<double> value = ParseFiniteNumber(text);
    if (value && *value >= CommandLineLimits::kMinStep && *value <= CommandLineLimits::kMaxStep) return {};
    // The default is shown as a fraction, but "1/60" typed as the step is refused; "0.0167" is
    // accepted.
    return fmt::format("the frame step is a number of seconds from {} to {} (the default is 1/60, about 0.0167), "
                       "not '{}'",
                       CommandLineLimits::kMinStep, CommandLineLimits::kMaxStep, text);
}

std::string AutoplaySummary(const std::vector<std::pair<int32_t, std::string>>& played, int won, double meanMoves,
                            double framesPerRealSecond, int32_t seed) {
    // The set drops repeats, so five attempts with one level played twice give 4 levels. Number
    // and name count together: the same number under another name is another level.
    const std::set<std::pair<int32_t, std::string>> levels(played.begin(), played.end());
    return fmt::format("{} attempt{} at {} level{}: {} won, mean {:.1f} moves, {:.0f} simulated frames per real "
                       "second (seed {})",
                       played.size(), played.size() == 1 ? "" : "s", levels.size(), levels.size() == 1 ? "" : "s",
                       won, meanMoves, framesPerRealSecond, seed);
}

size_t HelpWidth() {
    constexpr size_t kNarrowest = 40;
    winsize size{};
    // A terminal may report 0 columns when its size is not known; COLUMNS and then 80 decide in
    // that case, as they do for a pipe or a file.
    if (::isatty(STDOUT_FILENO) == 1 && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return std::max<size_t>(kNarrowest, size.ws_col);
    // "20" gives 40 and "5000" gives 1000, while "0", "-5" or "wide" fall through to 80. The cap
    // is applied before the cast to size_t.
    if (const char* columns = std::getenv("COLUMNS"))
        if (const std::optional<int64_t> n = ParseWholeNumber(columns); n && *n > 0)
            return std::max<size_t>(kNarrowest, static_cast<size_t>(std::min<int64_t>(*n, 1000)));
    return 80;
}

std::string WrapHelp(std::string_view text, size_t width) {
    std::string out;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const bool newline = end != std::string_view::npos;
        // Widths are counted in bytes, which match columns for plain ASCII text. A line that fits
        // is copied as it is, blank lines and inner spacing included.
        if (line.size() <= width) {
            out.append(line);
            if (newline) out += '\n';
            continue;
        }
        // Where a broken line goes on.
        const size_t first = line.find_first_not_of(' ');
        // By default a continued row starts under the line's first character; a line of blanks
        // alone has none and uses column 0.
        size_t indent = first == std::string_view::npos ? 0 : first;
        const size_t wordEnd = line.find(' ', indent);
        if (wordEnd != std::string_view::npos) {
            const size_t gap = line.find("  ", wordEnd);
            if (gap != std::string_view::npos) {
                const size_t description = line.find_first_not_of(' ', gap);
                // A description that starts at half the width or later would leave its rows too
                // narrow, so the default indent stays. An ENVIRONMENT entry's description is at
                // column 30: at width 80 rows go on there, at width 60 they go on at column 2.
                if (description != std::string_view::npos && description < width / 2) indent = description;
            }
        }
        const std::string pad(indent, ' ');
        std::string rest(line);
        while (rest.size() > width) {
            // The last blank within the width after the leading blanks; a word longer than the
            // row stays whole.
            size_t cut = rest.rfind(' ', width);
            // Searching back from position width lets a row fill exactly width characters. A blank
            // at or before the indent is no useful break, so the cut moves to the first blank at
            // or after the width and the row runs over.
            if (cut == std::string::npos || cut <= indent) cut = rest.find(' ', width);
            if (cut == std::string::npos) break;
            size_t rowEnd = cut;
            while (rowEnd > indent && rest[rowEnd - 1] == ' ')
                --rowEnd;
            out.append(rest, 0, rowEnd);
            out += '\n';
            // The blanks around the cut are dropped from both rows, and the pad alone sets where
            // the next one starts.
            const size_t next = rest.find_first_not_of(' ', cut);
            rest = next == std::string::npos ? std::string() : pad + rest.substr(next);
        }
        out.append(rest);
        // A broken line ends with a newline even if it was the last of the text and had none.
        if (newline || !rest.empty()) out += '\n';
    }
    return out;
}

namespace {
// Every variable the program reads, with what it decides.
std::string EnvironmentLines() {
    const std::pair<const char*, const char*> variables[] = {
        {"RINGBOARD_CONTENT_DIR", "the content folder (see above)"},
        {"RINGBOARD_DATA_DIR", "the player's data directory (--data-dir wins over it)"},
        {"XDG_DATA_HOME, HOME", "without either of those: $XDG_DATA_HOME/ringboard, else ~/.local/share/ringboard"},
        {"RINGBOARD_SDK_APP_ID", "the analytics application's id; without one analytics are off"},
        {"RINGBOARD_SDK_APP_SECRET", "the secret that signs the analytics records (never logged)"},
        {"RINGBOARD_SDK_BASE_URL", "the analytics backend's base URL (--backend wins over it)"},
        {"RINGBOARD_SDK_TRACE", "autoplay and scenario runs append a line to this file for each analytics record "
                                "they made, once it is in the request file"},
        {"RINGBOARD_AD_APP_KEY", "the ad service's application key"},
        {"DISPLAY, WAYLAND_DISPLAY", "the display the window opens on"},
        {"SDL_VIDEODRIVER", "SDL's video driver; 'offscreen' and 'dummy' show no window (--screenshot needs no "
                            "display)"},
        {"SDL_AUDIODRIVER", "SDL's sound driver ('dummy': silent)"},
        {"LANG, LC_ALL, LC_MESSAGES", "the language the analytics records give"},
        {"TMPDIR", "where autoplay, scenario, simulate and screenshot runs make their temporary folders"},
        {"COLUMNS", "the width of this help when the standard output is no terminal"},
    };
    std::string lines;
    // Two blanks, a name padded to 26 and two more blanks put the description at column 30. Those
    // last two are the gap WrapHelp looks for, so a name may hold single blanks but no double
    // ones.
    for (const auto& [name, what] : variables)
        lines += fmt::format("  {:<26}  {}\n", name, what);
    return lines;
}
} // namespace

std::string HelpFooter() {
    // The first paragraph is one long line, left for WrapHelp to break. The statuses 2 and 130 are
    // typed into the text, so a change to kUsageExit or kInterruptedExit has to be made here too.
    return "The game's content (levels, boards, default settings) comes from the folder named by "
           "RINGBOARD_CONTENT_DIR when it is set, else from share/ringboard/content beside the installed program's "
           "bin folder, else from the source tree the program was built from. Log lines go to the error stream; "
           "--verbose adds the information lines.\n"
           "\n"
           "ENVIRONMENT\n" +
           EnvironmentLines() +
           "\n"
           "EXIT STATUS\n"
           "  0    done\n"
           "  1    the run failed (the reason is on the error stream); simulate --check: a level left its band\n"
           "  2    a usage error: an unknown option, a value outside what an option allows, an option the command "
           "does not use\n"
           "  130  stopped by Ctrl-C or SIGTERM (autoplay and simulate print what they played)\n";
}

void SendLogToErrorStream(bool verbose) {
    engine::Log::SetConsole(false);
    // told lives inside the subscriber and changes between calls, which is why the lambda is
    // mutable.
    engine::Log::Subscribe([verbose, told = false](const std::string& text, const std::string&, engine::LogKind kind) mutable {
        // A build without an application id is a player's normal case, not an error to show.
        if (kind == engine::LogKind::Error && text == "(Orvo) APP ID empty") {
            if (!told)
                std::fprintf(stderr, "%.*s\n", static_cast<int>(kAnalyticsOffLine.size()), kAnalyticsOffLine.data());
            told = true;
            return;
        }
        // Information lines are printed bare; the other kinds get their kind in brackets below.
        if (kind == engine::LogKind::Log) {
            if (verbose) std::fprintf(stderr, "%s\n", text.c_str());
            return;
        }
        std::fprintf(stderr, "[%s] %s\n", engine::ToString(kind), text.c_str());
    });
}

} // namespace ringboard
