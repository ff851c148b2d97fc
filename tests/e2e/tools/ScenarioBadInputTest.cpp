// Scenario files as a hostile tester writes them: numbers beyond the double range, nesting tens of
// thousands of levels deep, frame steps that would never end, values no stored setting holds.
// Each is reported as an error, never a crash or a hang.
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/io/Files.h"
#include "tools/qa/ScenarioRunner.h"

namespace {

using Main::Scripts::QA::ScenarioOptions;
using Main::Scripts::QA::ScenarioResult;
using Main::Scripts::QA::ScenarioRunner;
using json = nlohmann::ordered_json;
using ::testing::HasSubstr;

// Collects the texts of one type of event in the order they were reported, and gives an empty list
// when there are none. The document is read as const, where looking up a missing key is undefined,
// so each event must have a "type" and each chosen one a "text".
std::vector<std::string> Texts(const ScenarioResult& r, const std::string& type) {
    std::vector<std::string> out;
    for (const auto& e : r.document["events"])
        if (e["type"] == type) out.push_back(e["text"].get<std::string>());
    return out;
}

// Each test gets a folder of its own and plays its scenarios from a real file, so reading and
// parsing the text are part of what is tested.
class ScenarioBadInputTest : public ::testing::Test {
protected:
    // The test's name in the path keeps tests apart when several processes run them at the same
    // time. An existing folder is not an error.
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("ringboard-bad-scenario-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Each call overwrites the same file. The result is returned by value, so an earlier one stays
    // usable after the next run, which the frame comparison below needs.
    ScenarioResult RunText(const std::string& text, const ScenarioOptions& options = {}) {
        const std::filesystem::path file = dir / "scenario.json";
        EXPECT_TRUE(engine::Files::WriteAllText(file, text));
        return ScenarioRunner::RunFile(file, options);
    }
    std::filesystem::path dir;
};

// A bare member without outer braces: each test adds those and its own fields after a comma. It
// gives the run a small 3 by 3 board to play on.
constexpr const char* kLevel = R"("level": {"board": {"width": 3, "height": 3}})";

TEST_F(ScenarioBadInputTest, NumbersBeyondTheDoubleRangeAreAReadErrorInEveryField) {
    // The largest double is about 1.8e308, so 1e400 fails while the text is being parsed. That is
    // why fields of quite different kinds all give the same error.
    const std::vector<std::string> fields = {R"("seed": 1e400)",
                                             R"("step": 1e400)",
                                             R"("steps": [{"wait": 1e400}])",
                                             R"("prefs": {"PlayerMoney": 1e400})",
                                             R"("prefs": {"PlayerMoney": -1e400})",
                                             R"("remote": [{"key": "prize_remote", "value": 1e400}])"};
    for (const std::string& field : fields) {
        const ScenarioResult r = RunText(std::string("{") + kLevel + ", " + field + "}");
        // Nothing can be played from a file that does not parse. In the tests below, where one
        // field or step is refused, ran stays true.
        EXPECT_FALSE(r.ran) << field;
        const auto errors = Texts(r, "error");
        ASSERT_EQ(errors.size(), 1u) << field << "\n" << r.Text();
        EXPECT_THAT(errors[0], HasSubstr("is not valid JSON: number overflow parsing")) << field;
    }
}

TEST_F(ScenarioBadInputTest, NestingBeyondTheLimitIsRefusedBeforeAnythingWalksIt) {
    const std::string deep = std::string(60000, '[') + std::string(60000, ']'); // 120 KB, 60,000 levels
    // The same deep list is put into five different fields, so the limit has to hold for the whole
    // document and not for one field's reader.
    const std::vector<std::string> places = {
        R"("steps": [{"tray": )" + deep + "}]",
        R"("prefs": {"Nested": )" + deep + "}",
        R"("level": {"board": {"width": 3, "height": 3, "holes": )" + deep + "}}",
        R"("level": {"board": "Square4x4", "levelColors": )" + deep + "}",
        R"("remote": [{"key": "level_remote", "value": )" + deep + "}]",
    };
    for (const std::string& place : places) {
        const ScenarioResult r = RunText("{" + place + "}");
        // The start of the text is enough to name the case. Printing all of it would put 120 KB
        // into the failure message.
        EXPECT_FALSE(r.ran) << place.substr(0, 30);
        const auto errors = Texts(r, "error");
        ASSERT_EQ(errors.size(), 1u) << place.substr(0, 30);
        EXPECT_THAT(errors[0], HasSubstr("lists and objects nest deeper than 64 levels at line 1"))
            << place.substr(0, 30);
    }
}

// A wait or a frame count that would keep a QA run busy for minutes is refused, and nothing of it
// runs; the limits themselves still run.
TEST_F(ScenarioBadInputTest, WaitsAndFrameCountsBeyondAnHourOfPlayAreRefusedWithoutRunningAFrame) {
    struct Case {
        const char* step;  // the frame step of the run
        const char* wait;  // the one step played
        const char* error; // empty: the step runs
        int64_t frames;    // frames it ran
    };
    // Two limits apply: 3600 s of game time and 216000 frames, which is an hour at 60 frames a
    // second. A wait of 21.61 s at a step of 0.0001 is well under an hour but needs 216100 frames,
    // so the second limit refuses it. The accepted ones follow the same sum: 0.5 s at 0.0001 is
    // 5000 frames.
    const Case cases[] = {
        {"1", R"({"wait": 3600.5})", "wait: 3600.5 s is more than 3600 s of game time; no frame runs", 0},
        {"0.0166", R"({"wait": 100000})", "wait: 100000 s is more than 3600 s of game time; no frame runs", 0},
        {"0.0001", R"({"wait": 30})", "wait: 30 s at a step of 0.0001 s is more than 216000 frames; no frame runs", 0},
        {"0.0166", R"({"frames": 216001})",
         "frames: expects a whole number of frames from 0 to 216000, not 216001; no frame runs", 0},
        {"0.0166", R"({"frames": 100000000})",
         "frames: expects a whole number of frames from 0 to 216000, not 100000000; no frame runs", 0},
        {"0.0001", R"({"wait": 21.61})",
         "wait: 21.61 s at a step of 0.0001 s is more than 216000 frames; no frame runs", 0},
        {"1", R"({"wait": 3600})", "", 3600},
        {"0.0001", R"({"wait": 0.5})", "", 5000},
        {"0.0166", R"({"frames": 2000})", "", 2000},
    };
    // Gives the frame number of the snapshot labelled "end", or -1 when there is none.
    auto endFrame = [](const ScenarioResult& r) -> int64_t {
        for (const auto& s : r.document["snapshots"])
            if (s["label"] == "end") return s["frame"].get<int64_t>();
        return -1;
    };
    for (const Case& c : cases) {
        // Adds the step and the wait to each failure message in this round, as the checks below do
        // not name the case themselves.
        SCOPED_TRACE(std::string(c.step) + " " + c.wait);
        const std::string head = std::string("{") + kLevel + R"(, "step": )" + c.step + R"(, "steps": [)";
        // A run with no steps still has an end frame of its own. Taking it away leaves the frames
        // that the one step added.
        const ScenarioResult none = RunText(head + "]}");
        const ScenarioResult r = RunText(head + c.wait + "]}");
        // A refused step does not stop the run: it is reported and skipped, and the run still
        // reaches its end.
        EXPECT_TRUE(r.ran) << r.Text();
        const auto errors = Texts(r, "error");
        if (*c.error) {
            ASSERT_EQ(errors.size(), 1u) << r.Text();
            EXPECT_THAT(errors[0], HasSubstr(c.error));
        } else {
            EXPECT_TRUE(errors.empty()) << r.Text();
        }
        // For a refused step the difference must be 0, so a wait that ran up to the limit and then
        // gave up would fail here.
        EXPECT_EQ(endFrame(r) - endFrame(none), c.frames);
    }
}

TEST_F(ScenarioBadInputTest, AFrameStepOutsideATenThousandthToOneSecondIsRefusedAndSettleEnds) {
    // The cases lie on both sides of the range: 0.00009 just below and 2 above it, 0 and -1 which
    // would not move time forward, and a text in place of a number.
    for (const char* step : {"1e-300", "0.00009", "0", "-1", "2", "\"fast\""}) {
        const ScenarioResult r =
            RunText(std::string("{") + kLevel + R"(, "step": )" + step + R"(, "steps": [{"settle": true}]})");
        EXPECT_TRUE(r.ran) << step;
        const auto errors = Texts(r, "error");
        // Exactly one error also means that settle came to its end on the replacement step without
        // an error of its own.
        ASSERT_EQ(errors.size(), 1u) << step << "\n" << r.Text();
        // The message is checked in two parts because the value found stands between them and
        // differs from case to case.
        EXPECT_THAT(errors[0], HasSubstr("step: expected a number from 0.0001 to 1, found ")) << step;
        EXPECT_THAT(errors[0], HasSubstr("; using 1/60")) << step;
    }
    // the smallest step allowed settles in bounded time
    const ScenarioResult small =
        RunText(std::string("{") + kLevel + R"(, "step": 0.0001, "steps": [{"settle": true}]})");
    EXPECT_TRUE(small.ran);
    EXPECT_TRUE(Texts(small, "error").empty()) << small.Text();
    // a step given by the caller is held to the same range
    ScenarioOptions options;
    // Set through the options this time, with no step in the file. The message has its own
    // wording, since there is no field to name.
    options.step = 1e-300;
    const ScenarioResult given = RunText(std::string("{") + kLevel + R"(, "steps": [{"settle": true}]})", options);
    ASSERT_EQ(Texts(given, "error").size(), 1u) << given.Text();
    EXPECT_THAT(Texts(given, "error")[0], HasSubstr("step must be a number of seconds from 0.0001 to 1"));
}

TEST_F(ScenarioBadInputTest, FieldsOutsideTheirKindsAreErrorsNamingThePath) {
    struct Case {
        const char* field;
        const char* error;
    };
    // These numbers all parse as JSON, so it is the reader of each field that has to catch them.
    // 4294967296 is 2 to the power of 32 and would become 0 if cut to 32 bits, and 1e300 fits a
    // double but not a float. Each message begins with the path of the field or the name of the
    // step.
    const Case cases[] = {
        {R"("seed": 4294967296)",
         "seed: expected a whole number from -2147483648 to 2147483647, found 4294967296; using 0"},
        {R"("seed": 1.5)", "seed: expected a whole number from -2147483648 to 2147483647, found 1.5; using 0"},
        {R"("prefs": {"PlayerMoney": 1e300})", "prefs.PlayerMoney: expected a number within the range of a "
                                               "float (about ±3.4e38), found 1e+300; the key is "
                                               "not stored"},
        {R"("prefs": {"CurrentLevel": 1099511627776})",
         "prefs.CurrentLevel: expected a whole number from -2147483648 to 2147483647, found 1099511627776"},
        {R"("prefs": {"Odd": [1]})", "prefs.Odd: expected a number, a text or true/false, found a list of 1"},
        {R"("steps": [{"wait": 1e300}])", "wait: 1e+300 s is more than 3600 s of game time; no frame runs"},
        {R"("steps": [{"drag": {"slot": 0, "toWorld": [1e300, 0]}}])",
         "drag: \"toWorld\" is [x, z] on the board's plane (numbers within the float range), not [1e+300,0]"},
    };
    for (const Case& c : cases) {
        const ScenarioResult r = RunText(std::string("{") + kLevel + ", " + c.field + "}");
        // Unlike an overflow in the parser, a bad field leaves the rest of the scenario to be
        // played.
        EXPECT_TRUE(r.ran) << c.field;
        const auto errors = Texts(r, "error");
        ASSERT_EQ(errors.size(), 1u) << c.field << "\n" << r.Text();
        EXPECT_THAT(errors[0], HasSubstr(c.error)) << c.field;
    }
}

// A remote value sent as text is parsed when its record is read: beyond the double range it is a
// logged warning, and the game plays on the default record.
TEST_F(ScenarioBadInputTest, ARemoteValueSentAsTextBeyondTheDoubleRangeFallsBackToTheDefaultRecord) {
    // The record is JSON inside a JSON string. To the scenario's parser it is plain text, so the
    // file reads well and the 1e400 is met only when the game parses the record.
    const ScenarioResult r =
        RunText(std::string("{") + kLevel +
                R"(, "remote": [{"key": "level_remote", "value": "{\"SameColorAmountToBlast\": 1e400}"}]})");
    EXPECT_TRUE(r.ran) << r.Text();
    EXPECT_TRUE(Texts(r, "error").empty()) << r.Text();
    bool fellBack = false;
    // Looks for a log line that names the record rather than for its full wording, so rephrasing
    // the warning does not break the test.
    for (const auto& e : r.document["events"])
        if (e["type"] == "log" && e["text"].get<std::string>().find("level_remote") != std::string::npos)
            fellBack = true;
    EXPECT_TRUE(fellBack) << r.Text();
    // Read from the last snapshot, so it is the goal the level was really played with.
    EXPECT_EQ(r.document["snapshots"].back()["level"]["goal"], 12); // row 0 of the default record
}

} // namespace
