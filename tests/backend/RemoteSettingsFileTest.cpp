// The development backend's remote settings file is read as any outside JSON: an error says why,
// never aborts the server; settings that leave a level of the game without its row are said too.
#include <filesystem>
#include <fstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "RemoteSettings.h"

namespace {

using ::testing::HasSubstr;

// Parse must return its error as text for input that could otherwise throw or exhaust the stack,
// since this file is edited by hand while the server runs.
TEST(RemoteSettingsFileTest, NumbersBeyondTheDoubleRangeAndDeepNestingAreReportedNotFatal) {
    struct Case {
        std::string text;
        const char* why;
    };
    // 1e400 lies beyond the largest double, about 1.8e308. The second text opens 60000 lists, far
    // past the limit of 64, which a parser recursing per level might not survive. For "{" only the
    // prefix is compared, as the rest is the parser's own wording.
    const Case cases[] = {
        {R"([{"key": "prize_remote", "value": 1e400}])", "not JSON: number overflow parsing '1e400'"},
        {std::string(60000, '[') + std::string(60000, ']'), "not JSON: lists and objects nest deeper than 64 levels"},
        {"{", "not JSON: "},
    };
    for (const Case& c : cases) {
        OrvoSDK::DataModels::InitResponse answer;
        // The message shows 40 characters of the input at most, because one case is 120000
        // characters long.
        EXPECT_THAT(ringboard::backend::RemoteSettings::Parse(c.text, answer), HasSubstr(c.why))
            << c.text.substr(0, 40);
    }
}

// CheckRows sets the rows that levels read against the length of LevelDataList and returns a text
// for people, empty when each level finds its row.
TEST(RemoteSettingsFileTest, SettingsThatLeaveALevelWithoutItsRowAreSaid) {
    using ringboard::backend::LevelRow;
    using ringboard::backend::RemoteSettings;
    // Rows count from 0, so these three levels need a list of at least three entries.
    const std::vector<LevelRow> levels = {{"Level1", 0}, {"Level2", 1}, {"Level3", 2}};
    // The lambda returns a value, so it has to use EXPECT: a failing ASSERT returns without one
    // and would not compile here.
    auto answer = [](const std::string& text) {
        OrvoSDK::DataModels::InitResponse a;
        EXPECT_EQ(RemoteSettings::Parse(text, a), "") << text;
        return a;
    };
    struct Case {
        std::string text;
        const char* said; // empty: nothing to say
    };
    // Without level_remote, or without a LevelDataList inside it, there is nothing to complain of.
    // With two entries rows 0 and 1 exist, so just Level3, which reads row 2, is named; with an
    // empty list all three are.
    const Case cases[] = {
        {R"([{"key":"level_frequency","value":3}])", ""},
        {R"([{"key":"level_remote","value":{"SameColorAmountToBlast":5}}])", ""},
        {R"([{"key":"level_remote","value":{"LevelDataList":[{},{},{}]}}])", ""},
        {R"([{"key":"level_remote","value":{"LevelDataList":[{},{}]}}])",
         "level_remote has 2 rows: 1 levels read a row beyond them and cannot be played: Level3 (row 2)"},
        {R"([{"key":"level_remote","value":{"LevelDataList":[]}}])", "Level1 (row 0), Level2 (row 1), Level3 (row 2)"},
        {R"([{"key":"level_remote","value":{"LevelDataList":{}}}])", "LevelDataList is not a list"},
        {R"([{"key":"level_remote","value":"[1,2]"}])", "level_remote is not a JSON object"},
    };
    for (const Case& c : cases) {
        std::string said = RemoteSettings::CheckRows(answer(c.text), levels);
        // The empty text needs an exact comparison, because HasSubstr("") matches any string and
        // would hide an unwanted complaint.
        if (*c.said == 0)
            EXPECT_EQ(said, "") << c.text;
        else
            EXPECT_THAT(said, HasSubstr(c.said)) << c.text;
    }
}

TEST(RemoteSettingsFileTest, TheLevelsRowsComeFromTheContentAndALevelWithItsOwnRowNeedsNone) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running side by side out of each other's folder, and the
    // remove_all clears what an earlier run with the same id may have left.
    fs::path content = fs::temp_directory_path() / ("ringboard-rows-" + std::to_string(::getpid()));
    fs::remove_all(content);
    fs::create_directories(content / "levels");
    // Each stream is a temporary that closes its file at the end of the statement, so the contents
    // are on hand before LevelRows reads them.
    std::ofstream(content / "levels" / "Level1.json") << R"({"board":"Square4x4","levelIndex":0})";
    std::ofstream(content / "levels" / "Level2.json") << R"({"board":"Square4x4","levelIndex":4})";
    std::ofstream(content / "levels" / "Level3.json") << R"({"board":"Square4x4","levelIndex":9,"levelData":{}})";
    std::ofstream(content / "levels" / "notes.txt") << "not a level";
    auto rows = ringboard::backend::RemoteSettings::LevelRows(content);
    // Two of four files count: Level3 brings its own levelData and notes.txt is no level. The
    // ASSERT also protects the indexing below.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].level, "Level1");
    EXPECT_EQ(rows[1].level, "Level2");
    // The row is the file's levelIndex as written, not the level's place in the folder.
    EXPECT_EQ(rows[1].row, 4);
    fs::remove_all(content);

    // and every shipped level finds its row in the shipped defaults
    auto shipped = ringboard::backend::RemoteSettings::LevelRows(RINGBOARD_SOURCE_CONTENT);
    // The lower bound lets levels be added freely, and it keeps the last check from passing merely
    // because no level was found.
    EXPECT_GE(shipped.size(), 20u);
    std::ifstream in(fs::path(RINGBOARD_SOURCE_CONTENT) / "remote" / "LevelRemote.json");
    OrvoSDK::DataModels::InitResponse defaults;
    defaults.configs.push_back(
        {"level_remote", std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
    EXPECT_EQ(ringboard::backend::RemoteSettings::CheckRows(defaults, shipped), "");
}

} // namespace
