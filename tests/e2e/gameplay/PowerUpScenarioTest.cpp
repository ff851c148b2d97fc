// The power-ups end to end through their buttons: QA scenarios on the headless device tap the
// buttons by name (tapUI) and the board's cells with the pointer, and read the snapshots' "powerUps"
// field and the "powerUp" and "analytics" events.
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

// Parses the scenario text and runs it to its end. Text that is not valid JSON makes the parser
// throw, which fails the test before anything runs. The parsed objects sort their keys, so
// whatever must happen in order belongs in the "steps" array.
ScenarioResult Play(const char* text) { return ScenarioRunner::Run(nlohmann::json::parse(text)); }

// Money equal to the price is the edge case: 100 against a price of 100 is refused, so a purchase
// needs strictly more than the price.
TEST(PowerUpScenarioTest, AHammerIsBoughtOnlyWithMoreMoneyThanItsPriceAndClosingKeepsTheUse) {
    const ScenarioResult r = Play(R"({
      "prefs": {"GainInitialPrize": 0, "HammerUnlocked": 1, "HammerCount": 0, "PlayerMoney": 100},
      "remote": [{"key": "power_ups_remote", "value": {"HammerPrice": 100, "RefreshPrice": 100, "MoveOrSwapPrice": 100}}],
      "level": {"board": {"width": 3, "height": 3}, "levelColors": ["Red", "Blue"]},
      "steps": [
        {"tapUI": "HammerUI"}, {"wait": 0.7}, {"snapshot": "refused"}
      ]})");
    ASSERT_TRUE(r.ran) << r.Text();
    const json& refused = Snapshot(r, "refused");
    // A refusal costs nothing and gives nothing: the money stays at 100 and the count at 0.
    EXPECT_EQ(refused["money"], 100);
    EXPECT_EQ(refused["powerUps"]["Hammer"]["count"], 0);
    EXPECT_EQ(refused["powerUps"]["Hammer"]["look"], "allSpent");
    EXPECT_EQ(refused["powerUps"]["Hammer"]["price"], 100);
    // The whole list is compared, so a "bought" or "activated" slipping in beside the refusal
    // fails too.
    EXPECT_EQ(Actions(r, "Hammer"), std::vector<std::string>{"refused"});
    // the player is told why, once
    std::vector<std::string> toasts;
    for (const auto& e : r.document["events"])
        if (e["type"] == "toast") toasts.push_back(e["text"].get<std::string>());
    // Comparing the full list catches a repeated toast as well as a wrong text.
    EXPECT_EQ(toasts, std::vector<std::string>{"Not enough money"});
}

// One tap does two things here: it buys a use (150 - 100 leaves 50) and raises the hammer. Closing
// the banner without striking a holder must then leave the use in stock.
TEST(PowerUpScenarioTest, WithMoneyBeyondThePriceAClickBuysOneUseAndActivatesAndClosingKeepsIt) {
    const ScenarioResult r = Play(R"({
      "prefs": {"GainInitialPrize": 0, "HammerUnlocked": 1, "HammerCount": 0, "PlayerMoney": 150},
      "remote": [{"key": "power_ups_remote", "value": {"HammerPrice": 100, "RefreshPrice": 100, "MoveOrSwapPrice": 100}}],
      "level": {"board": {"width": 3, "height": 3}, "levelColors": ["Red", "Blue"]},
      "steps": [
        {"tapUI": "HammerUI"}, {"wait": 1.0}, {"snapshot": "bought"},
        {"tapUI": "HammerCloseButton"}, {"wait": 0.5}, {"snapshot": "closed"}
      ]})");
    // Fatal on purpose: the lines below read snapshots, which a scenario that did not run would
    // not have taken.
    ASSERT_TRUE(r.ran) << r.Text();
    ExpectNoErrors(r);
    const json& bought = Snapshot(r, "bought");
    EXPECT_EQ(bought["money"], 50);
    // Activating does not charge the use. The count stays 1 while the hammer is armed and would
    // only drop once it strikes.
    EXPECT_EQ(bought["powerUps"]["Hammer"]["count"], 1);
    EXPECT_EQ(bought["powerUps"]["Hammer"]["look"], "active");
    EXPECT_EQ(TextOf(bought, "HammerUI/Have/Badge/Count"), "1") << "the armed hammer shows the use just bought";
    const json& closed = Snapshot(r, "closed");
    EXPECT_EQ(closed["powerUps"]["Hammer"]["count"], 1);
    EXPECT_EQ(closed["powerUps"]["Hammer"]["look"], "have");
    EXPECT_EQ(closed["money"], 50);
    // The order matters: the purchase comes before the activation, and closing adds "deactivated"
    // with no "used" in between.
    EXPECT_EQ(Actions(r, "Hammer"), (std::vector<std::string>{"bought", "activated", "deactivated"}));
}

