/*
 * Turns option text into numbers and ranges, or into a sentence saying what is allowed. The two
 * Parse functions for single numbers accept a value only when the whole text is consumed, and the
 * Check functions and ParseLevelRange build on them. A Check function returns an empty string for
 * a good value, so its result is the error message itself. The rest formats the autoplay result
 * and routes log lines to the error stream.
 */
#include "CommandLine.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>
#include <system_error>

#include <fmt/format.h>

#include "engine/Log.h"

namespace ringboard {
namespace {
// from_chars reads a leading minus but no plus: a plus is taken off here, and a sign after it
// ("+-1", "++1") leaves nothing to read.
std::string_view Unsigned(std::string_view text) {
    if (text.empty() || text.front() != '+') return text;
    text.remove_prefix(1);
    // An empty result is what both parsers reject, so "+-1" fails just as "" does.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) return {};
    return text;
}
} // namespace

std::optional<int64_t> ParseWholeNumber(std::string_view text) {
    std::string_view digits = Unsigned(text);
    if (digits.empty()) return std::nullopt;
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 10);
    // Reading stops at the first character that does not fit: "1.5" yields 1 with end at the dot
    // and is refused. A number beyond 64 bits sets ec instead.
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

std::optional<double> ParseFiniteNumber(std::string_view text) {
    std::string_view digits = Unsigned(text);
    if (digits.empty()) return std::nullopt;
    double value = 0;
    const auto [end, ec] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::general);
    // from_chars reads "inf" and "nan" without an error, so only the isfinite test keeps them out;
    // "1e400" already fails through ec.
    if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string CheckWholeNumber(std::string_view text, int64_t min, int64_t max, std::string_view what) {
    const std::optional<int64_t> value = ParseWholeNumber(text);
    // Unreadable text and a number out of range get the same answer, with the text quoted as it
    // was given.
    if (value && *value >= min && *value <= max) return {};
    return fmt::format("{} is a whole number from {} to {}, not '{}'", what, min, max, text);
}

std::optional<std::pair<int64_t, int64_t>> ParseLevelRange(std::string_view text) {
    // "3..7" splits into "3" and "7"; "5" has no dots and serves as both ends. "3.." leaves an
    // empty part, and "1..2..3" leaves "2..3", which is no whole number; both are refused.
    const size_t dots = text.find("..");
    const std::string_view first = dots == std::string_view::npos ? text : text.substr(0, dots);
    const std::string_view last = dots == std::string_view::npos ? text : text.substr(dots + 2);
    // Signs are no part of a level number.
    for (std::string_view part : {first, last})
        if (part.empty() || part.front() == '+' || part.front() == '-') return std::nullopt;
    const std::optional<int64_t> a = ParseWholeNumber(first), b = ParseWholeNumber(last);
    // The first number needs no upper check of its own: it may not exceed the last, which is at
    // most the maximum.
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
    return fmt::format(
        "the frame step is a number of seconds from {} to {} (the default is 1/60, about 0.0167), "
        "not '{}'",
        CommandLineLimits::kMinStep, CommandLineLimits::kMaxStep, text);
}

std::string AutoplaySummary(const std::vector<std::pair<int32_t, std::string>>& played, int won,
                            double meanMoves, double framesPerRealSecond, int32_t seed) {
    // The set counts a replayed level once: attempts at levels 1, 1 and 2 read "3 attempts at 2
    // levels". Number and name together make a level, so one number with two names counts twice.
    const std::set<std::pair<int32_t, std::string>> levels(played.begin(), played.end());
    return fmt::format(
        "{} attempt{} at {} level{}: {} won, mean {:.1f} moves, {:.0f} simulated frames per real "
        "second (seed {})",
        played.size(), played.size() == 1 ? "" : "s", levels.size(), levels.size() == 1 ? "" : "s", won,
        meanMoves, framesPerRealSecond, seed);
}

void SendLogToErrorStream(bool verbose) {
    // Turned off before subscribing, so a line is not printed both by the engine's console echo
    // and by the callback.
    engine::Log::SetConsole(false);
    // verbose is captured by value because the callback is used after this function has returned.
    engine::Log::Subscribe([verbose](const std::string& text, const std::string&, engine::LogKind kind) {
        if (kind == engine::LogKind::Log) {
            if (verbose) std::fprintf(stderr, "%s\n", text.c_str());
            return;
        }
        std::fprintf(stderr, "[%s] %s\n", engine::ToString(kind), text.c_str());
    });
}

} // namespace ringboard
