// A full board's second chance, played through the pointer: the last cell fills, the board stays in
// view under "No space left! 0/12", and a card offers the hammer (held, bought or paid by a
// rewarded video). Using it smashes a holder and play goes on; "No thanks" shows the failure
// screen and reports the failure once, in the same frame; with the remote switch off, or with
// nothing that could save the level, the level fails at once as it always did. And the combo word
// of a chain of blasts.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "e2e/support/ScenarioReading.h"
#include "engine/io/KeyValueStore.h"
#include "engine/scene/Scene.h"
#include "game/board/LevelContent.h"
#include "game/board/LevelResume.h"
#include "game/powerups/SecondChance.h"
#include "tools/qa/ScenarioRunner.h"
#include "tools/qa/Session.h"
#include "tools/qa/Snapshot.h"

namespace {

using Main::Scripts::QA::ScenarioResult;
using Main::Scripts::QA::ScenarioRunner;
using json = nlohmann::ordered_json;
using namespace scenariotest;

// Two cells, one holding two Red rings: a Blue holder dropped on the other fills the board and
// nothing can move.
const char* kFullBoard = R"({"board": {"width": 2, "height": 1}, "levelColors": ["Red", "Blue"],
    "preplaced": [{"cell": [0, 0], "colors": ["Red", "Red"], "tips": "BothOpen"}]})";
const char* kFill = R"({"tray": [{"colors": ["Blue"], "tips": "BothOpen"}]}, {"drag": {"slot": 0, "to": [1, 0]}},
    {"settle": true})";

ScenarioResult Play(const std::string& prefs, const std::string& steps, const std::string& more = "") {
    const std::string text = R"({"seed": 1, "prefs": {"GainInitialPrize": 0)" + prefs + R"(},
        "level": )" + std::string(kFullBoard) +
                             more + R"(, "steps": [)" + kFill + "," + steps + "]}";
    return ScenarioRunner::Run(nlohmann::json::parse(text));
}

int FrameOf(const ScenarioResult& r, const std::string& type) {
    const std::vector<json> events = EventsOf(r, type);
    return events.empty() ? -1 : events.front()["frame"].get<int>();
}
// The text shown at a ui path, "" when shown without text, nullopt when not shown at all.
std::optional<std::string> Shown(const json& snapshot, const std::string& path) {
    for (const auto& e : snapshot["ui"])
        if (e["path"] == path) return e.contains("text") ? e["text"].get<std::string>() : std::string();
    return std::nullopt;
}
bool AnyShownUnder(const json& snapshot, const std::string& prefix) {
    for (const auto& e : snapshot["ui"])
        if (e["path"].get<std::string>().rfind(prefix, 0) == 0) return true;
    return false;
}

TEST(SecondChanceTest, AHeldHammerSavesTheFullBoardAndPlayGoesOn) {
    const ScenarioResult r = Play(R"(, "HammerUnlocked": 1, "HammerCount": 2)", R"(
        {"snapshot": "beat"}, {"wait": 0.8}, {"snapshot": "offer"},
        {"tapUI": "UseHammerButton"}, {"wait": 0.3}, {"snapshot": "armed"},
        {"tap": [1, 0]}, {"settle": true}, {"snapshot": "saved"},
        {"tray": [null, {"colors": ["Blue"], "tips": "BothOpen"}]}, {"drag": {"slot": 1, "to": [1, 0]}},
        {"settle": true}, {"wait": 0.8}, {"snapshot": "offerAgain"})");
    ASSERT_TRUE(r.ran) << r.Text();
    ExpectNoErrors(r);

    // the beat: the full board in view under the headline, no card yet, the level still on
    const json& beat = Snapshot(r, "beat");
    EXPECT_EQ(beat["level"]["state"], "playing");
    EXPECT_EQ(Shown(beat, "SecondChancePanel/Headline/Text"), "No space left! 0/12");
    EXPECT_FALSE(AnyShownUnder(beat, "SecondChancePanel/Card"));
    EXPECT_EQ(beat["board"]["cells"][1]["occupant"], "holder");

    const json& offer = Snapshot(r, "offer");
    EXPECT_EQ(Shown(offer, "SecondChancePanel/Card/UseHammerButton/Label"), "USE HAMMER");
    EXPECT_EQ(Shown(offer, "SecondChancePanel/Card/Line"), "You have 2 hammers");
    EXPECT_FALSE(Shown(offer, "SecondChancePanel/Card/BuyHammerButton")) << "a hammer held is not sold";
    EXPECT_FALSE(Shown(offer, "SecondChancePanel/Card/NoThanksButton")) << "no thanks comes a moment later";

    const json& armed = Snapshot(r, "armed");
    EXPECT_EQ(armed["powerUps"]["Hammer"]["look"], "active");
    EXPECT_FALSE(AnyShownUnder(armed, "SecondChancePanel"));

    // the hammer came down: a free cell, one use spent, its ring counted, the level on
    const json& saved = Snapshot(r, "saved");
    EXPECT_EQ(saved["board"]["cells"][1]["occupant"], nullptr) << "the cell is free";
    EXPECT_EQ(saved["powerUps"]["Hammer"]["count"], 1);
    EXPECT_EQ(saved["level"]["state"], "playing");
    EXPECT_EQ(saved["level"]["blasted"], 1);

    // the player drags on; the board fills again and the offer comes back with the progress
    const json& again = Snapshot(r, "offerAgain");
    EXPECT_EQ(again["level"]["moves"], 2);
    EXPECT_EQ(Shown(again, "SecondChancePanel/Headline/Text"), "No space left! 1/12");
    EXPECT_EQ(Shown(again, "SecondChancePanel/Card/Line"), "You have 1 hammer");

    EXPECT_TRUE(Analytics(r, "fail").empty());
    EXPECT_EQ(Analytics(r, "prompt_offered_second_chance").size(), 2u);
    EXPECT_EQ(Analytics(r, "hammer_clicked").size(), 1u);
}