// Hitting a holder while rings are still moving must not take its rings away at once, yet the use
// is spent immediately. The snapshot right after the tap shows the first half, the one after
// settling shows the blast.
TEST(PowerUpScenarioTest, AHammerDuringAChainOnlyMarksAndTheNextSweepBlastsTheHoldersRingsIntoTheBar) {
    // Dropping Blue-Green on (1, 0) starts a chain with Red-Blue on (0, 0); the hammer comes down on
    // Green-Green at (2, 2) while it plays.
    const ScenarioResult r = Play(R"({
      "prefs": {"GainInitialPrize": 0, "HammerUnlocked": 1, "HammerCount": 1, "CurrentLevel": 3},
      "level": {"board": {"width": 3, "height": 3}, "levelColors": ["Red", "Blue", "Green"],
                "preplaced": [{"cell": [0, 0], "colors": ["Red", "Blue"]},
                              {"cell": [2, 2], "colors": ["Green", "Orange", "Green"], "tips": "BothClosed"}]},
      "steps": [
        {"tray": [{"colors": ["Blue", "Green"], "tips": "BothOpen"}]},
        {"drag": {"slot": 0, "to": [1, 0]}},
        {"tapUI": "HammerUI"},
        {"tap": [2, 2]},
        {"snapshot": "hit"},
        {"settle": true},
        {"snapshot": "settled"}
      ]})");
    ASSERT_TRUE(r.ran) << r.Text();
    ExpectNoErrors(r);
    const json& hit = Snapshot(r, "hit");
    // No wait stands between the tap and this snapshot, so the rings are read while the chain is
    // still playing.
    EXPECT_EQ(RingsAt(hit, 2, 2), (std::vector<std::string>{"Green", "Orange", "Green"})) << "only marked";
    EXPECT_EQ(hit["powerUps"]["Hammer"]["count"], 0) << "the use is counted at once";
    const auto hammered = Analytics(r, "hammer_clicked");
    ASSERT_EQ(hammered.size(), 1u);
    // The level number comes from the "CurrentLevel" pref of 3 set above.
    EXPECT_EQ(hammered[0]["data"], json({{"level_no", 3}}));
    // The cell is searched for among the blast events instead of counting them, so a blast
    // elsewhere would not disturb the check.
    bool blasted = false;
    for (const auto& e : EventsOf(r, "blast"))
        if (e["cell"] == json::array({2, 2})) blasted = true;
    EXPECT_TRUE(blasted);
    const json& settled = Snapshot(r, "settled");
    EXPECT_EQ(RingsAt(settled, 2, 2), std::vector<std::string>{"free"});
    // The three rings of the hammered holder (Green, Orange, Green) are the whole count; the
    // Red-Blue and Blue-Green chain adds nothing to the bar.
    EXPECT_EQ(settled["level"]["blasted"], 3);
    EXPECT_EQ(Actions(r, "Hammer"), (std::vector<std::string>{"activated", "used", "deactivated"}));
}

// Three taps on the board: the first picks the holder on (0, 0), the second hits the same holder
// and must neither drop the pick nor spend the use, and the third names the target and swaps.
TEST(PowerUpScenarioTest, AMoveSwapPicksKeepsItsPickOnASecondTapAndSwapsTwoHolders) {
    const ScenarioResult r = Play(R"({
      "prefs": {"GainInitialPrize": 0, "MoveSwapUnlocked": 1, "MoveSwapCount": 1},
      "level": {"board": {"width": 3, "height": 3}, "levelColors": ["Red", "Blue", "Green"],
                "preplaced": [{"cell": [0, 0], "colors": ["Red", "Red"]}, {"cell": [2, 2], "colors": ["Blue", "Green"]}]},
      "steps": [
        {"tapUI": "MoveSwapUI"}, {"wait": 0.2},
        {"tap": [0, 0]}, {"tap": [0, 0]}, {"snapshot": "picked"},
        {"tap": [2, 2]}, {"frames": 40}, {"snapshot": "swapped"}, {"settle": true}
      ]})");
    ASSERT_TRUE(r.ran) << r.Text();
    ExpectNoErrors(r);
    const json& picked = Snapshot(r, "picked");
    EXPECT_EQ(picked["powerUps"]["MoveSwap"]["look"], "active") << "still waiting for the target";
    // Events are gathered over the whole run, so this counts all three board taps although the
    // "picked" snapshot was taken after two.
    EXPECT_EQ(Analytics(r, "swap_clicked").size(), 3u) << "the pick, the tap on the picked holder, the swap";
    const json& swapped = Snapshot(r, "swapped");
    // Each holder keeps its own rings in their order; only the cells are exchanged.
    EXPECT_EQ(RingsAt(swapped, 0, 0), (std::vector<std::string>{"Blue", "Green"}));
    EXPECT_EQ(RingsAt(swapped, 2, 2), (std::vector<std::string>{"Red", "Red"}));
    EXPECT_EQ(swapped["powerUps"]["MoveSwap"]["count"], 0);
    EXPECT_EQ(swapped["level"]["moves"], 0) << "a swap is no move of the player's";
    std::vector<json> byMoveSwap;
    // Only placements marked as coming from the swap are collected. One swap puts two holders
    // down, so two events are expected.
    for (const auto& e : EventsOf(r, "placed"))
        if (e["by"] == "moveswap") byMoveSwap.push_back(e["cell"]);
    EXPECT_EQ(byMoveSwap.size(), 2u);
    // The scenario settles after its last snapshot so that the resolving has finished and its
    // event is in the record by now.
    EXPECT_FALSE(EventsOf(r, "matchEnd").empty()) << "the swap is resolved like a placement";
}

