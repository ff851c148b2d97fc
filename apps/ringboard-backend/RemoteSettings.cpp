/*
 * Supplies the settings of an init answer from a file that may be edited while the backend runs.
 * Current reads the file at each call, and when the text differs from the last one seen it goes
 * through Parse and CheckRows. A file that fails to read or parse sets an error but leaves the
 * last good answer in effect. CheckRows yields only a warning, using the levels given through
 * SetLevels. Current and SetLevels share their state under mutex_, and Tell reports a problem when
 * it changes.
 */
#include "RemoteSettings.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

#include "engine/io/JsonReader.h"
#include "engine/io/JsonRecord.h"
#include "game/sdk/datamodels/RemoteConfigData.h"

namespace ringboard::backend {

namespace dm = OrvoSDK::DataModels;

// Accepts a bare list of settings or an object holding one under "configs". The answer is built in
// a local and moved to out at the end, so out is untouched on an error.
std::string RemoteSettings::Parse(const std::string& text, dm::InitResponse& out) {
    // every JSON error: malformed text, a number beyond the double range, nesting too deep
    std::string why;
    std::optional<nlohmann::json> parsed = engine::json::TryParse(text, &why);
    if (!parsed) return "not JSON: " + why;
    nlohmann::json j = std::move(*parsed);
    dm::InitResponse answer;
    answer.is_debug = true; // a development backend's players are testers
    if (j.is_array()) {
        if (std::string error = dm::ReadRemoteConfigList(j, answer.configs); !error.empty()) return error;
    } else if (j.is_object()) {
        nlohmann::json rest = j;
        // The list is taken out first and read separately below, where a bad entry can be reported
        // with a reason.
        rest.erase("configs");
        answer.ReadJson(rest);
        if (j.contains("configs"))
            if (std::string error = dm::ReadRemoteConfigList(j["configs"], answer.configs); !error.empty())
                return "\"configs\": " + error;
    } else {
        return "expected a list of settings or an object with \"configs\"";
    }
    out = std::move(answer);
    return {};
}

std::vector<LevelRow> RemoteSettings::LevelRows(const std::filesystem::path& contentDir) {
    std::vector<LevelRow> out;
    std::error_code ec;
    // With the error code given, a directory that cannot be opened yields an empty list instead of
    // an exception.
    for (const auto& entry : std::filesystem::directory_iterator(contentDir / "levels", ec)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::optional<nlohmann::json> j = engine::json::TryParse(text.str());
        // a level with a row of its own ("levelData") reads none of level_remote
        if (!j || !j->is_object() || j->contains("levelData")) continue;
        // A level whose levelIndex is absent or not an integer counts as reading row 0.
        int row = 0;
        if (auto it = j->find("levelIndex"); it != j->end() && it->is_number_integer()) row = it->get<int>();
        out.push_back({entry.path().stem().string(), row});
    }
    // Directory order is unspecified; sorting keeps the warning text the same from run to run, so
    // Tell does not take it for a new one. Levels on one row sort as text, "10" before "2".
    std::sort(out.begin(), out.end(), [](const LevelRow& a, const LevelRow& b) {
        return a.row != b.row ? a.row < b.row : a.level < b.level;
    });
    return out;
}

std::string RemoteSettings::CheckRows(const dm::InitResponse& answer, const std::vector<LevelRow>& levels) {
    for (const dm::RemoteConfigData& c : answer.configs) {
        // The first level_remote entry decides: every path below this line returns.
        if (c.key != "level_remote") continue;
        std::optional<nlohmann::json> j = engine::json::TryParse(c.value);
        if (!j || !j->is_object())
            return "level_remote is not a JSON object: the game keeps its built-in level rows";
        auto list = j->find("LevelDataList");
        if (list == j->end()) return {};
        if (!list->is_array())
            return "level_remote's LevelDataList is not a list: the game keeps its built-in level rows";
        size_t rows = list->size();
        std::vector<std::string> missing;
        for (const LevelRow& l : levels)
            if (l.row < 0 || static_cast<size_t>(l.row) >= rows)
                missing.push_back(l.level + " (row " + std::to_string(l.row) + ")");
        if (missing.empty()) return {};
        std::string names;
        for (size_t i = 0; i < missing.size() && i < 6; ++i)
            names += (i ? ", " : "") + missing[i];
        // With eight missing levels the text names six and ends in the ellipsis, while the count
        // still says 8.
        if (missing.size() > 6) names += ", …";
        return "level_remote has " + std::to_string(rows) + " rows: " + std::to_string(missing.size()) +
               " levels read a row beyond them and cannot be played: " + names;
    }
    return {};
}

void RemoteSettings::SetLevels(std::vector<LevelRow> levels) {
    std::lock_guard lock(mutex_);
    levels_ = std::move(levels);
    // Without this, Current would return early on unchanged text and keep the warning worked out
    // for the old levels.
    seenText_.reset(); // checked again at the next read
}

// Called by Current with mutex_ held, so a slow onProblem holds up other threads in Current and
// SetLevels.
void RemoteSettings::Tell() {
    if (!onProblem) return;
    if (current_.error != toldError_) {
        // An emptied error is remembered too, silently, so the same error is told again if it
        // returns: error, error, none, error makes two reports.
        toldError_ = current_.error;
        if (!current_.error.empty()) onProblem(current_.file + ": " + current_.error);
    }
    if (current_.warning != toldWarning_) {
        toldWarning_ = current_.warning;
        if (!current_.warning.empty()) onProblem(current_.file + ": " + current_.warning);
    }
}

RemoteSettings::InEffect RemoteSettings::Current() {
    std::lock_guard lock(mutex_);
    if (!file_) return current_;
    current_.file = file_->string();
    // The file is small and asked for once per start of the game: reading it whole each time
    // catches every change, also one within the file system's time resolution.
    std::ifstream in(*file_, std::ios::binary);
    if (!in) {
        current_.error = "the file cannot be read; the settings read before stay in effect";
        // Forgets the text, so that a file coming back with the same content is parsed again and
        // clears this error instead of taking the early return below.
        seenText_.reset();
        Tell();
        return current_;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    if (seenText_ && *seenText_ == text) return current_;
    // Stored before parsing, so bad text is parsed and told once; later calls return the same
    // error until the file changes.
    seenText_ = text;
    dm::InitResponse answer;
    if (std::string error = Parse(text, answer); !error.empty()) {
        current_.error = error + "; the settings read before stay in effect";
        Tell();
        return current_;
    }
    current_.answer = std::move(answer);
    current_.error.clear();
    // Reads current_.answer because the local answer has just been moved from.
    current_.warning = CheckRows(current_.answer, levels_);
    Tell();
    // Marks when this answer was taken, in milliseconds; calls that find the text unchanged leave
    // it alone.
    current_.readMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    return current_;
}

} // namespace ringboard::backend
