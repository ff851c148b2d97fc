#include "game/board/MatchManager.h"

#include <algorithm>
#include <limits>

#include "engine/EngineLocal.h"
#include "engine/base/Log.h"
#include "engine/scene/Container.h"
#include "engine/scene/Scene.h"
#include "game/analytics/LevelRemote.h"
#include "game/board/BoardEvents.h"
#include "game/board/FGrid.h"
#include "game/board/FTile.h"
#include "game/board/Level.h"
#include "game/board/OutOfRoomOffer.h"
#include "game/board/Ring.h"
#include "game/board/RingHolder.h"

using Main::Scripts::Board::BoardEvents;
using Main::Scripts::Grid::FGrid;
using Main::Scripts::Grid::FTile;
using Main::Scripts::RingHolders::RingHolder;
using Main::Scripts::Utilities::MatchColor;

namespace {

constexpr size_t kNoCell = std::numeric_limits<size_t>::max();

// The outermost ring at a holder's start or end, or null: no rings, or a ring destroyed elsewhere
// (it shows no colour, as the holder's own HasViableColor treats it).
const Ring* FirstRing(const RingHolder& h) { return h.Rings.empty() ? nullptr : h.Rings.front().get(); }
const Ring* LastRing(const RingHolder& h) { return h.Rings.empty() ? nullptr : h.Rings.back().get(); }

glm::ivec2 CellOf(const RingHolder& h) {
    const FTile* cell = h.PlacedCell();
    return cell ? glm::ivec2{cell->XIndex, cell->YIndex} : glm::ivec2{-1, -1};
}

} // namespace

void MatchManager::Awake() {
    // The failure check listens from the start, so every MatchEnd reaches it.
    _matchEndListener = MatchEnd.Add([this] { OnMatchEnd(); }, this);
}

void MatchManager::OnDestroy() { MatchEnd.RemoveAll(this); }

void MatchManager::OnInject(engine::Container& container) {
    _fGrid = container.Resolve<FGrid>("MatchManager");
    _level = container.Resolve<Main::Scripts::Managers::Level>("MatchManager");
}

int32_t MatchManager::MinAmountToBlast() const {
    if (auto* level = _level.get()) return level->MinAmountToBlast();
    static engine::EngineLocal<bool> logged = false;
    if (!logged) {
        logged = true;
        engine::Log::Error("MatchManager has no level; the blast threshold falls back to the parameters' initial value");
    }
    return Main::Remotes::Level_Remote::LevelRemote{}.SameColorAmountToBlast;
}

MatchManager::Ends MatchManager::Ends::Of(const RingHolder& holder) {
    Ends e;
    e.matchable = true;
    e.hasRings = !holder.Rings.empty();
    if (!e.hasRings) return e;
    const auto& tips = holder.Tips();
    const Ring* first = FirstRing(holder);
    const Ring* last = LastRing(holder);
    // An end shows a colour when it is open and its outermost ring is there.
    e.startOpen = tips.StartOpen() && first;
    e.endOpen = tips.EndOpen() && last;
    if (first) e.first = first->Color;
    if (last) e.last = last->Color;
    return e;
}

bool MatchManager::Ends::Match(const Ends& a, const Ends& b) {
    // An open end of a shows a colour that b accepts (an open end of b showing it).
    if (!a.hasRings || !b.hasRings) return false;
    return (a.startOpen && b.Accepts(a.first)) || (a.endOpen && b.Accepts(a.last));
}

bool MatchManager::HasMatchBetween(const RingHolder& a, const RingHolder& b) {
    return Ends::Match(Ends::Of(a), Ends::Of(b));
}

size_t MatchManager::CellIndex(const FTile& cell) const {
    if (cell.XIndex < 0 || cell.YIndex < 0 || cell.XIndex >= _scanWidth) return kNoCell;
    const size_t index =
        static_cast<size_t>(cell.YIndex) * static_cast<size_t>(_scanWidth) + static_cast<size_t>(cell.XIndex);
    return index < _inTempCellList.size() ? index : kNoCell;
}

void MatchManager::Check(bool fromInput) {
    if (fromInput) _newObjPlaced = true;
    ++_scanCount;
    StartScanLists();
    CheckPossibleMerge();
}

size_t MatchManager::FindPossibleMerges() {
    StartScanLists();
    GrowChains();
    return allMergeList.size();
}

