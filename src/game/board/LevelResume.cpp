#include "game/board/LevelResume.h"

#include <algorithm>
#include <limits>
#include <set>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/base/Hash.h"
#include "engine/scene/Container.h"
#include "engine/scene/GameObject.h"
#include "engine/io/JsonReader.h"
#include "engine/io/KeyValueStore.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/board/DragInput.h"
#include "game/board/DragSlot.h"
#include "game/board/FGrid.h"
#include "game/board/FGridSo.h"
#include "game/board/FTile.h"
#include "game/board/Level.h"
#include "game/board/LevelProgressBar.h"
#include "game/board/LevelRingHolder.h"
#include "game/board/MatchManager.h"
#include "game/board/Ring.h"
#include "game/board/RingHolder.h"
#include "game/board/RingHolderGenerator.h"

namespace Main::Scripts::Board {

namespace {
namespace json = engine::json;
using RingHolders::RingHolder;
using Utilities::MatchColor;
using Utilities::RingHolderTipsType;

// More rings than any board can gather (a board of 144 cells, rings only ever moved between
// holders): a list longer than this is no saved state.
constexpr size_t kMaxRings = 1000;
constexpr size_t kMaxTraySlots = 64;

nlohmann::json HolderJson(const SavedHolder& h) {
    nlohmann::json rings = nlohmann::json::array();
    for (MatchColor c : h.rings) rings.push_back(static_cast<int32_t>(c));
    return {{"name", h.name}, {"rings", std::move(rings)}, {"tips", static_cast<int32_t>(h.tips)}};
}

void ReadHolder(const json::Reader& r, SavedHolder& h) {
    if (!r.IsObject()) r.Expected("a holder (an object with \"rings\" and \"tips\")");
    h.name = r.Get<std::string>("name", std::string());
    const std::vector<json::Reader> rings = r["rings"].Elements(kMaxRings);
    if (rings.empty()) r["rings"].Fail("a holder on the board or in the tray has at least one ring");
    for (const json::Reader& ring : rings) h.rings.push_back(static_cast<MatchColor>(ring.As<int32_t>(0, 5)));
    h.tips = static_cast<RingHolderTipsType>(r.Get<int32_t>("tips", 0, 0, 3));
}

std::vector<MatchColor> ColoursOf(const RingHolder& holder) {
    std::vector<MatchColor> out;
    for (const auto& ring : holder.Rings)
        if (const Ring* r = ring.get()) out.push_back(r->Color);
    return out;
}

void WriteState(const SavedLevelState& state) {
    engine::KeyValueStore::Transaction together(engine::Prefs::Current());
    engine::Prefs::SetString(LevelResume::kStateKey, state.ToJson());
    // The saved board includes every use charged so far.
    engine::Prefs::DeleteKey(LevelResume::kChargedUsesKey);
}

} // namespace

// ---------------------------------------------------------------- SavedLevelState

std::string SavedLevelState::ToJson() const {
    nlohmann::json boardJson = nlohmann::json::array();
    for (const SavedBoardHolder& h : board) {
        nlohmann::json j = HolderJson(h);
        j["x"] = h.x;
        j["y"] = h.y;
        j["designer"] = h.designer;
        boardJson.push_back(std::move(j));
    }
    nlohmann::json trayJson = nlohmann::json::array();
    for (const auto& slot : tray) trayJson.push_back(slot ? HolderJson(*slot) : nlohmann::json());
    const nlohmann::json j = {{"format", kFormat},     {"level", level},     {"name", name},
                              {"content", content},    {"board", boardJson}, {"tray", trayJson},
                              {"moves", moves},        {"blasted", blasted}, {"holderIndex", holderIndex},
                              {"tryCount", tryCount}, {"duration", duration}};
    return j.dump();
}

std::string SavedLevelState::BoardDigest() const {
    const nlohmann::json j = nlohmann::json::parse(ToJson());
    return fmt::format("{:016x}", engine::Fnv1a().Add(j.at("board").dump()).Add(j.at("tray").dump()).Value());
}

std::optional<SavedLevelState> SavedLevelState::FromJson(const std::string& text, std::string& why) {
    std::string parseError;
    const std::optional<nlohmann::json> doc = json::TryParse(text, &parseError);
    if (!doc) {
        why = "it does not read as JSON (" + parseError + ")";
        return std::nullopt;
    }
    SavedLevelState s;
    try {
        const json::Reader r(*doc);
        if (!r.IsObject()) r.Expected("a saved level state (an object)");
        const int32_t format = r.Get<int32_t>("format");
        if (format != kFormat) r["format"].Fail(fmt::format("written in format {}, this game reads {}", format, kFormat));
        s.level = r.Get<int32_t>("level");
        s.name = r.Get<std::string>("name");
        s.content = r.Get<std::string>("content");
        constexpr auto kMaxCells = static_cast<size_t>(Grid::FGridSo::kMaxSide * Grid::FGridSo::kMaxSide);
        for (const json::Reader& e : r["board"].Elements(kMaxCells)) {
            SavedBoardHolder h;
            ReadHolder(e, h);
            h.x = e.Get<int32_t>("x", 0, 0, Grid::FGridSo::kMaxSide - 1);
            h.y = e.Get<int32_t>("y", 0, 0, Grid::FGridSo::kMaxSide - 1);
            h.designer = e.Get<bool>("designer", false);
            s.board.push_back(std::move(h));
        }
        for (const json::Reader& e : r["tray"].Elements(kMaxTraySlots)) {
            if (e.IsNull()) {
                s.tray.emplace_back();
                continue;
            }
            SavedHolder h;
            ReadHolder(e, h);
            s.tray.emplace_back(std::move(h));
        }
        constexpr int32_t kMost = std::numeric_limits<int32_t>::max();
        s.moves = r.Get<int32_t>("moves", 0, 0, kMost);
        s.blasted = r.Get<int32_t>("blasted", 0, 0, kMost);
        s.holderIndex = r.Get<int32_t>("holderIndex", 0, 0, kMost);
        s.tryCount = r.Get<int32_t>("tryCount", 0, 0, kMost);
        s.duration = r.Get<double>("duration", 0.0, 0.0, 1e9);
    } catch (const json::ReadError& e) {
        why = e.what();
        return std::nullopt;
    }
    return s;
}

// ---------------------------------------------------------------- stored state

bool LevelResume::Enabled() {
    return CV::Velk::Analytics::AnalyticsManager::RemoteSwitch(kRemoteSwitch, true);
}

std::optional<SavedLevelState> LevelResume::Load(int32_t level, const std::string& name, const std::string& content,
                                                 int32_t width, int32_t height, const std::vector<bool>& active,
                                                 int32_t slots, int32_t goal, int32_t designerHolders) {
    if (!engine::Prefs::HasKey(kStateKey)) {
        // Notes of a charge are kept only with the state they refer to.
        if (engine::Prefs::HasKey(kChargedUsesKey)) engine::Prefs::DeleteKey(kChargedUsesKey);
        return std::nullopt;
    }
    std::string why;
    std::optional<SavedLevelState> state = SavedLevelState::FromJson(engine::Prefs::GetString(kStateKey), why);
    // One board is kept, the one of the level being played: starting another level drops it (so a
    // charge noted now can only refer to this level's board).
    if (state && state->level != level) {
        ClearSaved();
        return std::nullopt;
    }
    if (state && state->name != name) {
        why = fmt::format("it was saved for the level's former board \"{}\"", state->name);
        state.reset();
    }
    if (state) {
        std::set<std::pair<int32_t, int32_t>> taken;
        int32_t designers = 0;
        if (state->content != content) why = "it was saved with other content for this level";
        for (const SavedBoardHolder& h : state->board) {
            if (!why.empty()) break;
            const size_t index = static_cast<size_t>(h.y) * static_cast<size_t>(std::max(width, 0)) +
                                 static_cast<size_t>(h.x);
            if (h.x >= width || h.y >= height || index >= active.size() || !active[index])
                why = fmt::format("it has a holder on cell ({}, {}), which is not on this board", h.x, h.y);
            else if (!taken.insert({h.x, h.y}).second)
                why = fmt::format("it has two holders on cell ({}, {})", h.x, h.y);
            if (h.designer) ++designers;
        }
        if (why.empty() && designers > designerHolders)
            why = fmt::format("it has {} holders put by the level, which has {}", designers, designerHolders);
        if (why.empty() && static_cast<int32_t>(state->tray.size()) != slots)
            why = fmt::format("it has a tray of {} slots, the level {}", state->tray.size(), slots);
        if (why.empty() && goal > 0 && state->blasted >= goal)
            why = fmt::format("its {} rings blasted reach the level's goal of {}", state->blasted, goal);
        if (!why.empty()) state.reset();
    }
    if (!state) {
        engine::Log::Warning(fmt::format("The saved state of level {} ({}) cannot be resumed: {}; the level starts afresh",
                                         level, name, why));
        ClearSaved();
    }
    return state;
}

void LevelResume::ClearSaved() {
    engine::KeyValueStore::Transaction together(engine::Prefs::Current());
    if (engine::Prefs::HasKey(kStateKey)) engine::Prefs::DeleteKey(kStateKey);
    if (engine::Prefs::HasKey(kChargedUsesKey)) engine::Prefs::DeleteKey(kChargedUsesKey);
}

std::vector<int32_t> LevelResume::ChargedUses() {
    std::vector<int32_t> out;
    const std::optional<nlohmann::json> doc = json::TryParse(engine::Prefs::GetString(kChargedUsesKey, "[]"));
    if (!doc || !doc->is_array()) return out;
    for (const auto& v : *doc)
        if (v.is_number_integer()) out.push_back(v.get<int32_t>());
    return out;
}

void LevelResume::NoteChargedUse(int32_t powerUpType) {
    // Only a level with a saved board can give a use back.
    if (!engine::Prefs::HasKey(kStateKey)) return;
    std::vector<int32_t> uses = ChargedUses();
    uses.push_back(powerUpType);
    engine::Prefs::SetString(kChargedUsesKey, nlohmann::json(uses).dump());
}

std::optional<ResumedStart> LevelResume::TakeResumedStart() { return std::exchange(pendingStart, std::nullopt); }

// ---------------------------------------------------------------- the component

void LevelResume::OnInject(engine::Container& container) {
    _fGrid = container.Resolve<Grid::FGrid>("LevelResume");
    _generator = container.Resolve<RingHolders::RingHolderGenerator>("LevelResume");
    _dragInput = container.Resolve<Input::DragInput>("LevelResume");
    _progressBar = container.Resolve<UI::LevelProgressBar>("LevelResume");
    _level = container.Resolve<Managers::Level>("LevelResume");
    _matchManager = container.Resolve<MatchManager>("LevelResume");
}

void LevelResume::Start() { StartRoutine(Restore()); }

engine::Routine LevelResume::Restore() {
    if (!resumed) {
        _restored = true;
        co_return;
    }
    engine::WaitUntil boardLoaded{[this] { return _fGrid && _fGrid->Initialized(); }};
    co_await boardLoaded;
    Build(*resumed);
}

RingHolder* LevelResume::MakeBoardHolder(const SavedBoardHolder& saved) {
    Grid::FGrid* grid = _fGrid.get();
    RingHolders::RingHolderGenerator* generator = _generator.get();
    engine::Scene* scene = gameObject().scene();
    RingHolder* holderTemplate = generator ? generator->ringHolderTemplate.get() : nullptr;
    Grid::FTile* cell = grid ? grid->GetFTile(saved.x, saved.y) : nullptr;
    if (!holderTemplate || !scene || !cell) return nullptr;
    // The player's holders stand under the board as a placement leaves them; the level's own stand
    // apart, off the pick layer, as the level puts them.
    engine::GameObject& go =
        scene->container().Instantiate(holderTemplate->gameObject(), saved.designer ? nullptr : &grid->transform());
    go.SetName(saved.name.empty() ? go.name() : saved.name);
    if (saved.designer) go.SetLayer(0);
    RingHolder* holder = go.GetComponent<RingHolder>();
    holder->Init(saved.rings, saved.tips);
    go.transform().SetPosition(cell->WorldPos());
    Grid::IPlaceableTile* tiles[] = {cell};
    holder->Place(tiles);
    if (!saved.designer) {
        // a placed holder is never picked up again
        if (engine::Collider* collider = holder->Collider()) collider->SetEnabled(false);
        generator->AddRingHolder(*holder);
    }
    holder->AdjustRings();
    return holder;
}

void LevelResume::Build(const SavedLevelState& state) {
    RingHolders::RingHolderGenerator* generator = _generator.get();
    Input::DragInput* drag = _dragInput.get();
    for (const SavedBoardHolder& saved : state.board) MakeBoardHolder(saved);
    if (generator && drag) {
        const auto& slots = drag->DragSlots();
        for (size_t i = 0; i < slots.size() && i < state.tray.size(); ++i) {
            RingHolders::DragSlot* slot = slots[i].get();
            if (!slot || !state.tray[i]) continue;
            if (RingHolder* holder = generator->CreateRingHolder(*slot, state.tray[i]->rings, state.tray[i]->tips))
                if (!state.tray[i]->name.empty()) holder->gameObject().SetName(state.tray[i]->name);
        }
        generator->SetHolderIndex(state.holderIndex);
    }
    if (drag) drag->MoveCount = state.moves;
    if (auto* bar = _progressBar.get()) bar->RestoreAmount(static_cast<float>(state.blasted));
    const std::vector<int32_t> charged = ChargedUses();
    if (!charged.empty()) {
        // The board these uses changed was never saved: the player gets them back with the board
        // from before them.
        engine::KeyValueStore::Transaction together(engine::Prefs::Current());
        for (int32_t type : charged)
            if (giveBackUse) giveBackUse(type);
        engine::Prefs::DeleteKey(kChargedUsesKey);
    }
    _restored = true;
    _savedSignature = Sign();
    size_t inTray = 0;
    for (const auto& slot : state.tray) inTray += slot ? 1 : 0;
    engine::Log::Info(fmt::format("Level {} ({}) resumes its saved board {}: {} holders on the board, {} in the tray, "
                                  "{} moves, {} rings blasted{}",
                                  state.level, state.name, state.BoardDigest(), state.board.size(), inTray,
                                  state.moves, state.blasted,
                                  charged.empty() ? std::string() : fmt::format(", {} power-up uses given back",
                                                                                charged.size())));
}

LevelResume::Signature LevelResume::Sign() const {
    Signature s;
    if (const MatchManager* mm = _matchManager.get()) s.scans = mm->ScanCount();
    if (const Input::DragInput* drag = _dragInput.get()) {
        s.moves = drag->MoveCount;
        for (const auto& slot : drag->DragSlots())
            if (const RingHolders::DragSlot* d = slot.get(); d && !d->IsEmpty) ++s.tray;
    }
    if (const UI::LevelProgressBar* bar = _progressBar.get()) s.blasted = static_cast<int32_t>(bar->CurrentMergeAmount());
    if (const RingHolders::RingHolderGenerator* generator = _generator.get()) s.index = generator->HolderIndex();
    if (const Grid::FGrid* grid = _fGrid.get(); grid && grid->Initialized())
        for (const auto& cell : grid->FGridSoTiles())
            if (cell && cell->PlacedObject) ++s.holders;
    return s;
}

bool LevelResume::Settled() const {
    if (!enabled || !_restored) return false;
    const Managers::Level* level = _level.get();
    const Grid::FGrid* grid = _fGrid.get();
    const MatchManager* matches = _matchManager.get();
    if (!level || level->HasEnded() || !grid || !grid->Initialized() || !matches) return false;
    if (matches->IsMerging() || grid->DestructionsUnderWay() > 0) return false;
    for (const auto& cell : grid->FGridSoTiles()) {
        const RingHolder* holder = cell ? cell->PlacedRingHolder() : nullptr;
        if (!holder) continue;
        for (const auto& ring : holder->Rings)
            if (const Ring* r = ring.get(); !r || r->IsAnimatedFromHolder) return false;
    }
    // The level's own holders take their cells a moment after the start. Asked last: it looks at
    // every object of the scene, and the board above is seldom still while a chain plays.
    if (engine::FindObjectOfType<RingHolders::LevelRingHolder>()) return false;
    return true;
}

SavedLevelState LevelResume::Capture() const {
    SavedLevelState s;
    s.level = level;
    s.name = name;
    s.content = content;
    const RingHolders::RingHolderGenerator* generator = _generator.get();
    if (const Grid::FGrid* grid = _fGrid.get()) {
        for (const auto& cell : grid->FGridSoTiles()) {
            const RingHolder* holder = cell ? cell->PlacedRingHolder() : nullptr;
            if (!holder) continue;
            SavedBoardHolder h;
            h.name = holder->gameObject().name();
            h.rings = ColoursOf(*holder);
            h.tips = holder->Tips().HolderTips;
            h.x = cell->XIndex;
            h.y = cell->YIndex;
            // the player's holders are the generator's board list; the others came with the level
            h.designer = !generator || std::none_of(generator->RingHolders().begin(), generator->RingHolders().end(),
                                                    [holder](const auto& g) { return g.get() == holder; });
            s.board.push_back(std::move(h));
        }
    }
    if (const Input::DragInput* drag = _dragInput.get()) {
        for (const auto& slot : drag->DragSlots()) {
            const RingHolders::DragSlot* d = slot.get();
            const auto* holder = d && !d->IsEmpty ? dynamic_cast<const RingHolder*>(d->PlacedDragObj()) : nullptr;
            if (!holder) {
                s.tray.emplace_back();
                continue;
            }
            SavedHolder h;
            h.name = holder->gameObject().name();
            h.rings = ColoursOf(*holder);
            h.tips = holder->Tips().HolderTips;
            s.tray.emplace_back(std::move(h));
        }
        s.moves = drag->MoveCount;
    }
    if (const UI::LevelProgressBar* bar = _progressBar.get()) s.blasted = static_cast<int32_t>(bar->CurrentMergeAmount());
    if (generator) s.holderIndex = generator->HolderIndex();
    s.tryCount = CV::Velk::Analytics::AnalyticsManager::LevelTryCount();
    s.duration = CV::Velk::Analytics::AnalyticsManager::LevelDuration();
    return s;
}

bool LevelResume::SaveNow() {
    if (!Settled()) return false;
    WriteSettled();
    return true;
}

void LevelResume::WriteSettled() {
    WriteState(Capture());
    _savedSignature = Sign();
    ++_saves;
}

void LevelResume::LateUpdate() {
    if (!enabled || !_restored) return;
    const Signature now = Sign();
    if (_savedSignature && *_savedSignature == now) return;
    if (!Settled()) return;
    // The level as it started needs no saving: its next start is a fresh one anyway.
    if (!_savedSignature) {
        _savedSignature = now;
        return;
    }
    WriteSettled(); // settled, as just asked (the question looks at every object of the scene)
}

void LevelResume::OnApplicationFocus(bool hasFocus) {
    // Going to the background is when a phone ends a game; the play time so far goes with it.
    if (!hasFocus && _savedSignature) SaveNow();
}

} // namespace Main::Scripts::Board
