// The QA scenario runner end to end: real level scenes on the headless device, holders dragged with
// the pointer, and the JSON result a QA engineer reads.
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "e2e/support/ScenarioReading.h"
#include "engine/io/Files.h"
#include "engine/io/Resources.h"
#include "tools/qa/ScenarioRunner.h"

namespace {

using Main::Scripts::QA::ScenarioResult;
using Main::Scripts::QA::ScenarioRunner;
using json = nlohmann::ordered_json;
using namespace scenariotest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Plain nlohmann::json sorts object keys, so the order in which a scenario writes its members is
// lost; the steps keep theirs because they are an array. Malformed text throws, so a typo in a
// scenario fails the test before a run begins.
nlohmann::json Parse(const char* text) { return nlohmann::json::parse(text); }

// The play's events in order, without the log lines, the analytics reports and the shell's scene and
// level-manager events that come between them.
std::vector<std::string> EventTypes(const ScenarioResult& r) {
    // The filter makes positions meaningful to the tests: in the worked example indices 0 to 2 are
    // the three placements and index 3 is the first transfer. A new kind of event that is not play
    // must be added to the filter, or it shifts these positions and the checks on the last
    // entries.
    std::vector<std::string> out;
    for (const auto& e : r.document["events"])
        if (e["type"] != "log" && e["type"] != "analytics" && e["type"] != "scene" && e["type"] != "levelManager")
            out.push_back(e["type"].get<std::string>());
    return out;
}

// One row of three open holders: A = [Red, Blue] and C = [Green] stand on the board, the player
// places B = [Blue, Green] between them.
const char* kWorkedExample = R"({
  "seed": 7,
  "prefs": {"GainInitialPrize": 0},
  "level": {"board": {"width": 3, "height": 1}, "levelColors": ["Red", "Blue", "Green"],
            "preplaced": [{"cell": [0, 0], "colors": ["Red", "Blue"]}, {"cell": [2, 0], "colors": ["Green"]}]},
  "steps": [
    {"tray": [{"colors": ["Blue", "Green"], "tips": "BothOpen"}]},
    {"drag": {"slot": 0, "to": [1, 0]}},
    {"settle": true},
    {"snapshot": "settled"}
  ]})";

// The rings trace as follows. With B down the row is [Red, Blue], [Blue, Green], [Green]. C's
// Green goes to B, giving [Blue, Green, Green], and C is empty. B's Blue goes to A, giving [Red,
// Blue, Blue] and leaving B with [Green, Green].
TEST(ScenarioRunnerTest, WorkedExampleOfTheMergeRulesPlaysOutStepByStep) {
    const ScenarioResult r = ScenarioRunner::Run(Parse(kWorkedExample));
    // A run that did not happen has no events or snapshots to index, so the test stops here; the
    // whole result goes into the failure message.
    ASSERT_TRUE(r.ran) << r.Text();

    // The designer's two holders, then the player's.
    const auto placed = EventsOf(r, "placed");
    // The count is asserted, not just expected, because the lines below index the vector, and
    // reading past its end is undefined.
    ASSERT_EQ(placed.size(), 3u) << r.Text();
    EXPECT_EQ(placed[0]["cell"], json::array({0, 0}));
    EXPECT_EQ(placed[0]["by"], "level");
    EXPECT_EQ(placed[1]["cell"], json::array({2, 0}));
    EXPECT_EQ(placed[1]["by"], "level");
    EXPECT_EQ(placed[2]["cell"], json::array({1, 0}));
    EXPECT_EQ(placed[2]["by"], "drag");
    EXPECT_EQ(EventTypes(r)[3], "transfer") << "the placement comes before what it sets off";

    // C passes its Green onto B's end and is removed; then B passes its Blue onto A's end; then
    // nothing matches any more and one cell is free, so play goes on.
    const auto transfers = EventsOf(r, "transfer");
    ASSERT_EQ(transfers.size(), 2u) << r.Text();
    EXPECT_EQ(transfers[0]["from"], json::array({2, 0}));
    EXPECT_EQ(transfers[0]["to"], json::array({1, 0}));
    EXPECT_EQ(transfers[0]["color"], "Green");
    EXPECT_EQ(transfers[0]["rings"], 1);
    // False means the ring joins the far end of the receiving holder's list: Green lands after B's
    // Green, and later Blue lands after A's Blue. The ring lists in the snapshot below depend on
    // this.
    EXPECT_EQ(transfers[0]["toStart"], false);
    EXPECT_EQ(transfers[1]["from"], json::array({1, 0}));
    EXPECT_EQ(transfers[1]["to"], json::array({0, 0}));
    EXPECT_EQ(transfers[1]["color"], "Blue");
    EXPECT_EQ(transfers[1]["toStart"], false);
    const auto removed = EventsOf(r, "removed");
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0]["cell"], json::array({2, 0}));
    // Several events may carry the same frame number, so these checks only demand that the frames
    // do not run backwards: first transfer, removal, second transfer.
    EXPECT_LE(transfers[0]["frame"], removed[0]["frame"]);
    EXPECT_LE(removed[0]["frame"], transfers[1]["frame"]);
    EXPECT_TRUE(EventsOf(r, "levelEnd").empty());
    ASSERT_FALSE(EventsOf(r, "matchEnd").empty());
    EXPECT_EQ(EventTypes(r).back(), "matchEnd");

    const json& s = Snapshot(r, "settled");
    // Every cell record has the same fields, whatever stands on it.
    for (const auto& cell : s["board"]["cells"]) {
        std::vector<std::string> keys;
        for (const auto& [key, value] : cell.items())
            keys.push_back(key);
        // ElementsAre checks the order as well as the names. That works because the result is an
        // ordered_json, which keeps the order of insertion; a plain json would list the keys
        // alphabetically.
        EXPECT_THAT(keys, ElementsAre("x", "y", "active", "occupant", "rings", "tips")) << cell.dump();
    }
    // The board is a single row, so the index in the cell list equals x and index 2 is cell (2,
    // 0), where C stood.
    EXPECT_EQ(s["board"]["cells"][2]["rings"], json::array()) << "a free cell has no rings";
    EXPECT_TRUE(s["board"]["cells"][2]["tips"].is_null());
    EXPECT_THAT(RingsAt(s, 0, 0), ElementsAre("Red", "Blue", "Blue"));
    EXPECT_THAT(RingsAt(s, 1, 0), ElementsAre("Green", "Green"));
    // RingsAt answers with the one word "free" for a cell without a holder. A holder that stands
    // there with no rings gives an empty list instead, and the winning test below relies on the
    // difference.
    EXPECT_THAT(RingsAt(s, 2, 0), ElementsAre("free"));
    EXPECT_EQ(s["level"]["state"], "playing");
    // Only the player's drag counts as a move; the two holders placed by the level do not.
    EXPECT_EQ(s["level"]["moves"], 1);
    EXPECT_TRUE(s["tray"][0].is_null()) << "the placed holder left its slot";
    // The runner takes a last snapshot labelled "end" by itself, after those the steps ask for.
    // Tests whose scenario has no snapshot step read the final state from it.
    EXPECT_EQ(r.document["snapshots"].back()["label"], "end");
}

