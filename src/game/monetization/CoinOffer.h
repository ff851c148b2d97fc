#pragma once
// A stand-alone rewarded offer: "Watch an ad for 50 coins" (QA scenarios open it; the offer players
// meet is the power-up offer). Accepting asks for a rewarded video when one can play; its success
// pays the coins once per accepted offer, however often the service reports it or the button is
// tapped.
#include <string>

#include "engine/scene/Transform.h"
#include "game/monetization/OfferPrompt.h"

namespace CVVelk::Monetization {

class CoinOfferPrompt final : public RewardedOfferBasePrompt {
public:
    CoinOfferPrompt() = default;
    CoinOfferPrompt(const CoinOfferPrompt& other) = default;

    static constexpr const char* kPlacement = "free_coins";
    static constexpr float kReward = 50.f;

    /// Builds the prompt (closed) on its own overlay canvas.
    static CoinOfferPrompt& Create();

    /// Accepting: closes the prompt and asks for the video if one can play.
    void Accept() override;
    /// Times the reward was paid.
    int Paid() const { return paid_; }

private:
    int paid_ = 0;
};

} // namespace CVVelk::Monetization
