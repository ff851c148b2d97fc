#pragma once
// The drawable templates of the board and the pieces of a board scene that carry them: one ring
// template per colour, the empty holder with its pick volume and rod, the tip cap, the particle
// effects ("Holder Placed", "Blast <Colour>", "Ring Add"), the tile picture, the pools over them,
// the template curve's object, and the two ray surfaces (carrying plane, board surface).
//
// Layers: "Holder" 8 (pick volumes of tray holders), "DragSurface" 9 (the carrying plane above the
// board), "Grid" 10 (the board's surface). RegisterLayers() names them.
#include <array>
#include <memory>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/scene/GameObject.h"
#include "engine/world/Particles.h"
#include "engine/world/Render.h"
#include "game/board/FTileVisual.h"
#include "game/board/MatchColor.h"
#include "game/board/Ring.h"
#include "game/board/RingHolder.h"
#include "game/framework/RingPooler.h"

class ParticlePooler;
class ManualParticlePooler;

namespace Main::Scripts::Grid {
class FGrid;
class FTileVisualManager;
} // namespace Main::Scripts::Grid

namespace Main::Scripts::Board {

struct BoardLayers {
    static constexpr int Holder = 8;
    static constexpr int DragSurface = 9;
    static constexpr int Grid = 10;
    /// Names the three layers (idempotent).
    static void RegisterLayers();
    static constexpr int HolderMask() { return 1 << Holder; }
    static constexpr int DragSurfaceMask() { return 1 << DragSurface; }
    static constexpr int GridMask() { return 1 << Grid; }
};

/// Sizes of the board's look, in world units.
struct BoardLook {
    float ringMajorRadius = 0.2f;
    float ringMinorRadius = 0.044f;
    float rodRadius = 0.04f;
    /// Half the width of the knob that closes an end (it stands inside the cell).
    float tipRadius = 0.08f;
    /// Height of the carrying plane above the board.
    float dragSurfaceHeight = 0.35f;
    /// How far a carried holder floats from the point under the finger: up and towards the top of
    /// the screen, so the finger does not hide it; its shadow marks the cell under the finger.
    glm::vec3 carryLift{0.f, 0.3f, 0.62f};
};

/// A flat rounded rectangle lying on the board's plane, facing up (shadows, glows).
std::shared_ptr<engine::Mesh> FlatRoundedRect(glm::vec2 size, float radius);

/// The drawing colour of a ring colour (six clearly distinct hues).
glm::vec4 ColorOf(Utilities::MatchColor color);
/// The colour-blind palette: six colours told apart with any common colour-vision deficiency
/// (they differ in lightness as well as in hue).
glm::vec4 ColorBlindColorOf(Utilities::MatchColor color);
/// The symbol a ring of a colour carries in colour-blind mode.
enum class RingSymbol { Circle, Triangle, Square, Plus, Star, Bar };
RingSymbol SymbolOf(Utilities::MatchColor color);

/// Every template of the board, made once per scene build (templates live outside the scene).
struct BoardTemplateSet {
    std::array<engine::Handle<Ring>, 6> rings;       // by MatchColor value
    engine::Handle<engine::GameObject> tip;
    engine::Handle<RingHolders::RingHolder> holder;
    engine::Handle<engine::GameObject> holderPlaced; // carries a ParticleSystem
    std::array<engine::Handle<engine::GameObject>, 6> blasts; // by MatchColor value
    engine::Handle<engine::ParticleSystem> ringAdd;  // with its Particle component
    engine::Handle<Grid::FTileVisual> tileVisual;
};

class BoardTemplates {
public:
    /// A ring of one colour: Ring, RingParticles, a torus MeshRenderer and a TrailRenderer (off).
    static Ring& CreateRingTemplate(Utilities::MatchColor color, const BoardLook& look = {});
    /// The cap on a closed end.
    static engine::GameObject& CreateTipTemplate(const BoardLook& look = {});
    /// The empty holder: RingHolder (with its "Rings" parent and "Picked" highlight), RingHolderTips,
    /// RingHolderVisual, a BoxCollider pick volume on the Holder layer and the rod along the curve.
    static RingHolders::RingHolder& CreateHolderTemplate(engine::GameObject& tip, const BoardLook& look = {});
    /// "Holder Placed": a short burst.
    static engine::GameObject& CreateHolderPlacedTemplate();
    /// "Blast <Colour>": a burst in the ring's colour.
    static engine::GameObject& CreateBlastTemplate(Utilities::MatchColor color);
    /// "Ring Add": a small sparkle that gives itself back to the manual pool when it stops.
    static engine::ParticleSystem& CreateRingAddTemplate();
    /// A flat tile picture of one cell's size.
    static Grid::FTileVisual& CreateTileVisualTemplate(float cellSize = 1.f);
    /// All of the above.
    static BoardTemplateSet CreateAll(const BoardLook& look = {});

    // ---- scene pieces (call while building a scene) ----
    /// The template curve's object.
    static engine::GameObject& CreateBezierManager(engine::Transform* parent = nullptr);
    /// The ring pool with one pool per colour.
    static RingPooler& CreateRingPooler(const BoardTemplateSet& set, int sizePerColor = 24);
    /// "Holder Placed" and the six "Blast " pools (auto switch-off on).
    static ParticlePooler& CreateParticlePooler(const BoardTemplateSet& set, int size = 6);
    /// The "Ring Add" pool.
    static ManualParticlePooler& CreateManualParticlePooler(const BoardTemplateSet& set, int size = 12);
    /// The board's surface (a thin box over the whole rectangle on the Grid layer) and the carrying
    /// plane above it (a wide box on the DragSurface layer, covering the tray too), children of the
    /// grid's object. Sized from the grid's layout asset, so the grid need not have loaded yet.
    static void CreateSurfaces(Grid::FGrid& grid, const BoardLook& look = {});
    /// One picture per active cell of the grid's layout asset, under the manager's object and
    /// registered with it (they attach to their cells when the grid loads).
    static void CreateTileVisuals(Grid::FGrid& grid, Grid::FTileVisualManager& manager, const Grid::FTileVisual& picture);
};

} // namespace Main::Scripts::Board
