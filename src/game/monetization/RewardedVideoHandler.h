#pragma once
// Rewarded-video requests: a caller chains the outcome callbacks and ends with ShowRewarded.
//   manager->RewardedVideoHandler().OnSuccess([] { grant(); }).OnFail([] { ... }).ShowRewarded("hammer");
#include <functional>
#include <string>

#include "engine/base/Object.h"
#include "game/monetization/RWStatusHandler.h"

namespace CVVelk::Monetization {

class RewardedVideoHandler {
public:
    using Callback = std::function<void()>;

    explicit RewardedVideoHandler(RWStatusHandler* statusHandler) : _rwStatusHandler(statusHandler) {}

    /// Store the callback, but only while a video is Available; otherwise nothing changes (a request
    /// made while no video is available keeps the previous request's callbacks).
    RewardedVideoHandler& OnSuccess(Callback success);
    RewardedVideoHandler& OnFail(Callback fail);
    RewardedVideoHandler& OnSkip(Callback skip);

    /// Ignored while a video is being watched. Otherwise keeps the placement name; with debug ads
    /// the reward is granted at once, else the ad service (if any) shows the video.
    void ShowRewarded(const std::string& eventID);

    // The ad service's reports.
    /// The video opened: the journey's timer and the journey pause, the game's time stops.
    void OnRewardedVideoOpened();
    /// The reward was earned: the journey's timer restarts, the success callback runs.
    void RwSuccess();
    /// The video failed: the fail callback runs.
    void RwFail();
    /// The video closed: the game's time and the journey go on.
    void OnRewardedVideoClosed();

    /// Back to Unavailable (raising the change when it was not) and the request forgotten.
    void ResetRwCheck();
    void ResetEventResults();

    const std::string& EventID() const { return _eventID; }
    bool HasSuccessCallback() const { return static_cast<bool>(_onRwSuccess); }

private:
    RWStatus Status() const;

    std::string _eventID;
    Callback _onRwSuccess, _onRwFail, _onRwSkip;
    engine::Handle<RWStatusHandler> _rwStatusHandler;
};

class InterHandler {
public:
    /// For anyone who wants to react to an interstitial.
    engine::Event<> OnInterDisplayed;
    engine::Event<> OnInterClosed;

    /// Nothing unless ads are on and debug ads off. Then the service shows an interstitial; without
    /// a service it opens and closes at once.
    void ShowInterstitial();
    // The ad service's reports.
    void OnInterstitialAdOpenedEvent();
    void OnInterstitialAdClosedEvent();
};

} // namespace CVVelk::Monetization
