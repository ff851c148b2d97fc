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
#include <mutex>
#include <optional>
#include <string>

#include "game/sdk/datamodels/Responses.h"

namespace ringboard::backend {

class RemoteSettings {
public:
    /// No file: an init answer without settings.
    RemoteSettings() = default;
    explicit RemoteSettings(std::filesystem::path file) : file_(std::move(file)) {}

    struct InEffect {
        OrvoSDK::DataModels::InitResponse answer;
        std::string file;  // empty when none is configured
        std::string error; // why the file's current text was not taken; empty when it was
        int64_t readMs = 0; // when the settings in effect were read
    };
    /// The settings in effect, after reading the file again if it changed.
    InEffect Current();

    /// Reads the file's text as settings; why not, empty on success.
    static std::string Parse(const std::string& text, OrvoSDK::DataModels::InitResponse& out);

private:
    std::optional<std::filesystem::path> file_;
    std::mutex mutex_;
    InEffect current_;
    std::optional<std::string> seenText_;
};

} // namespace ringboard::backend