// The tray is first filled with three holders of a single Red ring each, a size the level's own
// draw is expected not to give. That makes an old holder left in a slot visible afterwards. The
// seed fixes the random draw.
TEST(PowerUpScenarioTest, ARefreshWithOneUseReplacesTheTrayAndShowsTheAllSpentLook) {
    const ScenarioResult r = Play(R"({
      "seed": 3,
      "prefs": {"GainInitialPrize": 0, "RefreshUnlocked": 1, "RefreshCount": 1},
      "level": {"board": {"width": 3, "height": 3}, "levelColors": ["Red", "Blue", "Green"]},
      "steps": [
        {"tray": [{"colors": ["Red"]}, {"colors": ["Red"]}, {"colors": ["Red"]}]},
        {"snapshot": "before"}, {"tapUI": "RefreshUI"}, {"wait": 0.5}, {"snapshot": "after"}
      ]})");
    ASSERT_TRUE(r.ran) << r.Text();
    ExpectNoErrors(r);
    const json& before = Snapshot(r, "before");
    const json& after = Snapshot(r, "after");
    // Fatal, because the loop below indexes slots 0 to 2.
    ASSERT_EQ(after["tray"].size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(before["tray"][i]["rings"], json::array({"Red"}));
        // Also fatal: an empty slot is null, and a null has no "rings" to look up in the next
        // line.
        ASSERT_FALSE(after["tray"][i].is_null()) << "every slot has a new holder";
        // The old holders had one ring, so two or more proves that the slot was really replaced.
        EXPECT_GE(after["tray"][i]["rings"].size(), 2u) << "a holder drawn by the level's rules";
    }
    EXPECT_EQ(after["powerUps"]["Refresh"]["count"], 0);
    EXPECT_EQ(after["powerUps"]["Refresh"]["look"], "allSpent");
    EXPECT_EQ(Analytics(r, "shuffle_clicked").size(), 1u);
}

// No unlock or count prefs are given, which stands for a fresh install; the level's
// "powerUpUnlocks" alone must bring the first use.
TEST(PowerUpScenarioTest, ALevelThatUnlocksAPowerUpGivesOneFreeUseOnAFreshInstall) {
    const ScenarioResult r = Play(R"({
      "prefs": {"GainInitialPrize": 0},
      "level": {"board": {"width": 3, "height": 3}, "powerUpUnlocks": ["MoveSwap"]},
      "steps": [{"frames": 2}, {"snapshot": "unlocked"}]})");
    ASSERT_TRUE(r.ran) << r.Text();
    const json& s = Snapshot(r, "unlocked");
    // The whole object is compared, so an added field or a changed key order fails as well. The
    // scenario sets no remote prices, so 200 is the price used without them.
    EXPECT_EQ(s["powerUps"]["MoveSwap"], json({{"unlocked", true}, {"count", 1}, {"look", "have"}, {"price", 200}}));
    EXPECT_EQ(s["prefs"]["MoveSwapUnlocked"], 1);
    // The level unlocks only what it lists; the other two stay locked.
    EXPECT_EQ(s["powerUps"]["Hammer"]["look"], "locked");
    EXPECT_EQ(s["powerUps"]["Refresh"]["look"], "locked");
}

// Three taps that cannot work: an unknown name, a button that exists but is hidden while no hammer
// is raised, and a number in place of a name.
TEST(PowerUpScenarioTest, TapUIRefusesNamesThatAreNotShown) {
    const ScenarioResult r = Play(R"({
      "level": {"board": {"width": 2, "height": 2}},
      "steps": [{"tapUI": "NoSuchButton"}, {"tapUI": "HammerCloseButton"}, {"tapUI": 3}]})");
    // A step that fails is reported as an "error" event and does not stop the run, so the later
    // steps are still tried.
    ASSERT_TRUE(r.ran);
    const auto errors = EventsOf(r, "error");
    // Fatal, since the lines below index into the list. The third error is only counted; its text
    // is left open.
    ASSERT_EQ(errors.size(), 3u) << r.Text();
    EXPECT_EQ(errors[0]["text"], "tapUI: there is no interface element \"NoSuchButton\"");
    EXPECT_EQ(errors[1]["text"], "tapUI: \"HammerCloseButton\" is hidden (not active, or its canvas is off)");
}

} // namespace
