/*
 * Holds the link between a cell's picture, its renderer and its resting colour, which Init
 * captures, StartHover paints over and EndHover restores.
 */
#include "game/board/FTileVisual.h"

#include "engine/scene/Transform.h"
#include "game/board/FGrid.h"

namespace Main::Scripts::Grid {

void FTileVisual::Awake() {
    if (!spriteRenderer)
        spriteRenderer = engine::Handle<engine::MeshRenderer>(GetComponent<engine::MeshRenderer>());
}

void FTileVisual::OnCloned(const engine::CloneMap& map) { spriteRenderer = map.Remap(spriteRenderer); }

void FTileVisual::Init(FGrid& grid) {
    // Must run while the picture shows its resting colour; during a hover the highlight would be
    // stored, and EndHover would then keep it.
    _normalColor = Color();
    _attachedFTile = engine::Handle<FTile>(grid.GetNearestFTileOnFGrid(transform().position()));
}

void FTileVisual::StartHover(const glm::vec4& color) { SetColor(color); }

void FTileVisual::EndHover() { SetColor(_normalColor); }

void FTileVisual::SetColor(const glm::vec4& color) {
    if (engine::MeshRenderer* renderer = spriteRenderer.get()) renderer->color = color;
}

glm::vec4 FTileVisual::Color() const {
    engine::MeshRenderer* renderer = spriteRenderer.get();
    return renderer ? renderer->color : glm::vec4(1.f);
}

} // namespace Main::Scripts::Grid
