#pragma once
// The ad hooks' settings: the ad service's application key and the two stored switches.
#include "engine/EngineLocal.h"
#include <string>
#include <string_view>

namespace CVVelk::Monetization {

/// Rewarded-video availability.
enum class RWStatus { Unavailable = 0, Available = 1, Watching = 2 };
/// Outcome of a rewarded request, for callers.
enum class RWCallback { Success = 0, Fail = 1 };

const char* ToString(RWStatus status);

class RWConfig {
public:
    static constexpr const char* kIsAdsEnable = "IsAdsEnable";
    static constexpr const char* kIsDebugAdsEnable = "IsDebugAdsEnable";
    /// The environment variable that carries the application key (it is an account setting and
    /// never part of the sources).
    static constexpr const char* kAppKeyVariable = "RINGBOARD_AD_APP_KEY";

    /// The ad service's application key: 9 lowercase hexadecimal digits, or empty when none is set.
    static const std::string& AppKey() { return appKey_; }
    /// Takes `key` when it has the key's form; otherwise keeps the key empty and returns false.
    static bool SetAppKey(std::string_view key);
    /// Reads the key from kAppKeyVariable (empty when unset or malformed); returns whether one was taken.
    static bool LoadAppKeyFromEnvironment();
    static bool IsValidAppKey(std::string_view key);

    /// Stored integer "IsAdsEnable" (default 1), non-zero is true; writing stores 1 or 0.
    static bool IsAdsEnable();
    static void SetIsAdsEnable(bool value);
    /// Stored integer "IsDebugAdsEnable" (default 0): rewarded requests succeed at once, interstitials
    /// are skipped.
    static bool IsDebugAdsEnable();
    static void SetIsDebugAdsEnable(bool value);

private:
    static inline engine::EngineLocal<std::string> appKey_;
};

} // namespace CVVelk::Monetization
