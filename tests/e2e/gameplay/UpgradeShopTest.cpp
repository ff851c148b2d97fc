// The upgrade shop as a player reaches it: the settings panel's UPGRADES button opens it, its card's
// button buys the coin bonus with money, a covered card refuses, and a won level pays its prize plus
// the bonus.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "e2e/support/ScenarioReading.h"
#include "tools/qa/ScenarioRunner.h"

namespace {

using Main::Scripts::QA::ScenarioResult;
using Main::Scripts::QA::ScenarioRunner;
using json = nlohmann::ordered_json;
using namespace scenariotest;

// Gathers the signed amounts of the run's "money" events in the order they happened: spending is
// negative, income positive. Comparing the whole list therefore also proves that no other payment
// took place between the expected ones.
std::vector<double> MoneyChanges(const ScenarioResult& r) {
    std::vector<double> out;
    for (const auto& e : r.document["events"])
        if (e["type"] == "money") out.push_back(e["amount"].get<double>());
    return out;
}
// The won level of examples/won-level.json, after the shop.
const char* kWinSteps = R"(
    {"drag": {"slot": 0, "to": [1, 1]}}, {"settle": true},
    {"drag": {"slot": 1, "to": [1, 1]}}, {"settle": true},
    {"drag": {"slot": 2, "to": [2, 0]}}, {"settle": true},
    {"wait": 3}, {"snapshot": "won"})";

// Follows one purse through the shop: 50 pays the first price of 20 and leaves 30, which is too
// little for the next price of 40, and the win then adds 105. The money is left short on purpose,
// so that the same run meets both an open card and a covered one.
TEST(UpgradeShopTest, TheSettingsPanelOpensTheShopWhoseBonusIsPaidWithTheNextWin) {
    // The first piece ends in a comma because kWinSteps follows it directly, and "]}" then closes
    // the steps and the document. The std::string around the literal is needed since two character
    // pointers cannot be joined with +.
    const std::string text = std::string(R"({"seed": 1, "prefs": {"GainInitialPrize": 0, "CurrentLevel": 1,
        "PlayerMoney": 50.0}, "level": "Tutorial1", "steps": [
        {"tapUI": "SettingsButton"}, {"wait": 0.5}, {"tapUI": "UpgradesButton"}, {"frames": 2}, {"snapshot": "open"},
        {"tapUI": "CoinBonusCard/Buy"}, {"wait": 1.0}, {"snapshot": "bought"},
        {"tapUI": "CoinBonusCard/Cover"}, {"wait": 0.5}, {"snapshot": "refused"},
        {"tapUI": "UpgradeShop/Dim/Panel/CloseButton"}, {"frames": 2},
        {"tapUI": "SettingsUI/Card/CloseButton"}, {"wait": 0.5},)") +
                             kWinSteps + "]}";
    const ScenarioResult r = ScenarioRunner::Run(nlohmann::json::parse(text));
    // Stops here if the run failed, with its text as the message, because the checks below read
    // snapshots that only a finished run is sure to have.
    ASSERT_TRUE(r.ran) << r.Text();
    ExpectNoErrors(r);

    const json& open = Snapshot(r, "open");
    EXPECT_EQ(TextOf(open, "CoinBonusCard/Name"), "Coin bonus");
    EXPECT_EQ(TextOf(open, "CoinBonusCard/Level"), "Lv.1");
    EXPECT_EQ(TextOf(open, "CoinBonusCard/Bonus"), "Buy for +5 coins a win") << "what the first level brings, not +0";
    EXPECT_EQ(TextOf(open, "CoinBonusCard/Buy/Label"), "20 ") << "the money format, without a suffix";
    EXPECT_EQ(TextOf(open, "CoinBonusCard/Cover"), "") << "50 pays for 20: no cover";

    const json& bought = Snapshot(r, "bought");
    // 50 - 20 = 30. The stored index counts purchases from 0 while the card shows one more, so one
    // purchase stores 1 and reads "Lv.2".
    EXPECT_EQ(bought["money"], 30.0);
    EXPECT_EQ(bought["prefs"]["UpgradeIndex_Income"], 1);
    EXPECT_EQ(TextOf(bought, "CoinBonusCard/Level"), "Lv.2");
    EXPECT_EQ(TextOf(bought, "CoinBonusCard/Bonus"), "+5 coins a win");
    EXPECT_EQ(TextOf(bought, "CoinBonusCard/Buy/Label"), "40 ");
    // The two answers without words mean different things: "" was expected above while no cover
    // showed, and "(no text)" is what a cover that is present but carries no text gives.
    EXPECT_EQ(TextOf(bought, "CoinBonusCard/Cover"), "(no text)") << "30 does not pay for 40: covered";

    // not enough money: the covered card shakes and nothing is spent
    const json& refused = Snapshot(r, "refused");
    EXPECT_EQ(refused["money"], 30.0);
    EXPECT_EQ(refused["prefs"]["UpgradeIndex_Income"], 1);

    // the won level pays its prize of 100 and the bonus of 5
    EXPECT_EQ(MoneyChanges(r), (std::vector<double>{-20, 105}));
    // 30 left after the purchase plus 105 makes 135. Prize and bonus arrive as one event, and the
    // refused tap adds none.
    EXPECT_EQ(Snapshot(r, "won")["money"], 135.0);
    EXPECT_EQ(Snapshot(r, "won")["level"]["state"], "success");
}

