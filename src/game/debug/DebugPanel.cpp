/*
 * Draws the debug panel anew on each call and turns presses into DebugTools calls. DrawDebugPanel
 * runs the sections in a fixed order; each reads its values at draw time, so the panel itself
 * keeps no state. What must last between draws, such as the level to jump to and the gizmo switch,
 * lives in the DebugTools object. The board gizmos use the same ReadBoard snapshot type as the
 * Board section but are projected through the main camera.
 */
#include "game/debug/DebugPanel.h"

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "engine/ui/DebugOverlay.h"
#include "engine/world/Camera.h"
#include "game/debug/DebugTools.h"
#include "game/progress/GameEconomy.h"
#include "game/progress/StoredKeys.h"
#include "game/shell/MoneyFormatter.h"

namespace CV::Velk::Debug {
namespace {

constexpr glm::vec4 kDim{0.7f, 0.7f, 0.7f, 1.f};
constexpr glm::vec4 kOn{0.4f, 1.f, 0.4f, 1.f};
constexpr glm::vec4 kOff{1.f, 0.5f, 0.4f, 1.f};

// Zero reads as "pause"; other scales drop trailing zeros, so 0.5 gives "x0.5" and 1 gives "x1".
std::string ScaleLabel(float scale) { return scale == 0.f ? std::string("pause") : fmt::format("x{:g}", scale); }

// DebugTools keeps seconds while the readouts show milliseconds: 0.02 becomes 20.0 ms. The newest
// frame is last in the list, so back() labels the graph, and the empty check is needed because
// back() on an empty vector is undefined.
void FrameTimes(DebugTools& tools, engine::DebugUi& ui) {
    std::vector<float> ms = tools.FrameTimes();
    for (float& f : ms)
        f *= 1000.f;
    ui.Text(fmt::format("{:.1f} fps, worst frame {:.1f} ms", tools.Fps(), tools.WorstFrame() * 1000.f));
    ui.Graph("frame ms", ms, 50.f, ms.empty() ? std::string() : fmt::format("{:.1f} ms", ms.back()));
}

void TimeScale(engine::DebugUi& ui) {
    if (!ui.Section("Time scale", true)) return;
    bool first = true;
    for (float scale : DebugTools::kTimeScales) {
        // Joins each button to the one before it, so the first must not ask for it.
        if (!first) ui.SameLine();
        first = false;
        if (ui.Button(ScaleLabel(scale))) DebugTools::SetTimeScale(scale);
    }
    ui.Text(fmt::format("now {}", ScaleLabel(DebugTools::TimeScale())));
}

void Progress(DebugTools& tools, engine::DebugUi& ui) {
    if (!ui.Section("Progress and money", true)) return;
    ui.Text(fmt::format("level {} (reached {}), money {}", StoredKeys::CurrentLevel(), StoredKeys::ReachedLevel(),
                        Economy::MoneyFormatter::FormatMoney(Economy::GameEconomy::PlayerMoney())));
    if (ui.Button(fmt::format("Add {}", Economy::MoneyFormatter::FormatMoney(DebugTools::kMoneyStep))))
        DebugTools::AddMoney(DebugTools::kMoneyStep);
    ui.SameLine();
    if (ui.Button("Reset progress")) DebugTools::ResetProgress();
    // Read once, before the Clear button: the text and the button agree within a draw, and a press
    // shows in the text at the next one. A save that can't be parsed gives "unreadable", not an
    // empty string, so it can still be cleared.
    const std::string saved = DebugTools::SavedLevelSummary();
    ui.Text(saved.empty() ? std::string("saved board: none") : "saved board: " + saved);
    if (!saved.empty() && ui.Button("Clear saved board")) DebugTools::ClearSavedLevel();
    ui.InputInt("level", tools.jumpLevel, 1, 9999);
    ui.SameLine();
    if (ui.Button("Go")) DebugTools::JumpToLevel(tools.jumpLevel);
    ui.SameLine();
    if (ui.Button("Level map")) DebugTools::OpenLevelMap();
}

void Capture(DebugTools& tools, engine::DebugUi& ui) {
    // The checkbox edits a copy because switching has work to do: SetCreativeCapture hides or
    // restores canvases and ignores a value equal to the current one, so writing the flag
    // beforehand would skip that work.
    bool capture = tools.creativeCapture();
    if (ui.Checkbox("Creative capture (hide the interface)", capture)) tools.SetCreativeCapture(capture);
}

void Board(DebugTools& tools, engine::DebugUi& ui) {
    // Returning here also saves the scene searches that ReadBoard makes.
    if (!ui.Section("Board", false)) return;
    ui.Checkbox("Draw gizmos", tools.showGizmos);
    const BoardGizmos board = DebugTools::ReadBoard();
    if (!board.hasGrid) {
        ui.Text("no board in the loaded scenes");
        return;
    }
    // Indexed by the state's enumerator value, so the text below relies on Free, Occupied and
    // Inactive being 0, 1 and 2. Before the grid is initialised every cell is NotInitialised and
    // those three counts stay 0.
    int counts[4] = {0, 0, 0, 0};
    for (const LatticeMarker& m : board.markers)
        ++counts[static_cast<int>(m.state)];
    ui.Text(fmt::format("grid {}: {} free, {} occupied, {} inactive",
                        board.gridInitialised ? "ready" : "not initialised", counts[0], counts[1], counts[2]));
    ui.Text(board.hovering ? fmt::format("hovered cell {}, {}", board.hoveredCell.x, board.hoveredCell.y)
                           : std::string("hovered cell: none"));
    if (board.hasMergeManager)
        ui.ColoredText(fmt::format("merge: {}, {} chains found", board.merging ? "merging" : "idle", board.chains),
                       board.merging ? kOn : kDim);
    for (const HolderGizmo& h : board.holders)
        ui.Text(fmt::format("({},{}) {} rings  start {} {}  end {} {}", h.x, h.y, h.rings,
                            h.start.open ? "open" : "closed", h.start.color.empty() ? "-" : h.start.color,
                            h.end.open ? "open" : "closed", h.end.color.empty() ? "-" : h.end.color));
}

void Sdk(engine::DebugUi& ui) {
    if (!ui.Section("SDK", false)) return;
    const SdkState s = DebugTools::ReadSdk();
    auto flag = [&](const char* name, bool on) {
        ui.ColoredText(fmt::format("{}: {}", name, on ? "yes" : "no"), on ? kOn : kOff);
    };
    flag("start-up begun", s.initStarted);
    flag("started", s.initialised);
    flag("consent set", s.consentSet);
    flag("compliance required", s.complianceRequired);
    ui.Text(fmt::format("queue {}, failed {}", s.queued, s.failed));
    for (const std::string& r : s.lastRequests)
        ui.Text("  " + r);
    ui.Text(fmt::format("remote settings: {}", s.remoteSettings.size()));
    // Values of up to 48 characters are shown whole; a longer one is cut to 45 plus three dots,
    // which again makes 48.
    for (const auto& [key, value] : s.remoteSettings)
        ui.Text(fmt::format("  {} = {}", key, value.size() > 48 ? value.substr(0, 45) + "..." : value));
}

// Maps the colour names written by ReadBoard to drawing colours. An end without a ring has an
// empty name and, like a name not listed here, gets translucent white.
glm::vec4 Rgba(std::string_view color) {
    if (color == "Red") return {0.95f, 0.25f, 0.25f, 1.f};
    if (color == "Green") return {0.3f, 0.9f, 0.35f, 1.f};
    if (color == "Blue") return {0.3f, 0.5f, 1.f, 1.f};
    if (color == "Orange") return {1.f, 0.6f, 0.15f, 1.f};
    if (color == "Pink") return {1.f, 0.5f, 0.8f, 1.f};
    if (color == "Purple") return {0.65f, 0.35f, 0.95f, 1.f};
    return {1.f, 1.f, 1.f, 0.6f};
}

} // namespace

// Button and status positions are indexes into kPowerUpKeys, the same numbers that DebugTools
// takes as the power-up type, so a new entry in that table appears here by itself.
void PowerUpUnlockDebug(engine::DebugUi& ui) {
    if (!ui.Section("PowerUpUnlockDebug", true)) return;
    for (int t = 0; t < static_cast<int>(kPowerUpKeys.size()); ++t) {
        if (t > 0) ui.SameLine();
        if (ui.Button(fmt::format("{} +1", kPowerUpKeys[static_cast<size_t>(t)].name)))
            DebugTools::UnlockPowerUp(t);
    }
    ui.SameLine();
    if (ui.Button("All +1")) DebugTools::UnlockAllPowerUps();
    std::string status;
    for (int t = 0; t < static_cast<int>(kPowerUpKeys.size()); ++t)
        status += fmt::format("{}{} {} ({})", t ? ", " : "", kPowerUpKeys[static_cast<size_t>(t)].name,
                              DebugTools::PowerUpCount(t), DebugTools::PowerUpUnlocked(t) ? "unlocked" : "locked");
    ui.Text(status);
}

void DrawBoardGizmos(engine::DebugUi& ui) {
    const engine::Camera* camera = engine::Camera::main();
    if (!camera) return;
    const BoardGizmos board = DebugTools::ReadBoard();
    // Projects a world point and tells whether it can be drawn. The depth must be positive, since
    // a point behind the camera would otherwise still land somewhere on the picture. The output is
    // written even on false, so use it only after true.
    auto screen = [&](const glm::vec3& world, glm::vec2& out) {
        const glm::vec3 p = camera->WorldToScreenPoint(world);
        out = {p.x, p.y};
        return p.z > 0.f && std::isfinite(p.x) && std::isfinite(p.y);
    };
    glm::vec2 p;
    for (const LatticeMarker& m : board.markers)
        if (screen(m.world, p)) ui.Dot(p, 5.f, MarkerColor(m.state));
    if (board.hovering && screen(board.hoveredWorld, p)) ui.Circle(p, 22.f, {1.f, 1.f, 0.3f, 1.f});
    for (const HolderGizmo& h : board.holders) {
        // An open end is a circle and a closed one a dot. With a single ring both ends share one
        // position, and the end marker is drawn over the start marker.
        for (const HolderEnd* end : {&h.start, &h.end}) {
            if (!screen(end->world, p)) continue;
            const glm::vec4 c = Rgba(end->color);
            if (end->open)
                ui.Circle(p, 9.f, c);
            else
                ui.Dot(p, 9.f, c);
        }
    }
}

void DrawDebugPanel(DebugTools& tools, engine::DebugUi& ui) {
    FrameTimes(tools, ui);
    Capture(tools, ui);
    ui.Separator();
    TimeScale(ui);
    Progress(tools, ui);
    PowerUpUnlockDebug(ui);
    Board(tools, ui);
    Sdk(ui);
    // Tested outside the Board section, so the gizmos stay visible while that section is folded.
    if (tools.showGizmos) DrawBoardGizmos(ui);
}

} // namespace CV::Velk::Debug
