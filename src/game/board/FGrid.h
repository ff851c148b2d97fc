#pragma once
// The board component: a rectangle of square cells in the world's horizontal plane (cell x along
// world X, cell y along world Z), some of them holes. Owns the look-ups every other part of the
// puzzle uses: nearest cell to a point, neighbours, footprints, shape of a cell's surroundings.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/EngineLocal.h"
#include "engine/base/Event.h"
#include "engine/base/Pool.h"
#include "engine/scene/Component.h"
#include "engine/schedule/Task.h"
#include "game/board/FGridSo.h"
#include "game/board/FTile.h"
#include "game/framework/RingPooler.h"

class MatchManager;
namespace Main::Scripts::RingHolders {
class RingHolder;
class RingHolderGenerator;
} // namespace Main::Scripts::RingHolders
namespace Main::Scripts::UI {
class LevelProgressBar;
}

namespace Main::Scripts::Grid {

/// Which sides of a cell have active neighbours; for three sides the name gives the open one.
enum class ShapeInfo : int32_t {
    None = 0,
    FourInside = 1,
    ThreeInsideEast = 2,
    ThreeInsideWest = 3,
    ThreeInsideNorth = 4,
    ThreeInsideSouth = 5,
    TwoInsideNorthEast = 6,
    TwoInsideNorthWest = 7,
    TwoInsideSouthEast = 8,
    TwoInsideSouthWest = 9,
    OneInsideEast = 10,
    OneInsideWest = 11,
    OneInsideNorth = 12,
    OneInsideSouth = 13,
    TwoInsideVertical = 14,
    TwoInsideHorizontal = 15,
};

/// The four neighbours in the order every walk by direction uses: east, west, north (+y, world +Z),
/// south. No diagonals.
inline constexpr std::array<glm::ivec2, 4> kNeighbourOffsets = {glm::ivec2{1, 0}, glm::ivec2{-1, 0},
                                                                glm::ivec2{0, 1}, glm::ivec2{0, -1}};

/// The grid's cells indexed [x, y]. Walking it goes x outer, y inner.
class FTileArray {
public:
    FTileArray() = default;
    FTileArray(int32_t width, int32_t height);
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    /// The cell at [x, y], or null outside the array.
    FTile* operator()(int32_t x, int32_t y) const;
    /// The owning pointer of the cell at [x, y], or null outside.
    std::shared_ptr<FTile> Shared(int32_t x, int32_t y) const;
    void Set(int32_t x, int32_t y, std::shared_ptr<FTile> tile);

private:
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<std::shared_ptr<FTile>> cells_; // [x * height + y]
};

/// A candidate of the search over several grids: a cell and its distance |dx| + |dz|.
struct FTileData {
    Grid::FTile* FTile = nullptr;
    float DeltaXY = 0.0f;
};

class FGrid : public engine::Component {
public:
    /// The result of a footprint look-up: the cells in the order of the offsets; entries after the
    /// first missing cell stay null.
    struct FTilesInfo {
        bool AllTilesExists = false;
        std::vector<FTile*> FTiles;
        /// The cells as the occupant interface takes them (only meaningful when all exist).
        std::vector<IPlaceableTile*> AsPlaceable() const;
    };

    /// One pop: a blast animation per ring, how many rings it counts toward the goal, and the one
    /// ring that flies to the progress bar.
    struct PopRingsData {
        engine::PooledVector<engine::Task<>> Tasks;
        int32_t RingCount = 0;
        engine::Handle<Ring> UIRing;
    };
    using RingHolder = RingHolders::RingHolder;
    using RingList = engine::PooledVector<engine::Handle<Ring>>;

    FGrid() = default;
    explicit FGrid(std::shared_ptr<FGridSo> fGridSo) : _fGridSo(std::move(fGridSo)) {}
    /// A copy takes the authored settings; its cells, listeners and load state are its own.
    FGrid(const FGrid& other);

