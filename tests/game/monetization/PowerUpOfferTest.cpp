// The power-up offer's gate (only while a video can really be shown), one prompt at a time, and
// its grant: once per accepted offer, whatever the service reports afterwards.
#include <string>

#include "engine/scene/GameObject.h"
#include "game/monetization/MonetizationFixture.h"
#include "game/monetization/PowerUpOffer.h"
#include "game/monetization/RWConfig.h"
#include "game/monetization/RWManager.h"

namespace {

using namespace CVVelk::Monetization;
using monetizationtest::MonetizationFixture;

// A service that shows nothing and reports only what the test tells it to.
struct QuietService final : IAdService {
    int shown = 0;
    void Start(const std::string&, RWManager&) override {}
    void ShowInterstitial() override {}
    void ShowRewarded(const std::string&) override { ++shown; }
    bool IsRewardedAvailable() const override { return available; }
    bool available = true;
};

class PowerUpOfferTest : public MonetizationFixture {
protected:
    RWManager& Manager() {
        RWManager& m = RWManager::Create();
        RunFor(0.2); // the availability check
        return m;
    }
    PowerUpOffer& Offers() { return engine::GameObject::Create("Offers").AddComponent<PowerUpOffer>(); }
    bool OfferHammer(PowerUpOffer& offer) {
        return offer.Offer("free_hammer", "hammer", [this] { ++granted; });
    }
    int granted = 0;
};

TEST_F(PowerUpOfferTest, NoOfferUnlessAVideoCanBeShown) {
    PowerUpOffer& offer = Offers();
    EXPECT_FALSE(OfferHammer(offer)) << "no ad manager";
    RWManager& manager = Manager();
    ASSERT_EQ(manager.rwStatusHandler()->RwStatus(), RWStatus::Available);
    EXPECT_FALSE(OfferHammer(offer)) << "Available, but no service would ever play it";
    EXPECT_EQ(offer.Prompt(), nullptr);
    RWConfig::SetIsDebugAdsEnable(true);
    EXPECT_TRUE(OfferHammer(offer)) << "debug ads pay without a service";
    EXPECT_TRUE(offer.Prompt()->IsOpen());
    EXPECT_FALSE(OfferHammer(offer)) << "one prompt at a time";
    manager.rwStatusHandler()->SetRwStatus(RWStatus::Watching);
    EXPECT_FALSE(PowerUpOffer::CanShowVideo());
}

TEST_F(PowerUpOfferTest, TheGrantRunsOncePerAcceptedOffer) {
    auto service = std::make_unique<QuietService>();
    QuietService* quiet = service.get();
    AdHooks::SetService(std::move(service));
    RWManager& manager = Manager();
    PowerUpOffer& offer = Offers();
    ASSERT_TRUE(OfferHammer(offer));
    EXPECT_EQ(offer.Prompt()->RewardedID(), "free_hammer");
    offer.Prompt()->Accept();
    EXPECT_EQ(quiet->shown, 1);
    EXPECT_EQ(granted, 0) << "nothing before the reward is earned";
    RewardedVideoHandler& rw = manager.GetRewardedVideoHandler();
    rw.RwSuccess();
    rw.RwSuccess();
    rw.RwFail();
    EXPECT_EQ(granted, 1);

    // a failed video grants nothing, and a success reported after it still does not
    RunFor(0.5); // the prompt closed
    ASSERT_TRUE(OfferHammer(offer));
    offer.Prompt()->Accept();
    rw.RwFail();
    rw.RwSuccess();
    EXPECT_EQ(granted, 1);
}

} // namespace
