#pragma once
// The rewarded offer of a power-up the player cannot pay for: "Watch an ad for a free hammer".
// Accepting asks for a rewarded video; its success grants one free use, once per accepted offer,
// whatever the service reports afterwards. Refusing reports the refusal. The offer is made only
// while a video can really be shown (RWStatus Available, and a service attached or debug ads on).
#include <functional>
#include <string>

#include "engine/ui/UI.h"
#include "game/monetization/OfferPrompt.h"
#include "game/monetization/RewardedPowerUpOffer.h"

namespace CVVelk::Monetization {

class PowerUpOfferPrompt final : public RewardedOfferBasePrompt {
public:
    PowerUpOfferPrompt() = default;
    PowerUpOfferPrompt(const PowerUpOfferPrompt& other) = default;

    /// Under the toasts, so "Not enough money" stays readable over the prompt.
    static constexpr int kSortingOrder = 850;
    static constexpr const char* kName = "PowerUpOfferPrompt";
    static constexpr const char* kAcceptName = "WatchAdButton";
    static constexpr const char* kRefuseName = "NoThanksButton";

    engine::Handle<engine::Text> titleLabel;
    engine::Handle<engine::Text> bodyLabel;

    /// Builds the prompt (closed) on its own overlay canvas.
    static PowerUpOfferPrompt& Create();
    /// The texts for `thing` ("hammer"): "Free hammer", "Watch an ad for a free hammer".
    void SetThing(const std::string& thing);
};

class PowerUpOffer final : public Main::Scripts::Board::RewardedPowerUpOffer {
public:
    PowerUpOffer() = default;
    PowerUpOffer(const PowerUpOffer& other) = default;

    static constexpr const char* kName = "PowerUpOffers";

    bool Offer(const std::string& placement, const std::string& thing, std::function<void()> grant) override;
    bool VideoAvailable() const override { return CanShowVideo(); }
    bool Watch(const std::string& placement, std::function<void()> grant, std::function<void()> failed) override;
    /// A rewarded video can be shown now (RWManager::CanShowRewardedVideo).
    static bool CanShowVideo();
    /// The prompt, made with the first offer; null before.
    PowerUpOfferPrompt* Prompt() const { return prompt_.get(); }

private:
    engine::Handle<PowerUpOfferPrompt> prompt_;
};

} // namespace CVVelk::Monetization
