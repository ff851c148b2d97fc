/*
 * Turns a level's JSON into a LevelContent, or into nothing when a rule is broken. Load fetches
 * the JSON and hands it to FromJson, which passes one LevelContent and one Problems through the
 * readers in turn. A reader that meets an error records it and returns, so the later readers still
 * run and one load can report several mistakes. Order matters: the board comes before the
 * pre-placed holders, the level colours before the level data, and the tutorial check last,
 * because these checks look at what earlier steps stored. The verdict falls once, at the end of
 * FromJson.
 */
#include "game/board/LevelContent.h"

#include <algorithm>
#include <set>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/JsonRecord.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace Main::Scripts::Managers {
namespace {
namespace json = engine::json;
using Utilities::MatchColor;

// Limits that catch typos; no shipped level comes near them.
constexpr int32_t kMaxTraySlots = 8;
// One number ties three rules together: how many lists ReadFirstSets accepts, how many
// FirstSetsInUse demands, and how many tray slots FromJson allows alongside them.
constexpr size_t kPresetCount = 3;

// Collects the problems of one level so that the designer sees all of them at once.
class Problems {
public:
    // Copies the text, so the collector doesn't depend on how long the caller's view stays valid.
    explicit Problems(std::string_view source) : source_(source) {}
    void Add(const std::string& what) {
        engine::Log::Error(fmt::format("Level \"{}\": {}", source_, what));
        ++count_;
    }
    // Leaves the count alone: a warning is logged but the level still loads.
    void Warn(const std::string& what) {
        engine::Log::Warning(fmt::format("Level \"{}\": {}", source_, what));
    }
    bool Any() const { return count_ > 0; }

private:
    std::string source_;
    int count_ = 0;
};

// Reads a whole list or nothing: the first bad entry records one problem and leaves `out` as it
// was. Order and repeats are kept, and an empty list succeeds, so callers that need at least one
// colour, or distinct ones, must check that themselves.
bool ReadColors(const nlohmann::json& list, std::string_view what, std::vector<MatchColor>& out,
                Problems& problems) {
    if (!list.is_array()) {
        problems.Add(fmt::format("{} must be a list of colour names", what));
        return false;
    }
    std::vector<MatchColor> colors;
    for (const nlohmann::json& item : list) {
        // The type is tested first because get<std::string>() throws on a JSON value that is not a
        // string; a number or null becomes an ordinary problem instead.
        std::optional<MatchColor> color =
            item.is_string() ? Utilities::ParseMatchColor(item.get<std::string>()) : std::nullopt;
        if (!color) {
            problems.Add(fmt::format("{} holds {}, not a colour (Red, Green, Blue, Orange, Pink, Purple)",
                                     what, item.dump()));
            return false;
        }
        colors.push_back(*color);
    }
    out = std::move(colors);
    return true;
}

// Reports nothing itself, since only the caller knows which holder the cell belongs to. `cell`
// changes only when both numbers were read.
bool ReadCell(const nlohmann::json& pair, glm::ivec2& cell) {
    if (!pair.is_array() || pair.size() != 2) return false;
    int32_t x = 0, y = 0;
    if (!json::detail::ReadValue(pair[0], x) || !json::detail::ReadValue(pair[1], y)) return false;
    cell = {x, y};
    return true;
}

// An integer field: absent keeps `field`; present must be a whole number within [min, max].
void ReadInt(const nlohmann::json& j, const char* name, int32_t min, int32_t max, int32_t& field,
             Problems& problems) {
    const nlohmann::json* value = json::detail::Member(j, name);
    if (!value) return;
    int32_t v = 0;
    // The range is compared only after the read succeeded. For example, "traySlots": 9 against the
    // range 1 to 8 is reported and the field keeps its default of 3.
    if (!json::detail::ReadValue(*value, v) || v < min || v > max) {
        problems.Add(fmt::format("\"{}\" must be a whole number from {} to {}, not {}", name, min, max,
                                 value->dump()));
        return;
    }
    field = v;
}

// Accepts a board by name or as an inline layout. A null result always comes with a recorded
// problem, so later readers may skip their board checks on null without hiding the failure.
std::shared_ptr<Grid::FGridSo> ReadBoard(const nlohmann::json& j, std::string_view source,
                                         Problems& problems) {
    const nlohmann::json* board = json::detail::Member(j, "board");
    if (!board) {
        problems.Add("has no \"board\"");
        return nullptr;
    }
    std::shared_ptr<Grid::FGridSo> so;
    if (board->is_string()) {
        // LoadBoard logs a missing file under the board's name; the problem added after it names
        // the level that asked and makes that level fail.
        so = LoadBoard(board->get<std::string>());
        if (!so) problems.Add(fmt::format("its board \"{}\" could not be loaded", board->get<std::string>()));
    } else if (board->is_object()) {
        so = Grid::FGridSo::FromJson(*board, fmt::format("{} (inline board)", source));
        if (!so) problems.Add("its inline board is not valid");
    } else {
        problems.Add("\"board\" must name a board in content/boards or be a layout object");
    }
    return so;
}

// Must run after the level colours are read, because the ring limit depends on how many there are.
// The row read here replaces the indexed row as a whole: it starts from a fresh LevelData, so a
// field left out does not take its value from the row at levelIndex.
void ReadLevelData(const nlohmann::json& j, LevelContent& level, Problems& problems) {
    const nlohmann::json* value = json::detail::Member(j, "levelData");
    if (!value) return;
    if (!value->is_object()) {
        problems.Add("\"levelData\" must be an object of level parameters");
        return;
    }
    Remotes::Level_Remote::LevelRemote::LevelData row;
    row.ReadJson(*value);
    if (row.BlastAmountToBeat < 1) problems.Add("levelData.BlastAmountToBeat must be at least 1");
    if (row.FieldColorPercentage < 0 || row.FieldColorPercentage > 100)
        problems.Add("levelData.FieldColorPercentage must be from 0 to 100");
    if (row.ClosedTipPercentage < 0 || row.ClosedTipPercentage > 100)
        problems.Add("levelData.ClosedTipPercentage must be from 0 to 100");
    // Equal bounds are fine: 2 and 2 passes, while 3 and 2 is reported because the range would be
    // empty.
    if (row.MinRingAmount < 1 || row.MaxRingAmount < row.MinRingAmount)
        problems.Add(fmt::format("levelData needs 1 <= MinRingAmount <= MaxRingAmount (got {} and {})",
                                 row.MinRingAmount, row.MaxRingAmount));
    // Four or more rings need two colours: a holder never gets more than three of one.
    if (row.MaxRingAmount >= 4 && level.levelColors.size() == 1)
        problems.Add("levelData.MaxRingAmount of 4 or more needs at least two level colours");
    // Stored even if a check above failed; FromJson then discards the whole level.
    level.levelData = row;
}

// Fewer than three lists, or empty ones, are not an error: they are stored and a warning says they
// will have no effect.
void ReadFirstSets(const nlohmann::json& j, LevelContent& level, Problems& problems) {
    const nlohmann::json* value = json::detail::Member(j, "firstColorSets");
    if (!value) return;
    if (!value->is_array() || value->size() > kPresetCount) {
        problems.Add("\"firstColorSets\" must be a list of at most three colour lists");
        return;
    }
    for (size_t i = 0; i < value->size(); ++i) {
        std::vector<MatchColor> set;
        // A bad list ends the reading, so fewer than three lists are stored. FirstSetsInUse is
        // then false, and the tray slot rule in FromJson adds no second message.
        if (!ReadColors((*value)[i], fmt::format("firstColorSets[{}]", i), set, problems)) return;
        level.firstColorSets.push_back(std::move(set));
    }
    // With [["Red"], ["Blue"]] two lists are stored, the presets stay out of use and the warning
    // says 2 given. An empty outer list counts as no presets and passes silently.
    if (!level.firstColorSets.empty() && !level.FirstSetsInUse())
        problems.Warn(
            fmt::format("first colour sets are used only when all three are given and non-empty; {} given",
                        level.firstColorSets.size()));
}

// Checks each holder separately: a faulty one is reported once and skipped, and the loop goes on
// to the next. Needs level.board to be set already, or the position checks are left out.
void ReadPreplaced(const nlohmann::json& j, LevelContent& level, Problems& problems) {
    const nlohmann::json* value = json::detail::Member(j, "preplaced");
    if (!value) return;
    if (!value->is_array()) {
        problems.Add("\"preplaced\" must be a list of holders");
        return;
    }
    std::set<std::pair<int32_t, int32_t>> taken;
    for (size_t i = 0; i < value->size(); ++i) {
        const nlohmann::json& entry = (*value)[i];
        PreplacedHolder holder;
        const nlohmann::json* cell = json::detail::Member(entry, "cell");
        if (!entry.is_object() || !cell || !ReadCell(*cell, holder.cell)) {
            problems.Add(fmt::format("preplaced[{}] needs a \"cell\" [x, y]", i));
            continue;
        }
        const nlohmann::json* colors = json::detail::Member(entry, "colors");
        if (!colors) {
            problems.Add(fmt::format("preplaced[{}] needs \"colors\"", i));
            continue;
        }
        if (!ReadColors(*colors, fmt::format("preplaced[{}].colors", i), holder.colors, problems)) continue;
        // ReadColors lets an empty list through, so a holder without rings has to be turned away
        // here.
        if (holder.colors.empty()) {
            problems.Add(fmt::format("preplaced[{}] has no rings", i));
            continue;
        }
        // Optional: without "tips" the holder keeps BothOpen from its declaration.
        if (const nlohmann::json* tips = json::detail::Member(entry, "tips")) {
            std::optional<Utilities::RingHolderTipsType> parsed =
                tips->is_string() ? Utilities::ParseRingHolderTipsType(tips->get<std::string>())
                                  : std::nullopt;
            if (!parsed) {
                problems.Add(fmt::format(
                    "preplaced[{}].tips is {}, not BothOpen, StartClosed, EndClosed or BothClosed", i,
                    tips->dump()));
                continue;
            }
            holder.tips = *parsed;
        }
        // The board is null when ReadBoard failed, which is already recorded; the holder's other
        // rules are still checked.
        if (level.board) {
            const Grid::FGridSo& so = *level.board;
            const glm::ivec2 c = holder.cell;
            // Has to come before the tile lookup. On a board 4 wide, [4, 0] would otherwise give
            // index 4, which is the tile of [0, 1].
            if (c.x < 0 || c.y < 0 || c.x >= so.XAmount() || c.y >= so.YAmount()) {
                problems.Add(fmt::format("preplaced[{}] stands on [{}, {}], outside the {} x {} board", i,
                                         c.x, c.y, so.XAmount(), so.YAmount()));
                continue;
            }
            // Tiles lie row by row, so the index is y times the width plus x: on a board 4 wide,
            // [1, 2] is tile 2 * 4 + 1 = 9.
            if (!so.FTiles[static_cast<size_t>(c.y * so.XAmount() + c.x)]->IsActive) {
                problems.Add(fmt::format("preplaced[{}] stands on the hole [{}, {}]", i, c.x, c.y));
                continue;
            }
        }
        // insert reports false in `second` when the cell is already in the set. Holders rejected
        // above never get this far, so they don't reserve their cell against a later valid one.
        if (!taken.insert({holder.cell.x, holder.cell.y}).second) {
            problems.Add(fmt::format("preplaced[{}] stands on [{}, {}], which another holder already takes",
                                     i, holder.cell.x, holder.cell.y));
            continue;
        }
        level.preplaced.push_back(std::move(holder));
    }
}

// Stores each power-up once, in order of first mention: ["Refresh", "Hammer", "Refresh"] gives 1,
// 0. A repeat is dropped silently, while an unknown name is a problem and the rest of the list is
// still read.
void ReadPowerUps(const nlohmann::json& j, LevelContent& level, Problems& problems) {
    const nlohmann::json* value = json::detail::Member(j, "powerUpUnlocks");
    if (!value) return;
    if (!value->is_array()) {
        problems.Add("\"powerUpUnlocks\" must be a list of power-up names");
        return;
    }
    for (const nlohmann::json& item : *value) {
        std::optional<int32_t> type =
            item.is_string() ? ParsePowerUpName(item.get<std::string>()) : std::nullopt;
        if (!type) {
            problems.Add(
                fmt::format("powerUpUnlocks holds {}, not Hammer, Refresh or MoveSwap", item.dump()));
            continue;
        }
        if (std::find(level.powerUpUnlocks.begin(), level.powerUpUnlocks.end(), *type) ==
            level.powerUpUnlocks.end())
            level.powerUpUnlocks.push_back(*type);
    }
}

// The tutorial blocks the four corners of a 3 × 3 board and waits for a holder on its centre.
void CheckTutorial(const LevelContent& level, Problems& problems) {
    // Without a board there is nothing to measure, and ReadBoard has already recorded why.
    if (!level.isTutorial || !level.board) return;
    const Grid::FGridSo& so = *level.board;
    // Returns early because the centre lookup below needs a second row and column to exist.
    if (so.XAmount() < 3 || so.YAmount() < 3) {
        problems.Add("a tutorial level needs a board of at least 3 x 3 cells");
        return;
    }
    // Same row-by-row index as for holders: on a board 4 wide, [1, 1] is tile 5.
    if (!so.FTiles[static_cast<size_t>(1 * so.XAmount() + 1)]->IsActive)
        problems.Add("a tutorial level needs an active centre cell [1, 1]");
    // The corners are those of the 3 x 3 block starting at [0, 0], not of the board itself: on a 5
    // x 5 board [2, 2] is refused but [4, 4] is allowed.
    for (const PreplacedHolder& h : level.preplaced)
        if ((h.cell.x == 0 || h.cell.x == 2) && (h.cell.y == 0 || h.cell.y == 2))
            problems.Add(fmt::format("the tutorial blocks the corner [{}, {}]; no holder may stand there",
                                     h.cell.x, h.cell.y));
}

} // namespace

