/*
 * Fills the current SDK's ad pacing state in layers: the JSON record first, then the non-zero
 * remote settings over it, then the loaded callback, which therefore sees the final values.
 */
#include "game/sdk/AdConfigs.h"

#include "engine/base/Log.h"
#include "engine/io/JsonRecord.h"
#include "game/sdk/RemoteConfigs.h"
#include "game/sdk/Utilities.h"

namespace OrvoSDK {

void AdConfigs::SetAdConfigs(const std::string& adData) {
    AdState& ads = Sdk().ads;
    if (!adData.empty()) {
        if (auto j = engine::json::ParseObject(adData)) {
            const auto read = Utilities::ReadReported<DataModels::AdConfigData>(*j, "the ad configuration");
            ads.adConfigData = read;
            // A separate copy: the overrides below change only this one. With 30 in the record and
            // a remote time_interval of 45, interLogic holds 45 while adConfigData keeps 30.
            ads.interLogic = read.interstitial_logic;
            ads.networkIds = read.network_ids;
        } else {
            engine::Log::Warning("(Orvo) the ad configuration is not a JSON object");
        }
    }
    // Without an ad configuration the three settings still apply, to the default interstitial logic.
    if (bool on = RemoteConfigs::Get<bool>("is_first_level_on")) ads.interLogic.is_first_level_on = on;
    if (double t = RemoteConfigs::Get<double>("time_interval"); t != 0) ads.interLogic.time_interval = t;
    if (int32_t f = RemoteConfigs::Get<int32_t>("level_frequency"); f != 0) ads.interLogic.level_frequency = f;
    if (ads.onAdConfigLoaded) ads.onAdConfigLoaded();
}

} // namespace OrvoSDK
