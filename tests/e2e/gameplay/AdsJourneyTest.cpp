// The user journey and the ad hooks in the booted game, on the headless device: the second step of
// the journey ends in the stand-in service's interstitial, which stops the game's time and the
// journey until its close button is tapped through the pointer; with debug ads the journey moves on
// by itself, nothing is shown, and a rewarded request pays at once.
#include <string>

#include <gtest/gtest.h>

#include "engine/io/KeyValueStore.h"
#include "engine/schedule/Time.h"
#include "game/analytics/UserJourneyReporter.h"
#include "game/monetization/AdsSetup.h"
#include "game/monetization/RWManager.h"
#include "game/monetization/SimulatedAdService.h"
#include "game/progress/StoredKeys.h"
#include "tools/qa/Session.h"

namespace {

using CV::Velk::Analytics::UserJourneyReporter;
using CVVelk::Monetization::AdHooks;
using CVVelk::Monetization::AdsMode;
using CVVelk::Monetization::AdsSetup;
using CVVelk::Monetization::SimulatedAdService;
using Main::Scripts::QA::Session;
using Main::Scripts::QA::SessionOptions;

class AdsJourneyTest : public ::testing::Test {
protected:
    AdsJourneyTest() : session(Options()) {
        // the first step (rate-us) is over: this start counts the second step, which ends in the
        // first interstitial
        engine::Prefs::SetString(UserJourneyReporter::kLatestReportKey, "Journey_1_Completed");
        StoredKeys::SetGainInitialPrize(false);
    }
    ~AdsJourneyTest() override { engine::Time::SetTimeScale(1.f); }

    static SessionOptions Options() {
        SessionOptions o;
        o.seed = 5;
        return o;
    }

    void BootWithAds(AdsMode mode) {
        ASSERT_TRUE(session.Boot());
        AdsSetup::Install(mode);
        ASSERT_TRUE(session.WaitForLevelScene(10.0));
    }

    static std::string Report() { return UserJourneyReporter::UserJourneyLatestReport(); }
    static UserJourneyReporter& Journey() {
        engine::Handle<UserJourneyReporter> journey = UserJourneyReporter::Instance();
        EXPECT_TRUE(journey);
        return *journey;
    }
    static SimulatedAdService* Service() { return dynamic_cast<SimulatedAdService*>(AdHooks::Service()); }

    void RunFor(double seconds) { session.engine().RunFrames(session.FramesFor(seconds)); }

    Session session;
};

TEST_F(AdsJourneyTest, TheSecondStepEndsInAnInterstitialThatHoldsTimeAndJourneyUntilItIsClosed) {
    BootWithAds(AdsMode::Simulate);
    ASSERT_NE(Service(), nullptr);
    EXPECT_EQ(Report(), "Journey_2_Started");
    EXPECT_TRUE(Journey().isCorRunning);
    EXPECT_NE(AdHooks::Journey(), nullptr) << "the journey is the ad hooks' journey";

    // the step counts 60 s of real time, then asks for its interstitial
    int frames = 0;
    while (!Service()->Showing() && frames < session.FramesFor(70.0)) {
        session.engine().Frame();
        ++frames;
    }
    ASSERT_NE(Service()->Showing(), nullptr) << "no interstitial within 70 s";
    EXPECT_EQ(UserJourneyReporter::interstitialRequests, 1);
    EXPECT_EQ(engine::Time::timeScale(), 0.f);
    EXPECT_EQ(Report(), "Journey_2_Completed");
    EXPECT_FALSE(Journey().isCorRunning) << "no step counts while the ad shows";

    const float frozenAt = engine::Time::time();
    RunFor(1.0);
    EXPECT_EQ(engine::Time::time(), frozenAt);
    // before its delay the close button is not on screen
    EXPECT_NE(session.TapUI(SimulatedAdService::kCloseButtonName), "");
    EXPECT_NE(Service()->Showing(), nullptr);
    RunFor(2.2);
    EXPECT_EQ(engine::Time::time(), frozenAt);
    EXPECT_EQ(Journey().elapsedTime, 0.f);

    ASSERT_EQ(session.TapUI(SimulatedAdService::kCloseButtonName), "");
    EXPECT_EQ(Service()->Showing(), nullptr);
    EXPECT_EQ(engine::Time::timeScale(), 1.f);
    EXPECT_EQ(Report(), "Journey_3_Started") << "the close started the next step";
    EXPECT_TRUE(Journey().isCorRunning);
    RunFor(5.5);
    EXPECT_GT(engine::Time::time(), frozenAt + 5.f);
    EXPECT_EQ(Journey().elapsedTime, 5.f) << "the next step counts again";
    EXPECT_EQ(UserJourneyReporter::interstitialRequests, 1);
}

TEST_F(AdsJourneyTest, WithDebugAdsTheJourneyMovesOnWithoutAnAdAndRewardsPayAtOnce) {
    CVVelk::Monetization::RWConfig::SetIsDebugAdsEnable(true);
    BootWithAds(AdsMode::Simulate);
    bool sawAd = false;
    const int limit = session.FramesFor(64.0);
    for (int i = 0; i < limit; ++i) {
        session.engine().Frame();
        sawAd = sawAd || Service()->Showing() != nullptr || engine::Time::timeScale() != 1.f;
    }
    EXPECT_FALSE(sawAd);
    EXPECT_EQ(UserJourneyReporter::interstitialRequests, 1) << "the step still ended with its request";
    EXPECT_EQ(Report(), "Journey_3_Started");
    EXPECT_TRUE(Journey().isCorRunning);

    auto manager = CVVelk::Monetization::RWManager::Instance();
    ASSERT_TRUE(manager);
    ASSERT_EQ(manager->rwStatusHandler()->RwStatus(), CVVelk::Monetization::RWStatus::Available);
    int paid = 0;
    manager->GetRewardedVideoHandler().OnSuccess([&paid] { ++paid; }).ShowRewarded("journey_test");
    EXPECT_EQ(paid, 1) << "paid within the request, nothing shown";
    EXPECT_EQ(Service()->Showing(), nullptr);
    EXPECT_EQ(engine::Time::timeScale(), 1.f);
}

} // namespace
