#pragma once
// A cell that the board painter can mark as part of the board or as a hole.
#include "game/board/FillType.h"

namespace Main::Scripts::Grid {

class IPainterMarkable {
public:
    virtual ~IPainterMarkable() = default;
    virtual void MarkTile(Utilities::FillType fillType) = 0;
};

} // namespace Main::Scripts::Grid
