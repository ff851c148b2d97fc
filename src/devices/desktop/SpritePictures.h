#pragma once
// The game's own pictures for interface images that name them (Image::sprite()), drawn from
// shapes when first asked for: the tutorial hand (open "ftue_hand_idle", pressing
// "ftue_hand_click") and the tutorial arrow ("ftue_arrow"). An image naming any other picture is
// drawn as its flat colour.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace devices {

/// Straight-alpha RGBA, rows top first.
struct SpritePixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    const uint8_t* At(int x, int y) const { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
};

/// The picture of that name, or nothing for a name without one.
std::optional<SpritePixels> DrawSprite(std::string_view name);

} // namespace devices
