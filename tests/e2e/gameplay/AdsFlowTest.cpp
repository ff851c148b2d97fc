// Ads in a played level through the scenario runner: the stand-in service's interstitial stops the
// game's time until its close button is pressed, a rewarded video pays once, debug ads skip
// interstitials and pay at once, and without a service an interstitial opens and closes at once.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "e2e/support/ScenarioReading.h"
#include "game/monetization/OfferPrompt.h"
#include "tools/qa/ScenarioRunner.h"

namespace {

using Main::Scripts::QA::ScenarioResult;
using Main::Scripts::QA::ScenarioRunner;
using json = nlohmann::ordered_json;
using namespace scenariotest;

std::vector<std::string> AdEvents(const ScenarioResult& r) {
    std::vector<std::string> out;
    for (const auto& e : r.document["events"])
        if (e["type"] == "ad") out.push_back(e["kind"].get<std::string>() + ":" + e["event"].get<std::string>());
    return out;
}
std::vector<std::string> Errors(const ScenarioResult& r) {
    std::vector<std::string> out;
    for (const auto& e : r.document["events"])
        if (e["type"] == "error") out.push_back(e.dump());
    return out;
}

TEST(AdsFlowTest, TheStandInInterstitialStopsTimeUntilItIsClosed) {
    const json scenario = json::parse(R"({
        "level": "Level1", "ads": "simulate",
        "steps": [
            {"wait": 0.3}, {"snapshot": "ready"},
            {"ad": "interstitial"}, {"wait": 1.0}, {"snapshot": "showing"},
            {"ad": "close"},
            {"wait": 3.0}, {"snapshot": "waited"},
            {"ad": "close"}, {"wait": 0.1}, {"snapshot": "closed"}
        ]})");
    const ScenarioResult r = ScenarioRunner::Run(scenario);
    ASSERT_TRUE(r.ran) << r.Text();
    // the first close comes before the button is there
    ASSERT_EQ(Errors(r).size(), 1u) << r.Text();
    EXPECT_NE(Errors(r)[0].find("no close button"), std::string::npos);
    EXPECT_EQ(AdEvents(r), (std::vector<std::string>{"banner:requested", "banner:opened", "interstitial:requested",
                                                     "interstitial:opened", "interstitial:closed"}));
    EXPECT_EQ(Snapshot(r, "ready")["ads"]["rwStatus"], "Available");
    EXPECT_EQ(Snapshot(r, "ready")["ads"]["adsEnabled"], true);
    EXPECT_EQ(Snapshot(r, "ready")["ads"]["debugAds"], false);
    // the game's clock stands still while the placeholder is up
    EXPECT_EQ(Snapshot(r, "showing")["time"], Snapshot(r, "waited")["time"]);
    EXPECT_GT(Snapshot(r, "closed")["time"].get<double>(), Snapshot(r, "waited")["time"].get<double>());
}

TEST(AdsFlowTest, ARewardedVideoIsWatchedThenPays) {
    const json scenario = json::parse(R"({
        "level": "Level1", "ads": "simulate",
        "steps": [
            {"wait": 0.3}, {"ad": "rewarded"}, {"wait": 0.5}, {"snapshot": "watching"},
            {"ad": "rewarded"},
            {"wait": 3.0}, {"ad": "close"}, {"snapshot": "after"}
        ]})");
    const ScenarioResult r = ScenarioRunner::Run(scenario);
    ASSERT_TRUE(r.ran) << r.Text();
    EXPECT_TRUE(Errors(r).empty()) << r.Text();
    EXPECT_EQ(Snapshot(r, "watching")["ads"]["rwStatus"], "Watching");
    // the second request while watching is ignored: one opened, one success
    EXPECT_EQ(AdEvents(r), (std::vector<std::string>{"banner:requested", "banner:opened", "rewarded:requested",
                                                     "rewarded:opened", "rewarded:success", "rewarded:closed"}));
    EXPECT_EQ(Snapshot(r, "after")["ads"]["rwStatus"], "Unavailable");
}

TEST(AdsFlowTest, DebugAdsSkipInterstitialsAndPayAtOnce) {
    const json scenario = json::parse(R"({
        "level": "Level1", "ads": "simulate", "prefs": {"IsDebugAdsEnable": 1},
        "steps": [{"wait": 0.3}, {"ad": "interstitial"}, {"ad": "rewarded"}, {"snapshot": "s"}]})");
    const ScenarioResult r = ScenarioRunner::Run(scenario);
    ASSERT_TRUE(r.ran) << r.Text();
    EXPECT_EQ(AdEvents(r), (std::vector<std::string>{"banner:requested", "banner:opened", "rewarded:requested",
                                                     "rewarded:success"}));
    EXPECT_EQ(Snapshot(r, "s")["ads"]["debugAds"], true);
}

TEST(AdsFlowTest, WithoutAServiceAnInterstitialOpensAndClosesAtOnce) {
    const json scenario = json::parse(R"({
        "level": "Level1", "ads": "none",
        "steps": [{"wait": 0.3}, {"ad": "interstitial"}, {"ad": "close"}, {"wait": 0.2}, {"snapshot": "s"}]})");
    const ScenarioResult r = ScenarioRunner::Run(scenario);
    ASSERT_TRUE(r.ran) << r.Text();
    EXPECT_EQ(AdEvents(r),
              (std::vector<std::string>{"interstitial:requested", "interstitial:opened", "interstitial:closed"}));
    EXPECT_EQ(Errors(r).size(), 1u) << r.Text(); // nothing on screen to close
    EXPECT_GT(Snapshot(r, "s")["time"].get<double>(), 0.4);
}

} // namespace