    /// Raised by an occupant's Place once for each cell it takes.
    engine::Event<IPlaceableObject&, IPlaceableTile&> OnObjectPlacedOnTileInGrid;
    /// Raised by an occupant's Remove once for each cell it leaves.
    engine::Event<IPlaceableObject&, IPlaceableTile&> OnObjectRemovedOnTileInGrid;
    /// Raised when a grid has finished loading its layout.
    static inline engine::EngineLocal<engine::Event<FGrid&>> OnFGridInitialized;

    /// Loads the layout asset (runs when the grid starts): shares the asset's cells, points each of
    /// them at this grid, then raises OnFGridInitialized. A missing or incomplete asset is logged
    /// and the grid stays uninitialised.
    void LoadGridSo();

    /// The cell at [x, y]; an index outside logs "X index out of range" / "Y index out of range".
    FTile* GetFTile(int32_t x, int32_t y) const;
    /// The cell at (cell + (dx, dy)) of the cell's own grid, null outside the rectangle. Holes are
    /// returned like any cell.
    FTile* GetTile(const FTile& cell, int32_t dx, int32_t dy) const;
    /// False outside the rectangle, else that cell's IsActive.
    bool GetTileActive(const FTile& cell, int32_t dx, int32_t dy) const;
    bool TileExists(int32_t x, int32_t y) const;

    /// The nearest cell to a world point: rounded halves to even, clamped to the rectangle, so a
    /// point off the board maps to a border cell. Activity and occupancy are the caller's to test.
    /// Null only before the grid has loaded.
    FTile* GetNearestFTileOnFGrid(const glm::vec3& position) const;
    /// The same cell, or null when it lies farther than `threshold` (3-D distance) from the point;
    /// a distance equal to the threshold still gives the cell.
    FTile* GetNearestFTileOnFGrid(const glm::vec3& position, float threshold) const;
    /// The nearest cell's (x, y) plus each offset, in order; stops at the first cell outside.
    FTilesInfo GetNearestFTileAndOthersOnFGrid(const glm::vec3& position, std::span<const glm::ivec2> offsets) const;

    void ClearTile(FTile& cell) { cell.ClearTile(); }
    /// Clears the occupant of every cell of the layout asset: the end of a level leaves the asset
    /// empty for the next load.
    void ResetFGridSoTiles();

    /// Classifies the cell by its active neighbours; an isolated cell logs "This Case Should Not
    /// Happen" and gives None.
    ShapeInfo FindShape(const FTile& cell);

    // ---- pop and blast (FGridPop.cpp) ----
    /// The sweep after every chain: cells x outer, y inner; each holder's blasts finish before the
    /// next holder is looked at. Hammer-marked holders are destroyed, emptied holders removed; a
    /// holder held back by a neighbour that the sweep then removed is looked at again at the end.
    engine::Task<> CheckEveryTile(bool onMergeCompleted);
    /// Destroys every hammer-marked holder still standing on a cell (DestroyRingHolder) and notes
    /// the cells freed, when asked to.
    void DestroyMarkedHolders(engine::PooledVector<glm::ivec2>* freed = nullptr);
    /// Blasts every colour (in enumeration order) of which the holder has at least minAmount rings,
    /// unless a neighbour can still exchange with it; then the progress bar advances colour by
    /// colour, each step 100 ms after that colour's blasts ended.
    engine::Task<> TryPop(engine::Handle<RingHolder> holder, int32_t minAmount, bool onMergeCompleted);
    /// Starts the blast of the given rings of a holder (completes at once). The ring flying to the
    /// bar is the holder's first ring when the list starts with it, else the list's last ring.
    PopRingsData Pop(const RingList& rings, RingHolder& holder);
    /// Starts the blast of every ring of a holder, re-parented under the ring pool so that the
    /// holder's destruction spares them; the last ring flies to the bar.
    PopRingsData PopAllRings(RingHolder& holder);
    /// One ring swells and bursts; it goes back to its pool afterwards.
    engine::Task<> BlastRingTask(engine::Handle<Ring> ring, engine::Handle<RingHolder> holder);
    /// The same, but the ring stays out for its flight to the progress bar.
    engine::Task<> BlastRingTaskToUI(engine::Handle<Ring> ring, engine::Handle<RingHolder> holder);
    /// The hammer (and hammer-marked holders in the sweep): frees the cell, blasts every ring (they
    /// count toward the goal), destroys the holder.
    engine::Task<> DestroyRingHolder(engine::Handle<RingHolder> holder);
    /// Destructions (DestroyRingHolder) still running: blasting, waiting, or reporting to the bar.
    int32_t DestructionsUnderWay() const { return _destructionsUnderWay; }
    /// Colours blasted by sweeps since merge resolution last came to rest (ChainEnded).
    int32_t ChainBlasts() const { return _chainBlasts; }
    /// Merge resolution has come to rest: the next blast starts a new chain.
    void ChainEnded() { _chainBlasts = 0; }
    /// Removes a holder at once, without blasting: frees its cell and destroys it with whatever
    /// rings it still carries. fromRH has no effect.
    void TryDestroyRingHolder(RingHolder* holder, bool fromRH);