void MatchManager::GrowChains() {
    // Every cell's holder is read once (CheckMatchable caches it on the cell); the chain search
    // then looks at these values only, so the scan costs a constant per cell.
    _cells.assign(_tempCellList.size(), nullptr);
    _ends.assign(_tempCellList.size(), Ends{});
    for (size_t i = 0; i < _tempCellList.size(); ++i) {
        FTile* cell = _tempCellList[i].get();
        _cells[i] = cell;
        if (cell && cell->CheckMatchable()) _ends[i] = Ends::Of(*cell->_rh.get());
    }
    // Over a copy: growing a chain takes its bases out of the scan's list.
    _growCells.assign(_tempCellList.begin(), _tempCellList.end());
    for (const auto& cell : _growCells)
        if (FTile* c = cell.get()) GetPossibleMerge(*c, nullptr);
}

void MatchManager::StartScanLists() {
    allMergeList.clear();
    _tempCellList.clear();
    _tempGonnaMergeCellList.clear();
    _scanWidth = 0;
    FGrid* grid = _fGrid.get();
    if (grid && grid->Initialized()) {
        const auto& cells = grid->FGridSoTiles();
        _scanWidth = grid->width();
        _scanHeight = grid->height();
        _tempCellList.reserve(cells.size());
        for (const auto& cell : cells)
            _tempCellList.emplace_back(cell.get());
    }
    _cells.clear();
    _ends.clear();
    // Membership of the two scan lists is kept as per-cell marks (row-order index), so the scan
    // costs a constant per cell instead of a list search per look-up.
    _inTempCellList.assign(_tempCellList.size(), 1);
    _inGonnaMergeCellList.assign(_tempCellList.size(), 0);
}

void MatchManager::CheckPossibleMerge() { CheckPossibleMergeTask(); }

void MatchManager::GetPossibleMerge(FTile& baseCell, Merges* chain) {
    // Depth first in pre-order, with an explicit stack: a cell's own work (its group, its marks)
    // is done when it is visited, before any of its givers, exactly as a recursion would do it,
    // without a stack frame per cell of a long chain.
    _growStack.clear();
    _growStack.push_back(&baseCell);
    while (!_growStack.empty()) {
        FTile* base = _growStack.back();
        _growStack.pop_back();
        const size_t bi = CellIndex(*base);
        if (bi == kNoCell || !_inTempCellList[bi] || bi >= _ends.size() || !_ends[bi].matchable) continue;

        // The matched neighbours (FTile::GetMatchedNeighbors) from the scan's values.
        cachedNbsList.clear();
        for (const glm::ivec2& d : Main::Scripts::Grid::kNeighbourOffsets) {
            const int32_t nx = base->XIndex + d.x;
            const int32_t ny = base->YIndex + d.y;
            if (nx < 0 || ny < 0 || nx >= _scanWidth || ny >= _scanHeight) continue;
            const size_t ni = static_cast<size_t>(ny) * static_cast<size_t>(_scanWidth) + static_cast<size_t>(nx);
            if (ni >= _ends.size() || !_ends[ni].matchable || !Ends::Match(_ends[bi], _ends[ni])) continue;
            cachedNbsList.push_back(_cells[ni]);
        }
        MergeGroup group;
        group.BaseCell = engine::Handle<FTile>(base);
        for (FTile* n : cachedNbsList) {
            const size_t ni = CellIndex(*n);
            if (ni != kNoCell && _inTempCellList[ni] && !_inGonnaMergeCellList[ni])
                group.GonnaMergeCells.emplace_back(n);
        }
        if (group.GonnaMergeCells.empty()) continue;

        if (!chain) {
            allMergeList.push_back(engine::MakePooledShared<Merges>());
            chain = allMergeList.back().get();
        }
        _inTempCellList[bi] = 0;
        for (const auto& giver : group.GonnaMergeCells) {
            _inGonnaMergeCellList[CellIndex(*giver.get())] = 1;
            _tempGonnaMergeCellList.push_back(giver);
        }
        for (auto it = group.GonnaMergeCells.rbegin(); it != group.GonnaMergeCells.rend(); ++it)
            _growStack.push_back(it->get());
        chain->MergeList.push_back(std::move(group));
    }
}

engine::Task<> MatchManager::CheckPossibleMergeTask() {
    GrowChains();

    const engine::PooledVector<std::shared_ptr<Merges>> chains(allMergeList.begin(), allMergeList.end());
    for (size_t i = chains.size(); i-- > 0;) {
        if (!_isMerging) _merging.reset();
        if (_merging) {
            engine::Task<> running = *_merging;
            co_await running;
            // Only when no other scan has started a chain meanwhile.
            if (!_merging) {
                _isMerging = false;
                _merging = MergeAction(chains[i]);
            }
        }
        if (!_merging) _merging = MergeAction(chains[i]);
    }
    // A slot that still holds a chain which has already finished counts as empty: nothing is
    // playing, so the board has settled.
    const bool nothingPlaying = !_merging || _merging->IsCompleted();
    if (nothingPlaying && chains.empty()) {
        // The board is at rest: a hammer mark made after the last sweep had looked (in the frame
        // before its chain let go) is carried out now, before the failure check counts free cells.
        if (FGrid* grid = _fGrid.get()) {
            grid->DestroyMarkedHolders();
            grid->ChainEnded();
        }
        BoardEvents::MatchEnd->Invoke();
        MatchEnd.Invoke();
    }
}

