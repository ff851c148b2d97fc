// Level and board content as the game reads it from content/levels and content/boards (and inline
// in a scenario), and a level's saved state as the game reads it back from the store: any text,
// read as a level, as a board layout and as a saved state.
#include "FuzzSupport.h"
#include "engine/io/JsonReader.h"
#include "game/board/FGridSo.h"
#include "game/board/LevelContent.h"
#include "game/board/LevelParameters.h"
#include "game/board/LevelResume.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SetUpOnce();
    const std::string text(fuzz::Text(data, size));
    std::string why;
    if (auto state = Main::Scripts::Board::SavedLevelState::FromJson(text, why)) {
        // a state that reads writes itself back the same
        std::string again;
        const auto back = Main::Scripts::Board::SavedLevelState::FromJson(state->ToJson(), again);
        if (!back || back->ToJson() != state->ToJson()) __builtin_trap();
    } else if (why.empty()) {
        __builtin_trap(); // a refusal always says why
    }
    std::optional<nlohmann::json> j = engine::json::TryParse(text);
    if (!j) return 0;
    if (auto board = Main::Scripts::Grid::FGridSo::FromJson(*j, "fuzz board")) {
        // a board that reads is one the game can lay out
        if (board->XAmount() > Main::Scripts::Grid::FGridSo::kMaxSide || board->ActiveCount() < 1)
            __builtin_trap();
        (void)board->ToJson();
    }
    if (auto level = Main::Scripts::Managers::LevelContent::FromJson(*j, "fuzz level")) {
        if (!level->board) __builtin_trap();
        if (level->levelData) {
            const auto& row = *level->levelData;
            using Main::Remotes::Level_Remote::LevelRemote;
            if (row.BlastAmountToBeat < 1 || row.MaxRingAmount > LevelRemote::kMaxRingAmount ||
                row.MinRingAmount < 1 || row.MinRingAmount > row.MaxRingAmount)
                __builtin_trap();
        }
        for (const auto& holder : level->preplaced)
            if (holder.colors.empty() || holder.colors.size() > Main::Scripts::Managers::LevelContent::kMaxPreplacedRings)
                __builtin_trap();
    }
    return 0;
}
