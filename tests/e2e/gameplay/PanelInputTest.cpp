// Presses that belong to the interface never reach the board: a tap on the settings panel's switch
// does not hammer the holder under it, a drag that starts on the panel's dim picks nothing up, and
// the result screen's button and dim move no holder after the level has ended. Played through the
// pointer on the headless device with QA scenarios.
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

ScenarioResult Play(const std::string& text) { return ScenarioRunner::Run(nlohmann::json::parse(text)); }

// Cells taken by the player or the move-swap (not by the level's designer).
std::vector<json> Placements(const ScenarioResult& r) {
    std::vector<json> out;
    for (const auto& e : r.document["events"])
        if (e["type"] == "placed" && e["by"] != "level") out.push_back(e);
    return out;
}
int Occupied(const json& snapshot) {
    int n = 0;
    for (const auto& c : snapshot["board"]["cells"])
        n += !c["occupant"].is_null();
    return n;
}
// A 3 x 3 board full but for (0, 0), of holders that can pass nothing (both ends closed). The
// settings panel's switches stand over the right column.
std::string FullBoard(const std::string& prefs, const std::string& steps) {
    std::string preplaced;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            if (x == 0 && y == 0) continue;
            if (!preplaced.empty()) preplaced += ",";
            preplaced += "{\"cell\": [" + std::to_string(x) + ", " + std::to_string(y) +
                         "], \"colors\": [\"Red\", \"Blue\"], \"tips\": \"BothClosed\"}";
        }
    return R"({"prefs": {"GainInitialPrize": 0)" + prefs + R"(},
        "level": {"board": {"width": 3, "height": 3}, "levelColors": ["Red", "Blue"], "preplaced": [)" +
           preplaced + R"(]}, "steps": )" + steps + "}";
}

TEST(PanelInputTest, AnArmedHammerIgnoresATapOnTheSettingsPanelAndStillHitsOnceItIsClosed) {
    const ScenarioResult r = Play(FullBoard(R"(, "HammerUnlocked": 1, "HammerCount": 1)", R"([
        {"tapUI": "HammerUI"}, {"wait": 0.6},
        {"tapUI": "SettingsButton"}, {"wait": 0.5},
        {"tapUI": "VibrationSwitch"}, {"tapUI": "SoundSwitch"}, {"wait": 0.5}, {"snapshot": "switched"},
        {"tapUI": "SettingsUI/Card/CloseButton"}, {"wait": 0.5},
        {"tap": [2, 2]}, {"wait": 0.5}, {"snapshot": "hit"}
    ])"));
    ASSERT_TRUE(r.ran) << r.Text();
    ExpectNoErrors(r);
    const json& switched = Snapshot(r, "switched");
    EXPECT_EQ(switched["prefs"]["VibrationState"], 0) << "the switch took its tap";
    EXPECT_EQ(Occupied(switched), 8) << "no holder under the switches was hammered";
    EXPECT_EQ(switched["powerUps"]["Hammer"]["count"], 1);
    EXPECT_EQ(switched["powerUps"]["Hammer"]["look"], "active");
    // the board takes the hammer again once the panel is gone
    const json& hit = Snapshot(r, "hit");
    EXPECT_EQ(Occupied(hit), 7);
    EXPECT_EQ(hit["powerUps"]["Hammer"]["count"], 0);
    EXPECT_EQ(Actions(r, "Hammer"), (std::vector<std::string>{"activated", "used", "deactivated"}));
}

