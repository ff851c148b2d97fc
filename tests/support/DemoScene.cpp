/*
 * Places a fixed test picture in the active scene and returns a record of the positions, colours
 * and handles a check needs to find each part again. BuildDemoScene works in one pass: it frames
 * the camera from the board size, lays the tiles, then stands holders on the first tiles and in
 * the tray. The list of laid cells links these steps, since holders and the flying ring take their
 * places from it. Holders and rings are numbered by running counters, so the same options give the
 * same turns, caps and colours. Effects and interface are added last, each only when asked for.
 */
#include "support/DemoScene.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <glm/geometric.hpp>

#include "engine/base/Math.h"
#include "engine/scene/GameObject.h"
#include "engine/schedule/Time.h"
#include "engine/ui/UI.h"
#include "engine/world/Camera.h"
#include "engine/world/Particles.h"
#include "engine/world/Render.h"

namespace devices::demo {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kCell = 1.f;
constexpr int kCurveSamples = 16;

// The holder's curve in its own space: a low arch over the cell, from its start end to its end end.
glm::vec3 Curve(float t) {
    // Spans x from -0.38 to 0.38, inside a cell one unit wide. u runs from -1 to 1, so y is 0.14
    // at both ends and 0.34 at t = 0.5.
    float x = -0.38f + 0.76f * t;
    float u = 2.f * t - 1.f;
    return {x, 0.14f + 0.2f * (1.f - u * u), 0.f};
}
glm::vec3 CurveTangent(float t) {
    // Direction from two points 0.01 to either side. The clamps keep both on the curve, so at t =
    // 0 it measures from 0 to 0.01. x grows with t, so the difference is not zero and can be
    // normalized.
    return glm::normalize(Curve(std::min(t + 0.01f, 1.f)) - Curve(std::max(t - 0.01f, 0.f)));
}

/// Moves its object along a repeating arc, as a ring flying from one holder to another.
class ArcFlight : public engine::Component {
public:
    glm::vec3 from{0.f}, to{0.f};
    float height = 1.f;
    float period = 1.2f;

protected:
    void Update() override {
        // Share of the current flight, from 0 up to but not including 1, then back to 0. The
        // period must not be zero.
        float t = std::fmod(engine::Time::time(), period) / period;
        glm::vec3 p = from + (to - from) * t;
        // The factor 4t(1 - t) is 0 at both ends and 1 halfway, so height is the rise above the
        // straight line at t = 0.5.
        p.y += height * 4.f * t * (1.f - t);
        transform().SetPosition(p);
    }
};

// A null parent is accepted, and the tray slots and flying ring pass one. Callers then set world
// or local placement on the returned object.
engine::GameObject& MeshObject(const char* name, engine::Transform* parent, engine::MeshRef mesh, glm::vec4 color) {
    auto& go = engine::GameObject::Create(name, parent);
    go.AddComponent<engine::MeshRenderer>(std::move(mesh), color);
    return go;
}

} // namespace

const std::array<glm::vec4, 6>& RingColors() {
    // Built on the first call and kept until the program ends, so the reference stays valid. The
    // order matters: PlacedRing::colorIndex is an index into it.
    static const std::array<glm::vec4, 6> colors{{
        {0.90f, 0.12f, 0.12f, 1.f}, // red
        {0.20f, 0.75f, 0.25f, 1.f}, // green
        {0.15f, 0.35f, 0.95f, 1.f}, // blue
        {1.00f, 0.50f, 0.05f, 1.f}, // orange
        {1.00f, 0.45f, 0.75f, 1.f}, // pink
        {0.55f, 0.20f, 0.85f, 1.f}, // purple
    }};
    return colors;
}

