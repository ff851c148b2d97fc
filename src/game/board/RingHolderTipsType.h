#pragma once
// Which ends of a holder are capped. The start is the end at curve parameter 0 (the first ring),
// the end the one at parameter 1 (the last ring); rings leave and arrive only through open ends.
#include <cstdint>
#include <optional>
#include <string_view>

namespace Main::Scripts::Utilities {

enum class RingHolderTipsType : int32_t { BothOpen = 0, StartClosed = 1, EndClosed = 2, BothClosed = 3 };

/// "BothOpen" … "BothClosed"; a value outside the enumeration throws std::out_of_range naming "tips".
std::string_view ToString(RingHolderTipsType tips);
/// The tips of an exact (case-sensitive) name; nothing for any other text.
std::optional<RingHolderTipsType> ParseRingHolderTipsType(std::string_view name);

} // namespace Main::Scripts::Utilities
