#pragma once
// Ad pacing values: an ad configuration record plus three plain remote settings.
#include <functional>
#include <string>
#include <vector>

#include "game/sdk/datamodels/Responses.h"

namespace OrvoSDK {

class AdConfigs {
public:
    static const DataModels::AdConfigData& ADConfigData() { return adConfigData_; }
    static const DataModels::InterstitialLogic& interLogic() { return interLogic_; }
    static const std::vector<DataModels::NetworkId>& NetworkIds() { return networkIds_; }
    static inline std::function<void()> OnAdConfigLoaded;

    /// Reads the ad configuration from `adData` when it is not empty, then lets the plain settings
    /// "is_first_level_on", "time_interval" and "level_frequency" override the interstitial logic
    /// where they are true or non-zero.
    static void SetAdConfigs(const std::string& adData);
    static void Reset();

private:
    static inline DataModels::AdConfigData adConfigData_;
    static inline DataModels::InterstitialLogic interLogic_;
    static inline std::vector<DataModels::NetworkId> networkIds_;
};

} // namespace OrvoSDK
