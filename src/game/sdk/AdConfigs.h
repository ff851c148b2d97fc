#pragma once
// Ad pacing values: an ad configuration record plus three plain remote settings.
#include <functional>
#include <string>
#include <vector>

#include "game/sdk/SdkState.h"
#include "game/sdk/datamodels/Responses.h"

namespace OrvoSDK {

class AdConfigs {
public:
    // The values of the current engine's SDK (SdkState.h).
    static const DataModels::AdConfigData& ADConfigData() { return Sdk().ads.adConfigData; }
    static const DataModels::InterstitialLogic& interLogic() { return Sdk().ads.interLogic; }
    static const std::vector<DataModels::NetworkId>& NetworkIds() { return Sdk().ads.networkIds; }
    static std::function<void()>& OnAdConfigLoaded() { return Sdk().ads.onAdConfigLoaded; }

    /// Reads the ad configuration from `adData` when it is not empty, then lets the plain settings
    /// "is_first_level_on", "time_interval" and "level_frequency" override the interstitial logic
    /// where they are true or non-zero.
    static void SetAdConfigs(const std::string& adData);
};

} // namespace OrvoSDK
