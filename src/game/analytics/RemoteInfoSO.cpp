/*
 * Loads default JSON text and words the log lines for the RemoteInfoSO template, which keeps
 * logging and formatting out of its header. Nothing here changes a record; the template decides
 * what stands in after a failure.
 */
#include "game/analytics/RemoteInfoSO.h"

#include <fmt/format.h>

#include "engine/base/Log.h"
#include "engine/io/Resources.h"

namespace CV::Velk::detail {

// Both failures are logged here, so callers only test for nullopt and need not report again.
std::optional<std::string> LoadJsonFileText(const std::string& jsonFile) {
    if (jsonFile.empty()) {
        engine::Log::Error("Remote-info asset has no default JSON file");
        return std::nullopt;
    }
    std::optional<std::string> text = engine::Resources::LoadText(jsonFile);
    if (!text) engine::Log::Error(fmt::format("Remote-info default JSON \"{}\" could not be read", jsonFile));
    return text;
}

void ReportUnreadableDefault(const std::string& remoteKey, const std::string& jsonFile, const std::string& error) {
    engine::Log::Error(fmt::format("Remote-info default JSON \"{}\" (key \"{}\") is not a valid record: {}",
                                   jsonFile, remoteKey, error));
}

void ReportEmptyRecord(const std::string& remoteKey, const std::string& jsonFile) {
    engine::Log::Error(fmt::format("Remote-info record \"{}\" is empty (its remote value was not a valid record); "
                                   "reading the default JSON \"{}\" instead",
                                   remoteKey, jsonFile));
}

void ReportRefusedField(const std::string& remoteKey, std::string_view what, const std::string& line) {
    engine::Log::Error(fmt::format("Remote-info record \"{}\" ({}): {}", remoteKey, what, line));
}

// A warning rather than an error, as it concerns a record as a whole and not a refused value.
void ReportRecordWarning(const std::string& remoteKey, std::string_view what, const std::string& line) {
    engine::Log::Warning(fmt::format("Remote-info record \"{}\" ({}): {}", remoteKey, what, line));
}

} // namespace CV::Velk::detail
