/*
 * Copies live scene objects into plain value structs and turns those structs into ordered JSON.
 * ReadBoard and ReadLevel go through the handles in the scene parts, test each for null and keep
 * the struct's defaults where an object is gone. BoardJson and TrayJson then work on the finished
 * BoardView alone, while the tutorial, ad and settings functions query their sources directly.
 * SnapshotJson joins all of it into one record, whose fields come out in the order they are
 * assigned.
 */
#include "tools/qa/Snapshot.h"

#include <cmath>
#include <exception>
#include <string>

#include "engine/base/Log.h"
#include "engine/io/JsonRecord.h"
#include "engine/io/KeyValueStore.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/schedule/Time.h"
#include "engine/world/Physics.h"
#include "game/board/DragInput.h"
#include "game/board/DragSlot.h"
#include "game/board/FGrid.h"
#include "game/board/FTile.h"
#include "game/board/Level.h"
#include "game/board/LevelProgressBar.h"
#include "game/board/RingHolder.h"
#include "game/level/LevelScene.h"
#include "game/monetization/RWManager.h"
#include "game/progress/GameEconomy.h"
#include "game/tutorial/FtueManager.h"
#include "tools/qa/PowerUpsView.h"

namespace Main::Scripts::QA {

using Utilities::MatchColor;
using json = nlohmann::ordered_json;

namespace {

// Copies what it needs by value, so the view holds no pointer to the holder. Null ring handles are
// skipped, which means the list can be shorter than holder.Rings, but the order of the remaining
// rings is kept.
HolderView ViewOf(const RingHolders::RingHolder& holder) {
    HolderView view;
    view.rings.reserve(holder.Rings.size());
    for (const auto& ring : holder.Rings)
        if (const Ring* r = ring.get()) view.rings.push_back(r->Color);
    view.tips = holder.Tips().HolderTips;
    const engine::Transform& t = holder.transform();
    view.pickPoint = t.position();
    // The box centre is in the holder's local space, so TransformPoint brings it into the world.
    // Without a box collider the pick point stays at the transform's position.
    if (const auto* box = dynamic_cast<const engine::BoxCollider*>(holder.Collider()))
        view.pickPoint = t.TransformPoint(box->center);
    return view;
}

// Returns null for None, which BoardJson writes as a JSON null.
const char* OccupantName(Occupant o) {
    switch (o) {
    case Occupant::Holder: return "holder";
    case Occupant::Blocker: return "blocker";
    case Occupant::None: break;
    }
    return nullptr;
}

// Holders standing on a cell whose occupant the level's end has cleared.
void AddHoldersLeftStanding(BoardView& view) {
    // Runs after ReadBoard has filled view.cells, since it patches existing entries by index. It
    // goes from the holder to its cell, the reverse of the main pass, because the tile no longer
    // points at the holder.
    for (const RingHolders::RingHolder* holder : engine::FindObjectsOfType<RingHolders::RingHolder>()) {
        if (engine::IsDestroyed(&holder->gameObject())) continue;
        const Grid::FTile* tile = holder->PlacedCell();
        // A tile that still has an occupant was already handled by the main pass, so only emptied
        // tiles are of interest here.
        if (!tile || tile->PlacedObject) continue;
        const int32_t x = tile->XIndex, y = tile->YIndex;
        if (x < 0 || y < 0 || x >= view.width || y >= view.height) continue;
        // Same row order as ReadBoard's loops: on a board 5 wide, the cell x=2, y=1 is at 1 * 5 +
        // 2 = 7.
        const size_t index = static_cast<size_t>(y) * static_cast<size_t>(view.width) + static_cast<size_t>(x);
        CellView& cell = view.cells[index];
        // When two holders report the same cell, the first one found keeps it.
        if (cell.occupant != Occupant::None) continue;
        cell.occupant = Occupant::Holder;
        cell.holder = ViewOf(*holder);
    }
}

// Game time to the microsecond: a sum of 1/60 steps lands a hair off round numbers.
double RoundedTime(double t) { return std::round(t * 1e6) / 1e6; }

} // namespace

const CellView* BoardView::At(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return nullptr;
    const size_t index = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
    // The coordinates were tested against width and height, but these are plain public fields.
    // This second test covers a view whose cell list is shorter than width * height.
    return index < cells.size() ? &cells[index] : nullptr;
}

int32_t BoardView::FreeCells() const {
    int32_t n = 0;
    // Holders put back by AddHoldersLeftStanding count as occupying their cells, so the number
    // does not jump up when a level ends.
    for (const CellView& c : cells)
        n += c.Free() ? 1 : 0;
    return n;
}

BoardView ReadBoard(const Board::LevelSceneParts& parts) {
    BoardView view;
    // With no grid, or one not yet initialized, width and height stay 0 and the cell list stays
    // empty. The tray below is read all the same.
    if (const Grid::FGrid* grid = parts.grid.get(); grid && grid->Initialized()) {
        const Grid::FTileArray& tiles = grid->Tiles();
        view.width = tiles.width();
        view.height = tiles.height();
        view.cells.reserve(static_cast<size_t>(view.width) * static_cast<size_t>(view.height));
        // y is the outer loop because BoardView::At computes y * width + x. Swapping the loops
        // would make At return the wrong cells.
        for (int32_t y = 0; y < view.height; ++y) {
            for (int32_t x = 0; x < view.width; ++x) {
                CellView cell;
                cell.cell = {x, y};
                // A position without a tile still gets an entry, inactive and unoccupied, so that
                // the indexes of later cells do not shift.
                if (const Grid::FTile* tile = tiles(x, y)) {
                    cell.active = tile->IsActive;
                    cell.world = tile->WorldPos();
                    if (Grid::IPlaceableObject* occupant = tile->PlacedObject.get()) {
                        // The tile knows its occupant only as an IPlaceableObject. Whatever is not
                        // a RingHolder is reported as a blocker, so a new kind of placeable object
                        // would also show up as one.
                        if (const auto* holder = dynamic_cast<const RingHolders::RingHolder*>(occupant)) {
                            cell.occupant = Occupant::Holder;
                            cell.holder = ViewOf(*holder);
                        } else {
                            cell.occupant = Occupant::Blocker;
                        }
                    }
                }
                view.cells.push_back(std::move(cell));
            }
        }
        // At its end the level clears the cells' occupants (the layout starts the next level
        // empty), yet the holders still stand there, in front of the end panel: show them.
        if (const Managers::Level* level = parts.level.get(); level && level->HasEnded())
            AddHoldersLeftStanding(view);
    }
    // Each slot adds exactly one entry, even when its handle is null, so an index into view.tray
    // is also an index into parts.slots.
    for (const auto& slotHandle : parts.slots) {
        const RingHolders::DragSlot* slot = slotHandle.get();
        // IsEmpty is tested before the placed object is asked for. A slot whose object is not a
        // RingHolder reads as empty too.
        const auto* holder =
            slot && !slot->IsEmpty ? dynamic_cast<const RingHolders::RingHolder*>(slot->PlacedDragObj()) : nullptr;
        if (holder)
            view.tray.emplace_back(ViewOf(*holder));
        else
            view.tray.emplace_back(std::nullopt);
    }
    return view;
}

LevelView ReadLevel(const Board::LevelSceneParts& parts) {
    LevelView view;
    // Result() is asked for only after the end; until then the state keeps its default, "playing".
    if (const Managers::Level* level = parts.level.get(); level && level->HasEnded()) view.state = level->Result();
    if (const UI::LevelProgressBar* bar = parts.progressBar.get()) {
        // The bar holds its amounts as fractional numbers, and lround takes the nearest whole one,
        // so 11.9999 reads as 12 where a plain cast would give 11.
        view.blasted = static_cast<int32_t>(std::lround(bar->CurrentMergeAmount()));
        // A level without its parameter row cannot name its goal; the rule that asked logs why.
        try {
            view.goal = static_cast<int32_t>(std::lround(bar->mergeAmountToBeat()));
        } catch (const std::exception& e) {
            // The exception stops here and goal keeps its default 0, so a snapshot can still be
            // made of such a level.
            engine::Log::Error(std::string("Snapshot: the level has no goal: ") + e.what());
        }
    }
    if (const Input::DragInput* input = parts.dragInput.get()) view.moves = input->MoveCount;
    return view;
}

json FloatJson(float value) {
    // JSON has no notation for NaN or infinity, so these become null.
    if (!std::isfinite(value)) return nullptr;
    // Going through text picks the double nearest to the short decimal: 0.1f is written "0.1" and
    // read back as 0.1. Converting the float straight to double would give 0.10000000149.
    return std::stod(engine::json::WriteFloat(value));
}

json ColorsJson(const std::vector<MatchColor>& colors) {
    json out = json::array();
    for (MatchColor c : colors)
        out.push_back(std::string(Utilities::ToString(c)));
    return out;
}

json BoardJson(const BoardView& board) {
    // Starting from json::array() makes an empty board come out as [] and not as null.
    json cells = json::array();
    for (const CellView& c : board.cells) {
        json cell;
        cell["x"] = c.cell.x;
        cell["y"] = c.cell.y;
        cell["active"] = c.active;
        // The branch is needed because the JSON library builds a string from a const char*, and a
        // null pointer must not get there.
        if (const char* name = OccupantName(c.occupant))
            cell["occupant"] = name;
        else
            cell["occupant"] = nullptr;
        // Every cell carries the same fields: a free cell or a blocker has no rings and no tips.
        if (c.holder) {
            cell["rings"] = ColorsJson(c.holder->rings);
            cell["tips"] = std::string(Utilities::ToString(c.holder->tips));
        } else {
            cell["rings"] = json::array();
            cell["tips"] = nullptr;
        }
        cells.push_back(std::move(cell));
    }
    json out;
    out["width"] = board.width;
    out["height"] = board.height;
    out["cells"] = std::move(cells);
    return out;
}

json TrayJson(const BoardView& board) {
    json tray = json::array();
    // An empty slot is written as null and not left out, so the position in the array agrees with
    // the "slot" number of the filled ones.
    for (size_t i = 0; i < board.tray.size(); ++i) {
        const auto& holder = board.tray[i];
        if (!holder) {
            tray.push_back(nullptr);
            continue;
        }
        json slot;
        slot["slot"] = i;
        slot["rings"] = ColorsJson(holder->rings);
        slot["tips"] = std::string(Utilities::ToString(holder->tips));
        tray.push_back(std::move(slot));
    }
    return tray;
}

json PrefsJson() {
    // Starts as an object so that an empty store is written as {} and not as null.
    json prefs = json::object();
    for (const engine::KeyValueStore::Entry& e : engine::Prefs::Keys()) {
        // The kind selects which alternative std::get takes out of the value; a kind that did not
        // match the stored type would throw std::bad_variant_access.
        switch (e.kind) {
        case engine::KeyValueStore::Kind::Int: prefs[e.key] = std::get<int>(e.value); break;
        case engine::KeyValueStore::Kind::Float: prefs[e.key] = FloatJson(std::get<float>(e.value)); break;
        case engine::KeyValueStore::Kind::String: prefs[e.key] = std::get<std::string>(e.value); break;
        }
    }
    return prefs;
}

json TutorialJson(const Board::LevelSceneParts& parts) {
    const Ftue::FtueManager* guide = parts.ftue.get();
    if (!guide) return nullptr;
    json tutorial;
    switch (guide->state()) {
    case Ftue::FtueManager::State::Waiting: tutorial["state"] = "waiting"; break;
    case Ftue::FtueManager::State::Guiding: tutorial["state"] = "guiding"; break;
    case Ftue::FtueManager::State::Done: tutorial["state"] = "done"; break;
    }
    // The list is written in each state, as [] when no cell is blocked. Each cell is an [x, y]
    // pair.
    json blocked = json::array();
    for (glm::ivec2 cell : guide->blocked())
        blocked.push_back(json::array({cell.x, cell.y}));
    tutorial["blocked"] = std::move(blocked);
    return tutorial;
}

// The ad hooks: rewarded availability (Unavailable without an ad manager) and the two switches.
json AdsJson() {
    using namespace CVVelk::Monetization;
    json ads;
    // The default also stands when the manager exists but has no status handler yet.
    RWStatus status = RWStatus::Unavailable;
    if (auto manager = RWManager::Instance())
        if (const RWStatusHandler* handler = manager->rwStatusHandler()) status = handler->RwStatus();
    ads["rwStatus"] = ToString(status);
    ads["adsEnabled"] = RWConfig::IsAdsEnable();
    ads["debugAds"] = RWConfig::IsDebugAdsEnable();
    return ads;
}

json SnapshotJson(std::string_view label, const Board::LevelSceneParts& parts) {
    // The board is read once and serves both "board" and "tray", so the two fields describe the
    // same reading.
    const BoardView board = ReadBoard(parts);
    const LevelView level = ReadLevel(parts);
    json snap;
    snap["label"] = std::string(label);
    snap["frame"] = engine::Time::frameCount();
    // A sum that has drifted to 0.99999999999 is written as 1, which keeps records of equal
    // moments equal as text.
    snap["time"] = RoundedTime(engine::Time::timeAsDouble());
    snap["board"] = BoardJson(board);
    snap["tray"] = TrayJson(board);
    json lv;
    lv["state"] = level.state;
    lv["blasted"] = level.blasted;
    lv["goal"] = level.goal;
    lv["moves"] = level.moves;
    snap["level"] = std::move(lv);
    snap["tutorial"] = TutorialJson(parts);
    snap["money"] = FloatJson(CV::Velk::Economy::GameEconomy::PlayerMoney());
    snap["powerUps"] = PowerUpsJson();
    snap["ads"] = AdsJson();
    snap["prefs"] = PrefsJson();
    return snap;
}

} // namespace Main::Scripts::QA
