// Level and board content as the game reads it from content/levels and content/boards (and inline
// in a scenario): any text, read as a level and as a board layout.
#include "FuzzSupport.h"
#include "engine/JsonReader.h"
#include "game/board/FGridSo.h"
#include "game/board/LevelContent.h"
#include "game/board/LevelParameters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SetUpOnce();
    std::optional<nlohmann::json> j = engine::json::TryParse(fuzz::Text(data, size));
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
            if (holder.colors.empty() ||
                holder.colors.size() > Main::Scripts::Managers::LevelContent::kMaxPreplacedRings)
                __builtin_trap();
    }
    return 0;
}
