/*
 * Turns a level's JSON into a LevelContent, or into nothing when a problem was found. Load fetches
 * the resource by name and hands it to FromJson, which runs the part readers one after another on
 * the same LevelContent and the same Problems collector. A bad part is logged and counted while
 * the later parts are still read, and the count is looked at once, at the end. The order of the
 * readers matters: the colours come before the level data, the board before the holders, and the
 * tutorial check last, because the later ones look at what the earlier ones stored.
 */
#include "game/board/LevelContent.h"

#include <algorithm>
#include <set>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/base/Log.h"
#include "engine/io/JsonReader.h"
#include "engine/io/JsonRecord.h"
#include "engine/io/Resources.h"

namespace Main::Scripts::Managers {
namespace {
namespace json = engine::json;
using Utilities::MatchColor;

// Limits that catch typos; no shipped level comes near them.
constexpr int32_t kMaxTraySlots = 8;
// Serves three rules at once: the cap on the list that is read, the exact number of sets needed
// for them to be used, and the most tray slots allowed beside them.
constexpr size_t kPresetCount = 3;
constexpr int32_t kMaxLevelIndex = 1000000;

// Collects the problems of one level so that the designer sees all of them at once.
class Problems {
public:
    explicit Problems(std::string_view source) : source_(source) {}
    // Logs at once and counts. The count alone decides in FromJson whether the level is refused.
    void Add(const std::string& what) {
        engine::Log::Error(fmt::format("Level \"{}\": {}", source_, what));
        ++count_;
    }
    // Not counted, so a level that has only warnings still loads.
    void Warn(const std::string& what) { engine::Log::Warning(fmt::format("Level \"{}\": {}", source_, what)); }
    bool Any() const { return count_ > 0; }

private:
    std::string source_;
    int count_ = 0;
};

// Reads one part of the level; a ReadError it throws is a problem named by its path.
template <class Read> void Part(Problems& problems, Read&& read) {
    // The rest of the callable is skipped after a ReadError, but whatever it stored before the
    // throw stays in the content. That does no harm, because the counted problem makes FromJson
    // drop the whole level.
    json::TryRead(std::forward<Read>(read), [&](const json::ReadError& e) { problems.Add(e.what()); });
}

MatchColor ReadColor(const json::Reader& item) {
    std::optional<MatchColor> color = item.IsString() ? Utilities::ParseMatchColor(item.As<std::string>())
                                                      : std::nullopt;
    // A value that is no string and a string that names no colour both arrive here as an empty
    // optional. The dereference below relies on Expected throwing.
    if (!color) item.Expected("a colour (Red, Green, Blue, Orange, Pink, Purple)");
    return *color;
}

std::vector<MatchColor> ReadColors(const json::Reader& list, size_t maxCount) {
    std::vector<MatchColor> colors;
    for (const json::Reader& item : list.Elements(maxCount))
        colors.push_back(ReadColor(item));
    return colors;
}

// Null always comes with a recorded problem. Later readers still run without a board, so they must
// test for null and leave out their cell checks.
std::shared_ptr<Grid::FGridSo> ReadBoard(const json::Reader& level, std::string_view source, Problems& problems) {
    std::optional<json::Reader> board = level.Find("board");
    if (!board) {
        problems.Add("has no \"board\"");
        return nullptr;
    }
    std::shared_ptr<Grid::FGridSo> so;
    if (board->IsString()) {
        const std::string name = board->As<std::string>();
        so = LoadBoard(name);
        // LoadBoard has already logged its own failure under the board's name; this adds which
        // level asked for it.
        if (!so) problems.Add(fmt::format("its board \"{}\" could not be loaded", name));
    } else if (board->IsObject()) {
        so = Grid::FGridSo::FromJson(*board, fmt::format("{} (inline board)", source));
        if (!so) problems.Add("its inline board is not valid");
    } else {
        // Error only builds the message here. FromJson calls this function outside Part, so a
        // thrown ReadError would not be collected as a problem.
        problems.Add(board
                         ->Error("must name a board in content/boards or be a layout object, found " +
                                 json::Describe(board->json()))
                         .what());
    }
    return so;
}

// Must run after levelColors has been read, since the ring rule below counts the colours. If that
// list was bad, the six default colours are still in place and the rule stays quiet.
void ReadLevelData(const json::Reader& level, LevelContent& content, Problems& problems) {
    std::optional<json::Reader> value = level.Find("levelData");
    if (!value) return;
    if (!value->IsObject()) {
        problems.Add(
            value->Error("expected an object of level parameters, found " + json::Describe(value->json())).what());
        return;
    }
    Remotes::Level_Remote::LevelRemote::LevelData row;
    // Read reports its problems through the callback, and a row that failed is not stored.
    if (!row.Read(*value, [&](const json::ReadError& e) { problems.Add(e.what()); })) return;
    // Four or more rings need two colours: a holder never gets more than three of one.
    if (row.MaxRingAmount >= 4 && content.levelColors.size() == 1)
        problems.Add("levelData.MaxRingAmount of 4 or more needs at least two level colours");
    content.levelData = row;
}

// Sets that cannot be used are kept in the content and only warned about: [["Red"], ["Blue"]] has
// two sets, so FirstSetsInUse is false and the level still loads without presets.
void ReadFirstSets(const json::Reader& level, LevelContent& content, Problems& problems) {
    std::optional<json::Reader> value = level.Find("firstColorSets");
    if (!value) return;
    Part(problems, [&] {
        for (const json::Reader& set : value->Elements(kPresetCount))
            content.firstColorSets.push_back(ReadColors(set, Remotes::Level_Remote::LevelRemote::kMaxRingAmount));
    });
    if (!content.firstColorSets.empty() && !content.FirstSetsInUse())
        problems.Warn(fmt::format("first colour sets are used only when all three are given and non-empty; {} given",
                                  content.firstColorSets.size()));
}

// Throws at the first bad value, so it has to be called inside Part. The readers for the cell and
// the colours are kept in variables so that a later failure is reported on the value that caused
// it.
PreplacedHolder ReadPreplacedHolder(const json::Reader& entry, const LevelContent& content) {
    PreplacedHolder holder;
    const json::Reader cell = entry["cell"];
    holder.cell = cell.As<glm::ivec2>();
    const json::Reader colors = entry["colors"];
    holder.colors = ReadColors(colors, LevelContent::kMaxPreplacedRings);
    if (holder.colors.empty()) colors.Fail("a holder needs at least one ring");
    // Without "tips" the holder keeps its default, BothOpen.
    if (std::optional<json::Reader> tips = entry.Find("tips")) {
        std::optional<Utilities::RingHolderTipsType> parsed =
            tips->IsString() ? Utilities::ParseRingHolderTipsType(tips->As<std::string>()) : std::nullopt;
        if (!parsed) tips->Expected("BothOpen, StartClosed, EndClosed or BothClosed");
        holder.tips = *parsed;
    }
    // With no board there is nothing to check the cell against, and ReadBoard has already recorded
    // the reason.
    if (content.board) {
        const Grid::FGridSo& so = *content.board;
        const glm::ivec2 c = holder.cell;
        if (c.x < 0 || c.y < 0 || c.x >= so.XAmount() || c.y >= so.YAmount())
            cell.Fail(fmt::format("[{}, {}] lies outside the {} x {} board", c.x, c.y, so.XAmount(), so.YAmount()));
        // FTiles is stored row by row: on a board 4 cells wide, [1, 2] is element 2 * 4 + 1 = 9.
        // The range check above has to come first, or the index could run outside the list.
        if (!so.FTiles[static_cast<size_t>(c.y * so.XAmount() + c.x)]->IsActive)
            cell.Fail(fmt::format("[{}, {}] is a hole of the board", c.x, c.y));
    }
    return holder;
}

void ReadPreplaced(const json::Reader& level, LevelContent& content, Problems& problems) {
    std::optional<json::Reader> value = level.Find("preplaced");
    if (!value) return;
    std::vector<json::Reader> entries;
    // The list is read in a Part of its own and each entry in another. A bad list leaves no
    // entries to visit, and a bad holder does not hide problems in those after it.
    Part(problems, [&] {
        const size_t cells = Grid::FGridSo::kMaxSide * Grid::FGridSo::kMaxSide;
        entries = value->Elements(cells);
    });
    // Pairs are used because glm vectors have no ordering for std::set.
    std::set<std::pair<int32_t, int32_t>> taken;
    for (const json::Reader& entry : entries) {
        Part(problems, [&] {
            PreplacedHolder holder = ReadPreplacedHolder(entry, content);
            // Only a holder that was read without error claims its cell, so a second holder on the
            // same cell as a faulty one is not also reported as a duplicate.
            if (!taken.insert({holder.cell.x, holder.cell.y}).second)
                entry["cell"].Fail(
                    fmt::format("[{}, {}] is already taken by another holder", holder.cell.x, holder.cell.y));
            content.preplaced.push_back(std::move(holder));
        });
    }
}

void ReadPowerUps(const json::Reader& level, LevelContent& content, Problems& problems) {
    std::optional<json::Reader> value = level.Find("powerUpUnlocks");
    if (!value) return;
    std::vector<json::Reader> items;
    Part(problems, [&] { items = value->Elements(); });
    for (const json::Reader& item : items) {
        Part(problems, [&] {
            std::optional<int32_t> type = item.IsString() ? ParsePowerUpName(item.As<std::string>()) : std::nullopt;
            if (!type) item.Expected("Hammer, Refresh or MoveSwap");
            // A repeated name is dropped quietly, unlike a repeated level colour: ["Hammer",
            // "Hammer"] gives the single value 0. The order of first mention is kept.
            if (std::find(content.powerUpUnlocks.begin(), content.powerUpUnlocks.end(), *type) ==
                content.powerUpUnlocks.end())
                content.powerUpUnlocks.push_back(*type);
        });
    }
}

// The tutorial blocks the four corners of a 3 × 3 board and waits for a holder on its centre.
void CheckTutorial(const LevelContent& level, Problems& problems) {
    // Reads the board, the holders and isTutorial, so FromJson calls it after all three are in
    // place.
    if (!level.isTutorial || !level.board) return;
    const Grid::FGridSo& so = *level.board;
    // Returns early because the index of [1, 1] and the corners below assume at least three
    // columns and three rows.
    if (so.XAmount() < 3 || so.YAmount() < 3) {
        problems.Add("a tutorial level needs a board of at least 3 x 3 cells");
        return;
    }
    // On a 4 x 4 board this is element 5. The cell is [1, 1] whatever the board's size, so on
    // larger boards it is not the middle.
    if (!so.FTiles[static_cast<size_t>(1 * so.XAmount() + 1)]->IsActive)
        problems.Add("a tutorial level needs an active centre cell [1, 1]");
    // The corners are those of the block from [0, 0] to [2, 2], also on a larger board: a holder
    // on [2, 0] is refused, one on [3, 3] is not.
    for (const PreplacedHolder& h : level.preplaced)
        if ((h.cell.x == 0 || h.cell.x == 2) && (h.cell.y == 0 || h.cell.y == 2))
            problems.Add(fmt::format("the tutorial blocks the corner [{}, {}]; no holder may stand there",
                                     h.cell.x, h.cell.y));
}

} // namespace

bool LevelContent::FirstSetsInUse() const {
    // The size test is needed beside all_of, which is true for an empty list.
    return firstColorSets.size() == kPresetCount &&
           std::all_of(firstColorSets.begin(), firstColorSets.end(), [](const auto& set) { return !set.empty(); });
}

std::optional<LevelContent> LevelContent::FromJson(const nlohmann::json& j, std::string_view source) {
    return FromJson(json::Reader(j), source);
}

std::optional<LevelContent> LevelContent::FromJson(const json::Reader& r, std::string_view source) {
    Problems problems(source);
    if (!r.IsObject()) {
        problems.Add(r.Error("a level must be a JSON object, found " + json::Describe(r.json())).what());
        return std::nullopt;
    }
    LevelContent level;
    level.name = std::string(source);
    // The source stands in as the name when the level gives none.
    Part(problems, [&] { level.name = r.Get<std::string>("name", level.name); });
    level.board = ReadBoard(r, source, problems);

    if (std::optional<json::Reader> colors = r.Find("levelColors")) {
        Part(problems, [&] {
            // The limit is twice the number of colours, so that a list with a few repeats gets
            // past it and is reported as naming a colour twice. Seven names from six colours is
            // such a list.
            std::vector<MatchColor> list = ReadColors(*colors, Utilities::kAllMatchColors.size() * 2);
            std::set<MatchColor> distinct(list.begin(), list.end());
            if (list.empty()) colors->Fail("must name at least one colour");
            if (distinct.size() != list.size()) colors->Fail("names a colour twice");
            // Stored only after both checks, so a faulty list leaves the default colours for the
            // checks that follow.
            level.levelColors = std::move(list);
        });
    }
    Part(problems, [&] { level.traySlots = r.Get<int32_t>("traySlots", level.traySlots, 1, kMaxTraySlots); });
    ReadFirstSets(r, level, problems);
    // The first fill gives slot i the preset i, so presets allow at most three slots.
    if (level.FirstSetsInUse() && level.traySlots > static_cast<int32_t>(kPresetCount))
        problems.Add(fmt::format("with first colour sets the tray has at most 3 slots, not {}", level.traySlots));
    ReadPreplaced(r, level, problems);
    Part(problems, [&] { level.levelIndex = r.Get<int32_t>("levelIndex", level.levelIndex, 0, kMaxLevelIndex); });
    // Left empty when the field is absent, which makes LevelParameters::MinAmountToBlast take the
    // threshold from the parameter asset.
    if (std::optional<json::Reader> amount = r.Find("sameColorAmountToBlast"))
        Part(problems, [&] {
            level.sameColorAmountToBlast =
                amount->As<int32_t>(1, Remotes::Level_Remote::LevelRemote::kMaxSameColorAmountToBlast);
        });
    ReadLevelData(r, level, problems);
    Part(problems, [&] { level.isTutorial = r.Get<bool>("isTutorial", level.isTutorial); });
    ReadPowerUps(r, level, problems);
    CheckTutorial(level, problems);

    // Tested only here, after the last check, so that one load logs the problems of all the parts.
    if (problems.Any()) return std::nullopt;
    return level;
}

std::optional<LevelContent> LevelContent::Load(std::string_view name) {
    const std::string resource = fmt::format("levels/{}", name);
    std::optional<nlohmann::json> j = engine::Resources::LoadJson(resource);
    if (!j) {
        engine::Log::Error(fmt::format("Level \"{}\": missing or not valid JSON (content/{}.json)", resource, resource));
        return std::nullopt;
    }
    std::optional<LevelContent> level = FromJson(*j, resource);
    // FromJson was given the resource path as its source, so an unnamed level "Intro" would be
    // called "levels/Intro"; the bare name replaces it. A level that came back was a JSON object,
    // so contains is meaningful here.
    if (level && !j->contains("name")) level->name = std::string(name);
    return level;
}

std::shared_ptr<Grid::FGridSo> LoadBoard(std::string_view name) {
    const std::string resource = fmt::format("boards/{}", name);
    std::optional<nlohmann::json> j = engine::Resources::LoadJson(resource);
    if (!j) {
        engine::Log::Error(fmt::format("Board \"{}\": missing or not valid JSON (content/{}.json)", resource, resource));
        return nullptr;
    }
    // A layout that cannot be read comes back as null, which ReadBoard turns into a problem of the
    // level that names it.
    return Grid::FGridSo::FromJson(*j, resource);
}

// The match is exact, including case: "hammer" gives nothing, and ReadPowerUps then reports the
// value.
std::optional<int32_t> ParsePowerUpName(std::string_view name) {
    if (name == "Hammer") return 0;
    if (name == "Refresh") return 1;
    if (name == "MoveSwap") return 2;
    return std::nullopt;
}

} // namespace Main::Scripts::Managers