// Two cells are enough for a loss: [Red, Red] stands on one, the drag puts [Blue] on the other, no
// colours match and no cell is left.
TEST(ScenarioRunnerTest, FillingTheLastCellWithNothingToMergeLosesTheLevel) {
    const ScenarioResult r = ScenarioRunner::Run(Parse(R"({
      "prefs": {"GainInitialPrize": 0, "CurrentLevel": 4},
      "level": {"board": {"width": 2, "height": 1}, "levelColors": ["Red", "Blue"],
                "preplaced": [{"cell": [0, 0], "colors": ["Red", "Red"]}]},
      "steps": [{"tray": [{"colors": ["Blue"]}]}, {"drag": {"slot": 0, "to": [1, 0]}}, {"settle": true}]})"));
    ASSERT_TRUE(r.ran) << r.Text();
    const auto types = EventTypes(r);
    // The size is checked first because size() - 2 on a shorter list would wrap round to a huge
    // unsigned index.
    ASSERT_GE(types.size(), 2u) << r.Text();
    EXPECT_EQ(types[types.size() - 2], "matchEnd");
    EXPECT_EQ(types.back(), "levelEnd");
    EXPECT_EQ(EventsOf(r, "levelEnd")[0]["result"], "fail");
    EXPECT_TRUE(EventsOf(r, "blast").empty());
    // the level manager started the level with the scene and kept both numbers on the loss
    const auto manager = EventsOf(r, "levelManager");
    // Exactly two events means one start and one loss: the level was not started a second time and
    // the loss was reported once.
    ASSERT_EQ(manager.size(), 2u) << r.Text();
    EXPECT_EQ(manager[0]["event"], "start");
    EXPECT_EQ(manager[1]["event"], "fail");
    EXPECT_EQ(manager[1]["currentLevel"], 4);
    // The scenario stores no ReachedLevel, so this 1 is the value a run has without one; playing
    // level 4 and losing it does not raise it.
    EXPECT_EQ(manager[1]["reachedLevel"], 1);

    const json& end = Snapshot(r, "end");
    EXPECT_EQ(end["level"]["state"], "fail");
    EXPECT_EQ(end["level"]["moves"], 1);
    EXPECT_EQ(end["prefs"]["CurrentLevel"], 4) << "a failed level keeps the level number";
    EXPECT_EQ(end["money"], 0.0);
    // The full board that lost is what the player sees behind the end panel.
    EXPECT_THAT(RingsAt(end, 0, 0), ElementsAre("Red", "Red"));
    EXPECT_THAT(RingsAt(end, 1, 0), ElementsAre("Blue"));
}

