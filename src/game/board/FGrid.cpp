/*
 * Builds the board's cell array, from a layout asset or fresh from lattice settings, and answers
 * look-ups on it. World points become indices through NearestIndex, which the nearest-cell and
 * footprint look-ups share; neighbour look-ups start from a cell's own indices instead. Loaded
 * cells are shared with the asset, so a change to a cell shows in both. The asset lists cells row
 * by row while FTileArray stores them column by column, so loading and saving convert between the
 * two orders.
 */
#include "game/board/FGrid.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "engine/base/Log.h"
#include "engine/base/Math.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace Main::Scripts::Grid {

// ---------------------------------------------------------------- FTileArray

FTileArray::FTileArray(int32_t width, int32_t height)
    : width_(std::max(0, width)), height_(std::max(0, height)), cells_(static_cast<size_t>(width_ * height_)) {}

// Both coordinates are tested before the index is formed: with height 5, cell (2, 3) sits at 13,
// but an unchecked (2, 5) would give 15, which is cell (3, 0).
FTile* FTileArray::operator()(int32_t x, int32_t y) const {
    if (x < 0 || x >= width_ || y < 0 || y >= height_) return nullptr;
    return cells_[static_cast<size_t>(x * height_ + y)].get();
}

std::shared_ptr<FTile> FTileArray::Shared(int32_t x, int32_t y) const {
    if (x < 0 || x >= width_ || y < 0 || y >= height_) return nullptr;
    return cells_[static_cast<size_t>(x * height_ + y)];
}

void FTileArray::Set(int32_t x, int32_t y, std::shared_ptr<FTile> tile) {
    if (x < 0 || x >= width_ || y < 0 || y >= height_) return;
    cells_[static_cast<size_t>(x * height_ + y)] = std::move(tile);
}

// Nulls are dropped, so after a failed look-up the result is shorter than the offsets and its
// positions need not match them.
std::vector<IPlaceableTile*> FGrid::FTilesInfo::AsPlaceable() const {
    std::vector<IPlaceableTile*> out;
    out.reserve(FTiles.size());
    for (FTile* t : FTiles)
        if (t) out.push_back(t);
    return out;
}

// ---------------------------------------------------------------- FGrid

FGrid::FGrid(const FGrid& other)
    : engine::Component(other), _size(other._size), _width(other._width), _height(other._height),
      _xOffset(other._xOffset), _yOffset(other._yOffset), _drawOnGizmos(other._drawOnGizmos),
      _scaleOnGizmos(other._scaleOnGizmos), _fGridSo(other._fGridSo) {}

void FGrid::OnEnable() {
    OnObjectPlacedOnTileInGrid.Add([](IPlaceableObject&, IPlaceableTile&) {}, this);
    OnObjectRemovedOnTileInGrid.Add([](IPlaceableObject&, IPlaceableTile&) {}, this);
}

void FGrid::OnDisable() {
    OnObjectPlacedOnTileInGrid.RemoveAll(this);
    OnObjectRemovedOnTileInGrid.RemoveAll(this);
}

void FGrid::LoadGridSo() {
    // Cleared first, so that either early return below leaves the grid uninitialised even if an
    // earlier load had succeeded.
    _fGridInitialized = false;
    if (!_fGridSo) {
        engine::Log::Error(fmt::format("FGrid on '{}' has no layout asset (FGridSo); the board stays empty",
                                       gameObject().name()));
        return;
    }
    const FGridSo& so = *_fGridSo;
    const int32_t width = so.XAmount();
    const int32_t height = so.YAmount();
    // The list is read by index, so an incomplete one would put cells in the wrong places.
    if (so.FTiles.size() != static_cast<size_t>(width * height)) {
        engine::Log::Error(fmt::format("FGrid on '{}': layout \"{}\" holds {} cells for a {} x {} board; not loaded",
                                       gameObject().name(), so.name, so.FTiles.size(), width, height));
        return;
    }
    // The lattice and cells are replaced only once the layout has passed the check; a refused one
    // leaves the previous values in place.
    _size = so.Size;
    _xOffset = so.XOffset;
    _yOffset = so.YOffset;
    _width = width;
    _height = height;
    _tiles = FTileArray(_width, _height);
    for (int32_t y = 0; y < _height; ++y) {
        for (int32_t x = 0; x < _width; ++x) {
            // Row order in the list: on a board 4 wide and 3 high, cell (1, 2) is entry 2 * 4 + 1
            // = 9, while FTileArray keeps it at 1 * 3 + 2 = 5.
            const std::shared_ptr<FTile>& tile = so.FTiles[static_cast<size_t>(y * _width + x)];
            _tiles.Set(x, y, tile);
            tile->FGrid = engine::Handle<FGrid>(this);
        }
    }
    _fGridInitialized = true;
    // Raised last, so listeners find the cells linked to this grid and Initialized() true.
    OnFGridInitialized->Invoke(*this);
}