namespace {

TEST(AdsFlowTest, TheCoinOfferPaysOnceAfterTheVideoAndReportsItsChoices) {
    const json scenario = json::parse(R"({
        "level": "Level1", "ads": "simulate",
        "steps": [
            {"wait": 0.3}, {"snapshot": "before"},
            {"ad": "offer"}, {"wait": 2.2}, {"ad": "refuseOffer"}, {"wait": 0.5},
            {"ad": "offer"}, {"wait": 0.5}, {"ad": "acceptOffer"}, {"wait": 0.5}, {"snapshot": "watching"},
            {"wait": 3.0}, {"ad": "close"}, {"wait": 0.5}, {"snapshot": "after"},
            {"ad": "rewarded"}, {"wait": 3.2}, {"ad": "close"}, {"snapshot": "again"}
        ]})");
    const ScenarioResult r = ScenarioRunner::Run(scenario);
    ASSERT_TRUE(r.ran) << r.Text();
    EXPECT_TRUE(Errors(r).empty()) << r.Text();
    // the offers' reports, as the analytics bridge got them
    std::vector<std::string> prompts;
    for (const auto& e : r.document["events"])
        if (e["type"] == "analytics" && e["name"].get<std::string>().rfind("prompt_", 0) == 0)
            prompts.push_back(e["name"].get<std::string>());
    EXPECT_EQ(prompts, (std::vector<std::string>{"prompt_offered_free_coins", "prompt_decline_free_coins",
                                                 "prompt_offered_free_coins"}));
    const double before = Snapshot(r, "watching")["money"].get<double>(); // nothing before the video ends
    EXPECT_EQ(Snapshot(r, "after")["money"].get<double>(), before + 50);
    // a later rewarded video without a new offer pays nothing more
    EXPECT_EQ(Snapshot(r, "again")["money"].get<double>(), before + 50);
}

} // namespace

namespace {

TEST(AdsFlowTest, ADoubleTapOnTheCoinOffersAcceptPaysOnce) {
    // debug ads pay at once, so the second tap lands while the prompt closes
    const json scenario = json::parse(R"({
        "level": "Level1", "ads": "simulate", "prefs": {"IsDebugAdsEnable": 1, "GainInitialPrize": 0},
        "steps": [
            {"wait": 0.3}, {"ad": "offer"}, {"wait": 0.5},
            {"tapUI": "CoinOffer/Panel/Accept"}, {"tapUI": "CoinOffer/Panel/Accept"}, {"wait": 0.5},
            {"snapshot": "after"}
        ]})");
    const ScenarioResult r = ScenarioRunner::Run(scenario);
    ASSERT_TRUE(r.ran) << r.Text();
    EXPECT_TRUE(Errors(r).empty()) << r.Text();
    EXPECT_EQ(Snapshot(r, "after")["money"].get<double>(), 50.0);
    EXPECT_EQ(AdEvents(r), (std::vector<std::string>{"banner:requested", "banner:opened", "rewarded:requested",
                                                     "rewarded:success"}));
}

TEST(AdsFlowTest, TheCoinOfferAsksForNoVideoWhenNoneCanPlay) {
    // a manager without a service: nothing would ever play, and a request left waiting would let a
    // later video of another placement pay the coins
    const json scenario = json::parse(R"({
        "level": "Level1", "ads": "none", "prefs": {"GainInitialPrize": 0},
        "steps": [
            {"wait": 0.3}, {"ad": "offer"}, {"wait": 0.5}, {"tapUI": "CoinOffer/Panel/Accept"}, {"wait": 0.5},
            {"snapshot": "after"}
        ]})");
    const ScenarioResult r = ScenarioRunner::Run(scenario);
    ASSERT_TRUE(r.ran) << r.Text();
    EXPECT_TRUE(Errors(r).empty()) << r.Text();
    EXPECT_TRUE(AdEvents(r).empty()) << "no rewarded video asked for";
    EXPECT_EQ(Snapshot(r, "after")["money"].get<double>(), 0.0);
    EXPECT_FALSE(Snapshot(r, "after")["ui"].dump().find("CoinOffer/Panel") != std::string::npos) << "the prompt closed";
}

TEST(AdsFlowTest, TheUpgradeShopSellsLevelsUntilItsMaximum) {
    const json scenario = json::parse(R"({
        "level": "Level1", "prefs": {"PlayerMoney": 100.0, "GainInitialPrize": false},
        "steps": [
            {"ad": "shop"}, {"frames": 2},
            {"ad": "buyUpgrade"}, {"ad": "buyUpgrade"}, {"ad": "buyUpgrade"}, {"frames": 2},
            {"snapshot": "after"}
        ]})");
    const ScenarioResult r = ScenarioRunner::Run(scenario);
    ASSERT_TRUE(r.ran) << r.Text();
    EXPECT_TRUE(Errors(r).empty()) << r.Text();
    // 20 and 40 are paid; 70 is more than the 40 left, so the third purchase is refused
    EXPECT_EQ(Snapshot(r, "after")["money"].get<double>(), 40.0);
    EXPECT_EQ(Snapshot(r, "after")["prefs"]["UpgradeIndex_Income"], 2);
}

} // namespace
