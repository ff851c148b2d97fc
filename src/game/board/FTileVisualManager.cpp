/*
 * Ties cell pictures to cells: while enabled it listens for a grid finishing its setup and
 * initialises the registered pictures, after which GetVisual can find them.
 */
#include "game/board/FTileVisualManager.h"

#include "engine/base/Log.h"
#include "game/board/FGrid.h"
#include "game/board/FTileVisual.h"

namespace Main::Scripts::Grid {

void FTileVisualManager::OnEnable() {
    // Registered under this as owner, the key by which OnDisable removes it; otherwise the lambda
    // could outlive the manager it captured.
    FGrid::OnFGridInitialized->Add([this](FGrid& grid) { OnFGridInit(grid); }, this);
}

void FTileVisualManager::OnDisable() { FGrid::OnFGridInitialized->RemoveAll(this); }

void FTileVisualManager::AddVisual(FTileVisual& picture) { fTileVisuals.emplace_back(&picture); }

FTileVisual* FTileVisualManager::GetVisual(const FTile* tile) const {
    for (const auto& handle : fTileVisuals) {
        FTileVisual* tileVisual = handle.get();
        if (!tileVisual) {
            engine::Log::Error("tileVisual == null");
            continue;
        }
        const FTile* attached = tileVisual->AttachedFTile();
        if (!attached) {
            engine::Log::Error("tileVisual.AttachedFTile == null");
            continue;
        }
        if (!tile) {
            engine::Log::Error("tile == null");
            continue;
        }
        // Compares indices, not pointers, so a cell of another grid with the same indices matches
        // too.
        if (attached->XIndex == tile->XIndex && attached->YIndex == tile->YIndex) return tileVisual;
    }
    return nullptr;
}

void FTileVisualManager::OnFGridInit(FGrid& grid) {
    for (const auto& handle : fTileVisuals)
        if (FTileVisual* picture = handle.get()) picture->Init(grid);
}

} // namespace Main::Scripts::Grid
