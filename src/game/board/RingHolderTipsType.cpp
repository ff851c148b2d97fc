/*
 * Converts holder tips to and from their names through one table indexed by the enum's number, so
 * both directions agree as long as the table keeps the enum's order.
 */
#include "game/board/RingHolderTipsType.h"

#include <array>
#include <stdexcept>
#include <string>

namespace Main::Scripts::Utilities {
namespace {
constexpr std::array<std::string_view, 4> kNames = {"BothOpen", "StartClosed", "EndClosed", "BothClosed"};
}

std::string_view ToString(RingHolderTipsType tips) {
    auto index = static_cast<int32_t>(tips);
    // Tested while still signed, so a negative value such as -1 is rejected before the cast to
    // size_t.
    if (index < 0 || index >= static_cast<int32_t>(kNames.size()))
        throw std::out_of_range("tips: " + std::to_string(index) + " is not a RingHolderTipsType");
    return kNames[static_cast<size_t>(index)];
}

std::optional<RingHolderTipsType> ParseRingHolderTipsType(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<RingHolderTipsType>(i);
    return std::nullopt;
}

} // namespace Main::Scripts::Utilities
