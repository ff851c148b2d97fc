#include "game/board/LevelResume.h"

// The level's saved state: its stored text, read and written, and the component that keeps it.
//
// Index:
//   the stored text ....................... WellFormedUtf8, StateText, ReadHolder, WriteSavedText
//   SavedLevelState ....................... ToJson, BoardDigest, FromJson
//   stored state .......................... Enabled, Load, ClearSaved, ChargedUses, NoteChargedUse
//   the component ......................... OnInject, Restore, Build, Capture, SaveNow, LateUpdate

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <set>
#include <string_view>
#include <utility>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include "engine/base/Hash.h"
#include "engine/base/Log.h"
#include "engine/io/JsonReader.h"
#include "engine/io/KeyValueStore.h"
#include "engine/scene/Container.h"
#include "engine/scene/GameObject.h"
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
// About the stored text of a full 12 x 12 board of four-ring holders with its tray.
constexpr size_t kTextRoom = 12 * 1024;

// ---- the stored text ----
//
// The stored text is the compact JSON that nlohmann::json's dump() writes for the state: keys in
// byte order, integers in decimal, the play time in its shortest digits that read back the same
// (nlohmann's own to_chars), strings escaped as it escapes them. It is written straight from the
// board into a buffer the component keeps, so that once the buffer has grown a save allocates
// nothing; SavedLevelStateText tests hold it to the tree's dump byte for byte.

// Well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF): what the JSON
// writer takes as it is.
bool WellFormedUtf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const unsigned char* end = p + s.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int more = 0;
        unsigned char low = 0x80, high = 0xBF; // the range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (end - p <= more) return false;
        if (p[1] < low || p[1] > high) return false;
        for (int i = 2; i <= more; ++i)
            if (p[i] < 0x80 || p[i] > 0xBF) return false;
        p += more + 1;
    }
    return true;
}

class StateText {
public:
    /// Starts the text of a state in `out` (emptied first, its room kept).
    StateText(std::string& out, int32_t blasted) : _out(out) {
        _out.clear();
        _out += "{\"blasted\":";
        Int(blasted);
        _out += ",\"board\":[";
    }

    void BoardHolder(bool designer, std::string_view name) {
        Item();
        _out += designer ? "{\"designer\":true,\"name\":" : "{\"designer\":false,\"name\":";
        String(name);
        _out += ",\"rings\":[";
        _firstRing = true;
    }
    void EndBoardHolder(RingHolderTipsType tips, int32_t x, int32_t y) {
        _out += "],\"tips\":";
        Int(static_cast<int32_t>(tips));
        _out += ",\"x\":";
        Int(x);
        _out += ",\"y\":";
        Int(y);
        _out += '}';
    }
    void Tray(std::string_view content, double duration, int32_t holderIndex, int32_t level, int32_t moves,
              std::string_view name) {
        _out += "],\"content\":";
        String(content);
        _out += ",\"duration\":";
        Double(duration);
        _out += ",\"format\":";
        Int(SavedLevelState::kFormat);
        _out += ",\"holderIndex\":";
        Int(holderIndex);
        _out += ",\"level\":";
        Int(level);
        _out += ",\"moves\":";
        Int(moves);
        _out += ",\"name\":";
        String(name);
        _out += ",\"tray\":[";
        _firstItem = true;
    }
    void TrayHolder(std::string_view name) {
        Item();
        _out += "{\"name\":";
        String(name);
        _out += ",\"rings\":[";
        _firstRing = true;
    }
    void EndTrayHolder(RingHolderTipsType tips) {
        _out += "],\"tips\":";
        Int(static_cast<int32_t>(tips));
        _out += '}';
    }
    void EmptySlot() {
        Item();
        _out += "null";
    }
    void Ring(MatchColor colour) {
        if (!_firstRing) _out += ',';
        _firstRing = false;
        Int(static_cast<int32_t>(colour));
    }
    void End(int32_t tryCount) {
        _out += "],\"tryCount\":";
        Int(tryCount);
        _out += '}';
    }

private:
    void Item() {
        if (!_firstItem) _out += ',';
        _firstItem = false;
    }
    void Int(int64_t value) {
        char digits[24];
        const auto written = std::to_chars(digits, digits + sizeof digits, value);
        _out.append(digits, static_cast<size_t>(written.ptr - digits));
    }
    void Double(double value) {
        if (!std::isfinite(value)) {
            _out += "null";
            return;
        }
        std::array<char, 64> digits{};
        char* end = nlohmann::detail::to_chars(digits.data(), digits.data() + digits.size(), value);
        _out.append(digits.data(), static_cast<size_t>(end - digits.data()));
    }
    void String(std::string_view s) {
        // Text that is not UTF-8 goes through the tree's writer, which refuses it as it always did.
        if (!WellFormedUtf8(s)) {
            _out += nlohmann::json(std::string(s)).dump();
            return;
        }
        static constexpr char kHex[] = "0123456789abcdef";
        _out += '"';
        for (const char ch : s) {
            const auto c = static_cast<unsigned char>(ch);
            switch (c) {
            case '\b': _out += "\\b"; break;
            case '\t': _out += "\\t"; break;
            case '\n': _out += "\\n"; break;
            case '\f': _out += "\\f"; break;
            case '\r': _out += "\\r"; break;
            case '"': _out += "\\\""; break;
            case '\\': _out += "\\\\"; break;
            default:
                if (c <= 0x1F) {
                    _out += "\\u00";
                    _out += kHex[c >> 4];
                    _out += kHex[c & 0xF];
                } else {
                    _out += ch;
                }
            }
        }
        _out += '"';
    }