TEST(PanelInputTest, ADragThatStartsOnTheSettingsPanelsDimPicksNothingUp) {
    const ScenarioResult r = Play(FullBoard("", R"([
        {"tapUI": "SettingsButton"}, {"wait": 0.5}, {"snapshot": "open"},
        {"drag": {"slot": 0, "to": [0, 0]}}, {"drag": {"slot": 1, "to": [0, 0]}}, {"snapshot": "dragged"},
        {"tapUI": "SettingsUI/Card/CloseButton"}, {"wait": 0.5},
        {"drag": {"slot": 0, "to": [0, 0]}}, {"snapshot": "closed"}
    ])"));
    ASSERT_TRUE(r.ran) << r.Text();
    const json& dragged = Snapshot(r, "dragged");
    EXPECT_EQ(dragged["level"]["moves"], 0);
    EXPECT_EQ(Occupied(dragged), 8);
    EXPECT_EQ(dragged["tray"], Snapshot(r, "open")["tray"]) << "every holder is still in its slot";
    EXPECT_EQ(Snapshot(r, "closed")["level"]["moves"], 1) << "with the panel closed the drag places";
    ASSERT_EQ(Placements(r).size(), 1u);
    EXPECT_EQ(Placements(r)[0]["cell"], json::array({0, 0}));
}

// Red x 4 on (0, 0) and the tray's Red-Red dropped on (1, 0): six reds blast and win the level (a
// goal of 6). The move-swap picks the closed Green-Blue on (2, 2) while the chain plays.
std::string WinWithAHolderPicked(const std::string& after) {
    return R"({"prefs": {"GainInitialPrize": 0, "MoveSwapUnlocked": 1, "MoveSwapCount": 2},
      "level": {"board": {"width": 3, "height": 3}, "levelColors": ["Red", "Blue", "Green"],
        "levelData": {"BlastAmountToBeat": 6, "FieldColorPercentage": 40, "ClosedTipPercentage": 0,
                      "MinRingAmount": 2, "MaxRingAmount": 4},
        "sameColorAmountToBlast": 6,
        "preplaced": [{"cell": [0, 0], "colors": ["Red", "Red", "Red", "Red"]},
                      {"cell": [2, 2], "colors": ["Green", "Blue"], "tips": "BothClosed"}]},
      "steps": [
        {"tray": [{"colors": ["Red", "Red"]}]},
        {"drag": {"slot": 0, "to": [1, 0]}},
        {"tapUI": "MoveSwapUI"}, {"tap": [2, 2]}, {"snapshot": "picked"},
        {"wait": 3}, {"snapshot": "won"})" +
           after + "]}";
}

TEST(PanelInputTest, ContinueOnTheSuccessScreenSpendsNoMoveSwapUse) {
    const ScenarioResult r = Play(WinWithAHolderPicked(R"(,
        {"tapUI": "ContinueButton"}, {"frames": 2}, {"snapshot": "continued"})"));
    ASSERT_TRUE(r.ran) << r.Text();
    ExpectNoErrors(r);
    EXPECT_EQ(Snapshot(r, "picked")["powerUps"]["MoveSwap"]["look"], "active");
    EXPECT_EQ(Snapshot(r, "won")["level"]["state"], "success");
    EXPECT_EQ(Snapshot(r, "continued")["prefs"]["MoveSwapCount"], 2);
    EXPECT_EQ(Actions(r, "MoveSwap"), std::vector<std::string>{"activated"});
    EXPECT_EQ(Placements(r).size(), 1u) << "only the winning drag";
}

TEST(PanelInputTest, ATapOnTheSuccessScreensDimMovesNoHolderAfterTheLevelEnded) {
    const ScenarioResult r = Play(WinWithAHolderPicked(R"(,
        {"tap": [0, 1]}, {"tap": [1, 1]}, {"wait": 1}, {"snapshot": "tapped"})"));
    ASSERT_TRUE(r.ran) << r.Text();
    ExpectNoErrors(r);
    const json& tapped = Snapshot(r, "tapped");
    EXPECT_EQ(tapped["prefs"]["MoveSwapCount"], 2);
    EXPECT_TRUE(tapped["board"]["cells"][3]["occupant"].is_null()) << "nothing flew to (0, 1)";
    EXPECT_TRUE(tapped["board"]["cells"][4]["occupant"].is_null()) << "nothing flew to (1, 1)";
    EXPECT_EQ(tapped["board"]["cells"][8]["rings"], json::array({"Green", "Blue"})) << "the picked holder stays";
    EXPECT_EQ(Actions(r, "MoveSwap"), std::vector<std::string>{"activated"});
    EXPECT_EQ(Placements(r).size(), 1u) << "only the winning drag";
}

} // namespace
