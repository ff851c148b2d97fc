/*
 * Looks for one shipped level that can be played, trying the tutorial levels first and then the
 * game levels. Each is loaded and its level data built from the default remote record; the first
 * success ends the search with an empty string, and otherwise the first failure explains the
 * refusal.
 */
#include "ContentCheck.h"

#include <memory>
#include <optional>

#include <fmt/format.h>

#include "game/analytics/LevelRemote.h"
#include "game/board/LevelContent.h"
#include "game/board/LevelParameters.h"
#include "game/shell/LevelOrder.h"

namespace ringboard {

std::string WhyNoLevelCanBePlayed() {
    namespace Managers = Main::Scripts::Managers;
    using Main::Remotes::Level_Remote::LevelRemoteSo;
    const std::optional<shell::LevelNames> names = shell::ShippedLevels();
    if (!names) return "content/GameSettings.json gives no level lists";
    std::vector<std::string> levels = names->tutorialLevels;
    levels.insert(levels.end(), names->gameLevels.begin(), names->gameLevels.end());
    if (levels.empty()) return "content/GameSettings.json lists no level";

    // The default record as the start-up reads it when no remote value comes (its own asset, so the
    // game's is left as a fresh process has it).
    auto defaults = std::make_shared<LevelRemoteSo>();
    // If the record's file gives nothing, a default-constructed record stands in and the levels
    // are still tried.
    defaults->remoteInfo = defaults->GetJSONFileData().value_or(Main::Remotes::Level_Remote::LevelRemote{});
    std::string first;
    for (const std::string& name : levels) {
        std::string why;
        if (std::optional<Managers::LevelContent> content = Managers::LevelContent::Load(name)) {
            Managers::LevelParameters parameters = Managers::LevelParameters::FromContent(*content);
            parameters.levelRemoteSo = defaults;
            try {
                (void)parameters.LevelData();
                // The level data is built only to see whether it throws. Exceptions other than
                // LevelConfigError pass to the caller.
                return {};
            } catch (const Managers::LevelConfigError& e) {
                why = e.what();
            }
        } else {
            why = "its content does not load (see the errors above)";
        }
        // Later failures are not kept; the final message only counts the names tried.
        if (first.empty()) first = fmt::format("{}: {}", name, why);
    }
    return fmt::format("none of its {} levels can be played (the first, {})", levels.size(), first);
}

} // namespace ringboard