// The numbers meet exactly: five Red rings stand on cell (0, 0), the dragged holder adds one, the
// six blast together, and BlastAmountToBeat is 6. The single move therefore produces one blast,
// one progress report and the win.
TEST(ScenarioRunnerTest, SixRingsOfAColourBlastReachTheGoalAndWin) {
    const ScenarioResult r = ScenarioRunner::Run(Parse(R"({
      "prefs": {"GainInitialPrize": 0, "CurrentLevel": 2, "ReachedLevel": 2, "PlayerMoney": 50},
      "level": {"board": {"width": 3, "height": 1}, "levelColors": ["Red", "Blue"],
                "levelData": {"BlastAmountToBeat": 6, "MinRingAmount": 2, "MaxRingAmount": 3},
                "preplaced": [{"cell": [0, 0], "colors": ["Red", "Red", "Red", "Red", "Red"]}]},
      "steps": [{"tray": [{"colors": ["Red"]}]}, {"drag": {"slot": 0, "to": [1, 0]}}, {"settle": true}]})"));
    ASSERT_TRUE(r.ran) << r.Text();
    const auto blasts = EventsOf(r, "blast");
    ASSERT_EQ(blasts.size(), 1u) << r.Text();
    EXPECT_EQ(blasts[0]["color"], "Red");
    EXPECT_EQ(blasts[0]["rings"], 6);
    const auto progress = EventsOf(r, "progress");
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0]["total"], 6);
    const auto end = EventsOf(r, "levelEnd");
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0]["result"], "success");
    EXPECT_LE(blasts[0]["frame"], progress[0]["frame"]);
    // the total that reached the goal is reported before the level's end it caused
    int progressAt = -1, endAt = -1, i = 0;
    // Frame numbers cannot settle the order when both events fall in one frame, so their positions
    // in the event list are compared. If the level's end were missing, endAt would stay -1 and the
    // check would fail; a missing progress event is already ruled out by the count asserted above.
    for (const auto& e : r.document["events"]) {
        if (e["type"] == "progress") progressAt = i;
        if (e["type"] == "levelEnd") endAt = i;
        ++i;
    }
    EXPECT_LT(progressAt, endAt);

    const json& s = Snapshot(r, "end");
    EXPECT_EQ(s["level"]["state"], "success");
    // The level ended before the sweep came to the holder that gave its last ring: it still
    // stands there, empty.
    EXPECT_TRUE(RingsAt(s, 1, 0).empty());
    EXPECT_THAT(RingsAt(s, 0, 0), ElementsAre("free")) << "the holder whose rings all blasted has gone";
    EXPECT_EQ(s["level"]["blasted"], 6);
    EXPECT_EQ(s["level"]["goal"], 6);
    EXPECT_EQ(s["money"], 150.0) << "the level's prize of 100 is paid on top of the 50 stored";
    // Winning moves the stored number from 2 to 3, whereas the lost level in the test above kept
    // its number.
    EXPECT_EQ(s["prefs"]["CurrentLevel"], 3);
    // the prize is reported as a stored change, in the frame of the level's end
    const auto money = EventsOf(r, "money");
    ASSERT_EQ(money.size(), 1u) << r.Text();
    EXPECT_EQ(money[0]["amount"], 100);
    // The balance is the sum after the payment, 50 + 100, while the amount is the change alone.
    EXPECT_EQ(money[0]["balance"], 150);
    EXPECT_EQ(money[0]["frame"], end[0]["frame"]);
}

// This scenario leaves GainInitialPrize out of its prefs, so the starting prize is paid: 20.5 +
// 100 = 120.5. Tests that look at the money set it to 0 to keep this payment out of their sums.
TEST(ScenarioRunnerTest, TheStartingMoneyIsReportedAsAStoredChange) {
    const ScenarioResult r = ScenarioRunner::Run(Parse(R"({
      "prefs": {"PlayerMoney": 20.5},
      "level": {"board": {"width": 3, "height": 1}, "levelColors": ["Red", "Blue"]},
      "steps": [{"wait": 1.0}]})"));
    ASSERT_TRUE(r.ran) << r.Text();
    const auto money = EventsOf(r, "money");
    ASSERT_EQ(money.size(), 1u) << r.Text();
    EXPECT_EQ(money[0]["amount"], 100);
    // 120.5 has an exact binary form, as 20.5 has, so comparing for equality is sound here; a
    // value such as 20.1 could fail through rounding.
    EXPECT_EQ(money[0]["balance"], 120.5);
}

// The steps mix drags, a wait in seconds, a count of frames and two settles, so each way of
// advancing the game takes part in the comparison. The whole text is compared: a wall-clock time
// or an address anywhere in the result would break the test.
TEST(ScenarioRunnerTest, SameScenarioAndSeedGiveAByteIdenticalResult) {
    const nlohmann::json scenario = Parse(R"({
      "seed": 11, "level": "Level1",
      "steps": [{"snapshot": "start"}, {"drag": {"slot": 0, "to": [0, 0]}}, {"drag": {"slot": 1, "to": [1, 0]}},
                {"drag": {"slot": 2, "to": [0, 1]}}, {"settle": true}, {"drag": {"slot": 0, "to": [1, 1]}},
                {"wait": 0.5}, {"frames": 7}, {"settle": true}]})");
    const std::string first = ScenarioRunner::Run(scenario).Text();
    const std::string second = ScenarioRunner::Run(scenario).Text();
    EXPECT_EQ(first, second);

    // The seed is what makes it repeatable: another one draws other trays.
    Main::Scripts::QA::ScenarioOptions other;
    // The scenario itself says seed 11, so the different trays below also show that a seed given
    // in the options takes precedence over the scenario's.
    other.seed = 12;
    const ScenarioResult reseeded = ScenarioRunner::Run(scenario, other);
    // The trays are compared in the snapshot taken before the first drag, so a difference can only
    // come from the draw and not from later play.
    EXPECT_NE(Snapshot(reseeded, "start")["tray"], Snapshot(ScenarioRunner::Run(scenario), "start")["tray"]);
}

