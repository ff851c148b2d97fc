/*
 * Turns the text values of the remote settings into typed values and keeps the list they are
 * looked up in. The typed getters in the header call Find for the entry, then Convert or
 * ParseRecord on its text, and pass a failure to the Warn functions. Conversions report by
 * returned message, where an empty string means success, so callers test the message before using
 * the result. Both setters replace the whole list at once.
 */
#include "game/sdk/RemoteConfigs.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <system_error>

#include <fmt/format.h>

#include "engine/base/Log.h"
#include "engine/io/JsonReader.h"

namespace OrvoSDK {

namespace detail {
namespace {

std::string_view Trim(std::string_view text) {
    // The cast matters: isspace is undefined for negative values, which a plain char holds for
    // bytes above 127 where char is signed.
    auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // The size test comes first because std::equal takes only the start of b and would read past a
    // shorter one.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// from_chars takes no leading '+', the runtime's parsers do.
std::string_view WithoutPlus(std::string_view text) {
    // "+5" becomes "5", while "+-5" and a lone "+" are left whole so that from_chars rejects them
    // instead of reading -5 or nothing.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
    return text;
}

template <class T> std::string ConvertNumber(std::string_view original, T& out, const char* typeName) {
    std::string_view text = WithoutPlus(Trim(original));
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // For an Int32, "3000000000" ends here: its digits are well formed but exceed 2147483647.
    if (ec == std::errc::result_out_of_range)
        return fmt::format("the value \"{}\" is too large or too small for {}", original, typeName);
    // from_chars stops at the first character it cannot use, so the end must be checked too: "3.5"
    // read as an Int32 stops at the point with value 3 and is refused. out is written only after
    // these tests.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return fmt::format("the value \"{}\" is not in the format of {}", original, typeName);
    out = value;
    return {};
}

} // namespace

std::string Convert(std::string_view text, bool& out) {
    std::string_view t = Trim(text);
    if (EqualsIgnoreCase(t, "true")) {
        out = true;
        return {};
    }
    if (EqualsIgnoreCase(t, "false")) {
        out = false;
        return {};
    }
    return fmt::format("the value \"{}\" is not a Boolean (True or False)", text);
}
std::string Convert(std::string_view text, int32_t& out) { return ConvertNumber(text, out, "an Int32"); }
std::string Convert(std::string_view text, int64_t& out) { return ConvertNumber(text, out, "an Int64"); }
std::string Convert(std::string_view text, float& out) { return ConvertNumber(text, out, "a Single"); }
std::string Convert(std::string_view text, double& out) { return ConvertNumber(text, out, "a Double"); }
std::string Convert(std::string_view text, std::string& out) {
    // Text is taken as it is, with surrounding white space kept, unlike the other conversions.
    out = std::string(text);
    return {};
}

void WarnConversion(std::string_view key, std::string_view message) {
    engine::Log::Warning(fmt::format("(Orvo) Remote config \"{}\" could not be converted: {}", key, message));
}

void WarnField(std::string_view key, const engine::json::ReadError& error) {
    engine::Log::Warning(fmt::format("(Orvo) Remote config \"{}\": {}", key, error.what()));
}

void LogRecordText(std::string_view key, std::string_view value) {
    engine::Log::Info(fmt::format("(Orvo) Remote config \"{}\": {}", key, value));
}

std::string ParseRecord(std::string_view text, nlohmann::json& out) {
    // any JSON error: malformed text, a number beyond the double range, nesting too deep
    std::string error;
    std::optional<nlohmann::json> parsed = engine::json::TryParse(text, &error);
    if (!parsed) return error;
    // out is overwritten before the object test, so after a "not a record object" message it holds
    // the parsed list or number; callers must go by the message.
    out = std::move(*parsed);
    if (!out.is_object()) return fmt::format("the value is JSON {}, not a record object", out.type_name());
    return {};
}

} // namespace detail

void RemoteConfigs::SetRemoteConfigData(std::vector<DataModels::RemoteConfigData> configs) {
    remoteConfigData() = std::move(configs);
}

bool RemoteConfigs::SetRemoteConfigDataFromJson(const nlohmann::json& list) {
    auto fail = [](const std::string& what) {
        engine::Log::Error("Remote settings: " + what + "; the settings in effect are kept");
        return false;
    };
    // The new list is read into a local first, so an error halfway through leaves the list in
    // effect whole.
    std::vector<DataModels::RemoteConfigData> configs;
    if (std::string error = DataModels::ReadRemoteConfigList(list, configs); !error.empty()) return fail(error);
    remoteConfigData() = std::move(configs);
    return true;
}

const DataModels::RemoteConfigData* RemoteConfigs::Find(std::string_view key) {
    // With duplicate keys the earliest entry wins. The pointer leads into the list itself and is
    // dangling once the list is replaced or cleared, so use it at once and do not store it.
    for (const DataModels::RemoteConfigData& entry : remoteConfigData())
        if (entry.key == key) return &entry;
    return nullptr;
}

} // namespace OrvoSDK