    // ---- injected collaborators ----
    engine::Handle<RingHolders::RingHolderGenerator> _ringHolderGenerator;
    engine::Handle<MatchManager> _matchManager;
    engine::Handle<RingPooler> _ringPooler;
    engine::Handle<UI::LevelProgressBar> _levelProgressBar;

    bool Initialized() const { return _fGridInitialized; }
    const FTileArray& Tiles() const { return _tiles; }
    /// The asset's cell list itself, in row order.
    const std::vector<std::shared_ptr<FTile>>& FGridSoTiles() const;
    /// (XOffset, 0, YOffset): world X and world Z.
    glm::vec3 _offset() const { return {_xOffset, 0.0f, _yOffset}; }

    const std::shared_ptr<FGridSo>& fGridSo() const { return _fGridSo; }
    void SetFGridSo(std::shared_ptr<FGridSo> fGridSo) { _fGridSo = std::move(fGridSo); }
    float size() const { return _size; }
    int32_t width() const { return _width; }
    int32_t height() const { return _height; }
    bool drawOnGizmos() const { return _drawOnGizmos; }
    float scaleOnGizmos() const { return _scaleOnGizmos; }

    // ---- Authoring (board editor) ----
    /// Sets the lattice that InitializeGrid builds.
    void SetLattice(int32_t width, int32_t height, float size, float xOffset, float yOffset);
    /// A fresh width × height array of inactive cells on the lattice; marks the grid initialised.
    void InitializeGrid();
    /// Writes the cells back into the asset in row order, with Size, XOffset and YOffset.
    void SaveGridSo();
    /// An empty array; the grid is no longer initialised.
    void ClearGrid();

protected:
    void Start() override { LoadGridSo(); }
    // The grid listens to its own occupancy events so that they always have a listener.
    void OnEnable() override;
    void OnDisable() override;
    void OnInject(engine::Container& container) override;

private:
    float _size = 1.0f;
    int32_t _width = 0;
    int32_t _height = 0;
    float _xOffset = 0.0f;
    float _yOffset = 0.0f;
    bool _drawOnGizmos = true;
    float _scaleOnGizmos = 0.1f;
    FTileArray _tiles;
    bool _fGridInitialized = false;
    std::shared_ptr<FGridSo> _fGridSo;
    // scratch results of the last FindShape
    bool _leftClear = false;
    bool _rightClear = false;
    bool _forwardClear = false;
    bool _backClear = false;
    std::vector<FTile*> _nbs;
    std::vector<PopRingsData> _popRingsDataList;
    PopRingsData _popRingsData;
    int32_t _destructionsUnderWay = 0;
    int32_t _chainBlasts = 0;

    glm::ivec2 NearestIndex(const glm::vec3& position) const;
    /// The merge manager whose level gives the blast threshold (logged when there is none).
    MatchManager* SweepMatchManager() const;
    /// The holder has a colour to blast but a neighbour can still exchange with it.
    bool WaitsForNeighbour(RingHolder& holder, int32_t minAmount, bool onMergeCompleted);
};

} // namespace Main::Scripts::Grid
