/*
 * Wires the scene's ad objects together and answers whether a rewarded video can be offered. Awake
 * finds or adds the status component and builds the two handlers; Start then gives the manager to
 * the ad service, which may report back through those handlers at once, and begins the
 * availability check.
 */
#include "game/monetization/RWManager.h"

#include "engine/scene/GameObject.h"
#include "game/monetization/AdHooks.h"
#include "game/monetization/RWConfig.h"

namespace CVVelk::Monetization {

RWManager& RWManager::Create(const std::string& name) {
    engine::GameObject& go = engine::GameObject::Create(name);
    // Added ahead of the manager, so that its Awake finds this component instead of adding a
    // second one.
    go.AddComponent<RWStatusHandler>();
    BannerHandler& banner = go.AddComponent<BannerHandler>();
    RWManager& manager = go.AddComponent<RWManager>();
    manager._bannerHandler = engine::Handle<BannerHandler>(&banner);
    return manager;
}

void RWManager::Awake() {
    RWStatusHandler* status = GetComponent<RWStatusHandler>();
    if (!status) status = &gameObject().AddComponent<RWStatusHandler>();
    rwStatusHandler_ = engine::Handle<RWStatusHandler>(status);
    rewardedVideoHandler_ = std::make_unique<RewardedVideoHandler>(status);
    interHandler_ = std::make_unique<InterHandler>();
}

void RWManager::Start() {
    if (IAdService* service = AdHooks::Service()) service->Start(RWConfig::AppKey(), *this);
    if (RWStatusHandler* status = rwStatusHandler_.get()) status->Setup();
}

bool RWManager::CanShowRewardedVideo() {
    auto manager = Instance();
    if (!manager) return false;
    const RWStatusHandler* status = manager->rwStatusHandler();
    if (!status || status->RwStatus() != RWStatus::Available) return false;
    // With no service and debug ads off the answer is false, even while the status reads
    // Available.
    return RWConfig::IsDebugAdsEnable() || AdHooks::Service() != nullptr;
}

} // namespace CVVelk::Monetization
