/*
 * Turns ad requests into reports, game pauses and outcome callbacks. A caller stores its
 * callbacks, then ShowRewarded hands the placement to the service, whose reports come back through
 * the opened, success, fail and closed methods. Opening stops the game's time and closing restores
 * it, so each opened report needs its closed one. Callbacks stay stored after they run, until they
 * are replaced or reset.
 */
#include "game/monetization/RewardedVideoHandler.h"

#include "engine/base/Log.h"
#include "engine/schedule/Time.h"
#include "game/monetization/AdHooks.h"

namespace CVVelk::Monetization {

namespace {
const std::string kRewarded = "rewarded";
const std::string kInterstitial = "interstitial";
} // namespace

RWStatus RewardedVideoHandler::Status() const {
    const RWStatusHandler* h = _rwStatusHandler.get();
    // With the status component gone this reads Unavailable: the three setters then ignore their
    // callbacks, while ShowRewarded, which stops only for Watching, still goes on.
    return h ? h->RwStatus() : RWStatus::Unavailable;
}

RewardedVideoHandler& RewardedVideoHandler::OnSuccess(Callback success) {
    // Callbacks have to be set before ShowRewarded; once the status has moved to Watching they are
    // dropped here.
    if (Status() == RWStatus::Available) _onRwSuccess = std::move(success);
    return *this;
}
RewardedVideoHandler& RewardedVideoHandler::OnFail(Callback fail) {
    if (Status() == RWStatus::Available) _onRwFail = std::move(fail);
    return *this;
}
RewardedVideoHandler& RewardedVideoHandler::OnSkip(Callback skip) {
    if (Status() == RWStatus::Available) _onRwSkip = std::move(skip);
    return *this;
}

void RewardedVideoHandler::ShowRewarded(const std::string& eventID) {
    // Returns before anything is touched, so the running video keeps its placement name and its
    // callbacks.
    if (Status() == RWStatus::Watching) return;
    _eventID = eventID;
    AdHooks::Report(kRewarded, "requested");
    // Debug ads take the success step alone: no opened or closed report follows, so the time scale
    // is left as it was.
    if (RWConfig::IsDebugAdsEnable()) {
        RwSuccess();
        return;
    }
    // Without a service the request ends here and no outcome callback runs; a caller that needs an
    // answer checks RWManager::CanShowRewardedVideo() first.
    if (IAdService* service = AdHooks::Service()) service->ShowRewarded(eventID);
}

void RewardedVideoHandler::OnRewardedVideoOpened() {
    if (IUserJourney* journey = AdHooks::Journey()) {
        journey->PauseTimer();
        journey->Pause();
    }
    engine::Time::SetTimeScale(0.f);
    AdHooks::Report(kRewarded, "opened");
}

void RewardedVideoHandler::RwSuccess() {
    if (IUserJourney* journey = AdHooks::Journey()) journey->ResetTimer();
    AdHooks::Report(kRewarded, "success");
    // a copy: the callback may start the next request, which replaces the stored one
    if (Callback success = _onRwSuccess) success();
}

void RewardedVideoHandler::RwFail() {
    AdHooks::Report(kRewarded, "fail");
    if (Callback fail = _onRwFail) fail();
}

void RewardedVideoHandler::OnRewardedVideoClosed() {
    engine::Time::SetTimeScale(1.f);
    if (IUserJourney* journey = AdHooks::Journey()) journey->Continue();
    AdHooks::Report(kRewarded, "closed");
}

void RewardedVideoHandler::ResetRwCheck() {
    if (RWStatusHandler* h = _rwStatusHandler.get(); h && h->RwStatus() != RWStatus::Unavailable)
        h->SetRwStatus(RWStatus::Unavailable);
    ResetEventResults();
}

void RewardedVideoHandler::ResetEventResults() {
    _eventID.clear();
    _onRwSuccess = nullptr;
    _onRwFail = nullptr;
    _onRwSkip = nullptr;
}

void InterHandler::ShowInterstitial() {
    if (!RWConfig::IsAdsEnable() || RWConfig::IsDebugAdsEnable()) return;
    engine::Log::Info("-----> Trying Show Inter");
    AdHooks::Report(kInterstitial, "requested");
    if (IAdService* service = AdHooks::Service()) {
        service->ShowInterstitial();
        return;
    }
    // Both steps run back to back, so listeners of the two events are still called and the game's
    // time ends up running.
    OnInterstitialAdOpenedEvent();
    OnInterstitialAdClosedEvent();
}

void InterHandler::OnInterstitialAdOpenedEvent() {
    engine::Log::Info("-----> Show Inter");
    IUserJourney* journey = AdHooks::Journey();
    if (journey) journey->PauseTimer();
    // Listeners run before the game's time stops here, and after it runs again in the closing
    // step.
    OnInterDisplayed.Invoke();
    engine::Time::SetTimeScale(0.f);
    AdHooks::Report(kInterstitial, "opened");
}

void InterHandler::OnInterstitialAdClosedEvent() {
    engine::Time::SetTimeScale(1.f);
    if (IUserJourney* journey = AdHooks::Journey()) journey->Continue();
    OnInterClosed.Invoke();
    AdHooks::Report(kInterstitial, "closed");
    // The journey is looked up anew because the listeners called above may have changed which one
    // is attached.
    if (IUserJourney* journey = AdHooks::Journey()) journey->LogUserJourneyStartEvent(true);
}

} // namespace CVVelk::Monetization
