#pragma once
// The remote settings the backend hands out in the init answer, read from a JSON file that a
// designer edits while the backend runs: the file is read at every init call and status page, and
// a text that does not read keeps the last good settings in effect (the reason is shown).
//
// The file is either a list of settings, [{"key": "level_remote", "value": {…}}, …] (a value that
// is not text is sent as its JSON text), or an object with the init answer's other fields as well:
// {"configs": [ … ], "user_tag": "…", "ab_test_id": "…", "update_ab": false, "is_debug": true}.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "game/sdk/datamodels/Responses.h"

namespace ringboard::backend {

/// A level of the game's content and the row of "level_remote" it plays on.
struct LevelRow {
    std::string level; // the level file's name: "Level7"
    int row = 0;
};

class RemoteSettings {
public:
    /// No file: an init answer without settings.
    RemoteSettings() = default;
    explicit RemoteSettings(std::filesystem::path file) : file_(std::move(file)) {}

    struct InEffect {
        OrvoSDK::DataModels::InitResponse answer;
        std::string file;  // empty when none is configured
        std::string error; // why the file's current text was not taken; empty when it was
        std::string warning; // what the settings in effect break in the game (levels left without a row)
        int64_t readMs = 0; // when the settings in effect were read
    };
    /// The settings in effect, after reading the file again if it changed.
    InEffect Current();

    /// Reads the file's text as settings; why not, empty on success.
    static std::string Parse(const std::string& text, OrvoSDK::DataModels::InitResponse& out);

    /// The rows the game's levels read: each level of `contentDir`/levels that has no row of its own.
    static std::vector<LevelRow> LevelRows(const std::filesystem::path& contentDir);
    /// What the settings break for these levels: a "level_remote" whose LevelDataList is not a list
    /// or ends before a level's row. Empty when nothing.
    static std::string CheckRows(const OrvoSDK::DataModels::InitResponse& answer, const std::vector<LevelRow>& levels);
    /// The levels whose rows are checked (none by default).
    void SetLevels(std::vector<LevelRow> levels);
    /// Told each new error or warning once, when the file is read (the console's line).
    std::function<void(const std::string&)> onProblem;

private:
    std::optional<std::filesystem::path> file_;
    std::mutex mutex_;
    InEffect current_;
    std::optional<std::string> seenText_;
    std::vector<LevelRow> levels_;
    std::string toldError_, toldWarning_;
    void Tell();
};

} // namespace ringboard::backend
