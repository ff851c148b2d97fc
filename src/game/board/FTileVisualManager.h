#pragma once
// The registry of the board's cell pictures: attaches them to their cells when a grid has loaded and
// finds the picture of a cell.
#include <vector>

#include "engine/scene/Component.h"

namespace Main::Scripts::Grid {

class FGrid;
class FTile;
class FTileVisual;

class FTileVisualManager : public engine::Component {
public:
    FTileVisualManager() = default;
    FTileVisualManager(const FTileVisualManager& other) = default;

    std::vector<engine::Handle<FTileVisual>> fTileVisuals;

    void AddVisual(FTileVisual& picture);
    /// The first picture attached to a cell with the same indices; null when there is none. Logs
    /// "tileVisual == null", "tileVisual.AttachedFTile == null" or "tile == null" as it meets them.
    FTileVisual* GetVisual(const FTile* tile) const;
    /// Init(grid) on every picture in list order.
    void OnFGridInit(FGrid& grid);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace Main::Scripts::Grid
