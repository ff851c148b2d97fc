#pragma once
// The scene's way to ads: a handler for rewarded videos, one for interstitials, the banner and the
// status that tells the interface whether a rewarded video can be offered.
#include <memory>

#include "engine/EngineLocal.h"
#include "engine/scene/Singleton.h"
#include "game/monetization/BannerHandler.h"
#include "game/monetization/RWStatusHandler.h"
#include "game/monetization/RewardedVideoHandler.h"

namespace CVVelk::Monetization {

class RWManager final : public engine::Singleton<RWManager> {
public:
    RWManager() = default;
    RWManager(const RWManager& other) : Singleton(other), _bannerHandler(other._bannerHandler) {}

    /// Builds a manager object with its status component and a banner handler.
    static RWManager& Create(const std::string& name = "RWManager");

    engine::Handle<BannerHandler> _bannerHandler;
    BannerHandler* GetBannerHandler() const { return _bannerHandler.get(); }
    InterHandler& GetInterHandler() { return *interHandler_; }
    RewardedVideoHandler& GetRewardedVideoHandler() { return *rewardedVideoHandler_; }
    RWStatusHandler* rwStatusHandler() const { return rwStatusHandler_.get(); }

    /// Set when the ad service reports that it has started.
    static inline engine::EngineLocal<bool> IsPlumoAdsSdkInitialized = false;
    /// The ad service's start report.
    void OnPlumoAdsSdkInitializedEvent() { IsPlumoAdsSdkInitialized = true; }

    /// A rewarded video can be shown now: there is a manager, its status says Available, and either a
    /// service is attached or debug ads pay at once. Without a service nothing would ever play.
    static bool CanShowRewardedVideo();

protected:
    void Awake() override;
    void Start() override;

private:
    engine::Handle<RWStatusHandler> rwStatusHandler_;
    std::unique_ptr<InterHandler> interHandler_;
    std::unique_ptr<RewardedVideoHandler> rewardedVideoHandler_;
};


} // namespace CVVelk::Monetization
