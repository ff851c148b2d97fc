#pragma once
// The picture of one board cell. Attaches to its cell when the board loads; lights up while a
// carried holder hovers over the cell (and is dimmed by the tutorial).
#include <glm/vec4.hpp>

#include "engine/scene/Component.h"
#include "engine/world/Render.h"

namespace Main::Scripts::Grid {

class FGrid;
class FTile;

class FTileVisual : public engine::Component {
public:
    FTileVisual() = default;
    /// A copy draws with its own renderer (remapped) and is attached to nothing.
    FTileVisual(const FTileVisual& other) : engine::Component(other), spriteRenderer(other.spriteRenderer) {}

    /// The drawn picture (on this object when not set).
    engine::Handle<engine::MeshRenderer> spriteRenderer;

    FTile* AttachedFTile() const { return _attachedFTile.get(); }
    /// Remembers the current colour as the normal one and attaches to the grid's nearest cell.
    void Init(FGrid& grid);
    void StartHover(const glm::vec4& color);
    /// Back to the normal colour.
    void EndHover();
    void SetColor(const glm::vec4& color);
    /// The picture's colour now (white without a renderer).
    glm::vec4 Color() const;
    glm::vec4 NormalColor() const { return _normalColor; }

protected:
    void Awake() override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    engine::Handle<FTile> _attachedFTile;
    glm::vec4 _normalColor{1.f};
};

} // namespace Main::Scripts::Grid
