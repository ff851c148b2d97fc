/*
 * Answers questions about the machine and the game's identity: system, model, language, network,
 * battery, time offset, a stable device identifier, and names and version. Device questions go to
 * the current engine's device, or to the host probes when no engine exists, and the answer is
 * gathered anew on each call. The device identifier and the identity read from GameConfigs are
 * kept in EngineLocal caches instead, the first until it is reset, the second until the content
 * directory changes. Probes that find nothing leave a default or an empty string, so callers get
 * no exception for an absent file or field.
 */
#include "engine/device/DeviceInfo.h"

#include <sys/utsname.h>

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/EngineLocal.h"
#include "engine/base/Hmac.h"
#include "engine/base/Log.h"
#include "engine/device/Device.h"
#include "engine/io/DataDir.h"
#include "engine/io/Files.h"
#include "engine/io/JsonRecord.h"
#include "engine/io/Resources.h"

namespace engine {

namespace {

// Codes must be lower case, because they are compared with a lowered locale. Chinese has no entry:
// its script depends on the region, so it is settled before the table is searched.
struct LanguageCode {
    const char* code;
    SystemLanguage language;
};

// ISO 639-1 codes of the languages the list has (with the older codes some systems still use).
constexpr LanguageCode kLanguages[] = {
    {"af", SystemLanguage::Afrikaans},     {"ar", SystemLanguage::Arabic},
    {"eu", SystemLanguage::Basque},        {"be", SystemLanguage::Belarusian},
    {"bg", SystemLanguage::Bulgarian},     {"ca", SystemLanguage::Catalan},
    {"cs", SystemLanguage::Czech},         {"da", SystemLanguage::Danish},
    {"nl", SystemLanguage::Dutch},         {"en", SystemLanguage::English},
    {"et", SystemLanguage::Estonian},      {"fo", SystemLanguage::Faroese},
    {"fi", SystemLanguage::Finnish},       {"fr", SystemLanguage::French},
    {"de", SystemLanguage::German},        {"el", SystemLanguage::Greek},
    {"he", SystemLanguage::Hebrew},        {"iw", SystemLanguage::Hebrew},
    {"hu", SystemLanguage::Hungarian},     {"is", SystemLanguage::Icelandic},
    {"id", SystemLanguage::Indonesian},    {"in", SystemLanguage::Indonesian},
    {"it", SystemLanguage::Italian},       {"ja", SystemLanguage::Japanese},
    {"ko", SystemLanguage::Korean},        {"lv", SystemLanguage::Latvian},
    {"lt", SystemLanguage::Lithuanian},    {"nb", SystemLanguage::Norwegian},
    {"nn", SystemLanguage::Norwegian},     {"no", SystemLanguage::Norwegian},
    {"pl", SystemLanguage::Polish},        {"pt", SystemLanguage::Portuguese},
    {"ro", SystemLanguage::Romanian},      {"ru", SystemLanguage::Russian},
    {"sh", SystemLanguage::SerboCroatian}, {"sr", SystemLanguage::SerboCroatian},
    {"hr", SystemLanguage::SerboCroatian}, {"bs", SystemLanguage::SerboCroatian},
    {"sk", SystemLanguage::Slovak},        {"sl", SystemLanguage::Slovenian},
    {"es", SystemLanguage::Spanish},       {"sv", SystemLanguage::Swedish},
    {"th", SystemLanguage::Thai},          {"tr", SystemLanguage::Turkish},
    {"uk", SystemLanguage::Ukrainian},     {"vi", SystemLanguage::Vietnamese},
    {"hi", SystemLanguage::Hindi},
};

// The cast to unsigned char matters: std::tolower is undefined for negative values, which a
// non-ASCII byte gives where char is signed.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A missing, unreadable or empty file gives an empty string, which callers take as "no value".
// Trailing whitespace goes too, so a line ending in "\r" compares cleanly.
std::string FirstLine(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string line;
    if (in) std::getline(in, line);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
        line.pop_back();
    return line;
}

bool AnyInterfaceUp() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/net", ec)) {
        if (entry.path().filename() == "lo") continue;
        std::string state = FirstLine(entry.path() / "operstate");
        // Some drivers never report a state and stay at "unknown" while they carry traffic, so
        // that counts as up. Loopback is skipped above because it says nothing about a network.
        if (state == "up" || state == "unknown") return true;
    }
    return ec ? true : false; // no interface list to read: assume a network rather than none
}

