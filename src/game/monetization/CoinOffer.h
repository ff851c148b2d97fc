#pragma once
// The game's rewarded offer: "Watch an ad for 50 coins". Accepting asks for a rewarded video; its
// success pays the coins once per accepted offer, however often the service reports it.
#include <string>

#include "engine/Transform.h"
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

    /// Accepting: closes the prompt and asks for the video.
    void Accept() override;
    /// Times the reward was paid.
    int Paid() const { return paid_; }

private:
    int paid_ = 0;
};

} // namespace CVVelk::Monetization
