#pragma once
// Device and application information: a per-install device identifier, the operating system and
// model, the system language, the local time zone's offset, the battery, the kind of network
// connection, and the application's identity from the "GameConfigs" resource. The device supplies
// the machine's facts (Device::Facts); the headless device's are set by tests.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class SystemLanguage {
    Afrikaans,
    Arabic,
    Basque,
    Belarusian,
    Bulgarian,
    Catalan,
    Chinese,
    Czech,
    Danish,
    Dutch,
    English,
    Estonian,
    Faroese,
    Finnish,
    French,
    German,
    Greek,
    Hebrew,
    Hungarian,
    Icelandic,
    Indonesian,
    Italian,
    Japanese,
    Korean,
    Latvian,
    Lithuanian,
    Norwegian,
    Polish,
    Portuguese,
    Romanian,
    Russian,
    SerboCroatian,
    Slovak,
    Slovenian,
    Spanish,
    Swedish,
    Thai,
    Turkish,
    Ukrainian,
    Vietnamese,
    ChineseSimplified,
    ChineseTraditional,
    Unknown,
    Hindi,
};
/// The language of a POSIX locale name ("de_DE.UTF-8", "pt_BR", "zh_TW"); Unknown for "C", "POSIX",
/// an empty name or a language the list does not have.
SystemLanguage SystemLanguageFromLocale(std::string_view locale);

enum class BatteryStatus { Unknown = 0, Charging = 1, Discharging = 2, NotCharging = 3, Full = 4 };
const char* ToString(BatteryStatus status);

enum class NetworkReachability {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};

/// What a machine tells about itself.
struct DeviceFacts {
    /// The device's identifier; empty: the engine derives one for this install and stores it.
    std::string deviceId;
    std::string operatingSystem;
    std::string deviceModel;
    SystemLanguage language = SystemLanguage::Unknown;
    /// Seconds east of UTC of the local time now; none when the zone cannot be read (then
    /// `utcOffsetError` says why).
    std::optional<int> utcOffsetSeconds;
    std::string utcOffsetError;
    /// Charge 0..1, -1 when unknown.
    float batteryLevel = -1.f;
    BatteryStatus batteryStatus = BatteryStatus::Unknown;
    NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;

    /// The host's answers: uname, LANG / LC_ALL, the local zone, a network interface that is up.
    /// No battery (the desktop device asks SDL).
    static DeviceFacts FromHost();
};

class SystemInfo {
public:
    /// A stable identifier of this install: the device's own when it has one, else derived once
    /// from the machine (never the raw machine id: an application-specific keyed hash of it, or a
    /// random one) and stored in the data directory as "device_id".
    static std::string deviceUniqueIdentifier();
    static std::string operatingSystem();
    static std::string deviceModel();
    static float batteryLevel();
    static BatteryStatus batteryStatus();
    static std::optional<int> UtcOffsetSeconds(std::string* error = nullptr);
    /// Forgets the cached derived identifier (tests that change the data directory).
    static void ResetCachedIdentifier();
};

class Application {
public:
    static SystemLanguage systemLanguage();
    static NetworkReachability internetReachability();
    /// From "GameConfigs": bundleID, version, productName, companyName, drdBuildNo (as text).
    static std::string identifier();
    static std::string version();
    static std::string productName();
    static std::string companyName();
    static std::string buildNumber();
    /// The engine's own version text.
    static std::string engineVersion();
    /// Opens a web page with the device's URL opener.
    static void OpenURL(const std::string& url);
};

} // namespace engine
