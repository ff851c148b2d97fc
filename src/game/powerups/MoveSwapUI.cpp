/*
 * Lets the player relocate a board holder in two taps and commits the change to the board only
 * after the flight. ActivatePowerUp subscribes to holder and tile taps and switches dragging off;
 * the first holder tapped is kept as picked, and the second tap starts the tweens. That tap also
 * spends the use and deactivates the power-up, so the tween's completion callback runs later,
 * without the picked state. The callback therefore checks its handles again: it either calls Swap
 * or Move, or flies the holders back and returns the use.
 */
#include "game/powerups/MoveSwapUI.h"

#include <vector>

#include <glm/vec2.hpp>

#include "engine/scene/Container.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenShortcuts.h"
#include "game/board/BoardEvents.h"
#include "game/board/DragInput.h"
#include "game/board/FTile.h"
#include "game/board/MatchManager.h"
#include "game/board/RingHolder.h"
#include "game/board/TapInput.h"
#include "game/feedback/AudioManager.h"
#include "game/feedback/HapticManager.h"
#include "game/framework/ParticlePooler.h"
#include "game/framework/PoolTags.h"
#include "game/powerups/PowerUpPrefs.h"

namespace Main::Scripts::UI::PowerUpUIs {

namespace {

using CV::Velk::Haptic::HapticType;
using RingHolders::RingHolder;

// A holder's cells as the placement interface takes them.
std::vector<Grid::IPlaceableTile*> CellsOf(const RingHolder& holder) {
    // Gone tiles are skipped, so the result can be shorter than PlacedTiles, or empty. Being a
    // copy, it stays valid while cells are cleared and holders placed.
    std::vector<Grid::IPlaceableTile*> cells;
    for (const auto& tile : holder.PlacedTiles)
        if (Grid::IPlaceableTile* t = tile.get()) cells.push_back(t);
    return cells;
}

void PlayMoveSound() {
    if (auto audio = feedback::AudioManager::Instance()) audio->PlaySound(feedback::SoundTag::MoveSwap);
}

void SpawnPlaced(const glm::vec3& at) {
    if (auto particles = ParticlePooler::Instance()) particles->Spawn(PoolTags::HolderPlaced, at);
}

void ReportPlaced(const Grid::IPlaceableTile& tile) {
    Board::BoardEvents::Placed->Invoke(glm::ivec2(tile.GetX(), tile.GetY()), "moveswap");
}

void CheckBoard() {
    if (auto matches = MatchManager::Instance()) matches->Check(true);
}

// A flight that could not land (its holder or its target changed meanwhile): the holder goes back
// onto its own cell and the use is given back.
void FlyBack(RingHolder* holder) {
    // The handle gives null when the holder was destroyed in flight, and a holder without cells
    // has nowhere to return to.
    if (!holder || holder->PlacedTiles.empty()) return;
    if (Grid::IPlaceableTile* tile = holder->PlacedTiles.front().get())
        engine::TweenMove(holder->transform(), tile->GetWorldPos(), MoveSwapUI::kPickedFlightSeconds);
}

void GiveUseBack(engine::Handle<PowerUpUI> button) {
    // The count goes up even when the button is gone; the handle only guards the refresh of its
    // look.
    PowerUpPrefs::IncreasePowerUpCount(PowerUpType::MoveSwap);
    if (PowerUpUI* ui = button.get()) ui->UpdateUI();
}

} // namespace

void MoveSwapUI::OnInject(engine::Container& container) {
    PowerUpUI::OnInject(container);
    _dragInput = container.Resolve<Input::DragInput>("MoveSwapUI");
    _tapInput = container.Resolve<Input::TapInput>("MoveSwapUI");
}

void MoveSwapUI::OnDestroy() { StopListening(); }

RingHolder* MoveSwapUI::PickedRingHolder() const { return _pickedRingHolder.get(); }

void MoveSwapUI::ActivatePowerUp() {
    PowerUpUI::ActivatePowerUp();
    // Activating twice would otherwise overwrite the listener ids and leave the first pair
    // subscribed with no id to remove it by.
    StopListening();
    if (Input::TapInput* tap = _tapInput.get()) {
        _holderListener = tap->FingerTappedRingHolder.Add([this](RingHolder& rh) { TappedRingHolder(rh); }, this);
        _tileListener = tap->FingerTappedTile.Add([this](Grid::FTile& tile) { TappedGridTile(tile); }, this);
    }
    if (Input::DragInput* drag = _dragInput.get()) {
        // Ends a drag in progress before the input goes off, so no holder stays held by the
        // finger.
        drag->FingerUp.Invoke();
        drag->SetIsActive(false);
    }
}

void MoveSwapUI::DeactivatePowerUp() {
    StopListening();
    if (Input::DragInput* drag = _dragInput.get()) drag->SetIsActive(true);
    // Covers a power-up switched off after the first tap: the holder loses its mark and nothing is
    // spent.
    if (RingHolder* picked = _pickedRingHolder.get()) picked->UnPickedByMoveSwap();
    _pickedRingHolder.Reset();
    PowerUpUI::DeactivatePowerUp();
}

void MoveSwapUI::StopListening() {
    if (Input::TapInput* tap = _tapInput.get()) {
        if (_holderListener != 0) tap->FingerTappedRingHolder.Remove(_holderListener);
        if (_tileListener != 0) tap->FingerTappedTile.Remove(_tileListener);
    }
    // Zero means not subscribed. The ids are cleared even when the tap input is gone, which makes
    // a repeated call do nothing.
    _holderListener = 0;
    _tileListener = 0;
}

void MoveSwapUI::TappedRingHolder(RingHolder& rh) {
    if (!IsPowerUpActive) return;
    // Sent for every holder tap while active, so a swap made with two taps sends it twice.
    SendClickedEvent(kEventName);
    RingHolder* picked = _pickedRingHolder.get();
    if (!picked) {
        _pickedRingHolder = engine::Handle<RingHolder>(&rh);
        rh.PickedByMoveSwap();
        return;
    }
    // A second tap on the picked holder keeps it picked and costs nothing.
    if (picked == &rh) return;

    picked->UnPickedByMoveSwap();
    // The callback holds handles rather than pointers, because either holder or this button may be
    // destroyed before the flight ends.
    engine::Handle<RingHolder> a(picked), b(&rh);
    engine::Handle<PowerUpUI> self(this);
    // Both positions are read before either tween starts, so each holder heads for the place the
    // other stood at.
    const glm::vec3 aPos = picked->transform().position();
    const glm::vec3 bPos = rh.transform().position();
    engine::TweenMove(rh.transform(), aPos, kPartnerFlightSeconds);
    // The completion hangs on the longer flight: the partner needs 0.5 s and the picked holder
    // 0.51 s, so both have arrived when the cells change hands.
    engine::TweenMove(picked->transform(), bPos, kPickedFlightSeconds).OnComplete([a, b, self] {
        RingHolder* ha = a.get();
        RingHolder* hb = b.get();
        if (ha && hb && ha->IsPlaced() && hb->IsPlaced()) {
            Swap(*ha, *hb);
            return;
        }
        FlyBack(ha);
        FlyBack(hb);
        GiveUseBack(self);
    });
    // The use is paid at take-off, not on landing. With 3 uses the count shows 2 during the
    // flight, and a failed landing brings it back to 3.
    PowerUpPrefs::DecreasePowerUpCount(Type::MoveSwap);
    Report("used");
    DeactivatePowerUp();
}

void MoveSwapUI::TappedGridTile(Grid::FTile& tile) {
    RingHolder* picked = _pickedRingHolder.get();
    // A free cell means something only once a holder is picked; until then tile taps are ignored,
    // as are taps on occupied cells.
    if (!IsPowerUpActive || !picked || !tile.IsEmpty()) return;
    picked->UnPickedByMoveSwap();
    engine::Handle<RingHolder> a(picked);
    engine::Handle<Grid::FTile> target(&tile);
    engine::Handle<PowerUpUI> self(this);
    engine::TweenMove(picked->transform(), tile.WorldPos(), kPickedFlightSeconds).OnComplete([a, target, self] {
        RingHolder* ha = a.get();
        Grid::FTile* cell = target.get();
            // The drag input is on during the flight: a holder may have taken the cell meanwhile.
        if (ha && ha->IsPlaced() && cell && cell->IsActive && cell->IsEmpty()) {
            Move(*ha, *cell);
            return;
        }
        FlyBack(ha);
        GiveUseBack(self);
    });
    PowerUpPrefs::DecreasePowerUpCount(Type::MoveSwap);
    Report("used");
    DeactivatePowerUp();
}

void MoveSwapUI::Swap(RingHolder& a, RingHolder& b) {
    const std::vector<Grid::IPlaceableTile*> aCells = CellsOf(a);
    const std::vector<Grid::IPlaceableTile*> bCells = CellsOf(b);
    // Both holders' cells are emptied before either is placed. Clearing b's cells after a had
    // taken them would wipe the new placement.
    for (Grid::IPlaceableTile* cell : aCells)
        cell->ClearTile();
    for (Grid::IPlaceableTile* cell : bCells)
        cell->ClearTile();
    a.Place(bCells);
    b.Place(aCells);
    if (!aCells.empty()) {
        // Each holder is set exactly on the first cell it took over, whatever spot its tween ended
        // at.
        b.transform().SetPosition(aCells.front()->GetWorldPos());
        SpawnPlaced(aCells.front()->GetWorldPos());
    }
    if (!bCells.empty()) {
        a.transform().SetPosition(bCells.front()->GetWorldPos());
        SpawnPlaced(bCells.front()->GetWorldPos());
    }
    feedback::HapticManager::Haptic(HapticType::SoftImpact);
    feedback::HapticManager::Haptic(HapticType::RigidImpact);
    PlayMoveSound();
    // Reported only after both placements, so a listener finds both holders on their new cells;
    // the board check follows last.
    if (!bCells.empty()) ReportPlaced(*bCells.front());
    if (!aCells.empty()) ReportPlaced(*aCells.front());
    CheckBoard();
}

void MoveSwapUI::Move(RingHolder& a, Grid::FTile& placeTile) {
    for (Grid::IPlaceableTile* cell : CellsOf(a))
        cell->ClearTile();
    // Place takes a list of cells, so the single target is wrapped in an array of one.
    Grid::IPlaceableTile* tiles[] = {&placeTile};
    a.Place(tiles);
    a.transform().SetPosition(placeTile.WorldPos());
    feedback::HapticManager::Haptic(HapticType::SoftImpact);
    PlayMoveSound();
    SpawnPlaced(placeTile.WorldPos());
    ReportPlaced(placeTile);
    CheckBoard();
}

} // namespace Main::Scripts::UI::PowerUpUIs
