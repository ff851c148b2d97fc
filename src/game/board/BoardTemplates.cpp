#include "game/board/BoardTemplates.h"

#include <string>
#include <vector>

#include "engine/Physics.h"
#include "engine/Render.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "game/board/BezierManager.h"
#include "game/board/FGrid.h"
#include "game/board/FGridSo.h"
#include "game/board/FTileVisual.h"
#include "game/board/FTileVisualManager.h"
#include "game/board/RingHolder.h"
#include "game/board/RingHolderTips.h"
#include "game/board/RingHolderVisual.h"
#include "game/board/RingParticles.h"
#include "game/framework/ManualParticlePooler.h"
#include "game/framework/Particle.h"
#include "game/framework/ParticlePooler.h"

namespace Main::Scripts::Board {

using Utilities::MatchColor;

namespace {

// Points of the rod along the template curve: the low arch departs from its chords by far less
// than a pixel at 12.
constexpr int kCurveSamples = 12;
// Segments of a rounded edge of a radius (a quarter circle).
int QuarterSegments(float radius) { return (engine::MeshBuilder::SegmentsFor(radius) + 3) / 4; }
constexpr glm::vec4 kRodColor{0.93f, 0.91f, 0.86f, 1.f};
constexpr glm::vec4 kTipColor{0.30f, 0.30f, 0.34f, 1.f};
constexpr glm::vec4 kBaseColor{0.42f, 0.36f, 0.31f, 1.f};
constexpr glm::vec4 kPickedColor{1.f, 0.88f, 0.25f, 0.85f};
constexpr glm::vec4 kTileColor{0.80f, 0.84f, 0.90f, 1.f};

engine::ParticleSystem& AddBurst(engine::GameObject& go, const glm::vec4& color, int count, float speed, float size,
                                 float lifetime) {
    auto& ps = go.AddComponent<engine::ParticleSystem>();
    ps.settings.duration = 0.2f;
    ps.settings.loop = false;
    ps.settings.playOnAwake = false; // the pools start it
    ps.settings.startLifetime = lifetime;
    ps.settings.startSpeed = speed;
    ps.settings.startSize = size;
    ps.settings.startColor = color;
    ps.settings.rateOverTime = 0.f;
    ps.settings.bursts = {engine::ParticleBurst{0.f, count}};
    // bursts fly up and out, so the board never hides them
    ps.settings.gravityModifier = 0.15f;
    ps.settings.shapeRadius = 0.1f;
    ps.settings.upwardHemisphere = true;
    ps.settings.fadeOut = true;
    return ps;
}

} // namespace

void BoardLayers::RegisterLayers() {
    const std::pair<int, const char*> layers[] = {{Holder, "Holder"}, {DragSurface, "DragSurface"}, {Grid, "Grid"}};
    for (const auto& [layer, name] : layers)
        if (engine::LayerMask::NameToLayer(name) != layer) engine::LayerMask::SetLayerName(layer, name);
}

glm::vec4 ColorOf(MatchColor color) {
    switch (color) {
    case MatchColor::Red: return {0.91f, 0.19f, 0.21f, 1.f};
    case MatchColor::Green: return {0.22f, 0.76f, 0.29f, 1.f};
    case MatchColor::Blue: return {0.18f, 0.42f, 0.96f, 1.f};
    case MatchColor::Orange: return {1.00f, 0.57f, 0.10f, 1.f};
    case MatchColor::Pink: return {1.00f, 0.47f, 0.78f, 1.f};
    case MatchColor::Purple: return {0.55f, 0.26f, 0.86f, 1.f};
    }
    return glm::vec4(1.f);
}

Ring& BoardTemplates::CreateRingTemplate(MatchColor color, const BoardLook& look) {
    engine::GameObject& go = engine::Templates::Create(std::string(Utilities::ToString(color)) + " Ring");
    auto& ring = go.AddComponent<Ring>(color);
    go.AddComponent<RingHolders::RingParticles>();
    go.AddComponent<engine::MeshRenderer>(engine::MeshRef::Torus(look.ringMajorRadius, look.ringMinorRadius),
                                          ColorOf(color));
    auto& trail = go.AddComponent<engine::TrailRenderer>();
    trail.emitting = false; // on only while the ring flies
    trail.time = 0.25f;
    trail.width = look.ringMinorRadius * 2.f;
    glm::vec4 streak = ColorOf(color);
    streak.w = 0.6f;
    trail.color = streak;
    ring.TrailRenderer = engine::Handle<engine::TrailRenderer>(&trail);
    return ring;
}

engine::GameObject& BoardTemplates::CreateTipTemplate(const BoardLook& look) {
    engine::GameObject& go = engine::Templates::Create("Tip");
    go.AddComponent<engine::MeshRenderer>(engine::MeshRef::Custom(engine::MeshBuilder::Sphere(
                                              look.tipRadius, engine::MeshBuilder::SegmentsFor(look.tipRadius, engine::MeshBuilder::kSilhouetteError, 8) / 2,
                                              engine::MeshBuilder::SegmentsFor(look.tipRadius, engine::MeshBuilder::kSilhouetteError, 8))),
                                          kTipColor);
    return go;
}

RingHolders::RingHolder& BoardTemplates::CreateHolderTemplate(engine::GameObject& tip, const BoardLook& look) {
    engine::GameObject& go = engine::Templates::Create("RingHolder");
    go.SetLayer(BoardLayers::Holder);

    engine::GameObject& rings = engine::GameObject::Create("Rings", &go.transform());
    engine::GameObject& picked = engine::GameObject::Create("Picked", &go.transform());
    picked.transform().SetLocalScale({0.92f, 0.03f, 0.92f});
    auto& pickedRenderer = picked.AddComponent<engine::MeshRenderer>(engine::MeshRef::Cylinder(), kPickedColor);
    pickedRenderer.lit = false;
    picked.SetActive(false);

    // The rod follows the template curve, so the rings sit on it wherever they are laid out.
    std::vector<glm::vec3> points;
    const engine::BezierSpline curve = RingHolders::BezierManager::DefaultCurve();
    for (int i = 0; i <= kCurveSamples; ++i) points.push_back(curve.GetPoint(static_cast<float>(i) / kCurveSamples));
    engine::GameObject& rod = engine::GameObject::Create("Rod", &go.transform());
    rod.AddComponent<engine::MeshRenderer>(
        engine::MeshRef::Custom(engine::MeshBuilder::Tube(points, look.rodRadius,
                                                          engine::MeshBuilder::SegmentsFor(look.rodRadius, engine::MeshBuilder::kSilhouetteError, 6),
                                                          engine::MeshBuilder::TubeEnds::Round)),
        kRodColor);
    engine::GameObject& base = engine::GameObject::Create("Base", &go.transform());
    base.AddComponent<engine::MeshRenderer>(
        engine::MeshRef::Custom(engine::MeshBuilder::RoundedBox({0.9f, 0.08f, 0.36f}, 0.03f, QuarterSegments(0.03f))), kBaseColor);
    base.transform().SetLocalPosition({0.f, 0.04f, 0.f});

    auto& holder = go.AddComponent<RingHolders::RingHolder>();
    holder.ringsParent = engine::Handle<engine::Transform>(&rings.transform());
    holder.pickedGo = engine::Handle<engine::GameObject>(&picked);
    go.AddComponent<RingHolders::RingHolderTips>();
    go.AddComponent<RingHolders::RingHolderVisual>(engine::Handle<engine::GameObject>(&tip));
    // The pick volume wraps the arch and the rings on it.
    go.AddComponent<engine::BoxCollider>(glm::vec3(0.f, 0.36f, 0.f), glm::vec3(0.96f, 0.72f, 0.56f));
    return holder;
}

engine::GameObject& BoardTemplates::CreateHolderPlacedTemplate() {
    engine::GameObject& go = engine::Templates::Create("Holder Placed");
    auto& ps = AddBurst(go, glm::vec4(1.f, 0.8f, 0.2f, 1.f), 18, 2.2f, 0.1f, 0.45f); // gold against the pale tiles
    ps.settings.originOffset = {0.f, 0.3f, 0.f}; // spawned on the cell itself: start at ring height
    return go;
}

engine::GameObject& BoardTemplates::CreateBlastTemplate(MatchColor color) {
    engine::GameObject& go = engine::Templates::Create("Blast " + std::string(Utilities::ToString(color)));
    AddBurst(go, ColorOf(color), 26, 3.2f, 0.13f, 0.6f);
    return go;
}

engine::ParticleSystem& BoardTemplates::CreateRingAddTemplate() {
    engine::GameObject& go = engine::Templates::Create("Ring Add");
    auto& ps = AddBurst(go, glm::vec4(1.f, 1.f, 0.9f, 1.f), 8, 1.2f, 0.07f, 0.3f);
    ps.settings.gravityModifier = 0.f;
    ps.settings.upwardHemisphere = false; // a soft puff all round the landed ring
    ps.settings.stopAction = engine::ParticleSystemStopAction::Callback;
    go.AddComponent<Particle>();
    return ps;
}

Grid::FTileVisual& BoardTemplates::CreateTileVisualTemplate(float cellSize) {
    engine::GameObject& go = engine::Templates::Create("Tile");
    engine::GameObject& picture = engine::GameObject::Create("Picture", &go.transform());
    // top face flush with the board plane (y = 0)
    picture.transform().SetLocalPosition({0.f, -0.05f, 0.f});
    auto& renderer = picture.AddComponent<engine::MeshRenderer>(
        engine::MeshRef::Custom(engine::MeshBuilder::RoundedBox({cellSize * 0.94f, 0.1f, cellSize * 0.94f}, 0.05f, QuarterSegments(0.05f))),
        kTileColor);
    auto& visual = go.AddComponent<Grid::FTileVisual>();
    visual.spriteRenderer = engine::Handle<engine::MeshRenderer>(&renderer);
    return visual;
}

BoardTemplateSet BoardTemplates::CreateAll(const BoardLook& look) {
    BoardTemplateSet set;
    for (MatchColor c : Utilities::kAllMatchColors) {
        set.rings[static_cast<size_t>(c)] = engine::Handle<Ring>(&CreateRingTemplate(c, look));
        set.blasts[static_cast<size_t>(c)] = engine::Handle<engine::GameObject>(&CreateBlastTemplate(c));
    }
    engine::GameObject& tip = CreateTipTemplate(look);
    set.tip = engine::Handle<engine::GameObject>(&tip);
    set.holder = engine::Handle<RingHolders::RingHolder>(&CreateHolderTemplate(tip, look));
    set.holderPlaced = engine::Handle<engine::GameObject>(&CreateHolderPlacedTemplate());
    set.ringAdd = engine::Handle<engine::ParticleSystem>(&CreateRingAddTemplate());
    set.tileVisual = engine::Handle<Grid::FTileVisual>(&CreateTileVisualTemplate());
    return set;
}

engine::GameObject& BoardTemplates::CreateBezierManager(engine::Transform* parent) {
    engine::GameObject& go = engine::GameObject::Create("BezierManager", parent);
    go.AddComponent<RingHolders::BezierManager>();
    return go;
}

RingPooler& BoardTemplates::CreateRingPooler(const BoardTemplateSet& set, int sizePerColor) {
    std::vector<framework::detail::PoolRecord<Ring>> pools;
    for (MatchColor c : Utilities::kAllMatchColors)
        pools.push_back({std::string(Utilities::ToString(c)), set.rings[static_cast<size_t>(c)], sizePerColor});
    engine::GameObject& go = engine::GameObject::Create("RingPooler");
    return go.AddComponent<RingPooler>(std::move(pools));
}

ParticlePooler& BoardTemplates::CreateParticlePooler(const BoardTemplateSet& set, int size) {
    std::vector<framework::detail::ParticlePoolRecord> pools;
    pools.push_back({"Holder Placed", set.holderPlaced, size, true});
    for (MatchColor c : Utilities::kAllMatchColors)
        pools.push_back({"Blast " + std::string(Utilities::ToString(c)), set.blasts[static_cast<size_t>(c)], size, true});
    engine::GameObject& go = engine::GameObject::Create("ParticlePooler");
    return go.AddComponent<ParticlePooler>(std::move(pools));
}

ManualParticlePooler& BoardTemplates::CreateManualParticlePooler(const BoardTemplateSet& set, int size) {
    std::vector<framework::detail::PoolRecord<engine::ParticleSystem>> pools;
    pools.push_back({RingHolders::RingParticles::RingAddTag, set.ringAdd, size});
    engine::GameObject& go = engine::GameObject::Create("ManualParticlePooler");
    return go.AddComponent<ManualParticlePooler>(std::move(pools));
}

void BoardTemplates::CreateSurfaces(Grid::FGrid& grid, const BoardLook& look) {
    const auto& so = grid.fGridSo();
    const float size = so ? so->Size : grid.size();
    const float xOffset = so ? so->XOffset : grid._offset().x;
    const float yOffset = so ? so->YOffset : grid._offset().z;
    const int width = so ? so->XAmount() : grid.width();
    const int height = so ? so->YAmount() : grid.height();
    const glm::vec3 origin = grid.transform().position();
    const glm::vec3 centre = origin + glm::vec3(xOffset + size * static_cast<float>(width - 1) * 0.5f, 0.f,
                                                yOffset + size * static_cast<float>(height - 1) * 0.5f);

    // The board's surface: its top face is the board plane, y = 0 of the grid.
    engine::GameObject& surface = engine::GameObject::Create("BoardSurface", &grid.transform());
    surface.SetLayer(BoardLayers::Grid);
    surface.transform().SetPosition(centre);
    surface.AddComponent<engine::BoxCollider>(glm::vec3(0.f, -0.01f, 0.f),
                                              glm::vec3(size * static_cast<float>(width), 0.02f,
                                                        size * static_cast<float>(height)));

    // The carrying plane: wide enough to cover the tray and the whole screen around the board.
    engine::GameObject& carry = engine::GameObject::Create("DragSurface", &grid.transform());
    carry.SetLayer(BoardLayers::DragSurface);
    carry.transform().SetPosition(centre + glm::vec3(0.f, look.dragSurfaceHeight, 0.f));
    carry.AddComponent<engine::BoxCollider>(glm::vec3(0.f, -0.01f, 0.f), glm::vec3(80.f, 0.02f, 80.f));
}

void BoardTemplates::CreateTileVisuals(Grid::FGrid& grid, Grid::FTileVisualManager& manager,
                                       const Grid::FTileVisual& picture) {
    const auto& so = grid.fGridSo();
    if (!so) return;
    const glm::vec3 origin = grid.transform().position();
    for (const auto& cell : so->FTiles) {
        if (!cell || !cell->IsActive) continue;
        engine::GameObject& copy = engine::GameObject::Instantiate(picture.gameObject(), &manager.transform());
        copy.SetName("Tile " + std::to_string(cell->XIndex) + "," + std::to_string(cell->YIndex));
        copy.transform().SetPosition(origin + cell->LocalPos);
        if (auto* visual = copy.GetComponent<Grid::FTileVisual>()) manager.AddVisual(*visual);
    }
}

} // namespace Main::Scripts::Board
