/*
 * Cuts text into parts and reads numbers without throwing on bad input. Both parsers trim blanks,
 * drop one leading plus sign and accept the result only if the entire remainder was used.
 */
#include "game/framework/EnumerableExtensions.h"

#include <charconv>
#include <cmath>

namespace CV::Velk::Utilities {

namespace {
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}
} // namespace

std::vector<std::string> EnumerableExtensions::SplitString(std::string_view text, std::string_view separator) {
    std::vector<std::string> parts;
    // Without this exit the search below would match the empty separator at the same place
    // forever.
    if (separator.empty()) {
        parts.emplace_back(text);
        return parts;
    }
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, at - start));
        // Continues after the match, so matches never overlap: "aaa" split at "aa" gives "" and
        // "a".
        start = at + separator.size();
    }
}

float EnumerableExtensions::Parse_Float(std::string_view text, float def) {
    std::string_view s = Trim(text);
    // from_chars does not accept a leading plus sign.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    float value = 0.f;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The end check turns "12px" into def, and isfinite does the same for "inf" and "nan", which
    // from_chars accepts.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return def;
    return value;
}

int EnumerableExtensions::Parse_Int(std::string_view text, int def) {
    std::string_view s = Trim(text);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    int value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // "3.5" gives def because parsing stops at the dot; a value too large for int fails through
    // ec.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return def;
    return value;
}

} // namespace CV::Velk::Utilities
