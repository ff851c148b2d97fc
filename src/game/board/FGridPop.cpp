// The grid's pop and blast operations: the sweep after every chain, the pop check of one holder,
// the blast of rings, and the removal of holders (emptied, hammered).
#include <cstdlib>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/base/Log.h"
#include "engine/scene/Container.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Tween.h"
#include "game/board/BoardEvents.h"
#include "game/board/FGrid.h"
#include "game/board/Level.h"
#include "game/board/LevelProgressBar.h"
#include "game/board/MatchManager.h"
#include "game/board/Ring.h"
#include "game/board/RingHolder.h"
#include "game/board/RingHolderGenerator.h"
#include "game/feedback/AudioManager.h"
#include "game/feedback/HapticManager.h"
#include "game/framework/ParticlePooler.h"
#include "game/framework/RingPooler.h"

namespace Main::Scripts::Grid {

namespace {

using CV::Velk::Haptic::HapticType;
using RingHolders::RingHolder;

// A blast: the ring swells for a moment after a short pause, then bursts.
constexpr float kBlastDelay = 0.15f;
constexpr float kBlastDuration = 0.14f;
constexpr float kBlastScale = 1.32f;
// Pause between a colour's last burst and the progress bar's step for it.
constexpr int kProgressStepMs = 100;

void PlaySound(feedback::SoundTag tag) {
    if (auto audio = feedback::AudioManager::Instance()) audio->PlaySound(tag);
}

glm::ivec2 IndexOf(const FTile& cell) { return {cell.XIndex, cell.YIndex}; }

// The moment the swelling ends: the ring leaves its holder (the colour count drops now) and bursts.
void BurstRing(engine::Handle<Ring> ringHandle, engine::Handle<RingHolder> holderHandle) {
    Ring* ring = ringHandle.get();
    if (!ring) return;
    if (RingHolder* holder = holderHandle.get()) holder->RemoveRing(*ring);
    feedback::HapticManager::Haptic(HapticType::SoftImpact);
    if (auto particles = ParticlePooler::Instance())
        particles->Spawn("Blast " + std::string(Utilities::ToString(ring->Color)), ring->transform().position());
    ring->OnRingDisabled.Invoke();
    ring->transform().SetLocalScale(glm::vec3(1.f));
}

engine::Tween StartBlastTween(engine::Handle<Ring> ringHandle, engine::Handle<RingHolder> holderHandle) {
    Ring* ring = ringHandle.get();
    if (!ring) return {};
    engine::Handle<engine::Transform> t(&ring->transform());
    return engine::Tweens::To(
               ring->transform(), [t] { return t ? t->localScale() : glm::vec3(1.f); },
               [t](glm::vec3 v) {
                   if (t) t->SetLocalScale(v);
               },
               glm::vec3(kBlastScale), kBlastDuration)
        .SetDelay(kBlastDelay)
        .SetEase(engine::Ease::OutBack)
        .OnComplete([ringHandle, holderHandle] { BurstRing(ringHandle, holderHandle); });
}

} // namespace

void FGrid::OnInject(engine::Container& container) {
    _ringHolderGenerator = container.Resolve<RingHolders::RingHolderGenerator>("FGrid");
    _matchManager = container.Resolve<MatchManager>("FGrid");
    _ringPooler = container.Resolve<RingPooler>("FGrid");
    _levelProgressBar = container.Resolve<UI::LevelProgressBar>("FGrid");
}

MatchManager* FGrid::SweepMatchManager() const {
    MatchManager* matchManager = _matchManager.get();
    if (!matchManager) matchManager = MatchManager::Instance().get();
    if (!matchManager) engine::Log::Error("FGrid: no MatchManager to read the blast threshold from");
    return matchManager;
}

bool FGrid::WaitsForNeighbour(RingHolder& holder, int32_t minAmount, bool onMergeCompleted) {
    if (onMergeCompleted) return false;
    FTile* cell = holder.PlacedCell();
    if (!cell) return false;
    bool blastable = false;
    for (Utilities::MatchColor color : Utilities::kAllMatchColors)
        if (holder.GetAmountByColor(color) >= minAmount) blastable = true;
    return blastable && !cell->GetMatchedNeighbors(_nbs).empty();
}

engine::Task<> FGrid::CheckEveryTile(bool onMergeCompleted) {
    const int32_t width = _tiles.width();
    const int32_t height = _tiles.height();
    // Holders with a blast due that a neighbour still held back, and the cells this sweep freed.
    engine::PooledVector<engine::Handle<RingHolder>> heldBack;
    engine::PooledVector<glm::ivec2> freed;
    for (int32_t x = 0; x < width; ++x) {
        for (int32_t y = 0; y < height; ++y) {
            FTile* cell = _tiles(x, y);
            if (!cell || !cell->IsActive) continue;
            RingHolder* holder = cell->PlacedRingHolder();
            if (!holder) continue;
            engine::Handle<RingHolder> handle(holder);
            if (holder->MarkedToGetDestroyed) {
                // All its rings blast through the destruction (and count toward the goal there);
                // a pop check of the same rings would blast and count them twice.
                freed.push_back(IndexOf(*cell));
                DestroyRingHolder(handle);
                continue;
            }
            MatchManager* matchManager = SweepMatchManager();
            if (matchManager) {
                const int32_t minAmount = matchManager->MinAmountToBlast();
                if (WaitsForNeighbour(*holder, minAmount, onMergeCompleted)) heldBack.push_back(handle);
                engine::Task<> pop = TryPop(handle, minAmount, onMergeCompleted);
                co_await pop;
            }
            RingHolder* after = handle.get();
            if (after && !after->MarkedToGetDestroyed && after->Rings.empty()) {
                freed.push_back(IndexOf(*cell));
                TryDestroyRingHolder(after, false);
            }
        }
    }

    // A hammer that came down while this sweep waited for a blast marked a holder on a cell the
    // sweep may have passed already, and no other sweep may follow: every marked holder still on
    // the board goes now.
    DestroyMarkedHolders(&freed);

    // A holder held back by a neighbour that this sweep then removed (a hammered holder goes
    // whatever it matches) has nothing left to exchange with, and no later scan finds a chain that
    // would sweep it again: look at it once more now, and again whenever a look frees another cell.
    size_t looked = 0;
    while (looked < freed.size() && !heldBack.empty()) {
        const engine::PooledVector<glm::ivec2> newlyFreed(freed.begin() + static_cast<std::ptrdiff_t>(looked),
                                                          freed.end());
        looked = freed.size();
        const engine::PooledVector<engine::Handle<RingHolder>> candidates = heldBack;
        heldBack.clear();
        for (const engine::Handle<RingHolder>& handle : candidates) {
            RingHolder* holder = handle.get();
            FTile* cell = holder ? holder->PlacedCell() : nullptr;
            if (!cell || holder->MarkedToGetDestroyed) continue;
            bool besideFreed = false;
            for (const glm::ivec2& f : newlyFreed)
                if (std::abs(f.x - cell->XIndex) + std::abs(f.y - cell->YIndex) == 1) besideFreed = true;
            if (!besideFreed) {
                heldBack.push_back(handle);
                continue;
            }
            MatchManager* matchManager = SweepMatchManager();
            if (!matchManager) continue;
            const int32_t minAmount = matchManager->MinAmountToBlast();
            engine::Task<> pop = TryPop(handle, minAmount, onMergeCompleted);
            co_await pop;
            RingHolder* after = handle.get();
            if (!after || after->MarkedToGetDestroyed) continue;
            if (after->Rings.empty()) {
                if (FTile* afterCell = after->PlacedCell()) freed.push_back(IndexOf(*afterCell));
                TryDestroyRingHolder(after, false);
            } else if (WaitsForNeighbour(*after, minAmount, onMergeCompleted)) {
                heldBack.push_back(handle);
            }
        }
        DestroyMarkedHolders(&freed);
    }
}

void FGrid::DestroyMarkedHolders(engine::PooledVector<glm::ivec2>* freed) {
    for (int32_t x = 0; x < _tiles.width(); ++x)
        for (int32_t y = 0; y < _tiles.height(); ++y) {
            FTile* cell = _tiles(x, y);
            RingHolder* holder = cell && cell->IsActive ? cell->PlacedRingHolder() : nullptr;
            // a holder on its way out has left its cell already
            if (!holder || !holder->MarkedToGetDestroyed) continue;
            if (freed) freed->push_back(IndexOf(*cell));
            DestroyRingHolder(engine::Handle<RingHolder>(holder));
        }
}

engine::Task<> FGrid::TryPop(engine::Handle<RingHolder> holderHandle, int32_t minAmount, bool onMergeCompleted) {
    _popRingsDataList.clear();
    RingHolder* holder = holderHandle.get();
    if (!holder) co_return;
    for (Utilities::MatchColor color : Utilities::kAllMatchColors) {
        const int32_t n = holder->GetAmountByColor(color);
        if (n < minAmount) continue;
        if (!onMergeCompleted) {
            // A holder that can still exchange rings does not blast.
            FTile* cell = holder->PlacedCell();
            if (cell && !cell->GetMatchedNeighbors(_nbs).empty()) continue;
        }
        RingList rings;
        for (const auto& ring : holder->Rings)
            if (ring && ring->Color == color) rings.push_back(ring);
        if (rings.empty()) continue;
        if (FTile* cell = holder->PlacedCell())
            Board::BoardEvents::Blast->Invoke(IndexOf(*cell), color, static_cast<int32_t>(rings.size()));
        _popRingsDataList.push_back(Pop(rings, *holder));
    }
    // The list is this check's own: a later check starts a fresh one.
    const engine::PooledVector<PopRingsData> records(_popRingsDataList.begin(), _popRingsDataList.end());
    for (const PopRingsData& record : records) {
        if (record.Tasks.empty()) continue;
        engine::Task<> blasts = engine::WhenAll(record.Tasks);
        co_await blasts;
        PlaySound(feedback::SoundTag::RingBlast);
        co_await engine::Delay(kProgressStepMs);
        if (auto* bar = _levelProgressBar.get()) {
            const Managers::Level* level = bar->_level.get();
            const bool playing = !level || !level->HasEnded();
            const glm::vec3 at = holderHandle ? holderHandle->transform().position() : bar->transform().position();
            bar->UpdateFill(record.RingCount, record.UIRing);
            // the second blast and every later one before the board comes to rest is a combo
            if (++_chainBlasts >= 2 && playing) bar->OnChain.Invoke(_chainBlasts, at);
        }
    }
}

FGrid::PopRingsData FGrid::Pop(const RingList& rings, RingHolder& holder) {
    PopRingsData data;
    data.RingCount = static_cast<int32_t>(rings.size());
    if (rings.empty()) return data;
    // The holder's first ring flies when the blasted rings start with it; otherwise the last one.
    const bool startsWithFirst = !holder.Rings.empty() && rings.front() == holder.Rings.front();
    data.UIRing = startsWithFirst ? rings.front() : rings.back();
    engine::Handle<RingHolder> holderHandle(&holder);
    for (const auto& ring : rings) {
        if (ring == data.UIRing)
            data.Tasks.push_back(BlastRingTaskToUI(ring, holderHandle));
        else
            data.Tasks.push_back(BlastRingTask(ring, holderHandle));
    }
    return data;
}

FGrid::PopRingsData FGrid::PopAllRings(RingHolder& holder) {
    PopRingsData data;
    const RingList rings = holder.Rings;
    data.RingCount = static_cast<int32_t>(rings.size());
    RingPooler* pooler = _ringPooler.get();
    if (!pooler) pooler = RingPooler::Instance().get();
    // Under the pool's object the rings outlive the holder's destruction.
    for (const auto& ring : rings)
        if (ring && pooler) ring->transform().SetParent(&pooler->transform(), true);
    engine::Handle<RingHolder> holderHandle(&holder);
    for (size_t i = 0; i < rings.size(); ++i) {
        if (i + 1 == rings.size()) {
            data.UIRing = rings[i];
            data.Tasks.push_back(BlastRingTaskToUI(rings[i], holderHandle));
        } else {
            data.Tasks.push_back(BlastRingTask(rings[i], holderHandle));
        }
    }
    return data;
}

engine::Task<> FGrid::BlastRingTask(engine::Handle<Ring> ring, engine::Handle<RingHolder> holder) {
    engine::Tween tween = StartBlastTween(ring, holder);
    engine::Task<> swelled = tween.AwaitCompletion();
    co_await swelled;
    Ring* r = ring.get();
    if (!r) co_return;
    RingPooler* pooler = _ringPooler.get();
    if (!pooler) pooler = RingPooler::Instance().get();
    if (pooler) pooler->EnqueueFromPool(std::string(Utilities::ToString(r->Color)), r);
}

engine::Task<> FGrid::BlastRingTaskToUI(engine::Handle<Ring> ring, engine::Handle<RingHolder> holder) {
    // The ring stays out: the progress bar gives it back when its flight ends.
    engine::Tween tween = StartBlastTween(ring, holder);
    engine::Task<> swelled = tween.AwaitCompletion();
    co_await swelled;
}

engine::Task<> FGrid::DestroyRingHolder(engine::Handle<RingHolder> holderHandle) {
    RingHolder* holder = holderHandle.get();
    if (!holder) co_return;
    // Counted until the bar has its rings, so that tools can tell when the board has come to rest.
    ++_destructionsUnderWay;
    if (FTile* cell = holder->PlacedCell()) {
        ClearTile(*cell);
        Board::BoardEvents::Removed->Invoke(IndexOf(*cell));
    }
    if (auto* generator = _ringHolderGenerator.get()) generator->RemoveRingHolder(*holder);
    for (Utilities::MatchColor color : Utilities::kAllMatchColors) {
        const int32_t n = holder->GetAmountByColor(color);
        if (n > 0 && holder->PlacedCell())
            Board::BoardEvents::Blast->Invoke(IndexOf(*holder->PlacedCell()), color, n);
    }
    _popRingsData = PopAllRings(*holder);
    // Several hammered holders of one sweep are on their way out at once, and each call writes the
    // shared record: each destruction reports from its own copy, or an earlier one would report the
    // rings of a later one.
    const PopRingsData record = _popRingsData;
    engine::Task<> blasts = engine::WhenAll(record.Tasks);
    co_await blasts;
    co_await engine::Delay(kProgressStepMs);
    if (record.UIRing)
        if (auto* bar = _levelProgressBar.get()) bar->UpdateFill(record.RingCount, record.UIRing);
    if (RingHolder* h = holderHandle.get()) engine::Destroy(&h->gameObject());
    feedback::HapticManager::Haptic(HapticType::HeavyImpact);
    --_destructionsUnderWay;
}

void FGrid::TryDestroyRingHolder(RingHolder* holder, bool) {
    if (!holder) return;
    if (holder->IsPlaced()) {
        if (FTile* cell = holder->PlacedCell()) {
            cell->ClearTile();
            Board::BoardEvents::Removed->Invoke(IndexOf(*cell));
        } else if (auto* tile = holder->PlacedTiles.front().get()) {
            tile->ClearTile();
        }
    }
    if (auto* generator = _ringHolderGenerator.get()) generator->RemoveRingHolder(*holder);
    engine::Destroy(&holder->gameObject());
    feedback::HapticManager::Haptic(HapticType::HeavyImpact);
}

} // namespace Main::Scripts::Grid