    std::string& _out;
    bool _firstItem = true;
    bool _firstRing = true;
};

void ReadHolder(const json::Reader& r, SavedHolder& h) {
    if (!r.IsObject()) r.Expected("a holder (an object with \"rings\" and \"tips\")");
    h.name = r.Get<std::string>("name", std::string());
    const std::vector<json::Reader> rings = r["rings"].Elements(kMaxRings);
    if (rings.empty()) r["rings"].Fail("a holder on the board or in the tray has at least one ring");
    for (const json::Reader& ring : rings)
        h.rings.push_back(static_cast<MatchColor>(ring.As<int32_t>(0, 5)));
    h.tips = static_cast<RingHolderTipsType>(r.Get<int32_t>("tips", 0, 0, 3));
}

std::vector<MatchColor> ColoursOf(const RingHolder& holder) {
    std::vector<MatchColor> out;
    for (const auto& ring : holder.Rings)
        if (const Ring* r = ring.get()) out.push_back(r->Color);
    return out;
}

// The text of a saved state (see StateText).
void WriteSavedText(const SavedLevelState& state, std::string& out) {
    StateText text(out, state.blasted);
    for (const SavedBoardHolder& h : state.board) {
        text.BoardHolder(h.designer, h.name);
        for (MatchColor c : h.rings)
            text.Ring(c);
        text.EndBoardHolder(h.tips, h.x, h.y);
    }
    text.Tray(state.content, state.duration, state.holderIndex, state.level, state.moves, state.name);
    for (const auto& slot : state.tray) {
        if (!slot) {
            text.EmptySlot();
            continue;
        }
        text.TrayHolder(slot->name);
        for (MatchColor c : slot->rings)
            text.Ring(c);
        text.EndTrayHolder(slot->tips);
    }
    text.End(state.tryCount);
}

} // namespace

// ---------------------------------------------------------------- SavedLevelState