DeviceFacts CurrentFacts() {
    if (Engine::HasCurrent()) return Engine::Current().device().Facts();
    return DeviceFacts::FromHost();
}

std::string& CachedIdentifier() {
    static EngineLocal<std::string> id;
    return id.get();
}

// Accepts exactly 32 lower-case hex digits. isxdigit also takes A to F, hence the separate test
// for upper case.
bool IsIdentifier(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// The machine id gives the same result every time, even after the stored file is deleted. Without
// one the result is random and differs per call, so only the caller's cache and file keep it
// stable.
std::string DeriveIdentifier() {
    std::string seed = FirstLine("/etc/machine-id");
    if (seed.empty()) seed = FirstLine("/var/lib/dbus/machine-id");
    if (!seed.empty()) return Hmac::Sha256Hex(seed, "ringboard device identifier").substr(0, 32);
    std::random_device rd;
    std::string out;
    // Four 32-bit values of eight digits make 32. The zero padding is needed: 0x1f must become
    // "0000001f", or the text would be too short for IsIdentifier when it is read back.
    for (int i = 0; i < 4; ++i)
        out += fmt::format("{:08x}", static_cast<uint32_t>(rd()));
    return out;
}

struct Identity {
    std::string companyName, productName, bundleID, version, buildNumber;
};

// Parses GameConfigs once per content directory. Fields that are absent stay empty.
Identity ReadIdentity() {
    struct Cache {
        std::filesystem::path cachedFor;
        Identity cached;
        bool have = false;
    };
    static EngineLocal<Cache> cache;
    auto& [cachedFor, cached, have] = cache.get();
    std::filesystem::path dir = Resources::ContentDir();
    if (have && dir == cachedFor) return cached;
    Identity id;
    if (auto text = Resources::LoadText("GameConfigs")) {
        if (auto j = json::ParseObject(*text)) {
            json::Read(*j, "companyName", id.companyName);
            json::Read(*j, "productName", id.productName);
            json::Read(*j, "bundleID", id.bundleID);
            json::Read(*j, "version", id.version);
            int build = 0;
            // Stored as a number but handed out as text; when it is absent the text stays empty
            // rather than becoming "0".
            if (json::Read(*j, "drdBuildNo", build)) id.buildNumber = std::to_string(build);
        } else {
            Log::Error("GameConfigs: the resource is not a JSON object");
        }
    }
    // Kept even when the resource was missing or malformed, so a bad one is logged once per
    // directory and not on every call.
    cached = id;
    cachedFor = dir;
    have = true;
    return id;
}

} // namespace

// Only the part before the first separator picks the language: "pt_BR.UTF-8" is lowered, cut to
// "pt" and gives Portuguese. The C and POSIX locales name no language and give Unknown.
SystemLanguage SystemLanguageFromLocale(std::string_view locale) {
    std::string l = Lower(locale);
    if (l.empty() || l == "c" || l == "posix" || l.starts_with("c.")) return SystemLanguage::Unknown;
    std::string lang = l.substr(0, l.find_first_of("_-.@"));
    if (lang == "zh") {
        // Must come before the length test, which regional forms of both scripts pass: "zh_TW" is
        // Traditional, "zh_CN" falls through to Simplified, and a bare "zh" is plain Chinese.
        if (l.find("tw") != std::string::npos || l.find("hk") != std::string::npos ||
            l.find("mo") != std::string::npos || l.find("hant") != std::string::npos)
            return SystemLanguage::ChineseTraditional;
        if (l.size() > 2) return SystemLanguage::ChineseSimplified;
        return SystemLanguage::Chinese;
    }
    for (const auto& entry : kLanguages)
        if (lang == entry.code) return entry.language;
    return SystemLanguage::Unknown;
}

