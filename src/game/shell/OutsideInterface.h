#pragma once
// Marks a canvas that stands for something outside the game's own interface (the stand-in ad of the
// development ad service): switches of the game's interface, such as creative capture hiding every
// canvas, leave it shown, as a real ad network's screen would be.
#include "engine/scene/Component.h"

namespace shell {

class OutsideInterface final : public engine::Component {
public:
    OutsideInterface() = default;
    OutsideInterface(const OutsideInterface& other) = default;
};

} // namespace shell