// Each case becomes step 2 of a small scenario: step 0 runs no frames, step 1 makes a valid drag,
// and step 3 takes the snapshot that shows the run went on. A case must produce exactly one error,
// and its text need only contain the expected words.
TEST(ScenarioRunnerTest, StepsThatCannotBeDoneAddAnErrorEventAndTheRunGoesOn) {
    struct Case {
        const char* step;
        const char* says;
    };
    // Step 1 has emptied tray slot 0; slot 1 still holds a holder.
    const std::vector<Case> cases = {
        {R"({"drag": {"slot": 0, "to": [1, 0]}})", "tray slot 0 is empty"},
        {R"({"drag": {"slot": 5, "to": [1, 0]}})", "there is no tray slot 5 (the tray has 2)"},
        {R"({"drag": {"slot": 1, "to": [3, 0]}})", "cell [3, 0] is off the board (3 × 1)"},
        {R"({"drag": {"slot": 1, "to": [1]}})", "a cell is [x, y]"},
        {R"({"drag": {"slot": 1}})", "neither \"to\" nor \"toWorld\""},
        {R"({"tap": [0, -1]})", "cell [0, -1] is off the board"},
        {R"({"tray": [null, {"colors": ["Teal"]}]})", "unknown colour \"Teal\""},
        {R"({"tray": [{"colors": ["Red"], "tips": "HalfOpen"}]})", "unknown tips \"HalfOpen\""},
        {R"({"tray": [null, null, {"colors": ["Red"]}]})", "there is no tray slot 2"},
        {R"({"jump": 3})", "unknown step \"jump\""},
        {R"({"wait": -1})", "wait: expects a number of seconds"},
        {R"({"wait": 1e300})", "s is more than 3600 s of game time"},
        {R"({"frames": 200000000})", "frames: expects a whole number of frames from 0 to 216000"},
        {R"({"focus": "yes"})", "focus: expects true or false"},
        {R"({"snapshot": 3})", "snapshot: expects a label"},
    };
    for (const Case& c : cases) {
        // All cases share the assertions below, so the trace puts the step under test into any
        // failure message.
        SCOPED_TRACE(c.step);
        // The sizes fix the limits the messages speak of. With width 3, x = 3 is the first column
        // off the board, and with two tray slots, index 2 is the first that does not exist.
        nlohmann::json scenario = Parse(R"({"level": {"board": {"width": 3, "height": 1}, "traySlots": 2},
            "steps": [{"frames": 0}, {"drag": {"slot": 0, "to": [0, 0]}}]})");
        scenario["steps"].push_back(nlohmann::json::parse(c.step));
        scenario["steps"].push_back(Parse(R"({"snapshot": "after"})"));
        const ScenarioResult r = ScenarioRunner::Run(scenario);
        ASSERT_TRUE(r.ran) << r.Text();
        const auto errors = EventsOf(r, "error");
        ASSERT_EQ(errors.size(), 1u) << r.Text();
        // Steps are counted from 0, so the third one is reported as 2.
        EXPECT_EQ(errors[0]["step"], 2);
        EXPECT_THAT(errors[0]["text"].get<std::string>(), HasSubstr(c.says));
        // The one move is the drag of step 1. A refused drag or tap adds none, so the count is the
        // same after every case.
        EXPECT_EQ(Snapshot(r, "after")["level"]["moves"], 1) << "the steps before and after still ran";
    }
}

// The worked example needs more than 0.2 s of game time to play its chain, so the limit cuts the
// settle off in the middle. Should the animations become much faster, the limit has to shrink with
// them or no error will appear.
TEST(ScenarioRunnerTest, ASettleThatRunsOutOfTimeSaysWhatStillRuns) {
    Main::Scripts::QA::ScenarioOptions shortSettle;
    shortSettle.settleLimitSeconds = 0.2;
    const ScenarioResult r = ScenarioRunner::Run(Parse(kWorkedExample), shortSettle);
    ASSERT_TRUE(r.ran) << r.Text();
    const auto errors = EventsOf(r, "error");
    ASSERT_EQ(errors.size(), 1u) << r.Text();
    // In the worked example the tray is step 0, the drag step 1 and the settle step 2.
    EXPECT_EQ(errors[0]["step"], 2);
    EXPECT_THAT(errors[0]["text"].get<std::string>(),
                HasSubstr("settle: the board is still busy after 0.2 s (a chain is playing"));
    // The run went on: the snapshot shows the chain cut short, the first ring still on its way.
    const json& s = Snapshot(r, "settled");
    // The move is counted when the holder is placed, not when the chain it sets off has finished.
    EXPECT_EQ(s["level"]["moves"], 1);
    EXPECT_THAT(RingsAt(s, 0, 0), ElementsAre("Red", "Blue"));
    // A matchEnd would mean that the chain had played to its end, which would contradict the
    // timeout just reported.
    EXPECT_TRUE(EventsOf(r, "matchEnd").empty());
}

