#pragma once
// A stand-in ad service for development: interstitials and rewarded videos are a full-screen
// "Advertisement" placeholder whose close button appears after a few seconds of real time; banners
// report loaded at once. It delivers the same reports as a real service would. Off unless the
// program is started with "--ads simulate".
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UI.h"
#include "game/monetization/AdHooks.h"

namespace CVVelk::Monetization {

/// The placeholder on screen; closes itself through its button.
class AdPlaceholder final : public engine::Component {
public:
    AdPlaceholder() = default;
    AdPlaceholder(const AdPlaceholder& other) = default;

    bool rewarded = false;
    float closeAfter = 3.f;
    engine::Handle<engine::GameObject> closeButton;
    engine::Handle<engine::Text> countdown;
    float elapsed = 0.f;

    /// The close button is there (the wait is over).
    bool CanClose() const { return elapsed >= closeAfter; }
    /// What the close button does: the service's closed reports, then the placeholder goes.
    void Close();

protected:
    void Awake() override;
    void Update() override;
};

class SimulatedAdService final : public IAdService {
public:
    /// Seconds (real time) before the close button appears.
    explicit SimulatedAdService(float closeAfter = 3.f) : closeAfter_(closeAfter) {}

    void Start(const std::string& appKey, RWManager& manager) override;
    void ShowInterstitial() override;
    void ShowRewarded(const std::string& placement) override;
    bool IsRewardedAvailable() const override { return started_ && !Showing(); }

    /// The placeholder on screen, or null.
    AdPlaceholder* Showing() const { return placeholder_.get(); }
    const std::string& AppKeyUsed() const { return appKey_; }

    /// Name of the placeholder's root object and its close button.
    static constexpr const char* kPlaceholderName = "AdPlaceholder";
    static constexpr const char* kCloseButtonName = "AdCloseButton";

private:
    AdPlaceholder& Build(bool rewarded);
    engine::Handle<RWManager> manager_;
    engine::Handle<AdPlaceholder> placeholder_;
    std::string appKey_;
    float closeAfter_;
    bool started_ = false;
};

} // namespace CVVelk::Monetization
