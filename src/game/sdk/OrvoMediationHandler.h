#pragma once
// Passes an accepted consent on to the social SDK: advertiser tracking and advertiser-id
// collection on, when that SDK is initialised. The social SDK plugs itself in through the hooks.
#include <functional>

namespace OrvoSDK {

class OrvoMediationHandler {
public:
    static inline std::function<bool()> isSocialSdkInitialized;
    static inline std::function<void(bool)> setAdvertiserTracking;
    static inline std::function<void(bool)> setAdvertiserIdCollection;

    static void Init() {}
    static void SendComplianceAcceptedCallbacks() {
        if (!isSocialSdkInitialized || !isSocialSdkInitialized()) return;
        if (setAdvertiserTracking) setAdvertiserTracking(true);
        if (setAdvertiserIdCollection) setAdvertiserIdCollection(true);
    }
    static void Reset() {
        isSocialSdkInitialized = nullptr;
        setAdvertiserTracking = nullptr;
        setAdvertiserIdCollection = nullptr;
    }
};

} // namespace OrvoSDK