// The tray is drawn and not given, so the test compares with the "before" snapshot instead of
// naming colours. The second drag uses slot 0 again, which works only if the first one really put
// the holder back.
TEST(ScenarioRunnerTest, DragToAWorldPointOffTheBoardSendsTheHolderBack) {
    const ScenarioResult r = ScenarioRunner::Run(Parse(R"({
      "level": {"board": {"width": 2, "height": 2}},
      "steps": [{"snapshot": "before"}, {"drag": {"slot": 0, "toWorld": [30.0, 30.0]}}, {"snapshot": "back"},
                {"drag": {"slot": 0, "toWorld": [0.5, 0.5]}}, {"snapshot": "placed"}]})"));
    ASSERT_TRUE(r.ran) << r.Text();
    // Missing the board with "toWorld" is an ordinary gesture and adds no error, while a "to" cell
    // off the board is refused with one.
    EXPECT_TRUE(EventsOf(r, "error").empty()) << r.Text();
    const json& before = Snapshot(r, "before");
    const json& back = Snapshot(r, "back");
    EXPECT_EQ(back["tray"][0], before["tray"][0]);
    EXPECT_EQ(back["level"]["moves"], 0);
    // A 2 × 2 board of unit cells centred on the origin: (0.5, 0.5) is the centre of cell (1, 1).
    const json& placed = Snapshot(r, "placed");
    EXPECT_EQ(placed["level"]["moves"], 1);
    // No other holder stands on the board, so nothing can merge and the rings on the cell must
    // equal those the tray showed.
    EXPECT_EQ(RingsAt(placed, 1, 1), before["tray"][0]["rings"].get<std::vector<std::string>>());
}

// The scenario has no steps at all; the run still loads the level and takes its "end" snapshot.
// The prefs cover whole numbers, a fraction, a string and a boolean, because each kind has to
// survive being stored and read back.
TEST(ScenarioRunnerTest, StoredAndRemoteSettingsApplyBeforeTheLevelLoads) {
    const ScenarioResult r = ScenarioRunner::Run(Parse(R"({
      "prefs": {"CurrentLevel": 3, "PlayerMoney": 250.5, "GainInitialPrize": 0, "Greeting": "hello",
                "IsSoundEnabled": false},
      "remote": [{"key": "level_remote",
                  "value": {"SameColorAmountToBlast": 6, "LevelDataList": [{"BlastAmountToBeat": 77}]}}],
      "level": {"board": {"width": 2, "height": 2}}})"));
    ASSERT_TRUE(r.ran) << r.Text();
    const json& s = Snapshot(r, "end");
    EXPECT_EQ(s["level"]["goal"], 77);
    EXPECT_EQ(s["money"], 250.5);
    EXPECT_EQ(s["prefs"]["CurrentLevel"], 3);
    EXPECT_EQ(s["prefs"]["PlayerMoney"], 250.5);
    EXPECT_EQ(s["prefs"]["Greeting"], "hello");
    // A boolean pref reads back as a number: false was given and 0 is reported.
    EXPECT_EQ(s["prefs"]["IsSoundEnabled"], 0);

    // The remote settings belong to that run only.
    const ScenarioResult next = ScenarioRunner::Run(Parse(R"({"level": {"board": {"width": 2, "height": 2}}})"));
    // Without the remote answer the same board has the goal 12. A 77 here would mean that the
    // settings of the first run had leaked into the second.
    EXPECT_EQ(Snapshot(next, "end")["level"]["goal"], 12);
    EXPECT_FALSE(Snapshot(next, "end")["prefs"].contains("Greeting")) << "each run starts from an empty store";
}

// Three ways to have no level: a name that does not exist, a description the loader rejects, and
// no level given at all. In each of them ran is false, which tells the reader that the steps were
// not played.
TEST(ScenarioRunnerTest, ALevelThatCannotBeLoadedIsReportedNotPlayed) {
    const ScenarioResult missing = ScenarioRunner::Run(Parse(R"({"level": "NoSuchLevel", "steps": [{"frames": 3}]})"));
    EXPECT_FALSE(missing.ran);
    // Even the runner's own "end" snapshot is left out, as there is no level to describe.
    EXPECT_TRUE(missing.document["snapshots"].empty());
    const auto errors = EventsOf(missing, "error");
    ASSERT_EQ(errors.size(), 1u) << missing.Text();
    EXPECT_THAT(errors[0]["text"].get<std::string>(), HasSubstr("cannot load level 'NoSuchLevel'"));

    // The level loader's own complaint comes through as a log event.
    const ScenarioResult bad = ScenarioRunner::Run(Parse(R"({"level": {"board": {"width": 2, "height": 2},
        "levelColors": ["Mauve"]}})"));
    EXPECT_FALSE(bad.ran);
    const auto logs = EventsOf(bad, "log");
    ASSERT_FALSE(logs.empty()) << bad.Text();
    EXPECT_EQ(logs[0]["level"], "error");
    EXPECT_THAT(logs[0]["text"].get<std::string>(), HasSubstr("Mauve"));

    const ScenarioResult noLevel = ScenarioRunner::Run(Parse(R"({"steps": []})"));
    EXPECT_FALSE(noLevel.ran);
    EXPECT_THAT(EventsOf(noLevel, "error")[0]["text"].get<std::string>(), HasSubstr("names no \"level\""));
}

// Both failures come back as an ordinary result with an error event, so a caller of RunFile reads
// them as it reads any other run. The two messages differ: one file is there but cut off after
// "level", the other does not exist.
TEST(ScenarioRunnerTest, AnUnreadableFileGivesAResultSayingWhy) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "ringboard-scenario-test";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "broken.json";
    // Asserted, because if the write failed the first run would report an unreadable file instead
    // of invalid JSON and the failure would mislead.
    ASSERT_TRUE(engine::Files::WriteAllText(file, "{\"level\": "));
    const ScenarioResult broken = ScenarioRunner::RunFile(file);
    EXPECT_FALSE(broken.ran);
    EXPECT_THAT(EventsOf(broken, "error")[0]["text"].get<std::string>(), HasSubstr("is not valid JSON"));
    const ScenarioResult absent = ScenarioRunner::RunFile(dir / "absent.json");
    EXPECT_FALSE(absent.ran);
    EXPECT_THAT(EventsOf(absent, "error")[0]["text"].get<std::string>(), HasSubstr("cannot read"));
    std::filesystem::remove_all(dir);
}

