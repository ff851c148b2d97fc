#include "game/analytics/UserJourneySystemSettings.h"

namespace CV::Velk::Analytics {
namespace json = engine::json;

void UserJourneySystemSettings::ReadJson(const nlohmann::json& j) {
    json::Read(j, "rateUsTimerDuration", rateUsTimerDuration);
    json::Read(j, "firstInterTimerDuration", firstInterTimerDuration);
    json::Read(j, "regularInterTimerDuration", regularInterTimerDuration);
    json::Read(j, "rateUsDelay", rateUsDelay);
    json::Read(j, "firstInterDelay", firstInterDelay);
    json::Read(j, "regularInterDelay", regularInterDelay);
    json::Read(j, "firstPopUpDelay", firstPopUpDelay);
    json::Read(j, "regularPopUpDelay", regularPopUpDelay);
    json::Read(j, "appOpenAdsEnabled", appOpenAdsEnabled);
}

void UserJourneySystemSettings::WriteJson(json::RecordWriter& w) const {
    w.Field("rateUsTimerDuration", rateUsTimerDuration);
    w.Field("firstInterTimerDuration", firstInterTimerDuration);
    w.Field("regularInterTimerDuration", regularInterTimerDuration);
    w.Field("rateUsDelay", rateUsDelay);
    w.Field("firstInterDelay", firstInterDelay);
    w.Field("regularInterDelay", regularInterDelay);
    w.Field("firstPopUpDelay", firstPopUpDelay);
    w.Field("regularPopUpDelay", regularPopUpDelay);
    w.Field("appOpenAdsEnabled", appOpenAdsEnabled);
}

const std::shared_ptr<UserJourneySystemSettingsSO>& UserJourneySystemSettingsSO::Asset() {
    static const std::shared_ptr<UserJourneySystemSettingsSO> asset =
        std::make_shared<UserJourneySystemSettingsSO>();
    return asset;
}

} // namespace CV::Velk::Analytics
