// The rewarded offer of a power-up the player cannot pay for, played through the buttons: the
// purchase is still refused with its toast, and a prompt offers one free use for a rewarded video.
// Accepting plays the stand-in service's video (or pays at once with debug ads) and grants exactly
// one use; refusing reports the refusal; without a video to show there is no prompt.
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

// A hammer of 100 and 40 money: not enough. The steps follow.
ScenarioResult Play(const std::string& ads, const std::string& extraPrefs, const std::string& steps) {
    // The scenario is put together as text. extraPrefs lands inside the prefs object after the
    // last entry, so it must bring its own leading comma, and steps must be a whole JSON array. An
    // empty `ads` leaves the key out altogether, which is a different case from "none".
    const std::string text = R"({"prefs": {"GainInitialPrize": 0, "HammerUnlocked": 1, "HammerCount": 0,
          "PlayerMoney": 40)" +
                             extraPrefs + R"(},
        "remote": [{"key": "power_ups_remote", "value": {"HammerPrice": 100, "RefreshPrice": 100, "MoveOrSwapPrice": 100}}],
        "level": {"board": {"width": 3, "height": 3}, "levelColors": ["Red", "Blue"]})" +
                             (ads.empty() ? std::string() : R"(, "ads": ")" + ads + "\"") + R"(,
        "steps": )" + steps + "}";
    // The result comes back unchecked, so each test asserts `ran` itself before it reads a
    // snapshot. Text that is not valid JSON throws here.
    return ScenarioRunner::Run(nlohmann::json::parse(text));
}

// Collects one field from all events of a type, in the order they happened, so that a single
// comparison checks number, order and content. Each of those events must have the field, and as a
// string.
std::vector<std::string> Strings(const ScenarioResult& r, const std::string& type, const std::string& field) {
    std::vector<std::string> out;
    for (const auto& e : EventsOf(r, type))
        out.push_back(e[field].get<std::string>());
    return out;
}
// The shown texts of the prompt.
std::vector<std::string> PromptTexts(const json& snapshot) {
    // rfind with position 0 matches only at the start, so this keeps the texts below the prompt's
    // root, in snapshot order. An empty list is how the tests see that no prompt is open.
    std::vector<std::string> out;
    for (const auto& e : snapshot["ui"])
        if (e["path"].get<std::string>().rfind("PowerUpOfferPrompt/", 0) == 0 && e.contains("text"))
            out.push_back(e["text"].get<std::string>());
    return out;
}
std::vector<std::string> PromptAnalytics(const ScenarioResult& r) {
    std::vector<std::string> out;
    // Other analytics reports may come in between; only names that begin with prompt_ are kept.
    for (const auto& name : Strings(r, "analytics", "name"))
        if (name.rfind("prompt_", 0) == 0) out.push_back(name);
    return out;
}