std::string SavedLevelState::ToJson() const {
    std::string out;
    WriteSavedText(*this, out);
    return out;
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
        if (format != kFormat)
            r["format"].Fail(fmt::format("written in format {}, this game reads {}", format, kFormat));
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

bool LevelResume::Enabled() { return CV::Velk::Analytics::AnalyticsManager::RemoteSwitch(kRemoteSwitch, true); }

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
            const size_t index =
                static_cast<size_t>(h.y) * static_cast<size_t>(std::max(width, 0)) + static_cast<size_t>(h.x);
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
        engine::Log::Warning(fmt::format(
            "The saved state of level {} ({}) cannot be resumed: {}; the level starts afresh", level, name, why));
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

std::optional<ResumedStart> LevelResume::TakeResumedStart() { return std::exchange(*pendingStart, std::nullopt); }

// ---------------------------------------------------------------- the component

void LevelResume::OnInject(engine::Container& container) {
    _fGrid = container.Resolve<Grid::FGrid>("LevelResume");
    _generator = container.Resolve<RingHolders::RingHolderGenerator>("LevelResume");
    _dragInput = container.Resolve<Input::DragInput>("LevelResume");
    _progressBar = container.Resolve<UI::LevelProgressBar>("LevelResume");
    _level = container.Resolve<Managers::Level>("LevelResume");
    _matchManager = container.Resolve<MatchManager>("LevelResume");
}

void LevelResume::Start() {
    // room for the text of a full board, so that the saves of play do not grow it
    if (enabled) _text.reserve(kTextRoom);
    StartRoutine(Restore());
}

engine::Routine LevelResume::Restore() {
    if (!resumed) {
        _restored = true;
        co_return;
    }
    engine::WaitUntil boardLoaded{[this] { return _fGrid && _fGrid->Initialized(); }};
    co_await boardLoaded;
    Build(*resumed);
}

RingHolder* LevelResume::MakeBoardHolder(const SavedBoardHolder& saved, const char*& why) {
    Grid::FGrid* grid = _fGrid.get();
    RingHolders::RingHolderGenerator* generator = _generator.get();
    engine::Scene* scene = gameObject().scene();
    RingHolder* holderTemplate = generator ? generator->ringHolderTemplate.get() : nullptr;
    Grid::FTile* cell = grid ? grid->GetFTile(saved.x, saved.y) : nullptr;
    why = !holderTemplate ? "the level has no holder template"
          : !scene        ? "the resume is not in a scene"
          : !cell         ? "the board has no such cell"
                          : nullptr;
    if (why) return nullptr;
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
    // A holder that cannot stand again is left out, and said so: the board goes on without it.
    auto leftOut = [&state](const SavedHolder& saved, const std::string& where, const char* why) {
        engine::Log::Error(fmt::format("Level {} ({}): the saved holder \"{}\" {} cannot be built again ({}); the "
                                       "resumed board goes on without it",
                                       state.level, state.name, saved.name, where, why));
    };
    for (const SavedBoardHolder& saved : state.board) {
        const char* why = nullptr;
        if (!MakeBoardHolder(saved, why)) leftOut(saved, fmt::format("on cell ({}, {})", saved.x, saved.y), why);
    }
    const auto* slots = drag ? &drag->DragSlots() : nullptr;
    for (size_t i = 0; i < state.tray.size(); ++i) {
        if (!state.tray[i]) continue;
        const SavedHolder& saved = *state.tray[i];
        const std::string where = fmt::format("in tray slot {}", i + 1);
        RingHolders::DragSlot* slot = slots && i < slots->size() ? (*slots)[i].get() : nullptr;
        if (!generator || !slot) {
            leftOut(saved, where, !generator ? "the level has no holder generator" : "the tray has no such slot");
            continue;
        }
        if (RingHolder* holder = generator->CreateRingHolder(*slot, saved.rings, saved.tips)) {
            if (!saved.name.empty()) holder->gameObject().SetName(saved.name);
        } else {
            leftOut(saved, where, "the generator made no holder");
        }
    }
    if (generator && drag) generator->SetHolderIndex(state.holderIndex);
    if (drag) drag->MoveCount = state.moves;
    if (auto* bar = _progressBar.get()) bar->RestoreAmount(static_cast<float>(state.blasted));
    const std::vector<int32_t> charged = ChargedUses();
    size_t givenBack = 0;
    if (!charged.empty()) {
        // The board these uses changed was never saved: the player gets them back with the board
        // from before them. A use that this game cannot give back (no power-up takes it) stays
        // noted, and with every later save, rather than being lost.
        engine::KeyValueStore::Transaction together(engine::Prefs::Current());
        _keptUses.clear();
        for (int32_t type : charged) {
            if (giveBackUse && giveBackUse(type))
                ++givenBack;
            else
                _keptUses.push_back(type);
        }
        if (_keptUses.empty()) {
            engine::Prefs::DeleteKey(kChargedUsesKey);
        } else {
            engine::Prefs::SetString(kChargedUsesKey, nlohmann::json(_keptUses).dump());
            engine::Log::Warning(fmt::format("Level {} ({}): {} charged power-up use(s) of type {} cannot be given back "
                                             "here; they stay noted",
                                             state.level, state.name, _keptUses.size(), fmt::join(_keptUses, ", ")));
        }
    }
    _restored = true;
    _savedSignature = Sign();
    size_t inTray = 0;
    for (const auto& slot : state.tray)
        inTray += slot ? 1 : 0;
    engine::Log::Info(fmt::format(
        "Level {} ({}) resumes its saved board {}: {} holders on the board, {} in the tray, "
        "{} moves, {} rings blasted{}",
        state.level, state.name, state.BoardDigest(), state.board.size(), inTray, state.moves, state.blasted,
        givenBack == 0 ? std::string() : fmt::format(", {} power-up uses given back", givenBack)));
}

LevelResume::Signature LevelResume::Sign() const {
    Signature s;
    if (const MatchManager* mm = _matchManager.get()) s.scans = mm->ScanCount();
    if (const Input::DragInput* drag = _dragInput.get()) {
        s.moves = drag->MoveCount;
        for (const auto& slot : drag->DragSlots())
            if (const RingHolders::DragSlot* d = slot.get(); d && !d->IsEmpty) ++s.tray;
    }
    if (const UI::LevelProgressBar* bar = _progressBar.get())
        s.blasted = static_cast<int32_t>(bar->CurrentMergeAmount());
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
    if (const UI::LevelProgressBar* bar = _progressBar.get())
        s.blasted = static_cast<int32_t>(bar->CurrentMergeAmount());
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

void LevelResume::CaptureText(std::string& out) const {
    // Capture() written as text: the same values in the same order, read straight off the board.
    const UI::LevelProgressBar* bar = _progressBar.get();
    StateText text(out, bar ? static_cast<int32_t>(bar->CurrentMergeAmount()) : 0);
    const RingHolders::RingHolderGenerator* generator = _generator.get();
    if (const Grid::FGrid* grid = _fGrid.get()) {
        for (const auto& cell : grid->FGridSoTiles()) {
            const RingHolder* holder = cell ? cell->PlacedRingHolder() : nullptr;
            if (!holder) continue;
            const bool designer = !generator ||
                                  std::none_of(generator->RingHolders().begin(), generator->RingHolders().end(),
                                               [holder](const auto& g) { return g.get() == holder; });
            text.BoardHolder(designer, holder->gameObject().name());
            for (const auto& ring : holder->Rings)
                if (const Ring* r = ring.get()) text.Ring(r->Color);
            text.EndBoardHolder(holder->Tips().HolderTips, cell->XIndex, cell->YIndex);
        }
    }
    const Input::DragInput* drag = _dragInput.get();
    text.Tray(content, CV::Velk::Analytics::AnalyticsManager::LevelDuration(),
              generator ? generator->HolderIndex() : 0, level, drag ? drag->MoveCount : 0, name);
    if (drag) {
        for (const auto& slot : drag->DragSlots()) {
            const RingHolders::DragSlot* d = slot.get();
            const auto* holder = d && !d->IsEmpty ? dynamic_cast<const RingHolder*>(d->PlacedDragObj()) : nullptr;
            if (!holder) {
                text.EmptySlot();
                continue;
            }
            text.TrayHolder(holder->gameObject().name());
            for (const auto& ring : holder->Rings)
                if (const Ring* r = ring.get()) text.Ring(r->Color);
            text.EndTrayHolder(holder->Tips().HolderTips);
        }
    }
    text.End(TryCount());
}

int32_t LevelResume::TryCount() const {
    // A stored setting, looked up under a key made anew at each look: read again only once a
    // setting may have changed.
    const uint64_t now = engine::KeyValueStore::Revision();
    if (now != _tryCountRevision) {
        _tryCount = CV::Velk::Analytics::AnalyticsManager::LevelTryCount();
        _tryCountRevision = now;
    }
    return _tryCount;
}

void LevelResume::WriteSettled() {
    CaptureText(_text);
    {
        engine::KeyValueStore::Transaction together(engine::Prefs::Current());
        engine::Prefs::SetString(kStateKey, _text);
        // The saved board includes every use charged so far; only those that could not be given
        // back at the resume stay noted.
        // (a delete only when there is something to delete: a group's write on a settings file
        // notes its key, which allocates for a key this long)
        if (_keptUses.empty()) {
            if (engine::Prefs::HasKey(kChargedUsesKey)) engine::Prefs::DeleteKey(kChargedUsesKey);
        } else {
            engine::Prefs::SetString(kChargedUsesKey, nlohmann::json(_keptUses).dump());
        }
    }
    // these writes leave the try count as it was
    if (_tryCountRevision != 0) _tryCountRevision = engine::KeyValueStore::Revision();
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