// The folder is read at run time, so a new example is covered as soon as it is added. It has to
// run without error events and log nothing but the one line allowed below.
TEST(ScenarioRunnerTest, TheShippedExamplesRunWithoutErrors) {
    const std::filesystem::path examples = engine::Resources::ContentDir().parent_path() / "examples";
    ASSERT_TRUE(std::filesystem::is_directory(examples)) << examples;
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(examples)) {
        if (entry.path().extension() != ".json") continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++count;
        const ScenarioResult r = ScenarioRunner::RunFile(entry.path());
        // Expected and not asserted, so one bad example does not keep the others from being run.
        EXPECT_TRUE(r.ran) << r.Text();
        EXPECT_TRUE(EventsOf(r, "error").empty()) << r.Text();
        // a plain build has no application id: the SDK of a run through the start scene says so
        // once and the game plays on its defaults; nothing else is logged
        for (const auto& e : EventsOf(r, "log"))
            EXPECT_EQ(e["text"], "(Orvo) APP ID empty") << r.Text();
        EXPECT_LE(EventsOf(r, "log").size(), 1u) << r.Text();
    }
    // A loop over an empty folder would pass without testing anything; the minimum count prevents
    // that.
    EXPECT_GE(count, 2);
}

} // namespace

namespace {

std::vector<std::string> ScenesLoaded(const ScenarioResult& r) {
    // A scene that is loaded again appears again, so the list tells a reload from a scene that
    // simply stayed.
    std::vector<std::string> out;
    for (const auto& e : EventsOf(r, "scene"))
        out.push_back(e["name"].get<std::string>());
    return out;
}

} // namespace

// A fresh install from the start scene: the start-up brings the first tutorial, the player wins it
// on the board, continue loads the second tutorial; every step through the pointer.
TEST(ScenarioRunnerTest, BootingPlaysTheFirstTutorialAndContinueLoadsTheSecond) {
    const ScenarioResult r = ScenarioRunner::RunFile(engine::Resources::ContentDir().parent_path() / "examples" /
                                                     "boot-first-tutorial.json");
    ASSERT_TRUE(r.ran) << r.Text();
    EXPECT_TRUE(EventsOf(r, "error").empty()) << r.Text();
    EXPECT_THAT(ScenesLoaded(r), ElementsAre("StartScene", "TutorialScene1", "TutorialScene2"));
    const auto scenes = EventsOf(r, "scene");
    // Two seconds at 60 frames a second are 120 frames; the frame is that of the second load,
    // TutorialScene1.
    EXPECT_GE(scenes[1]["frame"].get<int>(), 120) << "at least 2 s on the start scene";

    const json& start = Snapshot(r, "start scene");
    EXPECT_EQ(start["scene"], "StartScene");
    // UiAt gives a null pointer when the snapshot does not show the element, so the pointer is
    // asserted before it is dereferenced.
    ASSERT_NE(UiAt(start, "SplashCanvas/LoadingText"), nullptr);
    EXPECT_EQ((*UiAt(start, "SplashCanvas/LoadingText"))["text"], "LOADING.");

    const json& first = Snapshot(r, "tutorial 1");
    EXPECT_EQ(first["scene"], "TutorialScene1");
    ASSERT_NE(UiAt(first, "InGameUI/LevelBar/LevelText"), nullptr);
    EXPECT_EQ((*UiAt(first, "InGameUI/LevelBar/LevelText"))["text"], "LEVEL 1");
    EXPECT_EQ(UiAt(first, "ContinueButton"), nullptr) << "no result screen while playing";

    const json& won = Snapshot(r, "won");
    EXPECT_EQ(won["level"]["state"], "success");
    const json* button = UiAt(won, "FullscreenSuccess/Card/ContinueButton");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE((*button)["button"].get<bool>());
    EXPECT_TRUE((*button)["interactable"].get<bool>());

    const auto manager = EventsOf(r, "levelManager");
    ASSERT_EQ(manager.size(), 3u) << r.Text();
    EXPECT_EQ(manager[1]["event"], "complete");
    // The level just won is level 1: by the time "complete" is reported, both numbers have already
    // moved on to 2.
    EXPECT_EQ(manager[1]["currentLevel"], 2);
    EXPECT_EQ(manager[1]["reachedLevel"], 2);
    EXPECT_EQ(manager[2]["event"], "start");

    const json& second = Snapshot(r, "tutorial 2");
    EXPECT_EQ(second["scene"], "TutorialScene2");
    EXPECT_EQ((*UiAt(second, "InGameUI/LevelBar/LevelText"))["text"], "LEVEL 2");
    EXPECT_EQ(second["level"]["state"], "playing");
    EXPECT_EQ(second["level"]["goal"], 24);
}

