#pragma once
// The places where the ad hooks meet the rest of the game: the ad service (none unless one is
// attached), the user journey that interstitials and rewarded videos pause, and the report of every
// ad event for tools.
#include <memory>
#include <string>

#include "engine/EngineLocal.h"
#include "engine/base/Event.h"

namespace CVVelk::Monetization {

class RWManager;

/// A service that loads and shows ads. It delivers its reports on the main thread through the
/// manager's report calls (OnPlumoAdsSdkInitializedEvent, the interstitial's opened and closed, the
/// rewarded video's opened, RwSuccess, RwFail and closed, OnBannerLoaded).
class IAdService {
public:
    virtual ~IAdService() = default;
    /// Called once when the manager starts, with the application key (may be empty).
    virtual void Start(const std::string& appKey, RWManager& manager) = 0;
    virtual void ShowInterstitial() = 0;
    virtual void ShowRewarded(const std::string& placement) = 0;
    /// Whether a rewarded video is ready to be shown (the availability check asks this).
    virtual bool IsRewardedAvailable() const = 0;
};

/// The journey's side of the ad hooks; the user-journey reporter registers itself while it exists.
class IUserJourney {
public:
    virtual ~IUserJourney() = default;
    virtual void PauseTimer() = 0;
    virtual void Pause() = 0;
    virtual void Continue() = 0;
    virtual void ResetTimer() = 0;
    virtual void LogUserJourneyStartEvent(bool afterInterstitial) = 0;
};

class AdHooks {
public:
    /// The attached service, or null (the no-service behaviour).
    static IAdService* Service() { return service_->get(); }
    static void SetService(std::unique_ptr<IAdService> service) { service_ = std::move(service); }

    /// The registered user-journey reporter, or null.
    static IUserJourney* Journey() { return journey_; }
    static void SetJourney(IUserJourney* journey) { journey_ = journey; }

    /// Every ad event: kind ("interstitial", "rewarded", "banner") and event ("requested",
    /// "opened", "closed", "success", "fail").
    static inline engine::EngineLocal<engine::Event<const std::string&, const std::string&>> OnAdEvent;
    static void Report(const std::string& kind, const std::string& event) { OnAdEvent->Invoke(kind, event); }
    /// No service, no journey.
    static void Reset() {
        service_->reset();
        journey_ = nullptr;
    }

private:
    static inline engine::EngineLocal<std::unique_ptr<IAdService>> service_;
    static inline engine::EngineLocal<IUserJourney*> journey_ = nullptr;
};


} // namespace CVVelk::Monetization
