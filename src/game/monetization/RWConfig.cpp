/*
 * Keeps the ad settings: an application key held in memory and two switches held as integers in
 * the preference store. The environment loader passes its text to the key setter, which checks the
 * form, so the stored key is either empty or well formed. The switches are read from the store at
 * each call, so a change counts from the next query on.
 */
#include "game/monetization/RWConfig.h"

#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/io/KeyValueStore.h"

namespace CVVelk::Monetization {

const char* ToString(RWStatus status) {
    switch (status) {
    case RWStatus::Unavailable: return "Unavailable";
    case RWStatus::Available: return "Available";
    case RWStatus::Watching: return "Watching";
    }
    return "Unavailable";
}

bool RWConfig::IsValidAppKey(std::string_view key) {
    // Stops an empty key too. Uppercase digits fail in the loop: "12ab34cd5" passes, "12AB34CD5"
    // does not.
    if (key.size() != 9) return false;
    for (char c : key)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool RWConfig::SetAppKey(std::string_view key) {
    if (!IsValidAppKey(key)) {
        // A rejected key also drops the one taken before, so a failed call leaves no old key in
        // use.
        appKey_->clear();
        return false;
    }
    appKey_ = std::string(key);
    return true;
}

bool RWConfig::LoadAppKeyFromEnvironment() {
    const char* value = std::getenv(kAppKeyVariable);
    // Unset and empty are treated alike and without a warning; only a malformed value is logged.
    if (!value || !*value) {
        appKey_->clear();
        return false;
    }
    if (!SetAppKey(value)) {
        // the value itself stays out of the log
        engine::Log::Warning(std::string("the ad application key in ") + kAppKeyVariable +
                             " is not 9 lowercase hexadecimal digits; ads start without one");
        return false;
    }
    return true;
}

bool RWConfig::IsAdsEnable() { return engine::Prefs::GetInt(kIsAdsEnable, 1) != 0; }
void RWConfig::SetIsAdsEnable(bool value) { engine::Prefs::SetInt(kIsAdsEnable, value ? 1 : 0); }
bool RWConfig::IsDebugAdsEnable() { return engine::Prefs::GetInt(kIsDebugAdsEnable, 0) != 0; }
void RWConfig::SetIsDebugAdsEnable(bool value) { engine::Prefs::SetInt(kIsDebugAdsEnable, value ? 1 : 0); }

} // namespace CVVelk::Monetization
