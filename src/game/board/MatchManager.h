#pragma once
// Merge resolution. After every placement (and every move or swap of the move-swap power-up) the
// manager scans the whole board for neighbouring holders whose open ends show the same colour,
// groups them into chains and plays the chains one at a time, last found first: rings of one colour
// jump from holder to holder towards each chain's root. After each chain the board is swept for
// blasts and scanned again, until nothing can pass rings any more; then MatchEnd is raised, and a
// board without a free cell fails the level.
//
// Exclusion between chains is the single _merging slot and _isMerging alone. Several scans may be
// waiting at once (every chain ends with a fresh scan); a waiting scan starts its next chain only if
// nothing else runs when it wakes, and every pair step re-checks its holders before it moves a ring.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/base/Event.h"
#include "engine/base/Object.h"
#include "engine/scene/Singleton.h"
#include "engine/schedule/Task.h"
#include "game/board/MatchColor.h"
#include "game/board/Merges.h"

namespace Main::Scripts::Grid {
class FGrid;
class FTile;
} // namespace Main::Scripts::Grid
namespace Main::Scripts::Managers {
class Level;
}
namespace Main::Scripts::RingHolders {
class RingHolder;
}
class Ring;

class MatchManager : public engine::Singleton<MatchManager> {
public:
    using FTile = Main::Scripts::Grid::FTile;
    using RingHolder = Main::Scripts::RingHolders::RingHolder;
    using MatchColor = Main::Scripts::Utilities::MatchColor;

    MatchManager() = default;
    /// A copy starts idle, with no chains and no listeners.
    MatchManager(const MatchManager& other) : engine::Singleton<MatchManager>(other) {}

    /// Raised when a scan finds nothing to merge and no chain is playing.
    engine::Event<> MatchEnd;
    /// The chains of the latest scan, in order of discovery (shared with the scans that play them).
    std::vector<std::shared_ptr<Merges>> allMergeList;

    // ---- injected collaborators ----
    engine::Handle<Main::Scripts::Grid::FGrid> _fGrid;
    engine::Handle<Main::Scripts::Managers::Level> _level;

    /// A chain is being played.
    bool IsMerging() const { return _isMerging; }
    /// The latest scan was started by a placement (only a chain clears it).
    bool NewObjPlaced() const { return _newObjPlaced; }
    /// The level's blast threshold.
    int32_t MinAmountToBlast() const;

    /// Starts a scan of the whole board; fromInput for a player's placement or a move-swap.
    void Check(bool fromInput = false);
    /// The scan proper: finds the chains, then plays them from the last to the first, each after the
    /// one before has finished. Runs on across frames.
    void CheckPossibleMerge();
    /// Grows a chain from a cell (depth first); with no chain given, a new chain is appended to
    /// allMergeList when the cell has takers.
    void GetPossibleMerge(FTile& baseCell, Merges* chain);
    /// Plays one chain, groups found last first; ends with a sweep and a fresh scan.
    engine::Task<> MergeAction(std::shared_ptr<Merges> chain);
    /// One pair step: a passes one run of rings to b, if it still can.
    engine::Task<> PlayMatchWithAnim(engine::Handle<RingHolder> a, engine::Handle<RingHolder> b);
    /// a passes its run of colour c at an open end onto b's end that shows c (b's start first).
    engine::Task<> TryMatch(engine::Handle<RingHolder> a, engine::Handle<RingHolder> b, MatchColor c);
    /// Whether two holders can pass rings: an open end of one and an open end of the other show the
    /// same colour. Symmetric; false when either has no rings.
    static bool HasMatchBetween(const RingHolder& a, const RingHolder& b);
    /// The failure check on every MatchEnd: a board without a free active cell fails the level.
    void OnMatchEnd();

    /// The chain search of a scan alone, without playing anything: fills allMergeList afresh from
    /// the board as it stands and returns the number of chains (tools, tests, benchmarks).
    size_t FindPossibleMerges();

    /// Number of scans started so far (tools and tests).
    int64_t ScanCount() const { return _scanCount; }

protected:
    void Awake() override;
    void OnDestroy() override;
    void OnInject(engine::Container& container) override;

private:
    engine::Task<> CheckPossibleMergeTask();
    /// A fresh allMergeList and scan lists over every cell in row order.
    void StartScanLists();
    /// GetPossibleMerge from every cell of the scan's list, in row order.
    void GrowChains();
    /// Marks for the cells of the current scan, indexed y × width + x of the layout: still a
    /// candidate base (the _tempCellList of the scan), already taken as a giver.
    size_t CellIndex(const FTile& cell) const;

    std::vector<engine::Handle<FTile>> _tempCellList;
    std::vector<engine::Handle<FTile>> _growCells; // the scan list as it was when the chains began to grow
    std::vector<uint8_t> _inTempCellList;
    std::vector<engine::Handle<FTile>> _tempGonnaMergeCellList;
    std::vector<uint8_t> _inGonnaMergeCellList;
    int32_t _scanWidth = 0;
    bool _newObjPlaced = false;
    std::optional<engine::Task<>> _merging;
    bool _isMerging = false;
    /// What the scan needs of a cell's holder, read once per cell and scan: the colours its open
    /// ends show (startOpen / endOpen: that end is open and a ring stands there).
    struct Ends {
        bool matchable = false;
        bool hasRings = false;
        bool startOpen = false;
        bool endOpen = false;
        MatchColor first = MatchColor::Red;
        MatchColor last = MatchColor::Red;
        static Ends Of(const RingHolder& holder);
        bool Accepts(MatchColor c) const { return (startOpen && first == c) || (endOpen && last == c); }
        static bool Match(const Ends& a, const Ends& b);
    };
    std::vector<Ends> _ends;
    std::vector<FTile*> _cells;
    int32_t _scanHeight = 0;
    std::vector<FTile*> cachedNbsList;
    engine::PooledVector<engine::Handle<Ring>> _ringsToTransfer;
    std::vector<FTile*> _growStack;
    int64_t _scanCount = 0;
    uint64_t _matchEndListener = 0;
};