TEST(SecondChanceTest, DecliningShowsTheFailureScreenAndReportsTheFailureOnceAsBefore) {
    const ScenarioResult r = Play(R"(, "HammerUnlocked": 1, "HammerCount": 1)", R"(
        {"wait": 2.0}, {"snapshot": "offer"}, {"tapUI": "NoThanksButton"}, {"wait": 0.45}, {"snapshot": "soon"},
        {"wait": 1.2}, {"snapshot": "failed"})");
    ASSERT_TRUE(r.ran) << r.Text();
    ExpectNoErrors(r);
    EXPECT_EQ(Shown(Snapshot(r, "offer"), "SecondChancePanel/Card/NoThanksButton/Label"), "No thanks");

    const std::vector<json> fails = Analytics(r, "fail");
    ASSERT_EQ(fails.size(), 1u);
    EXPECT_EQ(fails[0]["data"],
              json::parse(R"({"level": 1, "total_goal_count": 12, "goal_count": 0, "move_count": 1})"));
    // the report, the level manager and the level's end share the frame of the refusal, after the
    // board had filled
    const int failFrame = fails[0]["frame"].get<int>();
    const std::vector<json> declined = Analytics(r, "prompt_decline_second_chance");
    ASSERT_EQ(declined.size(), 1u);
    EXPECT_EQ(declined[0]["frame"], failFrame);
    EXPECT_EQ(FrameOf(r, "levelEnd"), failFrame);
    EXPECT_GT(failFrame, FrameOf(r, "matchEnd"));
    for (const auto& e : EventsOf(r, "levelManager"))
        if (e["event"] == "fail") EXPECT_EQ(e["frame"], failFrame);

    // the failure screen comes as it always did: shown with the report, fading in after its wait
    EXPECT_TRUE(Shown(Snapshot(r, "soon"), "UIManager/InGameUI/FullscreenFail/Card/Title"));

    const json& failed = Snapshot(r, "failed");
    EXPECT_EQ(failed["level"]["state"], "fail");
    EXPECT_EQ(Shown(failed, "UIManager/InGameUI/FullscreenFail/Card/Line"), "You blasted 0 of 12 rings");
    EXPECT_FALSE(AnyShownUnder(failed, "SecondChancePanel"));
    EXPECT_EQ(failed["powerUps"]["Hammer"]["count"], 1) << "declining spends nothing";
}

