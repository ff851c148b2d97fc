#include "game/board/BoardTemplates.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/world/Physics.h"
#include "engine/world/Render.h"
#include "game/board/BezierManager.h"
#include "game/board/FGrid.h"
#include "game/board/FGridSo.h"
#include "game/board/FTileVisual.h"
#include "game/board/FTileVisualManager.h"
#include "game/board/RingHolder.h"
#include "game/board/RingHolderTips.h"
#include "game/board/RingHolderVisual.h"
#include "game/board/RingLook.h"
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
// Dark rods on pale tiles, a warm plate that stands out of the blue background in the tray, and
// near-black caps with a light rim that read as "blocked" on either.
constexpr glm::vec4 kRodColor{0.17f, 0.17f, 0.21f, 1.f};
// The stopper on a closed end: a silver knob (no ring has that colour) with a near-black padlock
// on top, on a darker foot.
constexpr glm::vec4 kTipColor{0.86f, 0.88f, 0.93f, 1.f};
constexpr glm::vec4 kTipRimColor{0.42f, 0.45f, 0.54f, 1.f};
constexpr glm::vec4 kLockColor{0.06f, 0.07f, 0.10f, 1.f};
// Each holder's soft shadow on its cell: two layers, the outer fainter, so its edge fades.
constexpr glm::vec4 kHolderShadowColor{0.05f, 0.06f, 0.14f, 0.16f};
constexpr glm::vec4 kBaseColor{0.62f, 0.45f, 0.28f, 1.f};
constexpr glm::vec4 kPickedColor{1.f, 0.88f, 0.25f, 0.85f};
constexpr glm::vec4 kTileColor{0.86f, 0.89f, 0.94f, 1.f};
constexpr glm::vec4 kShadowColor{0.02f, 0.03f, 0.08f, 0.38f};
constexpr glm::vec4 kSymbolColor{1.f, 1.f, 1.f, 1.f};
constexpr glm::vec4 kSymbolOutlineColor{0.05f, 0.05f, 0.07f, 1.f};
// Width of a ring's symbol: shown once per run of one colour, on its middle ring, it can be as wide
// as two rings' spacing.
constexpr float kSymbolSize = 0.26f;

// A flat shape in the local XZ plane facing +Y, as a fan around its centre (points go round it).
std::shared_ptr<engine::Mesh> FlatFan(const std::vector<glm::vec2>& outline) {
    std::vector<glm::vec3> positions{glm::vec3(0.f)};
    for (const glm::vec2& p : outline)
        positions.emplace_back(p.x, 0.f, p.y);
    std::vector<glm::vec3> normals(positions.size(), glm::vec3(0.f, 1.f, 0.f));
    std::vector<uint32_t> indices;
    const auto n = static_cast<uint32_t>(outline.size());
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t a = 1 + i, b = 1 + (i + 1) % n;
        const glm::vec3 e1 = positions[a], e2 = positions[b];
        // facing +Y: cross(a − 0, b − 0).y > 0
        if (e1.z * e2.x - e1.x * e2.z > 0.f)
            indices.insert(indices.end(), {0u, a, b});
        else
            indices.insert(indices.end(), {0u, b, a});
    }
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->Set(std::move(positions), std::move(normals), std::move(indices));
    return mesh;
}

// A rounded rectangle's outline in the XZ plane, its corners quarter circles of eight pieces.
std::vector<glm::vec2> RoundedRectOutline(glm::vec2 size, float radius) {
    std::vector<glm::vec2> points;
    const glm::vec2 inner = size * 0.5f - glm::vec2(radius);
    const glm::vec2 centres[4] = {{inner.x, inner.y}, {-inner.x, inner.y}, {-inner.x, -inner.y}, {inner.x, -inner.y}};
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k <= 8; ++k) {
            const float a = 1.5707963f * (static_cast<float>(c) + static_cast<float>(k) / 8.f);
            points.push_back(centres[c] + radius * glm::vec2(std::cos(a), std::sin(a)));
        }
    return points;
}

