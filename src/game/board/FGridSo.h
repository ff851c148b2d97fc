#pragma once
// The board layout asset: cell pitch, the offset of cell (0, 0) and every cell of the rectangle in
// row order (cell (x, y) at index y × width + x). The grid shares these cells at load, so
// occupancy written during play lives here until the level end clears it.
//
// On disk a layout is its JSON form {"Size":1.0,"XOffset":-1.0,"YOffset":-1.0,"FTiles":[{"XIndex":0,
// "YIndex":0,"LocalPos":{"x":-1.0,"y":0.0,"z":-1.0},"IsActive":true,"IsWaitingForMatch":false,
// "_filledType":1},…]}, or the short form {"width":3,"height":3,"holes":[[0,2]]} (optional "size",
// "xOffset", "yOffset"; without offsets the board is centred on the grid's position).
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/io/JsonReader.h"
#include "game/board/FTile.h"

namespace Main::Scripts::Grid {

class FGridSo {
public:
    /// The most cells a side may have: the camera frames the whole board above the tray, and on a
    /// phone held upright twelve cells across are still wide enough to aim a holder at.
    static constexpr int32_t kMaxSide = 12;

    FGridSo() = default;
    FGridSo(const FGridSo&) = delete; // cells are shared by reference, never duplicated by accident
    FGridSo& operator=(const FGridSo&) = delete;

    /// Where the layout came from, for messages ("boards/Ring6x6").
    std::string name;
    float Size = 1.0f;
    float XOffset = 0.0f;
    float YOffset = 0.0f;
    std::vector<std::shared_ptr<FTile>> FTiles;

    /// Largest XIndex + 1 (the width); 0 without cells.
    int32_t XAmount() const;
    /// Largest YIndex + 1 (the height); 0 without cells.
    int32_t YAmount() const;
    int32_t ActiveCount() const;
    /// Clears the occupant of every cell.
    void ClearOccupants();

    /// A width × height rectangle with the given holes; without offsets the board is centred.
    static std::shared_ptr<FGridSo> Rectangle(int32_t width, int32_t height, std::span<const glm::ivec2> holes = {},
                                              float size = 1.0f, std::optional<float> xOffset = std::nullopt,
                                              std::optional<float> yOffset = std::nullopt);

    /// The layout's JSON form (occupants and owners are play state and are not written).
    std::string ToJson() const;
    /// Reads either form. Bad content (missing or misplaced cells, no active cell, more than
    /// kMaxSide cells a side, a bad size or hole) logs an error naming `source` and the path of the
    /// bad value ("holes[3]") and gives null.
    static std::shared_ptr<FGridSo> FromJson(const nlohmann::json& j, std::string_view source);
    /// The same for a layout inside a larger document (its path leads the messages: "board.holes[3]").
    static std::shared_ptr<FGridSo> FromJson(const engine::json::Reader& r, std::string_view source);
};

} // namespace Main::Scripts::Grid
