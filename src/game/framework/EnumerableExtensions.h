#pragma once
// Text helpers: splitting and lenient number parsing.
#include <string>
#include <string_view>
#include <vector>

namespace CV::Velk::Utilities {

class EnumerableExtensions {
public:
    /// Splits at every occurrence of `separator`, keeping empty parts ("a,,b" gives "a", "", "b").
    /// An empty separator gives the whole text as one part.
    static std::vector<std::string> SplitString(std::string_view text, std::string_view separator);
    /// The whole text as a number (surrounding blanks allowed), or `def` when it does not parse.
    static float Parse_Float(std::string_view text, float def = -1.f);
    static int Parse_Int(std::string_view text, int def = -1);
};

} // namespace CV::Velk::Utilities
