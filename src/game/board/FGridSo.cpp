/*
 * Turns board layouts into cell rectangles and back. FromJson picks the reader by the keys it
 * finds: FromFullForm takes a listed cell per entry, while FromShortForm checks the dimensions and
 * holes and hands the building to Rectangle. Both give up on bad content by throwing, and FromJson
 * alone catches that, logs it and returns null, so a caller gets a complete board or none. Cell
 * positions come from LatticePoint, which needs Size and the offsets set on the asset first.
 */
#include "game/board/FGridSo.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/base/Log.h"
#include "engine/io/JsonReader.h"
#include "engine/io/JsonRecord.h"

namespace Main::Scripts::Grid {
namespace {
namespace json = engine::json;
using Utilities::FillType;

void Error(std::string_view source, std::string_view what) {
    engine::Log::Error(fmt::format("Board \"{}\": {}", source, what));
}

// The board lies flat: the y index and YOffset run along the z axis, and height is 0. With Size 1
// and both offsets -1, cell (2, 0) stands at (1, 0, -1).
glm::vec3 LatticePoint(const FGridSo& so, int32_t x, int32_t y) {
    return {so.XOffset + static_cast<float>(x) * so.Size, 0.0f, so.YOffset + static_cast<float>(y) * so.Size};
}

// Farthest a cell or an offset may stand from the grid's origin along an axis. A float keeps
// about a hundredth of a unit there, and a ray cast or a distance over the board stays finite; a
// board beyond it (3e38) loads but nothing can be placed on it.
constexpr float kMaxCoordinate = 1e6f;

float ReadCoordinate(const json::Reader& r, const char* name, float fallback) {
    return r.Get<float>(name, fallback, -kMaxCoordinate, kMaxCoordinate);
}

// Cell centres span (cells - 1) pitches, so starting half of that below zero puts their middle on
// the origin. Three cells of size 1 start at -1 and stand at -1, 0 and 1; four start at -1.5.
float CentredOffset(int32_t cells, float size) { return -0.5f * static_cast<float>(cells - 1) * size; }

// A positive size, small enough that the farthest cell of the largest board stays a float.
float ReadSize(const json::Reader& r, const char* name) {
    const float size = r.Get<float>(name, 1.0f);
    // Written as a negated comparison so that NaN, for which size > 0 is false, is rejected as
    // well.
    if (!(size > 0.0f) || size > 1e6f) r[name].Expected("a positive number of at most 1000000");
    return size;
}

std::shared_ptr<FGridSo> FromShortForm(const json::Reader& r, std::string_view source) {
    const int32_t width = r.Get<int32_t>("width", 0, 1, FGridSo::kMaxSide);
    const int32_t height = r.Get<int32_t>("height", 0, 1, FGridSo::kMaxSide);
    // The fallback 0 lies outside the accepted 1 to kMaxSide, so a zero here marks a missing key.
    if (width == 0 || height == 0) r.Fail("a short layout needs both \"width\" and \"height\"");
    const float size = ReadSize(r, "size");
    // Left empty when the key is absent, which tells Rectangle to centre that axis; an explicit 0
    // is a real offset and is kept.
    std::optional<float> xOffset, yOffset;
    if (r.Has("xOffset")) xOffset = ReadCoordinate(r, "xOffset", 0.f);
    if (r.Has("yOffset")) yOffset = ReadCoordinate(r, "yOffset", 0.f);
    // The lattice's far corner stays within reach too.
    const float farX = std::abs(xOffset.value_or(CentredOffset(width, size))) + static_cast<float>(width) * size;
    const float farY = std::abs(yOffset.value_or(CentredOffset(height, size))) + static_cast<float>(height) * size;
    // The sum allows a full pitch more than the farthest cell needs, so it errs on the strict
    // side: a centred row of 3 cells of size 1 gives 1 + 3 = 4, though its last cell stands at 1.
    if (farX > kMaxCoordinate || farY > kMaxCoordinate)
        r["size"].Fail(fmt::format("the cells of a {} x {} board of this size and offset would stand beyond {} "
                                   "units of the origin",
                                   width, height, kMaxCoordinate));

    std::vector<glm::ivec2> holes;
    // Counts each hole once. A 2 x 1 board listing [0, 0] twice has two entries but one distinct
    // hole, so it still has an active cell and must not be refused.
    std::set<std::pair<int32_t, int32_t>> distinct;
    if (std::optional<json::Reader> list = r.Find("holes")) {
        for (const json::Reader& pair : list->Elements(static_cast<size_t>(width * height))) {
            const glm::ivec2 cell = pair.As<glm::ivec2>();
            if (cell.x < 0 || cell.x >= width || cell.y < 0 || cell.y >= height)
                pair.Fail(fmt::format("the hole [{}, {}] lies outside the {} x {} board", cell.x, cell.y, width, height));
            holes.push_back(cell);
            distinct.insert({cell.x, cell.y});
        }
    }
    if (static_cast<int32_t>(distinct.size()) == width * height)
        r.Fail("every cell is a hole; a board needs at least one active cell");
    auto so = FGridSo::Rectangle(width, height, holes, size, xOffset, yOffset);
    so->name = std::string(source);
    return so;
}

// A missing index reads as 0, which the row order check in FromFullForm then refuses unless the
// entry really is in column or row 0. LocalPos and the painter's mark are filled in there too,
// once the rectangle is known to be complete.
std::shared_ptr<FTile> ReadTile(const json::Reader& t) {
    auto tile = std::make_shared<FTile>();
    tile->XIndex = t.Get<int32_t>("XIndex", 0, 0, FGridSo::kMaxSide - 1);
    tile->YIndex = t.Get<int32_t>("YIndex", 0, 0, FGridSo::kMaxSide - 1);
    tile->IsActive = t.Get<bool>("IsActive", tile->IsActive);
    tile->IsWaitingForMatch = t.Get<bool>("IsWaitingForMatch", tile->IsWaitingForMatch);
    return tile;
}

std::shared_ptr<FGridSo> FromFullForm(const json::Reader& r, std::string_view source) {
    auto so = std::make_shared<FGridSo>();
    so->name = std::string(source);
    so->Size = ReadSize(r, "Size");
    so->XOffset = ReadCoordinate(r, "XOffset", so->XOffset);
    so->YOffset = ReadCoordinate(r, "YOffset", so->YOffset);
    const json::Reader list = r["FTiles"];
    const std::vector<json::Reader> entries = list.Elements(static_cast<size_t>(FGridSo::kMaxSide * FGridSo::kMaxSide));
    if (entries.empty()) list.Fail("a layout needs at least one cell");
    for (const json::Reader& t : entries) {
        if (!t.IsObject()) t.Expected("a cell object");
        so->FTiles.push_back(ReadTile(t));
    }
    // The dimensions follow from the largest indices found, not from the entry count. ReadTile
    // caps an index at kMaxSide - 1, so the products below stay small.
    const int32_t width = so->XAmount();
    const int32_t height = so->YAmount();
    // Loading reads the list by index, so it must be the complete rectangle in row order.
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            size_t index = static_cast<size_t>(y * width + x);
            // The bound is tested first because a short list would otherwise be read past its end.
            // For entries (0,0), (1,0), (1,1) the size comes out as 2 x 2, and entry 2 fails
            // because it should be (0,1).
            if (index >= so->FTiles.size() || so->FTiles[index]->XIndex != x || so->FTiles[index]->YIndex != y)
                list.Fail(fmt::format("cell ({}, {}) is missing or out of place: FTiles must list all {} x {} "
                                      "cells in row order (entry {} has to be that cell)",
                                      x, y, width, height, index));
        }
    }
    // The loop above looks at the first width * height entries only; surplus ones, such as a
    // repeated last cell, are caught here.
    if (so->FTiles.size() != static_cast<size_t>(width * height))
        list.Fail(fmt::format("holds {} entries for a {} x {} board", so->FTiles.size(), width, height));
    for (size_t i = 0; i < entries.size(); ++i) {
        // Entries and cells were added in step, so index i means the same cell in both lists.
        FTile& tile = *so->FTiles[i];
        tile.LocalPos = LatticePoint(*so, tile.XIndex, tile.YIndex); // a cell without LocalPos sits on the lattice
        // An axis left out of LocalPos keeps its lattice value.
        if (std::optional<json::Reader> local = entries[i].Find("LocalPos")) {
            tile.LocalPos.x = ReadCoordinate(*local, "x", tile.LocalPos.x);
            tile.LocalPos.y = ReadCoordinate(*local, "y", tile.LocalPos.y);
            tile.LocalPos.z = ReadCoordinate(*local, "z", tile.LocalPos.z);
        } else if (std::abs(tile.LocalPos.x) > kMaxCoordinate || std::abs(tile.LocalPos.z) > kMaxCoordinate) {
            entries[i].Fail(fmt::format("the cell stands on the lattice at ({}, {}), beyond {} units of the origin",
                                        tile.LocalPos.x, tile.LocalPos.z, kMaxCoordinate));
        }
        // The painter's mark; a layout written without it follows IsActive.
        const FillType mark = static_cast<FillType>(entries[i].Get<int32_t>(
            "_filledType", static_cast<int32_t>(tile.IsActive ? FillType::Fill : FillType::Empty),
            static_cast<int32_t>(FillType::Empty), static_cast<int32_t>(FillType::Fill)));
        // MarkTile also overwrites IsActive from the mark, so the value read from the layout is
        // saved and put back. A cell with IsActive true and _filledType 0 stays active while
        // marked Empty.
        bool active = tile.IsActive;
        tile.MarkTile(mark);
        tile.IsActive = active;
    }
    if (so->ActiveCount() == 0) r.Fail("no cell is active; a board needs at least one active cell");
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

// Only the occupant handles are reset; active flags, marks and positions stay, so the layout can
// be played again.
void FGridSo::ClearOccupants() {
    for (const auto& t : FTiles)
        t->ClearTile();
}

// Does not validate: a hole outside the rectangle matches no cell, a repeated one changes nothing,
// and a zero or negative side gives a board without cells.
std::shared_ptr<FGridSo> FGridSo::Rectangle(int32_t width, int32_t height, std::span<const glm::ivec2> holes,
                                            float size, std::optional<float> xOffset, std::optional<float> yOffset) {
    auto so = std::make_shared<FGridSo>();
    so->Size = size;
    so->XOffset = xOffset.value_or(CentredOffset(width, size));
    so->YOffset = yOffset.value_or(CentredOffset(height, size));
    so->FTiles.reserve(static_cast<size_t>(std::max(0, width * height)));
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            bool hole =
                std::any_of(holes.begin(), holes.end(), [&](const glm::ivec2& h) { return h.x == x && h.y == y; });
            so->FTiles.push_back(std::make_shared<FTile>(x, y, LatticePoint(*so, x, y), !hole));
        }
    }
    return so;
}

// Writes the full form whatever the layout was read from, using the keys FromFullForm reads.
// IsActive and the mark are both written because they may differ. The name is left out, since it
// comes from the source passed at load.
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
    return FromJson(json::Reader(j), source);
}

std::shared_ptr<FGridSo> FGridSo::FromJson(const json::Reader& r, std::string_view source) {
    try {
        if (!r.IsObject()) r.Expected("a board object");
        // Tested first, so a document that carries both forms is read as a full layout.
        if (r.Has("FTiles")) return FromFullForm(r, source);
        // One of the two keys is enough to enter, so that a lone width gets the message asking for
        // both.
        if (r.Has("width") || r.Has("height")) return FromShortForm(r, source);
        r.Fail("neither \"FTiles\" (a full layout) nor \"width\"/\"height\" (a short layout) is given");
    } catch (const json::ReadError& e) {
        Error(source, e.what());
    }
    return nullptr;
}

} // namespace Main::Scripts::Grid