FTile* FGrid::GetFTile(int32_t x, int32_t y) const {
    if (x < 0 || x >= _tiles.width()) {
        engine::Log::Error("X index out of range");
        return nullptr;
    }
    if (y < 0 || y >= _tiles.height()) {
        engine::Log::Error("Y index out of range");
        return nullptr;
    }
    return _tiles(x, y);
}

// Indices go to the array unlogged, unlike GetFTile, because stepping off the edge is normal when
// a border cell's neighbours are read. A cell without a grid is looked up in this one.
FTile* FGrid::GetTile(const FTile& cell, int32_t dx, int32_t dy) const {
    const FGrid* grid = cell.FGrid.get();
    if (!grid) grid = this;
    return grid->_tiles(cell.XIndex + dx, cell.YIndex + dy);
}

bool FGrid::GetTileActive(const FTile& cell, int32_t dx, int32_t dy) const {
    const FTile* tile = GetTile(cell, dx, dy);
    return tile && tile->IsActive;
}

bool FGrid::TileExists(int32_t x, int32_t y) const { return x >= 0 && x < _width && y >= 0 && y < _height; }

// Inverts the cell positions of InitializeGrid, using the grid's position but not its rotation or
// scale. With origin 0, offset -3, size 2 and width 4, world x 0.8 gives 1.9 and so column 2;
// world x 10 gives 6.5, rounds to 6 and is clamped to 3. Width and height must be at least 1,
// since std::clamp needs a lower bound no greater than the upper; callers return early on an empty
// array.
glm::ivec2 FGrid::NearestIndex(const glm::vec3& position) const {
    const glm::vec3 origin = transform().position();
    const float u = (position.x - (origin.x + _xOffset)) / _size;
    const float v = (position.z - (origin.z + _yOffset)) / _size;
    const int32_t x = std::clamp(engine::Mathf::RoundToInt(u), 0, _width - 1);
    const int32_t y = std::clamp(engine::Mathf::RoundToInt(v), 0, _height - 1);
    return {x, y};
}

FTile* FGrid::GetNearestFTileOnFGrid(const glm::vec3& position) const {
    if (_tiles.width() == 0 || _tiles.height() == 0) return nullptr;
    const glm::ivec2 index = NearestIndex(position);
    return _tiles(index.x, index.y);
}

FTile* FGrid::GetNearestFTileOnFGrid(const glm::vec3& position, float threshold) const {
    FTile* tile = GetNearestFTileOnFGrid(position);
    if (!tile) return nullptr;
    // Height counts too: a point 3 across from the cell and 4 above it is 5 away.
    return glm::distance(tile->WorldPos(), position) > threshold ? nullptr : tile;
}

FGrid::FTilesInfo FGrid::GetNearestFTileAndOthersOnFGrid(const glm::vec3& position,
                                                         std::span<const glm::ivec2> offsets) const {
    FTilesInfo info;
    info.FTiles.assign(offsets.size(), nullptr);
    if (_tiles.width() == 0 || _tiles.height() == 0) return info;
    // The base cell is clamped onto the board but the offsets are not. On a 4 x 4 board with base
    // (3, 0), offsets (0, 0) and (1, 0) fill the first entry, leave the second null and keep
    // AllTilesExists false. Holes count as existing.
    const glm::ivec2 base = NearestIndex(position);
    for (size_t i = 0; i < offsets.size(); ++i) {
        const glm::ivec2 cell = base + offsets[i];
        if (!TileExists(cell.x, cell.y)) return info;
        info.FTiles[i] = _tiles(cell.x, cell.y);
    }
    info.AllTilesExists = true;
    return info;
}

