/*
 * Moves the journey timings between JSON and the record, and keeps the asset that holds them.
 * ReadJson goes through ReadChecked, so both apply the same ranges. A new field needs a line in
 * ReadChecked and in WriteJson under the same name, or it will not survive being written and read
 * back.
 */
#include "game/analytics/UserJourneySystemSettings.h"

#include "engine/EngineLocal.h"

namespace CV::Velk::Analytics {
namespace json = engine::json;

void UserJourneySystemSettings::ReadChecked(const json::Reader& r, const UserJourneySystemSettings& fallback,
                                            const FieldReport& report) {
    // The bounds themselves are accepted: a rateUsTimerDuration of 86400 is kept, while 86401 or
    // -1 takes the fallback's value.
    constexpr int32_t kDay = 86400; // no timing of the journey is longer than a day
    ReadField(r, "rateUsTimerDuration", rateUsTimerDuration, fallback.rateUsTimerDuration, report, 0, kDay);
    ReadField(r, "firstInterTimerDuration", firstInterTimerDuration, fallback.firstInterTimerDuration, report, 0, kDay);
    ReadField(r, "regularInterTimerDuration", regularInterTimerDuration, fallback.regularInterTimerDuration,
              report, 0, kDay);
    ReadField(r, "rateUsDelay", rateUsDelay, fallback.rateUsDelay, report, 0, kDay);
    ReadField(r, "firstInterDelay", firstInterDelay, fallback.firstInterDelay, report, 0, kDay);
    ReadField(r, "regularInterDelay", regularInterDelay, fallback.regularInterDelay, report, 0, kDay);
    ReadField(r, "firstPopUpDelay", firstPopUpDelay, fallback.firstPopUpDelay, report, 0, kDay);
    ReadField(r, "regularPopUpDelay", regularPopUpDelay, fallback.regularPopUpDelay, report, 0, kDay);
    ReadField(r, "appOpenAdsEnabled", appOpenAdsEnabled, fallback.appOpenAdsEnabled, report);
}

void UserJourneySystemSettings::ReadJson(const nlohmann::json& j) {
    // The fallback is a newly built record, so a bad rateUsTimerDuration becomes 60 whatever this
    // object held before.
    ReadChecked(json::Reader(j), UserJourneySystemSettings{}, {});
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

// The holder is built on the first call, and its factory makes the asset with the default
// kRemoteKey and kJsonFile.
const std::shared_ptr<UserJourneySystemSettingsSO>& UserJourneySystemSettingsSO::Asset() {
    // the record of the current engine: remote settings fill it per run
    static engine::EngineLocal<std::shared_ptr<UserJourneySystemSettingsSO>> asset{
        engine::MakeEach{}, [] { return std::make_shared<UserJourneySystemSettingsSO>(); }};
    return asset.get();
}

} // namespace CV::Velk::Analytics
