#pragma once
// User-journey timings tuned from the backend (seconds). The journey reporter runs on its built-in
// timings and does not read this record. Default text: content/remote/UserJourneySystemSettings.json.
#include <cstdint>
#include <memory>
#include <vector>

#include "game/analytics/RemoteInfoSO.h"

namespace CV::Velk::Analytics {

struct UserJourneySystemSettings : RemoteInfo {
    int32_t rateUsTimerDuration = 60;
    int32_t firstInterTimerDuration = 60;
    std::vector<int32_t> regularInterTimerDuration{90, 90, 90};
    int32_t rateUsDelay = 0;
    int32_t firstInterDelay = 60;
    std::vector<int32_t> regularInterDelay{60, 60, 60};
    int32_t firstPopUpDelay = 1;
    std::vector<int32_t> regularPopUpDelay{1, 1, 1};
    bool appOpenAdsEnabled = true;

    /// A timing below 0 or above a day, or of another kind, is reported and takes the fallback's.
    void ReadChecked(const engine::json::Reader& r, const UserJourneySystemSettings& fallback, const FieldReport& report);
    void ReadJson(const nlohmann::json& j);
    void WriteJson(engine::json::RecordWriter& w) const;
    bool operator==(const UserJourneySystemSettings&) const = default;
};

class UserJourneySystemSettingsSO : public RemoteInfoSO<UserJourneySystemSettings> {
public:
    static constexpr const char* kRemoteKey = "user_journey_system_settings";
    static constexpr const char* kJsonFile = "remote/UserJourneySystemSettings";

    UserJourneySystemSettingsSO(std::string remoteKey_ = kRemoteKey, std::string jsonFile_ = kJsonFile)
        : RemoteInfoSO(std::move(remoteKey_), std::move(jsonFile_)) {}

    /// The game's asset (one per process).
    static const std::shared_ptr<UserJourneySystemSettingsSO>& Asset();
};

} // namespace CV::Velk::Analytics
