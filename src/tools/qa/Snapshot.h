#pragma once
// What a player sees of a level scene, read at one moment: the board's cells with the holders on
// them (ring colours start end first, tips), the tray, the progress bar's numbers and the move
// count. The scenario runner writes it as a snapshot; the autoplay bot chooses its moves from it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include "game/board/MatchColor.h"
#include "game/board/RingHolderTipsType.h"

namespace Main::Scripts::Board {
struct LevelSceneParts;
}

namespace Main::Scripts::QA {

/// A holder as it stands: its rings, its caps and where it is in the world.
struct HolderView {
    std::vector<Utilities::MatchColor> rings; // start end first
    Utilities::RingHolderTipsType tips = Utilities::RingHolderTipsType::BothOpen;
    /// The middle of the holder's body (its pick volume when it has one): where a finger presses.
    glm::vec3 pickPoint{0.f};
};

enum class Occupant { None, Holder, Blocker };

struct CellView {
    glm::ivec2 cell{0, 0};
    bool active = false;
    Occupant occupant = Occupant::None;
    std::optional<HolderView> holder; // set when occupant is Holder
    /// The cell's centre on the board.
    glm::vec3 world{0.f};

    bool Free() const { return active && occupant == Occupant::None; }
};

struct BoardView {
    int32_t width = 0;
    int32_t height = 0;
    /// Row order: row 0 first, x ascending within a row.
    std::vector<CellView> cells;
    /// One entry per tray slot; empty where the slot waits for a refill.
    std::vector<std::optional<HolderView>> tray;

    /// The cell at (x, y), or null off the board.
    const CellView* At(int32_t x, int32_t y) const;
    int32_t FreeCells() const;
};

/// The progress bar's numbers, the move count and whether the level has ended.
struct LevelView {
    std::string state = "playing"; // "playing", "success" or "fail"
    int32_t blasted = 0;
    int32_t goal = 0;
    int32_t moves = 0;
};

/// Reads the board and the tray of a built level scene; parts that are gone read as empty. After
/// the level's end the holders still standing on the board are shown on their cells, although the
/// end has cleared the cells' occupants.
BoardView ReadBoard(const Board::LevelSceneParts& parts);
LevelView ReadLevel(const Board::LevelSceneParts& parts);

/// The snapshot record: label, frame, game time, board, tray, level, money and every stored
/// setting (integers as integers, floats as their shortest text, texts as strings).
nlohmann::ordered_json SnapshotJson(std::string_view label, const Board::LevelSceneParts& parts);
nlohmann::ordered_json BoardJson(const BoardView& board);
nlohmann::ordered_json TrayJson(const BoardView& board);
nlohmann::ordered_json PrefsJson();
/// The tutorial's state and the cells it blocks now; null in a level without a tutorial.
nlohmann::ordered_json TutorialJson(const Board::LevelSceneParts& parts);
/// The ad hooks: {"rwStatus", "adsEnabled", "debugAds"}.
nlohmann::ordered_json AdsJson();

/// A float as JSON with its shortest digits (0.1f is written 0.1, not 0.100000001).
nlohmann::ordered_json FloatJson(float value);
/// A colour list as names.
nlohmann::ordered_json ColorsJson(const std::vector<Utilities::MatchColor>& colors);

} // namespace Main::Scripts::QA