// Fields of a part that is switched off keep their defaults: without effects, flyingRing and the
// trail and burst colours stay unset.
DemoScene BuildDemoScene(const DemoSceneOptions& o) {
    DemoScene out;
    out.tileColor = {0.86f, 0.80f, 0.70f, 1.f};
    out.backgroundColor = {0.06f, 0.07f, 0.12f, 1.f};
    // Zero or negative sizes become 1, so the divisions and framing below have a real board. Holes
    // can still leave it without tiles.
    int columns = std::max(o.columns, 1), rows = std::max(o.rows, 1);
    float boardDepth = rows * kCell;
    glm::vec3 boardCentre(0.f, 0.f, 0.6f);
    // One unit beyond the board's low z edge. With 4 rows the board spans z -1.4 to 2.6 and the
    // tray row lies at -2.4.
    float trayZ = boardCentre.z - boardDepth * 0.5f - 1.0f;

    // camera: above the board at a slant, far enough back that the widest row fits the portrait view
    auto& camGo = engine::GameObject::Create("Main Camera");
    camGo.SetTag("MainCamera");
    auto& cam = camGo.AddComponent<engine::Camera>();
    cam.fieldOfView = 40.f;
    cam.backgroundColor = out.backgroundColor;
    // Halfway between the board's far edge and half a unit past the tray row: for 4 rows, between
    // 2.6 and -2.9, which is -0.15.
    glm::vec3 target(0.f, 0.f, (boardCentre.z + boardDepth * 0.5f + trayZ - 0.5f) * 0.5f);
    float halfWidth = columns * kCell * 0.5f + 0.4f;
    // The field of view is vertical, so its tangent is scaled by the 540 to 960 width to height
    // ratio to get the horizontal half angle.
    float horizontalHalfFov = std::atan(std::tan(0.5f * cam.fieldOfView * kPi / 180.f) * 540.f / 960.f);
    // The larger of the distances needed for width and for depth. With 4 columns and 4 rows that
    // is about 11.7 against 12.35, so depth decides; a wide, shallow board is decided by width.
    float distance = std::max(halfWidth / std::tan(horizontalHalfFov), (rows + 2.5f) * 1.9f);
    glm::vec3 back = glm::normalize(glm::vec3(0.f, 0.88f, -0.47f));
    camGo.transform().SetPosition(target + back * distance);
    // Reads the position back, so it must follow SetPosition.
    camGo.transform().SetRotation(engine::Mathf::LookRotation(target - camGo.transform().position()));
    out.camera = engine::Handle<engine::Camera>(&cam);

    // tiles
    auto tileMesh = engine::MeshBuilder::RoundedBox({0.94f, 0.2f, 0.94f}, 0.06f, 1);
    auto& board = engine::GameObject::Create("Board");
    std::vector<glm::vec3> cells;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // Holes are given as (column, row). A skipped cell gets no tile and no entry in cells,
            // so no holder can land on it.
            if (std::find(o.holes.begin(), o.holes.end(), glm::ivec2(c, r)) != o.holes.end()) continue;
            // Centres the grid on the board: with 4 columns, column 0 is at x = -1.5 and column 3
            // at 1.5.
            glm::vec3 centre =
                boardCentre + glm::vec3((c - (columns - 1) * 0.5f) * kCell, 0.f, (r - (rows - 1) * 0.5f) * kCell);
            auto& tile = MeshObject("Tile", &board.transform(), engine::MeshRef::Custom(tileMesh), out.tileColor);
            // Lowered by half the 0.2 thickness, so the top face lies at the cell centre's height,
            // where holders stand.
            tile.transform().SetPosition(centre - glm::vec3(0.f, 0.1f, 0.f));
            cells.push_back(centre);
            out.tileCentres.push_back(centre);
        }

    // holders: one rod mesh for all, caps on the closed ends, rings along the curve
    std::vector<glm::vec3> curve;
    // The bound is inclusive, giving 17 points, so the rod reaches both ends where the caps sit.
    for (int i = 0; i <= kCurveSamples; ++i)
        curve.push_back(Curve(static_cast<float>(i) / kCurveSamples));
    auto rodMesh = engine::MeshBuilder::Tube(curve, 0.045f, 8);
    glm::vec4 rodColor(0.92f, 0.92f, 0.95f, 1.f), capColor(0.35f, 0.36f, 0.42f, 1.f);
    int ringIndex = 0;
    // Also used for the tray. ringIndex is captured by reference and carries on between holders:
    // with 4 rings each, the first gets colours 0 to 3 and the second 4, 5, 0, 1. The holder is
    // placed and turned before its rings, because their positions are read back for the record.
    auto holder = [&](glm::vec3 at, int index) {
        auto& h = engine::GameObject::Create("RingHolder");
        h.transform().SetPosition(at);
        // every other holder turned a quarter, as a player would see them
        if (index % 2 == 1) h.transform().SetRotation(engine::Mathf::Euler(0.f, 90.f, 0.f));
        MeshObject("Rod", &h.transform(), engine::MeshRef::Custom(rodMesh), rodColor);
        int tips = index % 4; // both open, start closed, end closed, both closed
        for (int end = 0; end < 2; ++end) {
            if (!(tips == 3 || tips == end + 1)) continue;
            auto& cap = MeshObject("Tip", &h.transform(), engine::MeshRef::Sphere(), capColor);
            cap.transform().SetLocalPosition(Curve(static_cast<float>(end)));
            cap.transform().SetLocalScale(glm::vec3(0.15f));
        }
        int n = std::max(o.ringsPerHolder, 0);
        for (int i = 0; i < n; ++i) {
            // Even spacing that leaves out the ends, clear of the caps: 4 rings sit at 0.2, 0.4,
            // 0.6 and 0.8.
            float t = static_cast<float>(i + 1) / static_cast<float>(n + 1);
            int colorIndex = ringIndex++ % 6;
            glm::vec4 color = RingColors()[static_cast<size_t>(colorIndex)];
            auto& ring = MeshObject("Ring", &h.transform(), engine::MeshRef::Torus(0.15f, 0.055f), color);
            ring.transform().SetLocalPosition(Curve(t));
            ring.transform().SetLocalRotation(engine::Mathf::LookRotation(CurveTangent(t)));
            out.rings.push_back({ring.transform().position(), color, colorIndex});
        }
    };
    int placed = 0;
    // Stops at whichever runs out first, cells or requested holders, so placed is the number
    // really built.
    for (size_t i = 0; i < cells.size() && placed < o.holders; ++i, ++placed)
        holder(cells[i], placed);

    // tray slots below the board
    int slots = std::max(o.trayHolders, 0);
    for (int s = 0; s < slots; ++s) {
        glm::vec3 at(((s - (slots - 1) * 0.5f) * 1.3f), 0.f, trayZ);
        auto& slot = MeshObject("DragSlot", nullptr, engine::MeshRef::Cylinder(), glm::vec4(0.22f, 0.24f, 0.32f, 1.f));
        slot.transform().SetPosition(at - glm::vec3(0.f, 0.06f, 0.f));
        slot.transform().SetLocalScale({1.1f, 0.1f, 1.1f});
        // Numbering continues from the board, so turns and caps do too: after 3 board holders the
        // first tray one has index 3, turned and closed at both ends.
        holder(at, placed + s);
    }

    if (o.effects) {
        glm::vec3 from = cells.empty() ? boardCentre : cells.front();
        // With fewer than two cells there is no second end, so the flight goes one unit along x
        // instead.
        glm::vec3 to = cells.size() > 1 ? cells.back() : from + glm::vec3(1, 0, 0);
        auto& flying = MeshObject("Flying Ring", nullptr, engine::MeshRef::Torus(0.15f, 0.055f), RingColors()[3]);
        auto& arc = flying.AddComponent<ArcFlight>();
        arc.from = from + glm::vec3(0, 0.4f, 0);
        arc.to = to + glm::vec3(0, 0.4f, 0);
        arc.height = 1.5f;
        out.trailColor = {0.3f, 0.95f, 1.f, 1.f};
        auto& trail = flying.AddComponent<engine::TrailRenderer>();
        trail.time = 0.5f;
        trail.width = 0.18f;
        trail.color = out.trailColor;
        // Starts the ring on its arc before the first Update moves it.
        flying.transform().SetPosition(arc.from);
        out.flyingRing = flying.handle();

        out.burstColor = {1.f, 0.95f, 0.2f, 1.f};
        out.burstPosition = boardCentre + glm::vec3(0.f, 0.8f, 0.f);
        auto& fx = engine::GameObject::Create("Blast Red");
        fx.transform().SetPosition(out.burstPosition);
        auto& ps = fx.AddComponent<engine::ParticleSystem>();
        ps.settings.loop = false;
        ps.settings.duration = 1.f;
        ps.settings.startLifetime = 30.f;
        ps.settings.startSpeed = 0.6f;
        ps.settings.startSize = 0.14f;
        ps.settings.startColor = out.burstColor;
        // No steady emission: the single burst of 40 at time 0 is all there is. Its particles live
        // 30 seconds, far longer than the 1 second duration, and the fixed seed makes the spread
        // repeatable.
        ps.settings.rateOverTime = 0.f;
        ps.settings.bursts = {{0.f, 40}};
        ps.settings.shapeRadius = 0.1f;
        ps.settings.randomSeed = 7;
        ps.Play();
    }

    if (o.interface) {
        auto& canvasGo = engine::UI::CreateElement("Canvas");
        canvasGo.AddComponent<engine::Canvas>(engine::RenderMode::ScreenSpaceOverlay, 0);
        // Same 540 by 960 shape as the camera distance is worked out for; change them together.
        canvasGo.AddComponent<engine::CanvasScaler>(glm::vec2(540.f, 960.f), 0.5f);
        auto& canvasT = canvasGo.transform();

        out.labelColor = {1.f, 1.f, 1.f, 1.f};
        auto& labelGo = engine::UI::CreateElement("LevelText", &canvasT);
        auto& labelRt = *labelGo.GetComponent<engine::RectTransform>();
        labelRt.SetAnchors({0.5f, 1.f}, {0.5f, 1.f});
        labelRt.SetSizeDelta({300.f, 50.f});
        labelRt.SetAnchoredPosition({0.f, -60.f});
        auto& label = labelGo.AddComponent<engine::Text>("Level 1");
        label.SetFontSize(36);
        label.SetAlignment(engine::Text::Anchor::MiddleCenter);
        label.SetColor(out.labelColor);
        out.label = engine::Handle<engine::Text>(&label);

        out.barTrackColor = {0.2f, 0.2f, 0.26f, 1.f};
        out.barFillColor = {0.35f, 0.85f, 0.4f, 1.f};
        auto& track = engine::UI::CreateElement("ProgressBar", &canvasT);
        auto& trackRt = *track.GetComponent<engine::RectTransform>();
        trackRt.SetAnchors({0.5f, 1.f}, {0.5f, 1.f});
        trackRt.SetSizeDelta({400.f, 28.f});
        trackRt.SetAnchoredPosition({0.f, -120.f});
        auto& trackImage = track.AddComponent<engine::Image>("bar_back");
        trackImage.SetColor(out.barTrackColor);
        out.barTrack = engine::Handle<engine::Image>(&trackImage);
        auto& fill = engine::UI::CreateElement("Fill", &track.transform());
        auto& fillRt = *fill.GetComponent<engine::RectTransform>();
        // Anchored to all four corners with no extra size, so it covers the track exactly and the
        // fill amount alone sets the visible length.
        fillRt.SetAnchors({0.f, 0.f}, {1.f, 1.f});
        fillRt.SetSizeDelta({0.f, 0.f});
        auto& fillImage = fill.AddComponent<engine::Image>("bar_fill");
        fillImage.SetType(engine::Image::Type::Filled);
        fillImage.SetFillMethod(engine::Image::FillMethod::Horizontal);
        fillImage.SetFillOrigin(0);
        fillImage.SetFillAmount(o.progress);
        fillImage.SetColor(out.barFillColor);
        out.barFill = engine::Handle<engine::Image>(&fillImage);
        auto& numbers = engine::UI::CreateElement("Numbers", &track.transform());
        auto& numbersRt = *numbers.GetComponent<engine::RectTransform>();
        numbersRt.SetAnchors({0.f, 0.f}, {1.f, 1.f});
        numbersRt.SetSizeDelta({0.f, 0.f});
        auto& numbersText =
            numbers.AddComponent<engine::Text>(std::to_string(static_cast<int>(o.progress * 100)) + " / 100");
        numbersText.SetFontSize(20);
        numbersText.SetAlignment(engine::Text::Anchor::MiddleCenter);
        numbersText.SetColor({1.f, 1.f, 1.f, 1.f});
    }
    return out;
}

} // namespace devices::demo