// Nothing that could save the level, or the switch off: the failure comes in the frame the board
// filled, as it always did, and no offer is shown.
TEST(SecondChanceTest, WithoutAnythingToOfferOrWithTheSwitchOffTheFullBoardFailsAtOnce) {
    struct Case {
        const char* name;
        const char* prefs;
        const char* more;
    };
    const Case cases[] = {
        {"switch off", R"(, "HammerUnlocked": 1, "HammerCount": 3, "PlayerMoney": 9999.0)",
         R"(, "remote": [{"key": "second_chance_remote", "value": {"OfferWhenOutOfRoom": false}}])"},
        {"hammer locked", R"(, "HammerCount": 3, "PlayerMoney": 9999.0)", ""},
        {"none held, no money, no video", R"(, "HammerUnlocked": 1, "HammerCount": 0)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string more = c.more;
        // the remote list belongs to the scenario, not to the level: splice it after the level
        const std::string text = R"({"seed": 1, "prefs": {"GainInitialPrize": 0)" + std::string(c.prefs) +
                                 R"(}, "level": )" + kFullBoard + more + R"(, "steps": [)" + kFill +
                                 R"(, {"snapshot": "after"}, {"wait": 1.5}]})";
        const ScenarioResult r = ScenarioRunner::Run(nlohmann::json::parse(text));
        ASSERT_TRUE(r.ran) << r.Text();
        ExpectNoErrors(r);
        const std::vector<json> fails = Analytics(r, "fail");
        ASSERT_EQ(fails.size(), 1u);
        EXPECT_EQ(fails[0]["frame"], FrameOf(r, "matchEnd"));
        EXPECT_EQ(FrameOf(r, "levelEnd"), FrameOf(r, "matchEnd"));
        for (const auto& s : r.document["snapshots"])
            EXPECT_FALSE(AnyShownUnder(s, "SecondChancePanel"));
        EXPECT_TRUE(Analytics(r, "prompt_offered_second_chance").empty());
    }
}

TEST(SecondChanceTest, AHammerCanBeBoughtForTheSecondChance) {
    const ScenarioResult r = Play(R"(, "HammerUnlocked": 1, "HammerCount": 0, "PlayerMoney": 300.0)", R"(
        {"wait": 0.8}, {"snapshot": "offer"}, {"tapUI": "BuyHammerButton"}, {"wait": 0.3}, {"snapshot": "armed"},
        {"tap": [1, 0]}, {"settle": true}, {"snapshot": "saved"})",
                                  R"(, "remote": [{"key": "power_ups_remote", "value": {"HammerPrice": 100}}])");
    ASSERT_TRUE(r.ran) << r.Text();
    ExpectNoErrors(r);
    const json& offer = Snapshot(r, "offer");
    EXPECT_EQ(Shown(offer, "SecondChancePanel/Card/BuyHammerButton/Label"), "BUY");
    EXPECT_EQ(Shown(offer, "SecondChancePanel/Card/BuyHammerButton/PriceTag/Price"), "100 ");
    EXPECT_EQ(Shown(offer, "SecondChancePanel/Card/Line"), "A hammer frees a cell");
    EXPECT_FALSE(Shown(offer, "SecondChancePanel/Card/WatchAdButton")) << "no video without an ad service";
    const json& armed = Snapshot(r, "armed");
    EXPECT_EQ(armed["money"], 200);
    EXPECT_EQ(armed["powerUps"]["Hammer"]["look"], "active");
    EXPECT_EQ(Snapshot(r, "saved")["board"]["cells"][1]["occupant"], nullptr) << "the cell is free";
    EXPECT_EQ(Snapshot(r, "saved")["powerUps"]["Hammer"]["count"], 0);
    EXPECT_TRUE(Analytics(r, "fail").empty());
}

TEST(SecondChanceTest, ARewardedVideoPaysForTheSecondChancesHammer) {
    const ScenarioResult r = Play(R"(, "HammerUnlocked": 1, "HammerCount": 0, "PlayerMoney": 0.0)", R"(
        {"wait": 0.8}, {"snapshot": "offer"}, {"tapUI": "WatchAdButton"}, {"wait": 1.0}, {"snapshot": "watching"},
        {"wait": 2.2}, {"tapUI": "AdCloseButton"}, {"wait": 0.5}, {"snapshot": "armed"},
        {"tap": [1, 0]}, {"settle": true}, {"snapshot": "saved"})",
                                  R"(, "ads": "simulate")");
    ASSERT_TRUE(r.ran) << r.Text();
    ExpectNoErrors(r);
    const json& offer = Snapshot(r, "offer");
    EXPECT_EQ(Shown(offer, "SecondChancePanel/Card/WatchAdButton/Label"), "FREE");
    EXPECT_FALSE(Shown(offer, "SecondChancePanel/Card/BuyHammerButton")) << "no money for one";
    EXPECT_EQ(Snapshot(r, "watching")["ads"]["rwStatus"], "Watching");
    EXPECT_EQ(Snapshot(r, "watching")["powerUps"]["Hammer"]["count"], 0);
    const json& armed = Snapshot(r, "armed");
    EXPECT_EQ(armed["powerUps"]["Hammer"]["count"], 1);
    EXPECT_EQ(armed["powerUps"]["Hammer"]["look"], "active");
    EXPECT_EQ(Snapshot(r, "saved")["board"]["cells"][1]["occupant"], nullptr) << "the cell is free";
    std::vector<std::string> actions;
    for (const auto& e : EventsOf(r, "powerUp"))
        actions.push_back(e["action"].get<std::string>());
    EXPECT_EQ(actions, (std::vector<std::string>{"rewarded", "activated", "used", "deactivated"}));
    EXPECT_TRUE(Analytics(r, "fail").empty());
}

// The texts of every combo word shown in any snapshot of the run.
std::vector<std::string> ComboWords(const ScenarioResult& r) {
    std::vector<std::string> out;
    for (const auto& s : r.document["snapshots"])
        if (auto text = Shown(s, "Canvas/ComboWord/Amount")) out.push_back(*text);
    return out;
}