TEST(PowerUpOfferTest, AcceptingWatchesTheVideoAndGrantsOneFreeUseOnce) {
    // The video is closed 3.2 s after it was started, with a look at it after 1 s. Then a second
    // rewarded video is played straight from the script, without the prompt, for the same 3.2 s.
    // The last tap on the hammer uses up the question of whether the free use works like a bought
    // one.
    const ScenarioResult r = Play("simulate", "", R"([
        {"wait": 0.3}, {"tapUI": "HammerUI"}, {"wait": 0.5}, {"snapshot": "offered"},
        {"tapUI": "WatchAdButton"}, {"wait": 1.0}, {"snapshot": "watching"},
        {"wait": 2.2}, {"tapUI": "AdCloseButton"}, {"wait": 0.5}, {"snapshot": "granted"},
        {"ad": "rewarded"}, {"wait": 3.2}, {"ad": "close"}, {"wait": 0.2}, {"snapshot": "again"},
        {"tapUI": "HammerUI"}, {"wait": 0.2}, {"snapshot": "active"}
    ])");
    ASSERT_TRUE(r.ran) << r.Text();
    ExpectNoErrors(r);
    // the described rule still holds: refused, told why, nothing spent
    EXPECT_EQ(Strings(r, "toast", "text"), std::vector<std::string>{"Not enough money"});
    const json& offered = Snapshot(r, "offered");
    EXPECT_EQ(offered["money"], 40);
    EXPECT_EQ(offered["powerUps"]["Hammer"]["count"], 0);
    EXPECT_EQ(PromptTexts(offered),
              (std::vector<std::string>{"\u25B6 AD", "Free Hammer", "Watch an ad for a free hammer", "WATCH AD"}));
    EXPECT_EQ(Snapshot(r, "watching")["ads"]["rwStatus"], "Watching");
    EXPECT_EQ(Snapshot(r, "watching")["powerUps"]["Hammer"]["count"], 0) << "nothing before the video pays";

    const json& granted = Snapshot(r, "granted");
    EXPECT_EQ(granted["powerUps"]["Hammer"]["count"], 1);
    EXPECT_EQ(granted["powerUps"]["Hammer"]["look"], "have");
    // Still 40: the free use was not charged against the money.
    EXPECT_EQ(granted["money"], 40);
    EXPECT_TRUE(PromptTexts(granted).empty()) << "the prompt closed";
    // a later video, not asked for by the offer, grants nothing more
    EXPECT_EQ(Snapshot(r, "again")["powerUps"]["Hammer"]["count"], 1);
    EXPECT_EQ(Snapshot(r, "active")["powerUps"]["Hammer"]["look"], "active");
    // Two videos paid out but there is a single "rewarded", and the second tap activates instead
    // of being refused, because the count is 1 by then.
    EXPECT_EQ(Strings(r, "powerUp", "action"), (std::vector<std::string>{"refused", "rewarded", "activated"}));
    EXPECT_EQ(PromptAnalytics(r), std::vector<std::string>{"prompt_offered_free_hammer"});
}

TEST(PowerUpOfferTest, RefusingReportsTheRefusalAndGrantsNothing) {
    // The first tap on the refuse button comes 0.5 s after the prompt opens and is meant to miss;
    // the second comes at 2.5 s, when the button is there.
    const ScenarioResult r = Play("simulate", "", R"([
        {"wait": 0.3}, {"tapUI": "HammerUI"}, {"wait": 0.5},
        {"tapUI": "NoThanksButton"},
        {"wait": 2.0}, {"tapUI": "NoThanksButton"}, {"wait": 0.5}, {"snapshot": "refused"},
        {"tapUI": "HammerUI"}, {"wait": 0.5}, {"snapshot": "offeredAgain"}
    ])");
    ASSERT_TRUE(r.ran) << r.Text();
    // the refuse button comes 2 s after the prompt opens: the first tap finds none
    const std::vector<json> errors = EventsOf(r, "error");
    // The missed tap is recorded as an error event, so ExpectNoErrors cannot be used here. Exactly
    // one error, naming that button, is allowed.
    ASSERT_EQ(errors.size(), 1u) << r.Text();
    EXPECT_NE(errors[0]["text"].get<std::string>().find("NoThanksButton"), std::string::npos);
    const json& refused = Snapshot(r, "refused");
    EXPECT_EQ(refused["powerUps"]["Hammer"]["count"], 0);
    EXPECT_EQ(refused["money"], 40);
    EXPECT_TRUE(PromptTexts(refused).empty());
    // A rewarded video would add events of its own to this list.
    EXPECT_EQ(Strings(r, "ad", "event"), (std::vector<std::string>{"requested", "opened"})) << "only the banner";
    // the next refused purchase offers again
    EXPECT_FALSE(PromptTexts(Snapshot(r, "offeredAgain")).empty());
    // The missed tap must not report a decline, so there is one decline between the two offers.
    const std::vector<std::string> reports{"prompt_offered_free_hammer", "prompt_decline_free_hammer",
                                           "prompt_offered_free_hammer"};
    EXPECT_EQ(PromptAnalytics(r), reports);
    for (const auto& e : EventsOf(r, "analytics"))
        if (e["name"].get<std::string>().rfind("prompt_", 0) == 0) EXPECT_EQ(e["data"], 1) << "the level number";
}

