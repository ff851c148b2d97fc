#pragma once
// What happens on the board, as a stream of plain values for observers outside the puzzle (the QA
// scenario runner, the autoplay bot, recordings). The puzzle raises these after the fact; nothing in
// the game listens to them, so a listener can never change how a level plays.
//
// Cells are (x, y) indices; colours are MatchColor values.
#include <cstdint>
#include <string>

#include <glm/vec2.hpp>

#include "engine/EngineLocal.h"
#include "engine/base/Event.h"
#include "game/board/MatchColor.h"

namespace Main::Scripts::Board {

struct BoardEvents {
    /// A holder took a cell. `by`: "drag" (the player), "level" (placed by the level designer),
    /// "moveswap" (the power-up).
    static inline engine::EngineLocal<engine::Event<glm::ivec2, const std::string&>> Placed;
    /// A run of rings is about to move from one holder to a neighbour; toStart: onto the receiver's
    /// start end.
    static inline engine::EngineLocal<engine::Event<glm::ivec2, glm::ivec2, Utilities::MatchColor, int32_t, bool>> Transfer;
    /// A holder left the board and its cell is free.
    static inline engine::EngineLocal<engine::Event<glm::ivec2>> Removed;
    /// Rings of one colour of the holder on a cell started to blast.
    static inline engine::EngineLocal<engine::Event<glm::ivec2, Utilities::MatchColor, int32_t>> Blast;
    /// The progress bar's total after an update.
    static inline engine::EngineLocal<engine::Event<float>> Progress;
    /// Merge resolution has settled (raised with MatchManager::MatchEnd).
    static inline engine::EngineLocal<engine::Event<>> MatchEnd;
    /// The level ended: "success" or "fail".
    static inline engine::EngineLocal<engine::Event<const std::string&>> LevelEnd;

    /// Drops every listener (between tests, or when a runner detaches).
    static void ClearAll() {
        Placed->Clear();
        Transfer->Clear();
        Removed->Clear();
        Blast->Clear();
        Progress->Clear();
        MatchEnd->Clear();
        LevelEnd->Clear();
    }
};


} // namespace Main::Scripts::Board
