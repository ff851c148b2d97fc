#pragma once
// A level's authored settings, loaded from content/levels/<name>.json: its board (inline or named
// from content/boards/), colours, preset first holders, tray slots, pre-placed holders, which row
// of the level parameters it uses and any overrides. Level form (every field but "board" optional):
//   {"board": "Square4x4" | {…layout…}, "levelColors": ["Red", "Blue"], "firstColorSets":
//    [["Red"], ["Blue"], ["Red", "Blue"]], "traySlots": 3, "preplaced": [{"cell": [0, 0],
//    "colors": ["Red", "Blue"], "tips": "BothOpen"}], "levelIndex": 2, "sameColorAmountToBlast": 6,
//    "levelData": {"BlastAmountToBeat": 100, …}, "isTutorial": false, "powerUpUnlocks": ["Hammer"]}
// The same object is accepted inline (the scenario form).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/io/JsonReader.h"
#include "game/analytics/LevelRemote.h"
#include "game/board/FGridSo.h"
#include "game/board/MatchColor.h"
#include "game/board/RingHolderTipsType.h"

namespace Main::Scripts::Managers {

/// A holder the designer put on the board; colours start end first.
struct PreplacedHolder {
    glm::ivec2 cell{0, 0};
    std::vector<Utilities::MatchColor> colors;
    Utilities::RingHolderTipsType tips = Utilities::RingHolderTipsType::BothOpen;
};

struct LevelContent {
    /// The most rings a designer's holder may start with (a new tray holder has at most
    /// LevelRemote::kMaxRingAmount).
    static constexpr size_t kMaxPreplacedRings = 12;

    std::string name;
    /// A fresh layout per load, so every level starts with all cells free.
    std::shared_ptr<Grid::FGridSo> board;
    /// The colours new holders may use; all six when the content names none.
    std::vector<Utilities::MatchColor> levelColors{Utilities::kAllMatchColors.begin(),
                                                   Utilities::kAllMatchColors.end()};
    /// The ring colours of the first three tray holders; used only when all three are non-empty.
    std::vector<std::vector<Utilities::MatchColor>> firstColorSets;
    int32_t traySlots = 3;
    std::vector<PreplacedHolder> preplaced;
    /// Which row of the level parameters the level uses.
    int32_t levelIndex = 0;
    /// Overrides the parameters' SameColorAmountToBlast for this level.
    std::optional<int32_t> sameColorAmountToBlast;
    /// Overrides the level parameter row for this level.
    std::optional<Remotes::Level_Remote::LevelRemote::LevelData> levelData;
    bool isTutorial = false;
    /// Power-ups this level unlocks, as PowerUpType values (Hammer 0, Refresh 1, MoveSwap 2).
    std::vector<int32_t> powerUpUnlocks;

    /// The three preset lists are in use (all non-empty), as the tray generator decides.
    bool FirstSetsInUse() const;

    /// content/levels/<name>.json. Bad content logs errors naming the file and gives nothing.
    static std::optional<LevelContent> Load(std::string_view name);
    /// A level object read in place; `source` names it in messages, with the path of each bad
    /// value ("preplaced[2].cell: expected [x, y] …"). Every problem of the level is logged.
    static std::optional<LevelContent> FromJson(const nlohmann::json& j, std::string_view source);
    static std::optional<LevelContent> FromJson(const engine::json::Reader& r, std::string_view source);
};

/// content/boards/<name>.json; bad content logs an error naming the file and gives null.
std::shared_ptr<Grid::FGridSo> LoadBoard(std::string_view name);

/// PowerUpType value of "Hammer", "Refresh" or "MoveSwap".
std::optional<int32_t> ParsePowerUpName(std::string_view name);

} // namespace Main::Scripts::Managers