// The top bar's restart reloads the same scene, once for two taps; the remote answer is in effect from
// the start-up on.
TEST(ScenarioRunnerTest, ABootedRunsRestartReloadsTheSameSceneOnceAndTheRemoteAnswerTunesIt) {
    const ScenarioResult r = ScenarioRunner::Run(Parse(R"({
      "boot": true,
      "prefs": {"GainInitialPrize": 0, "CurrentLevel": 3, "ReachedLevel": 3},
      "remote": [{"key": "level_remote", "value": {"SameColorAmountToBlast": 6,
                  "LevelDataList": [{"BlastAmountToBeat": 33}, {"BlastAmountToBeat": 34}, {"BlastAmountToBeat": 35}]}}],
      "steps": [{"waitScene": "GameScene1"}, {"wait": 0.5}, {"snapshot": "first"},
                {"tapUI": "RestartButton"}, {"tapUI": "RestartButton"}, {"waitScene": "GameScene1"},
                {"frames": 5}, {"snapshot": "again"}]})"));
    ASSERT_TRUE(r.ran) << r.Text();
    // The second tap on the restart button has no effect, but it is not an error either.
    EXPECT_TRUE(EventsOf(r, "error").empty()) << r.Text();
    EXPECT_THAT(ScenesLoaded(r), ElementsAre("StartScene", "GameScene1", "GameScene1")) << "two taps load once";
    EXPECT_EQ(Snapshot(r, "first")["level"]["goal"], 35) << "the third row of the remote answer";
    // Restarting is neither a win nor a loss for the stored progress: the level number stays at 3.
    EXPECT_EQ(Snapshot(r, "again")["prefs"]["CurrentLevel"], 3);
}

// Of the seven steps before the snapshot only 2 and 4 succeed: the first opens the settings, the
// second presses the switch in them. The others give the five errors, in the order of steps 0, 1,
// 3, 5 and 6.
TEST(ScenarioRunnerTest, TapUIReportsMissingHiddenAndCoveredElementsByName) {
    const ScenarioResult r = ScenarioRunner::Run(Parse(R"({
      "prefs": {"GainInitialPrize": 0},
      "level": {"board": {"width": 2, "height": 1}, "levelColors": ["Red", "Blue"]},
      "steps": [{"tapUI": "NoSuchButton"}, {"tapUI": "CloseButton"}, {"tapUI": "SettingsButton"},
                {"tapUI": "InGameUI/SettingsButton"}, {"tapUI": "VibrationSwitch"}, {"tapUI": 3},
                {"waitScene": "NoSuchScene"}, {"snapshot": "settings open"}]})"));
    ASSERT_TRUE(r.ran) << r.Text();
    const auto errors = EventsOf(r, "error");
    ASSERT_EQ(errors.size(), 5u) << r.Text();
    EXPECT_EQ(errors[0]["step"], 0);
    EXPECT_THAT(errors[0]["text"].get<std::string>(), HasSubstr("NoSuchButton"));
    EXPECT_THAT(errors[1]["text"].get<std::string>(), HasSubstr("\"CloseButton\" is hidden"));
    // once the settings are in front, the in-game canvas is off: its button is hidden too
    EXPECT_EQ(errors[2]["step"], 3);
    EXPECT_THAT(errors[2]["text"].get<std::string>(), HasSubstr("hidden"));
    EXPECT_EQ(errors[3]["step"], 5);
    EXPECT_EQ(errors[4]["step"], 6);
    EXPECT_THAT(errors[4]["text"].get<std::string>(), HasSubstr("NoSuchScene"));
    // the vibration switch was pressed and stored its new state
    EXPECT_EQ(Snapshot(r, "settings open")["prefs"]["VibrationState"], 0);
    EXPECT_NE(UiAt(Snapshot(r, "settings open"), "SettingsUI/Card/CloseButton"), nullptr);
}

// The drag fills a board of two cells with colours that do not match, so the level is lost and the
// fail screen comes up. The level bar is still shown beneath it, which is why the answer is
// "covered by" and names what lies on top, not "hidden".
TEST(ScenarioRunnerTest, AnElementUnderAnotherIsCovered) {
    const ScenarioResult r = ScenarioRunner::Run(Parse(R"({
      "prefs": {"GainInitialPrize": 0},
      "level": {"board": {"width": 2, "height": 1}, "levelColors": ["Red", "Blue"],
                "preplaced": [{"cell": [0, 0], "colors": ["Red", "Red"]}]},
      "steps": [{"tray": [{"colors": ["Blue"]}]}, {"drag": {"slot": 0, "to": [1, 0]}}, {"settle": true},
                {"tapUI": "InGameUI/LevelBar"}]})"));
    ASSERT_TRUE(r.ran) << r.Text();
    const auto errors = EventsOf(r, "error");
    ASSERT_EQ(errors.size(), 1u) << r.Text();
    EXPECT_THAT(errors[0]["text"].get<std::string>(), HasSubstr("covered by"));
    EXPECT_THAT(errors[0]["text"].get<std::string>(), HasSubstr("FullscreenFail"));
}