TEST(PowerUpOfferTest, EveryOpeningShowsNoThanksTwoSecondsLateAlsoAfterARefusal) {
    // After the first refusal the prompt is read at 0.5 s and at 2.2 s of its second opening, then
    // at 0.5 s of its third. A delay counted only once, or a button left visible by the refusal,
    // would show "No thanks" too early.
    const ScenarioResult r = Play("simulate", "", R"([
        {"wait": 0.3}, {"tapUI": "HammerUI"}, {"wait": 2.2}, {"tapUI": "NoThanksButton"}, {"wait": 0.5},
        {"tapUI": "HammerUI"}, {"wait": 0.5}, {"snapshot": "again"},
        {"wait": 1.7}, {"snapshot": "again later"}, {"tapUI": "NoThanksButton"}, {"wait": 0.5},
        {"tapUI": "HammerUI"}, {"wait": 0.5}, {"snapshot": "third"}
    ])");
    ASSERT_TRUE(r.ran) << r.Text();
    ExpectNoErrors(r);
    const std::vector<std::string> withoutRefuse{"\u25B6 AD", "Free Hammer", "Watch an ad for a free hammer", "WATCH AD"};
    std::vector<std::string> withRefuse = withoutRefuse;
    // The refuse text comes last in the snapshot's order, and the lists are compared in order.
    withRefuse.push_back("No thanks");
    EXPECT_EQ(PromptTexts(Snapshot(r, "again")), withoutRefuse);
    EXPECT_EQ(PromptTexts(Snapshot(r, "again later")), withRefuse);
    EXPECT_EQ(PromptTexts(Snapshot(r, "third")), withoutRefuse);
    EXPECT_EQ(Snapshot(r, "third")["powerUps"]["Hammer"]["count"], 0);
}

TEST(PowerUpOfferTest, DebugAdsPayTheFreeUseAtOnce) {
    // The ads value is "none", which by itself gives no prompt, so the debug pref alone makes the
    // offer possible. The snapshot follows the tap with no wait between, so the use has to be
    // granted by the tap itself.
    const ScenarioResult r = Play("none", R"(, "IsDebugAdsEnable": 1)", R"([
        {"wait": 0.3}, {"tapUI": "HammerUI"}, {"wait": 0.5}, {"tapUI": "WatchAdButton"}, {"snapshot": "paid"}
    ])");
    ASSERT_TRUE(r.ran) << r.Text();
    ExpectNoErrors(r);
    EXPECT_EQ(Snapshot(r, "paid")["powerUps"]["Hammer"]["count"], 1);
    // Success without an "opened" in between: no video was shown.
    EXPECT_EQ(Strings(r, "ad", "event"), (std::vector<std::string>{"requested", "success"}));
}

TEST(PowerUpOfferTest, NoPromptWithoutAVideoToShow) {
    // no ad manager; a manager without a service (nothing would ever play)
    for (const char* ads : {"", "none"}) {
        // The snapshot comes 0.5 s after the tap, the same moment at which the accepting test
        // already sees the prompt, so an empty list does not just mean it was read too early.
        const ScenarioResult r = Play(ads, "", R"([
            {"wait": 0.3}, {"tapUI": "HammerUI"}, {"wait": 0.5}, {"snapshot": "s"}
        ])");
        ASSERT_TRUE(r.ran) << r.Text();
        ExpectNoErrors(r);
        EXPECT_EQ(Strings(r, "toast", "text"), std::vector<std::string>{"Not enough money"}) << ads;
        // The purchase is refused as usual in both cases; only the offer that would follow is left
        // out.
        EXPECT_EQ(Strings(r, "powerUp", "action"), std::vector<std::string>{"refused"}) << ads;
        EXPECT_TRUE(PromptTexts(Snapshot(r, "s")).empty()) << ads;
        EXPECT_TRUE(PromptAnalytics(r).empty()) << ads;
    }
}

} // namespace
