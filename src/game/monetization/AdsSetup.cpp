/*
 * Sets up the ads when no manager exists yet: it reads the application key, attaches or clears the
 * service, and then creates a manager that outlives scene loads.
 */
#include "game/monetization/AdsSetup.h"

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "game/monetization/RWManager.h"
#include "game/monetization/SimulatedAdService.h"

namespace CVVelk::Monetization {

std::optional<AdsMode> AdsSetup::ParseMode(std::string_view text) {
    if (text == "none") return AdsMode::None;
    if (text == "simulate") return AdsMode::Simulate;
    return std::nullopt;
}

RWManager& AdsSetup::Install(AdsMode mode) {
    // The first call decides; later ones get the existing manager and their mode is ignored.
    if (auto existing = RWManager::Instance()) return *existing;
    RWConfig::LoadAppKeyFromEnvironment();
    // Done before the manager is created, so the service is there when it starts.
    AdHooks::SetService(mode == AdsMode::Simulate ? std::make_unique<SimulatedAdService>() : nullptr);
    engine::Log::Info(mode == AdsMode::Simulate ? "Ads: the stand-in ad service is attached"
                                                : "Ads: the ad hooks run without an ad service");
    RWManager& manager = RWManager::Create("RWManager");
    manager.gameObject().DontDestroyOnLoad();
    return manager;
}

} // namespace CVVelk::Monetization