engine::Task<> MatchManager::MergeAction(std::shared_ptr<Merges> chain) {
    if (_isMerging) co_return;
    _isMerging = true;
    // The groups found last (farthest from the root) play first.
    std::reverse(chain->MergeList.begin(), chain->MergeList.end());
    const engine::PooledVector<MergeGroup> groups = chain->MergeList;
    for (const MergeGroup& group : groups) {
        for (const auto& giverCell : group.GonnaMergeCells) {
            FTile* giverTile = giverCell.get();
            FTile* baseTile = group.BaseCell.get();
            RingHolder* giver = giverTile ? giverTile->PlacedRingHolder() : nullptr;
            RingHolder* receiver = baseTile ? baseTile->PlacedRingHolder() : nullptr;
            if (giver && receiver) {
                engine::Task<> step =
                    PlayMatchWithAnim(engine::Handle<RingHolder>(giver), engine::Handle<RingHolder>(receiver));
                co_await step;
            }
            if (_newObjPlaced) {
                // A new placement: sweep and scan afresh after this one pair step.
                if (FGrid* grid = _fGrid.get()) {
                    engine::Task<> sweep = grid->CheckEveryTile(false);
                    co_await sweep;
                }
                _merging.reset();
                _newObjPlaced = false;
                _isMerging = false;
                Check(false);
                co_return;
            }
        }
    }
    if (FGrid* grid = _fGrid.get()) {
        engine::Task<> sweep = grid->CheckEveryTile(false);
        co_await sweep;
    }
    _merging.reset();
    _isMerging = false;
    Check(false);
}

engine::Task<> MatchManager::PlayMatchWithAnim(engine::Handle<RingHolder> a, engine::Handle<RingHolder> b) {
    RingHolder* giver = a.get();
    RingHolder* receiver = b.get();
    if (!giver || !receiver || giver->Rings.empty() || receiver->Rings.empty()) co_return;
    const Ring* first = FirstRing(*giver);
    const Ring* last = LastRing(*giver);
    const MatchColor s = first ? first->Color : MatchColor::Red;
    const MatchColor e = last ? last->Color : MatchColor::Red;
    const bool sOk = first && receiver->HasViableColor(s);
    const bool eOk = last && receiver->HasViableColor(e);
    const auto& tips = giver->Tips();
    bool pass = false;
    MatchColor color = s;
    if (tips.BothOpen() && (sOk || eOk)) {
        pass = true;
        color = sOk ? s : e;
    } else if (tips.StartOpen() && sOk) {
        pass = true;
        color = s;
    } else if (tips.EndOpen() && eOk) {
        pass = true;
        color = e;
    }
    if (!pass) co_return;
    engine::Task<> move = TryMatch(a, b, color);
    co_await move;
}

engine::Task<> MatchManager::TryMatch(engine::Handle<RingHolder> a, engine::Handle<RingHolder> b, MatchColor c) {
    RingHolder* giver = a.get();
    RingHolder* receiver = b.get();
    if (!giver || !receiver || receiver->Rings.empty()) co_return;
    _ringsToTransfer = giver->GetRingsByColor(c);
    RingHolder::RingList run = _ringsToTransfer;
    const Ring* first = FirstRing(*receiver);
    const Ring* last = LastRing(*receiver);
    bool toStart = false;
    if (receiver->Tips().StartOpen() && first && first->Color == c) {
        toStart = true;
    } else if (receiver->Tips().EndOpen() && last && last->Color == c) {
        toStart = false;
    } else {
        co_return;
    }
    BoardEvents::Transfer->Invoke(CellOf(*giver), CellOf(*receiver), c, static_cast<int32_t>(run.size()), toStart);
    engine::Task<> transfer = giver->TransferRings(run, toStart, b);
    co_await transfer;
}

void MatchManager::OnMatchEnd() {
    FGrid* grid = _fGrid.get();
    if (!grid) return;
    int free = 0;
    for (const auto& cell : grid->FGridSoTiles())
        if (cell->IsActive && cell->IsEmpty()) ++free;
    if (free > 0) return;
    auto* level = _level.get();
    if (!level || level->HasEnded()) return;
    // what may still save the level is offered first; without it the level fails now
    if (auto* offer = engine::FindObjectOfType<Main::Scripts::Managers::OutOfRoomOffer>();
        offer && offer->TakeOver(*level))
        return;
    level->FailLevel();
}