// After a load the grid holds these same cells, so the live board is emptied too.
void FGrid::ResetFGridSoTiles() {
    if (_fGridSo) _fGridSo->ClearOccupants();
}

ShapeInfo FGrid::FindShape(const FTile& cell) {
    const bool east = GetTileActive(cell, 1, 0);
    const bool west = GetTileActive(cell, -1, 0);
    const bool north = GetTileActive(cell, 0, 1);
    const bool south = GetTileActive(cell, 0, -1);
    _rightClear = !east;
    _leftClear = !west;
    _forwardClear = !north;
    _backClear = !south;

    // index bits: west 8, east 4, north 2, south 1
    static constexpr std::array<ShapeInfo, 16> kShapes = {
        ShapeInfo::None,                // -
        ShapeInfo::OneInsideSouth,      // s
        ShapeInfo::OneInsideNorth,      // n
        ShapeInfo::TwoInsideVertical,   // n s
        ShapeInfo::OneInsideEast,       // e
        ShapeInfo::TwoInsideSouthEast,  // e s
        ShapeInfo::TwoInsideNorthEast,  // e n
        ShapeInfo::ThreeInsideWest,     // e n s (west open)
        ShapeInfo::OneInsideWest,       // w
        ShapeInfo::TwoInsideSouthWest,  // w s
        ShapeInfo::TwoInsideNorthWest,  // w n
        ShapeInfo::ThreeInsideEast,     // w n s (east open)
        ShapeInfo::TwoInsideHorizontal, // w e
        ShapeInfo::ThreeInsideNorth,    // w e s (north open)
        ShapeInfo::ThreeInsideSouth,    // w e n (south open)
        ShapeInfo::FourInside,          // w e n s
    };
    // Active east and north neighbours give 4 + 2 = 6, TwoInsideNorthEast. The table order depends
    // on these bit values, so change both together.
    const size_t index = (west ? 8u : 0u) | (east ? 4u : 0u) | (north ? 2u : 0u) | (south ? 1u : 0u);
    const ShapeInfo shape = kShapes[index];
    if (shape == ShapeInfo::None) engine::Log::Error("This Case Should Not Happen");
    return shape;
}

const std::vector<std::shared_ptr<FTile>>& FGrid::FGridSoTiles() const {
    // Static, so the returned reference stays valid when there is no asset.
    static const std::vector<std::shared_ptr<FTile>> kNone;
    return _fGridSo ? _fGridSo->FTiles : kNone;
}

// Existing cells keep their old count and positions until InitializeGrid rebuilds the array.
void FGrid::SetLattice(int32_t width, int32_t height, float size, float xOffset, float yOffset) {
    _width = std::max(0, width);
    _height = std::max(0, height);
    _size = size;
    _xOffset = xOffset;
    _yOffset = yOffset;
}

// Replaces the current cells with new ones and, unlike LoadGridSo, does not raise
// OnFGridInitialized.
void FGrid::InitializeGrid() {
    _tiles = FTileArray(_width, _height);
    for (int32_t x = 0; x < _width; ++x) {
        for (int32_t y = 0; y < _height; ++y) {
            const glm::vec3 local{_xOffset + static_cast<float>(x) * _size, 0.0f,
                                  _yOffset + static_cast<float>(y) * _size};
            auto tile = std::make_shared<FTile>(x, y, local, false);
            tile->FGrid = engine::Handle<FGrid>(this);
            _tiles.Set(x, y, std::move(tile));
        }
    }
    _fGridInitialized = true;
}

void FGrid::SaveGridSo() {
    if (!_fGridSo) _fGridSo = std::make_shared<FGridSo>();
    FGridSo& so = *_fGridSo;
    so.Size = _size;
    so.XOffset = _xOffset;
    so.YOffset = _yOffset;
    // Clearing the list does not lose cells loaded from this same asset, because the array still
    // shares ownership of them. The loop then runs y outer, x inner, the order LoadGridSo reads.
    so.FTiles.clear();
    for (int32_t y = 0; y < _tiles.height(); ++y)
        for (int32_t x = 0; x < _tiles.width(); ++x)
            so.FTiles.push_back(_tiles.Shared(x, y));
}

// The lattice settings stay, so InitializeGrid can build the same rectangle again.
void FGrid::ClearGrid() {
    _tiles = FTileArray();
    _fGridInitialized = false;
}

} // namespace Main::Scripts::Grid