TEST(SecondChanceTest, AComboWordRisesOnAChainOfTwoBlastsAndNotOnASingleBlast) {
    // Red | (placed Red Blue) | Blue Blue with blasts at 3: the Blue pair passes, then the Red run,
    // and both holders blast one after the other in one resolution.
    auto run = [](const std::string& preplaced, const std::string& tray) {
        std::string steps = R"({"tray": [)" + tray + R"(]}, {"drag": {"slot": 0, "to": [1, 0]}})";
        for (int i = 0; i < 10; ++i)
            steps += R"(, {"frames": 24}, {"snapshot": "s)" + std::to_string(i) + "\"}";
        const std::string text = R"({"seed": 1, "prefs": {"GainInitialPrize": 0},
            "level": {"board": {"width": 3, "height": 2}, "levelColors": ["Red", "Blue"], "sameColorAmountToBlast": 3,
                      "levelData": {"BlastAmountToBeat": 30}, "preplaced": [)" +
                                 preplaced + R"(]},
            "steps": [)" + steps +
                                 "]}";
        return ScenarioRunner::Run(nlohmann::json::parse(text));
    };
    const ScenarioResult chain =
        run(R"({"cell": [0, 0], "colors": ["Red", "Red"]}, {"cell": [2, 0], "colors": ["Blue", "Blue"]})",
            R"({"colors": ["Red", "Blue"]})");
    ASSERT_TRUE(chain.ran) << chain.Text();
    ExpectNoErrors(chain);
    ASSERT_EQ(EventsOf(chain, "blast").size(), 2u);
    const std::vector<std::string> words = ComboWords(chain);
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(words.front(), "COMBO \u00D72");

    const ScenarioResult single = run(R"({"cell": [0, 0], "colors": ["Red", "Red"]})", R"({"colors": ["Red"]})");
    ASSERT_TRUE(single.ran) << single.Text();
    ASSERT_EQ(EventsOf(single, "blast").size(), 1u);
    EXPECT_TRUE(ComboWords(single).empty());
}

// A game closed while the offer showed comes back to the full board it saved: the offer is made
// again (the board gets the failure check it had not had), not a board where nothing can happen.
TEST(SecondChanceTest, AFullBoardSavedUnderTheOfferGetsTheOfferAgainWhenTheLevelResumes) {
    using Main::Scripts::QA::Session;
    using Main::Scripts::QA::SessionOptions;
    using Main::Scripts::UI::PowerUpUIs::SecondChance;
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "second-chance-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    auto content = [] {
        // the tray's first holders are Blue: the first drop fills the board
        return Main::Scripts::Managers::LevelContent::FromJson(nlohmann::json::parse(R"({
            "board": {"width": 2, "height": 1}, "levelColors": ["Red", "Blue"],
            "firstColorSets": [["Blue"], ["Blue"], ["Blue"]],
            "preplaced": [{"cell": [0, 0], "colors": ["Red", "Red"], "tips": "BothOpen"}]})"),
                                                               "full");
    };
    auto start = [&] {
        SessionOptions options;
        options.dataDir = dir;
        options.seed = 1;
        auto session = std::make_unique<Session>(options);
        engine::Prefs::SetInt("HammerUnlocked", 1);
        engine::Prefs::SetInt("HammerCount", 1);
        EXPECT_TRUE(session->LoadLevel("Full", content));
        EXPECT_TRUE(session->WaitForSetUp(5.0));
        return session;
    };
    {
        auto session = start();
        const auto board = Main::Scripts::QA::ReadBoard(session->parts());
        ASSERT_TRUE(board.tray[0].has_value());
        session->DragWorld(board.tray[0]->pickPoint, board.At(1, 0)->world, 8);
        ASSERT_TRUE(session->Settle(30));
        session->engine().RunFrames(60);
        const SecondChance* offer = engine::FindObjectOfType<SecondChance>();
        ASSERT_NE(offer, nullptr);
        ASSERT_EQ(offer->phase(), SecondChance::Phase::Offer);
        ASSERT_TRUE(engine::Prefs::HasKey(Main::Scripts::Board::LevelResume::kStateKey)) << "the full board was saved";
    } // the process ends with the offer on screen
    {
        auto session = start();
        session->engine().RunFrames(60);
        const SecondChance* offer = engine::FindObjectOfType<SecondChance>();
        ASSERT_NE(offer, nullptr);
        EXPECT_EQ(offer->phase(), SecondChance::Phase::Offer);
        EXPECT_EQ(Main::Scripts::QA::ReadLevel(session->parts()).state, "playing");
        EXPECT_EQ(offer->Headline(), "No space left! 0/12");
    }
    fs::remove_all(dir);
}

} // namespace
