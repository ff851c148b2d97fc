#include "game/board/FGridSo.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/JsonRecord.h"
#include "engine/Log.h"

namespace Main::Scripts::Grid {
namespace {
namespace json = engine::json;
using Utilities::FillType;

// Boards are small; the cap only keeps a typo ("width": 10000) from allocating millions of cells.
constexpr int32_t kMaxSide = 100;

void Error(std::string_view source, std::string_view what) {
    engine::Log::Error(fmt::format("Board \"{}\": {}", source, what));
}

glm::vec3 LatticePoint(const FGridSo& so, int32_t x, int32_t y) {
    return {so.XOffset + static_cast<float>(x) * so.Size, 0.0f, so.YOffset + static_cast<float>(y) * so.Size};
}

float CentredOffset(int32_t cells, float size) {
    return -0.5f * static_cast<float>(cells - 1) * size;
}

bool ReadCell(const nlohmann::json& pair, glm::ivec2& cell) {
    if (!pair.is_array() || pair.size() != 2) return false;
    int32_t x = 0, y = 0;
    if (!json::detail::ReadValue(pair[0], x) || !json::detail::ReadValue(pair[1], y)) return false;
    cell = {x, y};
    return true;
}

bool ValidSize(float size) {
    return std::isfinite(size) && size > 0.0f;
}

std::shared_ptr<FGridSo> FromShortForm(const nlohmann::json& j, std::string_view source) {
    int32_t width = 0, height = 0;
    if (!json::Read(j, "width", width) || !json::Read(j, "height", height) || width < 1 || height < 1 ||
        width > kMaxSide || height > kMaxSide) {
        Error(source, fmt::format("\"width\" and \"height\" must be whole numbers from 1 to {}", kMaxSide));
        return nullptr;
    }
    float size = 1.0f;
    json::Read(j, "size", size);
    if (!ValidSize(size)) {
        Error(source, "\"size\" must be a positive number");
        return nullptr;
    }
    std::optional<float> xOffset, yOffset;
    if (float v = 0; json::Read(j, "xOffset", v)) xOffset = v;
    if (float v = 0; json::Read(j, "yOffset", v)) yOffset = v;

    std::vector<glm::ivec2> holes;
    if (const nlohmann::json* list = json::detail::Member(j, "holes")) {
        if (!list->is_array()) {
            Error(source, "\"holes\" must be a list of [x, y] cells");
            return nullptr;
        }
        for (const nlohmann::json& pair : *list) {
            glm::ivec2 cell{};
            if (!ReadCell(pair, cell)) {
                Error(source, fmt::format("hole {} is not an [x, y] cell", pair.dump()));
                return nullptr;
            }
            if (cell.x < 0 || cell.x >= width || cell.y < 0 || cell.y >= height) {
                Error(source, fmt::format("hole [{}, {}] lies outside the {} x {} board", cell.x, cell.y,
                                          width, height));
                return nullptr;
            }
            holes.push_back(cell);
        }
    }
    std::set<std::pair<int32_t, int32_t>> distinct;
    for (const glm::ivec2& h : holes)
        distinct.insert({h.x, h.y});
    if (static_cast<int32_t>(distinct.size()) == width * height) {
        Error(source, "every cell is a hole; a board needs at least one active cell");
        return nullptr;
    }
    auto so = FGridSo::Rectangle(width, height, holes, size, xOffset, yOffset);
    so->name = std::string(source);
    return so;
}

std::shared_ptr<FTile> ReadTile(const nlohmann::json& t) {
    auto tile = std::make_shared<FTile>();
    json::Read(t, "XIndex", tile->XIndex);
    json::Read(t, "YIndex", tile->YIndex);
    json::Read(t, "IsActive", tile->IsActive);
    json::Read(t, "IsWaitingForMatch", tile->IsWaitingForMatch);
    return tile;
}

std::shared_ptr<FGridSo> FromFullForm(const nlohmann::json& j, std::string_view source) {
    auto so = std::make_shared<FGridSo>();
    so->name = std::string(source);
    json::Read(j, "Size", so->Size);
    json::Read(j, "XOffset", so->XOffset);
    json::Read(j, "YOffset", so->YOffset);
    if (!ValidSize(so->Size)) {
        Error(source, "\"Size\" must be a positive number");
        return nullptr;
    }
    const nlohmann::json& list = j.at("FTiles");
    if (!list.is_array() || list.empty()) {
        Error(source, "\"FTiles\" must be a non-empty list of cells");
        return nullptr;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const nlohmann::json& t = list[i];
        if (!t.is_object()) {
            Error(source, fmt::format("FTiles entry {} is not a cell object", i));
            return nullptr;
        }
        auto tile = ReadTile(t);
        if (tile->XIndex < 0 || tile->YIndex < 0 || tile->XIndex >= kMaxSide || tile->YIndex >= kMaxSide) {
            Error(source, fmt::format("FTiles entry {} has the index ({}, {}), outside 0 … {}", i,
                                      tile->XIndex, tile->YIndex, kMaxSide - 1));
            return nullptr;
        }
        so->FTiles.push_back(std::move(tile));
    }
    const int32_t width = so->XAmount();
    const int32_t height = so->YAmount();
    // Loading reads the list by index, so it must be the complete rectangle in row order.
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            size_t index = static_cast<size_t>(y * width + x);
            if (index >= so->FTiles.size() || so->FTiles[index]->XIndex != x ||
                so->FTiles[index]->YIndex != y) {
                Error(source,
                      fmt::format("cell ({}, {}) is missing or out of place: FTiles must list all {} x {} "
                                  "cells in row order (entry {} has to be that cell)",
                                  x, y, width, height, index));
                return nullptr;
            }
        }
    }
    if (so->FTiles.size() != static_cast<size_t>(width * height)) {
        Error(source,
              fmt::format("FTiles holds {} entries for a {} x {} board", so->FTiles.size(), width, height));
        return nullptr;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        FTile& tile = *so->FTiles[i];
        const nlohmann::json* local = json::Object(list[i], "LocalPos");
        tile.LocalPos =
            LatticePoint(*so, tile.XIndex, tile.YIndex); // a cell without LocalPos sits on the lattice
        if (local) {
            json::Read(*local, "x", tile.LocalPos.x);
            json::Read(*local, "y", tile.LocalPos.y);
            json::Read(*local, "z", tile.LocalPos.z);
        }
        // The painter's mark; a layout written without it follows IsActive.
        FillType mark = tile.IsActive ? FillType::Fill : FillType::Empty;
        if (json::Read(list[i], "_filledType", mark) && mark != FillType::Empty && mark != FillType::Fill) {
            Error(source, fmt::format("cell ({}, {}) has the mark {}, not 0 or 1", tile.XIndex, tile.YIndex,
                                      static_cast<int32_t>(mark)));
            return nullptr;
        }
        bool active = tile.IsActive;
        tile.MarkTile(mark);
        tile.IsActive = active;
    }
    if (so->ActiveCount() == 0) {
        Error(source, "no cell is active; a board needs at least one active cell");
        return nullptr;
    }
    return so;
}

} // namespace

