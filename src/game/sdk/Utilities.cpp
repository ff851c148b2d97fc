/*
 * Gives the rest of the SDK its clock, request signature, custom-event JSON, device texts and file
 * access. The functions hold no state of their own apart from the replaceable clock. File names
 * are relative: each file helper joins them to the engine's data folder first. Reading and writing
 * turn exceptions into log lines, and the record reader in the header builds on that, using the
 * two report functions here to tell a file that failed as a whole from a single refused field.
 */
#include "game/sdk/Utilities.h"

#include <chrono>
#include <cstdlib>

#include <fmt/format.h>

#include "engine/base/Format.h"
#include "engine/base/Hmac.h"
#include "engine/base/Log.h"
#include "engine/io/DataDir.h"
#include "engine/io/Files.h"
#include "game/sdk/Orvo.h"
#include "game/sdk/OrvoLogger.h"

namespace OrvoSDK {

namespace {
// A test's clock stands for the one wall clock of the process, whatever engine runs.
} // namespace

namespace detail {
// For a file that gave no record at all: besides the warning, an event carries the message under
// the key "error".
void ReportConvertError(const std::string& message) {
    engine::Log::Warning("(Orvo) json_convert_error: " + message);
    DataModels::CustomData data;
    data.AddObject("error", message);
    Orvo::SendCustomEvent("json_convert_error", data);
}
// Only a warning and no event, because the record is still used, with the refused field at its
// default.
void ReportRefusedField(const std::string& what, const engine::json::ReadError& error) {
    engine::Log::Warning("(Orvo) " + what + ": " + error.what());
}
} // namespace detail

int64_t Utilities::Timestamp() {
    // A test clock replaces the system clock entirely, so its value is returned as it is and must
    // already be in milliseconds.
    if (clockForTests) return clockForTests();
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string Utilities::SignString(std::string_view data, std::string_view secretKey) {
    // The key comes first in the HMAC call, the reverse of this function's own parameter order;
    // swapping them would give a different signature.
    return engine::Hmac::Sha256Hex(secretKey, data);
}

// Writes the four groups in a fixed order and quotes numbers too: a text field a = x and a long n
// = 5 give {"a": "x","n": "5"}. Each entry adds its own comma, so the last one has to be removed
// before the closing brace.
std::string Utilities::BuildCustomJson(const DataModels::CustomData& data) {
    std::string out = "{";
    auto add = [&out](const std::string& key, const std::string& value) {
        out += '"';
        out += key;
        out += "\": \"";
        out += value;
        out += "\",";
    };
    for (const auto& [k, v] : data.fields)
        add(k, v);
    for (const auto& [k, v] : data.fieldsDouble)
        add(k, engine::FormatGeneral(v));
    for (const auto& [k, v] : data.fieldsFloat)
        add(k, engine::FormatGeneral(v));
    for (const auto& [k, v] : data.fieldsLong)
        add(k, std::to_string(v));
    // drop the trailing comma; a bag without entries gives {}
    if (out.size() > 1) out.pop_back();
    out += '}';
    OrvoLogger::Log("-----> " + out);
    return out;
}

std::string Utilities::GetISOCODE(engine::SystemLanguage lang) {
    using L = engine::SystemLanguage;
    // The three Chinese values share "ZH", so the script is not told apart. Hebrew and Indonesian
    // use the older codes "IW" and "IN". There is no default label; a value outside the list falls
    // through to "EN" below.
    switch (lang) {
    case L::Afrikaans: return "AF";
    case L::Arabic: return "AR";
    case L::Basque: return "EU";
    case L::Belarusian: return "BY";
    case L::Bulgarian: return "BG";
    case L::Catalan: return "CA";
    case L::Chinese: return "ZH";
    case L::Czech: return "CS";
    case L::Danish: return "DA";
    case L::Dutch: return "NL";
    case L::English: return "EN";
    case L::Estonian: return "ET";
    case L::Faroese: return "FO";
    case L::Finnish: return "FI";
    case L::French: return "FR";
    case L::German: return "DE";
    case L::Greek: return "EL";
    case L::Hebrew: return "IW";
    case L::Hungarian: return "HU";
    case L::Icelandic: return "IS";
    case L::Indonesian: return "IN";
    case L::Italian: return "IT";
    case L::Japanese: return "JA";
    case L::Korean: return "KO";
    case L::Latvian: return "LV";
    case L::Lithuanian: return "LT";
    case L::Norwegian: return "NO";
    case L::Polish: return "PL";
    case L::Portuguese: return "PT";
    case L::Romanian: return "RO";
    case L::Russian: return "RU";
    case L::SerboCroatian: return "SH";
    case L::Slovak: return "SK";
    case L::Slovenian: return "SL";
    case L::Spanish: return "ES";
    case L::Swedish: return "SV";
    case L::Thai: return "TH";
    case L::Turkish: return "TR";
    case L::Ukrainian: return "UK";
    case L::Vietnamese: return "VI";
    case L::ChineseSimplified: return "ZH";
    case L::ChineseTraditional: return "ZH";
    case L::Hindi: return "HI";
    case L::Unknown: return "EN";
    }
    return "EN";
}

std::string Utilities::ConnectionType() {
    // Any value other than the two named networks counts as not reachable.
    switch (engine::Application::internetReachability()) {
    case engine::NetworkReachability::ReachableViaCarrierDataNetwork: return "cellular";
    case engine::NetworkReachability::ReachableViaLocalAreaNetwork: return "wifi";
    default: return "notReachable";
    }
}

bool Utilities::IsConnected() {
    // Tells only what the device reports about its network; no request is made, so a true result
    // does not prove that the backend answers.
    return engine::Application::internetReachability() != engine::NetworkReachability::NotReachable;
}

std::string Utilities::ToLowerString(DataModels::OrvoRequest::RequestType requestType) {
    std::string name = DataModels::OrvoRequest::NameOf(requestType);
    // std::tolower is undefined for negative values, which a plain char may hold, hence the cast
    // to unsigned char.
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

std::string Utilities::OffsetText(int seconds) {
    // The sign is split off first so that the divisions work on a positive number: -12600 becomes
    // 12600, giving 3 hours, 210 % 60 = 30 minutes and 0 seconds, so "-03:30:00".
    int a = std::abs(seconds);
    return fmt::format("{}{:02}:{:02}:{:02}", seconds < 0 ? "-" : "", a / 3600, (a / 60) % 60, a % 60);
}

// A failed write is logged and not reported to the caller, who carries on as if it had worked.
void Utilities::SaveToFile(const std::string& filename, std::string_view text) {
    try {
        engine::Files::WriteAllText(engine::DataDir::Join(filename), text);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("(Orvo) SaveToFile ") + filename + ": " + e.what());
    }
}

// An empty result means the read threw, which includes whatever the engine throws for an absent
// file; callers that expect absence check IsFileExists first to avoid the error line.
std::optional<std::string> Utilities::ReadFromFile(const std::string& filename) {
    try {
        return engine::Files::ReadAllText(engine::DataDir::Join(filename));
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("(Orvo) ReadFromFile ") + filename + ": " + e.what());
        return std::nullopt;
    }
}

// Must run before the SDK writes the original file again, while `text` still holds its old
// content.
void Utilities::KeepUnreadable(const std::string& fileName, std::string_view text) {
    const std::string copy = fileName + ".unreadable";
    SaveToFile(copy, text);
    engine::Log::Warning("(Orvo) the stored file " + fileName + " does not read whole; what it held is kept in " + copy);
}

bool Utilities::IsFileExists(const std::string& filename) {
    return engine::Files::Exists(engine::DataDir::Join(filename));
}

void Utilities::DeleteFile(const std::string& filename) { engine::Files::Delete(engine::DataDir::Join(filename)); }

} // namespace OrvoSDK