// The size test is needed as well, because all_of is true for an empty list.
bool LevelContent::FirstSetsInUse() const {
    return firstColorSets.size() == kPresetCount && std::all_of(firstColorSets.begin(), firstColorSets.end(),
                                                                [](const auto& set) { return !set.empty(); });
}

// Fields that fail keep their defaults while the remaining ones are read, so follow-up checks work
// on usable values. No half-read level gets out: any recorded problem gives nothing.
std::optional<LevelContent> LevelContent::FromJson(const nlohmann::json& j, std::string_view source) {
    Problems problems(source);
    if (!j.is_object()) {
        problems.Add("a level must be a JSON object");
        return std::nullopt;
    }
    LevelContent level;
    // A fallback that "name" replaces. Load later swaps it for the bare name when the JSON has
    // none.
    level.name = std::string(source);
    if (const nlohmann::json* name = json::detail::Member(j, "name")) {
        if (name->is_string())
            level.name = name->get<std::string>();
        else
            problems.Add("\"name\" must be text");
    }
    level.board = ReadBoard(j, source, problems);

    // The list is stored only if it is non-empty and free of repeats: ["Red", "Red"] gives a set
    // of 1 against a list of 2 and is refused. After a failure all six default colours remain, so
    // ReadLevelData doesn't also complain about too few.
    if (const nlohmann::json* colors = json::detail::Member(j, "levelColors")) {
        std::vector<MatchColor> list;
        if (ReadColors(*colors, "levelColors", list, problems)) {
            std::set<MatchColor> distinct(list.begin(), list.end());
            if (list.empty())
                problems.Add("levelColors must name at least one colour");
            else if (distinct.size() != list.size())
                problems.Add("levelColors names a colour twice");
            else
                level.levelColors = std::move(list);
        }
    }
    ReadInt(j, "traySlots", 1, kMaxTraySlots, level.traySlots, problems);
    ReadFirstSets(j, level, problems);
    // The first fill gives slot i the preset i, so presets allow at most three slots.
    if (level.FirstSetsInUse() && level.traySlots > static_cast<int32_t>(kPresetCount))
        problems.Add(
            fmt::format("with first colour sets the tray has at most 3 slots, not {}", level.traySlots));
    ReadPreplaced(j, level, problems);
    ReadInt(j, "levelIndex", 0, 1000000, level.levelIndex, problems);
    // Read here and not through ReadInt because the field is optional: absent must stay empty, so
    // that the shared level parameters apply, and there is no upper limit.
    if (const nlohmann::json* value = json::detail::Member(j, "sameColorAmountToBlast")) {
        int32_t amount = 0;
        if (json::detail::ReadValue(*value, amount) && amount >= 1)
            level.sameColorAmountToBlast = amount;
        else
            problems.Add(fmt::format(
                "\"sameColorAmountToBlast\" must be a whole number of at least 1, not {}", value->dump()));
    }
    ReadLevelData(j, level, problems);
    if (const nlohmann::json* value = json::detail::Member(j, "isTutorial")) {
        if (value->is_boolean())
            level.isTutorial = value->get<bool>();
        else
            problems.Add("\"isTutorial\" must be true or false");
    }
    ReadPowerUps(j, level, problems);
    CheckTutorial(level, problems);

    // Only errors count here; a level with nothing but warnings is returned.
    if (problems.Any()) return std::nullopt;
    return level;
}