std::vector<glm::vec2> RegularOutline(int corners, float radius, float turn, float innerRadius = 0.f) {
    std::vector<glm::vec2> points;
    const int steps = innerRadius > 0.f ? corners * 2 : corners;
    for (int i = 0; i < steps; ++i) {
        const float a = turn + 6.2831853f * static_cast<float>(i) / static_cast<float>(steps);
        const float r = (innerRadius > 0.f && i % 2 == 1) ? innerRadius : radius;
        points.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    return points;
}

// A shape of about `size` across; `grow` widens it evenly (the dark outline behind the white fill).
std::shared_ptr<engine::Mesh> SymbolMesh(RingSymbol symbol, float size, float grow) {
    const float h = size * 0.5f;
    const float up = 1.5707963f; // +Z, the top of the screen
    switch (symbol) {
    case RingSymbol::Circle: return FlatFan(RegularOutline(16, h * 0.85f + grow, 0.f));
    case RingSymbol::Triangle: return FlatFan(RegularOutline(3, h * 1.05f + grow * 2.f, up));
    case RingSymbol::Square: return FlatFan(RegularOutline(4, h * 1.0f + grow * 1.41f, up * 0.5f));
    case RingSymbol::Star: return FlatFan(RegularOutline(5, h * 1.1f + grow * 2.2f, up, h * 0.45f + grow));
    case RingSymbol::Bar: {
        const float w = h + grow, t = h * 0.36f + grow;
        return FlatFan({{w, t}, {-w, t}, {-w, -t}, {w, -t}});
    }
    case RingSymbol::Plus: {
        // two bars across each other
        const float w = h + grow, t = h * 0.34f + grow;
        auto mesh = FlatFan({{w, t}, {-w, t}, {-w, -t}, {w, -t}});
        mesh->Append(*FlatFan({{t, w}, {-t, w}, {-t, -w}, {t, -w}}),
                     glm::translate(glm::mat4(1.f), glm::vec3(0.f, 0.0005f, 0.f)));
        return mesh;
    }
    }
    return FlatFan(RegularOutline(16, h, 0.f));
}

engine::ParticleSystem& AddBurst(engine::GameObject& go, const glm::vec4& color, int count, float speed,
                                 float size, float lifetime) {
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

std::shared_ptr<engine::Mesh> FlatRoundedRect(glm::vec2 size, float radius) {
    return FlatFan(RoundedRectOutline(size, radius));
}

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

glm::vec4 ColorBlindColorOf(MatchColor color) {
    // A palette built to stay apart under red-green and blue-yellow deficiencies.
    switch (color) {
    case MatchColor::Red: return {0.84f, 0.37f, 0.00f, 1.f};    // vermilion
    case MatchColor::Green: return {0.00f, 0.62f, 0.45f, 1.f};  // bluish green
    case MatchColor::Blue: return {0.00f, 0.45f, 0.70f, 1.f};   // blue
    case MatchColor::Orange: return {0.94f, 0.89f, 0.26f, 1.f}; // yellow
    case MatchColor::Pink: return {0.80f, 0.47f, 0.65f, 1.f};   // reddish purple
    case MatchColor::Purple: return {0.34f, 0.71f, 0.91f, 1.f}; // sky blue
    }
    return glm::vec4(1.f);
}

RingSymbol SymbolOf(MatchColor color) {
    switch (color) {
    case MatchColor::Red: return RingSymbol::Circle;
    case MatchColor::Green: return RingSymbol::Triangle;
    case MatchColor::Blue: return RingSymbol::Square;
    case MatchColor::Orange: return RingSymbol::Plus;
    case MatchColor::Pink: return RingSymbol::Star;
    case MatchColor::Purple: return RingSymbol::Bar;
    }
    return RingSymbol::Circle;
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

    // Colour-blind mode: the colour's symbol lies on top of the ring (local +Y is up along the
    // ring's plane), white on a dark outline so it reads on every colour; RingLook shows it.
    engine::GameObject& symbol = engine::GameObject::Create("Symbol", &go.transform());
    symbol.transform().SetLocalPosition({0.f, look.ringMajorRadius + look.ringMinorRadius + 0.004f, 0.f});
    engine::GameObject& outline = engine::GameObject::Create("Outline", &symbol.transform());
    auto& outlineRenderer = outline.AddComponent<engine::MeshRenderer>(
        engine::MeshRef::Custom(SymbolMesh(SymbolOf(color), kSymbolSize, 0.014f)), kSymbolOutlineColor);
    outlineRenderer.lit = false;
    engine::GameObject& fill = engine::GameObject::Create("Fill", &symbol.transform());
    fill.transform().SetLocalPosition({0.f, 0.003f, 0.f});
    auto& fillRenderer = fill.AddComponent<engine::MeshRenderer>(
        engine::MeshRef::Custom(SymbolMesh(SymbolOf(color), kSymbolSize, 0.f)), kSymbolColor);
    fillRenderer.lit = false;
    symbol.SetActive(false);
    go.AddComponent<RingHolders::RingLook>(ColorOf(color), ColorBlindColorOf(color));
    return ring;
}

engine::GameObject& BoardTemplates::CreateTipTemplate(const BoardLook& look) {
    // A stopper at the rod's end, inside the cell: a rounded silver knob on a darker foot with a
    // black padlock on top (seen from the camera above), so a closed end reads as "locked" at a
    // glance, next to rings of any colour, on the pale tiles and in the tray alike.
    // RingHolderVisual moves its "Disc" just outside the curve's end.
    engine::GameObject& go = engine::Templates::Create("Tip");
    engine::GameObject& disc = engine::GameObject::Create("Disc", &go.transform());
    const float w = look.tipRadius * 2.f, h = 0.3f, d = 0.3f;
    engine::GameObject& foot = engine::GameObject::Create("Foot", &disc.transform());
    foot.transform().SetLocalPosition({0.f, 0.f, 0.f});
    foot.AddComponent<engine::MeshRenderer>(engine::MeshRef::Custom(engine::MeshBuilder::RoundedBox(
                                                {w + 0.02f, 0.06f, d + 0.02f}, 0.025f, QuarterSegments(0.025f))),
                                            kTipRimColor);
    engine::GameObject& knob = engine::GameObject::Create("Knob", &disc.transform());
    knob.transform().SetLocalPosition({0.f, h * 0.5f, 0.f});
    knob.AddComponent<engine::MeshRenderer>(
        engine::MeshRef::Custom(engine::MeshBuilder::RoundedBox({w, h, d}, 0.06f, QuarterSegments(0.06f))), kTipColor);
    // the padlock: a body and a shackle (three bars), flat on the knob's top
    engine::GameObject& lock = engine::GameObject::Create("Lock", &disc.transform());
    lock.transform().SetLocalPosition({0.f, h + 0.003f, -0.02f});
    auto bar = [&lock](const char* name, glm::vec2 centre, glm::vec2 size) {
        engine::GameObject& part = engine::GameObject::Create(name, &lock.transform());
        part.transform().SetLocalPosition({centre.x, 0.f, centre.y});
        const float x = size.x * 0.5f, z = size.y * 0.5f;
        auto& r = part.AddComponent<engine::MeshRenderer>(
            engine::MeshRef::Custom(FlatFan({{x, z}, {-x, z}, {-x, -z}, {x, -z}})), kLockColor);
        r.lit = false;
    };
    bar("Body", {0.f, -0.01f}, {0.12f, 0.09f});
    bar("ShackleLeft", {-0.038f, 0.062f}, {0.024f, 0.07f});
    bar("ShackleRight", {0.038f, 0.062f}, {0.024f, 0.07f});
    bar("ShackleTop", {0.f, 0.09f}, {0.1f, 0.024f});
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
    for (int i = 0; i <= kCurveSamples; ++i)
        points.push_back(curve.GetPoint(static_cast<float>(i) / kCurveSamples));
    // The rod and the plate form the holder's "Model", which squashes when the holder lands.
    engine::GameObject& model = engine::GameObject::Create("Model", &go.transform());
    engine::GameObject& rod = engine::GameObject::Create("Rod", &model.transform());
    rod.AddComponent<engine::MeshRenderer>(
        engine::MeshRef::Custom(engine::MeshBuilder::Tube(
            points, look.rodRadius,
            engine::MeshBuilder::SegmentsFor(look.rodRadius, engine::MeshBuilder::kSilhouetteError, 6),
            engine::MeshBuilder::TubeEnds::Round)),
        kRodColor);
    // The plate fills most of the cell (0.86 of it, the tile is 0.94), so a holder reads as the
    // cell's piece; the gap to the tile's edge keeps two neighbours apart.
    engine::GameObject& base = engine::GameObject::Create("Base", &model.transform());
    base.AddComponent<engine::MeshRenderer>(
        engine::MeshRef::Custom(engine::MeshBuilder::RoundedBox({0.86f, 0.08f, 0.6f}, 0.06f, QuarterSegments(0.06f))),
        kBaseColor);
    base.transform().SetLocalPosition({0.f, 0.04f, 0.f});
    // its soft shadow, a little towards the bottom right as if lit from the top left
    for (int layer = 0; layer < 2; ++layer) {
        engine::GameObject& soft =
            engine::GameObject::Create(layer == 0 ? "SoftShadow" : "SoftShadowCore", &model.transform());
        const float grow = layer == 0 ? 0.1f : 0.04f;
        soft.transform().SetLocalPosition({0.035f, 0.004f + 0.001f * static_cast<float>(layer), -0.05f});
        auto& r = soft.AddComponent<engine::MeshRenderer>(
            engine::MeshRef::Custom(FlatFan(RoundedRectOutline({0.86f + grow, 0.6f + grow}, 0.06f + grow * 0.5f))),
            kHolderShadowColor);
        r.lit = false;
    }

    // The shadow of a carried holder on the board, under the finger (shown only while carried).
    engine::GameObject& shadow = engine::GameObject::Create("Shadow", &go.transform());
    shadow.transform().SetLocalPosition(-look.carryLift - glm::vec3(0.f, look.dragSurfaceHeight - 0.012f, 0.f));
    shadow.transform().SetLocalScale({0.95f, 0.01f, 0.5f});
    auto& shadowRenderer = shadow.AddComponent<engine::MeshRenderer>(engine::MeshRef::Cylinder(), kShadowColor);
    shadowRenderer.lit = false;
    shadow.SetActive(false);

    auto& holder = go.AddComponent<RingHolders::RingHolder>();
    holder.ringsParent = engine::Handle<engine::Transform>(&rings.transform());
    holder.pickedGo = engine::Handle<engine::GameObject>(&picked);
    go.AddComponent<RingHolders::RingHolderTips>();
    auto& visual = go.AddComponent<RingHolders::RingHolderVisual>(engine::Handle<engine::GameObject>(&tip));
    visual.carryLift = look.carryLift;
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
        engine::MeshRef::Custom(engine::MeshBuilder::RoundedBox({cellSize * 0.94f, 0.1f, cellSize * 0.94f}, 0.05f,
                                                                QuarterSegments(0.05f))),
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
    surface.AddComponent<engine::BoxCollider>(
        glm::vec3(0.f, -0.01f, 0.f),
        glm::vec3(size * static_cast<float>(width), 0.02f, size * static_cast<float>(height)));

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