int32_t FGridSo::XAmount() const {
    int32_t largest = -1;
    for (const auto& t : FTiles)
        largest = std::max(largest, t->XIndex);
    return largest + 1;
}

int32_t FGridSo::YAmount() const {
    int32_t largest = -1;
    for (const auto& t : FTiles)
        largest = std::max(largest, t->YIndex);
    return largest + 1;
}

int32_t FGridSo::ActiveCount() const {
    return static_cast<int32_t>(
        std::count_if(FTiles.begin(), FTiles.end(), [](const auto& t) { return t->IsActive; }));
}

void FGridSo::ClearOccupants() {
    for (const auto& t : FTiles)
        t->ClearTile();
}

std::shared_ptr<FGridSo> FGridSo::Rectangle(int32_t width, int32_t height, std::span<const glm::ivec2> holes,
                                            float size, std::optional<float> xOffset,
                                            std::optional<float> yOffset) {
    auto so = std::make_shared<FGridSo>();
    so->Size = size;
    so->XOffset = xOffset.value_or(CentredOffset(width, size));
    so->YOffset = yOffset.value_or(CentredOffset(height, size));
    so->FTiles.reserve(static_cast<size_t>(std::max(0, width * height)));
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            bool hole = std::any_of(holes.begin(), holes.end(),
                                    [&](const glm::ivec2& h) { return h.x == x && h.y == y; });
            so->FTiles.push_back(std::make_shared<FTile>(x, y, LatticePoint(*so, x, y), !hole));
        }
    }
    return so;
}

std::string FGridSo::ToJson() const {
    std::vector<json::RecordWriter> tiles;
    tiles.reserve(FTiles.size());
    for (const auto& t : FTiles) {
        json::RecordWriter pos;
        pos.Field("x", t->LocalPos.x);
        pos.Field("y", t->LocalPos.y);
        pos.Field("z", t->LocalPos.z);
        json::RecordWriter w;
        w.Field("XIndex", t->XIndex);
        w.Field("YIndex", t->YIndex);
        w.Object("LocalPos", pos);
        w.Field("IsActive", t->IsActive);
        w.Field("IsWaitingForMatch", t->IsWaitingForMatch);
        w.Field("_filledType", t->MarkedFillType());
        tiles.push_back(std::move(w));
    }
    json::RecordWriter w;
    w.Field("Size", Size);
    w.Field("XOffset", XOffset);
    w.Field("YOffset", YOffset);
    w.Objects("FTiles", tiles);
    return w.Str();
}

std::shared_ptr<FGridSo> FGridSo::FromJson(const nlohmann::json& j, std::string_view source) {
    if (!j.is_object()) {
        Error(source, "a board must be a JSON object");
        return nullptr;
    }
    if (j.contains("FTiles")) return FromFullForm(j, source);
    if (j.contains("width") || j.contains("height")) return FromShortForm(j, source);
    Error(source, "neither \"FTiles\" (a full layout) nor \"width\"/\"height\" (a short layout) is given");
    return nullptr;
}

} // namespace Main::Scripts::Grid
