/*
 * Converts ring colours to and from their names through a single table.
 */
#include "game/board/MatchColor.h"

#include <stdexcept>
#include <string>

namespace Main::Scripts::Utilities {
namespace {
// Order must follow the enum values, since both functions use the index as the value: "Orange"
// sits at 3.
constexpr std::array<std::string_view, 6> kNames = {"Red", "Green", "Blue", "Orange", "Pink", "Purple"};
}

std::string_view ToString(MatchColor color) {
    auto index = static_cast<int32_t>(color);
    // Tested while still signed, so -1 is caught as negative.
    if (index < 0 || index >= static_cast<int32_t>(kNames.size()))
        throw std::out_of_range("color: " + std::to_string(index) + " is not a MatchColor");
    return kNames[static_cast<size_t>(index)];
}

std::optional<MatchColor> ParseMatchColor(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<MatchColor>(i);
    return std::nullopt;
}

} // namespace Main::Scripts::Utilities