// Buys until nothing is left to sell. One tap more than there are purchases is made, so the end of
// the upgrade is tested as well as each step towards it.
TEST(UpgradeShopTest, EveryLevelTheShopSellsRaisesTheBonusUpToItsLast) {
    std::string steps = R"({"tapUI": "SettingsButton"}, {"wait": 0.5}, {"tapUI": "UpgradesButton"}, {"frames": 2})";
    // The snapshot comes ahead of its tap, so "before 0" shows the untouched card and "before 5"
    // the card after five purchases. Each piece brings its own leading comma, which keeps the list
    // valid after the opening steps.
    for (int i = 0; i < 6; ++i)
        steps += R"(, {"snapshot": "before )" + std::to_string(i) + R"("}, {"tapUI": "CoinBonusCard/Buy"}, {"wait": 0.5})";
    const std::string text = R"({"seed": 1, "prefs": {"GainInitialPrize": 0, "CurrentLevel": 1, "PlayerMoney": 1000.0},
        "level": "Tutorial1", "steps": [)" +
                             steps + R"(, {"snapshot": "after"}]})";
    const ScenarioResult r = ScenarioRunner::Run(nlohmann::json::parse(text));
    ASSERT_TRUE(r.ran) << r.Text();
    // five purchases take the bonus from nothing (the card says what the first brings) to +25; the
    // sixth tap finds no buy button
    const std::vector<std::string> bonuses{"Buy for +5 coins a win", "+5 coins a win",  "+10 coins a win",
                                           "+15 coins a win",        "+20 coins a win", "+25 coins a win"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(TextOf(Snapshot(r, "before " + std::to_string(i)), "CoinBonusCard/Bonus"), bonuses[i]) << i;
    // The prices add up to 20 + 40 + 70 + 110 + 160 = 400, so the starting 1000 covers them all
    // and 600 remains. A sixth payment would show as an extra entry.
    EXPECT_EQ(MoneyChanges(r), (std::vector<double>{-20, -40, -70, -110, -160}));
    const json& after = Snapshot(r, "after");
    EXPECT_EQ(after["money"], 600.0);
    EXPECT_EQ(after["prefs"]["UpgradeIndex_Income"], 5);
    EXPECT_EQ(TextOf(after, "CoinBonusCard/Level"), "Lv.6");
    EXPECT_EQ(TextOf(after, "CoinBonusCard/Max"), "MAX");
    EXPECT_EQ(TextOf(after, "CoinBonusCard/Buy/Label"), "") << "nothing more to buy";
    // ExpectNoErrors cannot be used in this test, since one error is part of the expected result.
    // The tap without a target is recorded as an event and the run goes on, so the "after"
    // snapshot is still taken.
    int refusedTaps = 0;
    for (const auto& e : r.document["events"])
        if (e["type"] == "error") ++refusedTaps;
    EXPECT_EQ(refusedTaps, 1) << "the sixth tap: the buy button is gone";
}

// Gives the bonus its two outer bounds: no stored index pays 100 + 0, and an index past the end
// pays 100 + 25.
TEST(UpgradeShopTest, WithoutUpgradesTheLevelPaysItsPrizeAlone) {
    const std::string text = std::string(R"({"seed": 1, "prefs": {"GainInitialPrize": 0, "CurrentLevel": 1},
        "level": "Tutorial1", "steps": [)") +
                             kWinSteps + "]}";
    const ScenarioResult r = ScenarioRunner::Run(nlohmann::json::parse(text));
    ASSERT_TRUE(r.ran) << r.Text();
    EXPECT_EQ(MoneyChanges(r), std::vector<double>{100});
    // the last level of the upgrade: +25
    const std::string maxed = std::string(R"({"seed": 1, "prefs": {"GainInitialPrize": 0, "CurrentLevel": 1,
        "UpgradeIndex_Income": 9}, "level": "Tutorial1", "steps": [)") +
                              kWinSteps + "]}";
    // The stored 9 is beyond the 5 that buying everything reaches, yet the win pays 125, the same
    // bonus as at 5: too high an index counts as the last level.
    EXPECT_EQ(MoneyChanges(ScenarioRunner::Run(nlohmann::json::parse(maxed))), std::vector<double>{125});
}

} // namespace