// The resource path serves as the source in messages, so an error in "Level1" is logged under
// "levels/Level1".
std::optional<LevelContent> LevelContent::Load(std::string_view name) {
    const std::string resource = fmt::format("levels/{}", name);
    std::optional<nlohmann::json> j = engine::Resources::LoadJson(resource);
    if (!j) {
        engine::Log::Error(
            fmt::format("Level \"{}\": missing or not valid JSON (content/{}.json)", resource, resource));
        return std::nullopt;
    }
    std::optional<LevelContent> level = FromJson(*j, resource);
    // FromJson could only fall back to the full path; a level without its own name gets "Level1"
    // instead of "levels/Level1".
    if (level && !json::detail::Member(*j, "name")) level->name = std::string(name);
    return level;
}

// Null stands both for JSON that could not be loaded and for a layout FromJson refused; ReadBoard
// treats the two alike.
std::shared_ptr<Grid::FGridSo> LoadBoard(std::string_view name) {
    const std::string resource = fmt::format("boards/{}", name);
    std::optional<nlohmann::json> j = engine::Resources::LoadJson(resource);
    if (!j) {
        engine::Log::Error(
            fmt::format("Board \"{}\": missing or not valid JSON (content/{}.json)", resource, resource));
        return nullptr;
    }
    return Grid::FGridSo::FromJson(*j, resource);
}

// The match is exact, including case: "hammer" gives nothing, which ReadPowerUps reports.
std::optional<int32_t> ParsePowerUpName(std::string_view name) {
    if (name == "Hammer") return 0;
    if (name == "Refresh") return 1;
    if (name == "MoveSwap") return 2;
    return std::nullopt;
}

} // namespace Main::Scripts::Managers