// The settings opened and closed give every canvas back, the vibration switch stores its state,
// and the map replays level 2 while the reached level stays.
TEST(ScenarioRunnerTest, SettingsComeAndGoAndTheMapReplaysAnEarlierLevel) {
    const ScenarioResult r =
        ScenarioRunner::RunFile(engine::Resources::ContentDir().parent_path() / "examples" / "settings-and-map.json");
    ASSERT_TRUE(r.ran) << r.Text();
    EXPECT_TRUE(EventsOf(r, "error").empty()) << r.Text();
    const json& open = Snapshot(r, "settings");
    EXPECT_NE(UiAt(open, "SettingsUI/Card/VibrationSwitchRow/VibrationSwitch"), nullptr);
    EXPECT_EQ(UiAt(open, "InGameUI/SettingsButton"), nullptr) << "the settings are in front";
    const json& closed = Snapshot(r, "settings closed");
    EXPECT_EQ(UiAt(closed, "SettingsUI/Card/CloseButton"), nullptr);
    EXPECT_NE(UiAt(closed, "InGameUI/SettingsButton"), nullptr);
    EXPECT_NE(UiAt(closed, "InGameUI/LevelBar/LevelText"), nullptr);
    // The value is read after the settings were closed, so it is the stored state and not just the
    // look of the switch.
    EXPECT_EQ(closed["prefs"]["VibrationState"], 0);

    const json& map = Snapshot(r, "map");
    EXPECT_EQ(map["scene"], "LevelSelectScene");
    // The reached level is 4, so the map opens the levels up to and including 4, and 5 is the
    // first that cannot be pressed.
    EXPECT_TRUE((*UiAt(map, "Level 3/Button"))["interactable"].get<bool>());
    EXPECT_TRUE((*UiAt(map, "Level 4/Button"))["interactable"].get<bool>());
    EXPECT_FALSE((*UiAt(map, "Level 5/Button"))["interactable"].get<bool>()) << "locked";
    const json& again = Snapshot(r, "level 2 again");
    EXPECT_EQ(again["scene"], "TutorialScene2");
    // Replaying sets the current level back to 2 and leaves the reached level at 4, so the map's
    // later levels stay open.
    EXPECT_EQ(again["prefs"]["CurrentLevel"], 2);
    EXPECT_EQ(again["prefs"]["ReachedLevel"], 4);
}

// The first tutorial level: snapshots show the guide and the corners it closes; the hand's presses
// show as ripples; a holder on the centre ends the guide. A level without a guide shows null.
TEST(ScenarioRunnerTest, TheTutorialShowsInSnapshotsAndItsHandsPressesAsRipples) {
    const ScenarioResult r = ScenarioRunner::Run(Parse(R"({
      "seed": 7, "prefs": {"GainInitialPrize": 0}, "level": "Tutorial1",
      "steps": [ {"wait": 1.0}, {"snapshot": "guiding"}, {"drag": {"slot": 0, "to": [2, 2]}}, {"settle": true},
                 {"snapshot": "corner refused"}, {"drag": {"slot": 0, "to": [1, 1]}}, {"settle": true},
                 {"snapshot": "done"} ]})"));
    ASSERT_TRUE(r.ran);
    // The refused drag onto the corner is part of this run, so a cell closed by the guide does not
    // count as an error of the step.
    EXPECT_TRUE(EventsOf(r, "error").empty()) << r.Text();
    const json& guiding = Snapshot(r, "guiding");
    // The order matters twice in this comparison: the corners are an array, and an ordered_json
    // object equals another only if its keys come in the same order.
    EXPECT_EQ(guiding["tutorial"], json::parse(R"({"state": "guiding", "blocked": [[0, 2], [0, 0], [2, 0], [2, 2]]})"));
    for (const auto& c : guiding["board"]["cells"]) {
        // On this 3 × 3 board a corner has both coordinates at 0 or 2. Cell (1, 2) has only one of
        // them there and must stay open.
        const bool corner = (c["x"] == 0 || c["x"] == 2) && (c["y"] == 0 || c["y"] == 2);
        if (corner)
            EXPECT_EQ(c["occupant"], "blocker") << c.dump();
        else
            EXPECT_NE(c["occupant"], "blocker") << c.dump();
    }
    EXPECT_EQ(Snapshot(r, "corner refused")["tutorial"]["state"], "guiding");
    // The holder went back to slot 0 without a move being counted; the next drag takes it from
    // that slot to the centre.
    EXPECT_EQ(Snapshot(r, "corner refused")["level"]["moves"], 0);
    const json& done = Snapshot(r, "done");
    EXPECT_EQ(done["tutorial"], json::parse(R"({"state": "done", "blocked": []})"));
    for (const auto& c : done["board"]["cells"])
        EXPECT_NE(c["occupant"], "blocker") << c.dump();
    // the hand pressed on the first tray slot in its first second, the level playing
    const std::vector<json> ripples = EventsOf(r, "ripple");
    ASSERT_FALSE(ripples.empty());
    EXPECT_TRUE(ripples.front()["x"].is_number());
    // The upper bound stands for the lower half because y is measured upwards from the bottom of
    // the screen.
    EXPECT_LT(ripples.front()["y"].get<double>(), 480.0) << "on the tray, in the lower half of the screen";
    EXPECT_TRUE(EventsOf(r, "toast").empty());

    const ScenarioResult plain = ScenarioRunner::Run(Parse(R"({"level": "Level1", "steps": [{"snapshot": "start"}]})"));
    // The key is present with a null value, so a reader of the result can tell a level without a
    // guide from one whose guide is "done".
    EXPECT_TRUE(Snapshot(plain, "start")["tutorial"].is_null());
}
