#pragma once
// Passes an accepted consent on to the social SDK: advertiser tracking and advertiser-id
// collection on, when that SDK is initialised. The social SDK plugs itself in through the hooks
// (the current engine's SDK's, SdkState.h).
#include <functional>

#include "game/sdk/SdkState.h"

namespace OrvoSDK {

class OrvoMediationHandler {
public:
    static std::function<bool()>& isSocialSdkInitialized() { return Sdk().ads.isSocialSdkInitialized; }
    static std::function<void(bool)>& setAdvertiserTracking() { return Sdk().ads.setAdvertiserTracking; }
    static std::function<void(bool)>& setAdvertiserIdCollection() { return Sdk().ads.setAdvertiserIdCollection; }

    static void Init() {}
    static void SendComplianceAcceptedCallbacks() {
        const AdState& hooks = Sdk().ads;
        if (!hooks.isSocialSdkInitialized || !hooks.isSocialSdkInitialized()) return;
        if (hooks.setAdvertiserTracking) hooks.setAdvertiserTracking(true);
        if (hooks.setAdvertiserIdCollection) hooks.setAdvertiserIdCollection(true);
    }
};

} // namespace OrvoSDK