const char* ToString(BatteryStatus status) {
    switch (status) {
    case BatteryStatus::Unknown: return "Unknown";
    case BatteryStatus::Charging: return "Charging";
    case BatteryStatus::Discharging: return "Discharging";
    case BatteryStatus::NotCharging: return "NotCharging";
    case BatteryStatus::Full: return "Full";
    }
    return "Unknown";
}

// Battery and device id are not probed here and keep their defaults.
DeviceFacts DeviceFacts::FromHost() {
    DeviceFacts f;
    utsname u{};
    if (uname(&u) == 0) {
        f.operatingSystem = fmt::format("{} {} {}", u.sysname, u.release, u.machine);
        std::string vendor = FirstLine("/sys/devices/virtual/dmi/id/sys_vendor");
        std::string product = FirstLine("/sys/devices/virtual/dmi/id/product_name");
        // The vendor is used only together with a product; without a product name the model is the
        // machine type, such as "x86_64".
        f.deviceModel = !product.empty() ? (vendor.empty() ? product : vendor + " " + product) : std::string(u.machine);
    }
    // POSIX order of precedence. The first non-empty variable decides even if it maps to Unknown:
    // LC_ALL=C hides LANG=de_DE.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) {
            f.language = SystemLanguageFromLocale(v);
            break;
        }
    }
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // tm_gmtoff counts seconds east of UTC, daylight saving included, for this moment: two hours
    // ahead gives 7200.
    if (localtime_r(&now, &local))
        f.utcOffsetSeconds = static_cast<int>(local.tm_gmtoff);
    else
        f.utcOffsetError = "the local time zone could not be read";
    f.reachability = AnyInterfaceUp() ? NetworkReachability::ReachableViaLocalAreaNetwork
                                      : NetworkReachability::NotReachable;
    return f;
}

// Tries the device's own id, then the cache, then the stored file, and derives one last. An id
// supplied by the device is neither cached nor written.
std::string SystemInfo::deviceUniqueIdentifier() {
    DeviceFacts f = CurrentFacts();
    if (!f.deviceId.empty()) return f.deviceId;
    std::string& cached = CachedIdentifier();
    if (!cached.empty()) return cached;
    std::filesystem::path file = DataDir::Join("device_id");
    if (auto text = Files::ReadAllText(file)) {
        std::string stored = *text;
        while (!stored.empty() && std::isspace(static_cast<unsigned char>(stored.back())))
            stored.pop_back();
        // Content of another shape is not used; a new identifier is derived below and written over
        // it.
        if (IsIdentifier(stored)) return cached = stored;
    }
    cached = DeriveIdentifier();
    Files::WriteAllText(file, cached);
    return cached;
}

// Clears memory only. The file stays, so the next call normally reads the same identifier back.
void SystemInfo::ResetCachedIdentifier() { CachedIdentifier().clear(); }
std::string SystemInfo::operatingSystem() { return CurrentFacts().operatingSystem; }
std::string SystemInfo::deviceModel() { return CurrentFacts().deviceModel; }
float SystemInfo::batteryLevel() { return CurrentFacts().batteryLevel; }
BatteryStatus SystemInfo::batteryStatus() { return CurrentFacts().batteryStatus; }
// `error` may be null, and is left untouched when the offset is known.
std::optional<int> SystemInfo::UtcOffsetSeconds(std::string* error) {
    DeviceFacts f = CurrentFacts();
    if (!f.utcOffsetSeconds && error) *error = f.utcOffsetError;
    return f.utcOffsetSeconds;
}

SystemLanguage Application::systemLanguage() { return CurrentFacts().language; }
NetworkReachability Application::internetReachability() { return CurrentFacts().reachability; }
std::string Application::identifier() { return ReadIdentity().bundleID; }
std::string Application::version() { return ReadIdentity().version; }
std::string Application::productName() { return ReadIdentity().productName; }
std::string Application::companyName() { return ReadIdentity().companyName; }
std::string Application::buildNumber() { return ReadIdentity().buildNumber; }
std::string Application::engineVersion() { return "ringboard-engine 0.1.0"; }
// Does nothing when there is no current engine.
void Application::OpenURL(const std::string& url) {
    if (Engine::HasCurrent()) Engine::Current().device().OpenURL(url);
}

} // namespace engine
