#pragma once
// The mark the board painter leaves on a cell; a Fill cell is part of the playable board.
#include <cstdint>

namespace Main::Scripts::Utilities {

enum class FillType : int32_t { Empty = 0, Fill = 1 };

} // namespace Main::Scripts::Utilities
