#include "game/sdk/AdConfigs.h"

#include "engine/io/JsonRecord.h"
#include "engine/base/Log.h"
#include "game/sdk/RemoteConfigs.h"
#include "game/sdk/Utilities.h"

namespace OrvoSDK {

void AdConfigs::SetAdConfigs(const std::string& adData) {
    if (!adData.empty()) {
        if (auto j = engine::json::ParseObject(adData)) {
            const auto read = Utilities::ReadReported<DataModels::AdConfigData>(*j, "the ad configuration");
            adConfigData_ = read;
            interLogic_ = read.interstitial_logic;
            networkIds_ = read.network_ids;
        } else {
            engine::Log::Warning("(Orvo) the ad configuration is not a JSON object");
        }
    }
    // Without an ad configuration the three settings still apply, to the default interstitial logic.
    if (bool on = RemoteConfigs::Get<bool>("is_first_level_on")) interLogic_.is_first_level_on = on;
    if (double t = RemoteConfigs::Get<double>("time_interval"); t != 0) interLogic_.time_interval = t;
    if (int32_t f = RemoteConfigs::Get<int32_t>("level_frequency"); f != 0) interLogic_.level_frequency = f;
    if (OnAdConfigLoaded) OnAdConfigLoaded();
}

void AdConfigs::Reset() {
    adConfigData_ = {};
    interLogic_ = {};
    networkIds_.clear();
    OnAdConfigLoaded = nullptr;
}

} // namespace OrvoSDK
