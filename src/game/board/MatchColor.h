#pragma once
// Ring colours. A colour's name, spelled exactly so, is also the tag of its ring pool and the
// ending of its blast effect's tag ("Blast Red"), so the names are part of the content format.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace Main::Scripts::Utilities {

enum class MatchColor : int32_t { Red = 0, Green = 1, Blue = 2, Orange = 3, Pink = 4, Purple = 5 };

/// Every colour in enumeration order.
inline constexpr std::array<MatchColor, 6> kAllMatchColors = {MatchColor::Red,  MatchColor::Green,
                                                              MatchColor::Blue, MatchColor::Orange,
                                                              MatchColor::Pink, MatchColor::Purple};

/// "Red" … "Purple"; a value outside the enumeration throws std::out_of_range naming "color".
std::string_view ToString(MatchColor color);
/// The colour of an exact (case-sensitive) name; nothing for any other text.
std::optional<MatchColor> ParseMatchColor(std::string_view name);

} // namespace Main::Scripts::Utilities
