// The built program run as a player or a tester runs it: what it prints where, and how it refuses
// what it cannot do.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifndef RINGBOARD_PROGRAM
#error "RINGBOARD_PROGRAM must name the built program"
#endif

namespace {
namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "ringboard-program-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    struct Ran {
        int code = -1;
        std::string out, err;
    };
    // Runs the program from a fresh working directory with these arguments (shell words), without
    // a content variable unless `env` sets one.
    Ran Run(const std::string& args, const std::string& env = "") {
        const std::string command = "cd '" + dir.string() + "' && env -u RINGBOARD_CONTENT_DIR " + env +
                                    " '" + RINGBOARD_PROGRAM + "' " + args + " >out.txt 2>err.txt";
        const int status = std::system(command.c_str());
        Ran ran;
        ran.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        ran.out = ReadAll(dir / "out.txt");
        ran.err = ReadAll(dir / "err.txt");
        return ran;
    }

    fs::path dir;
};

TEST_F(ProgramTest, NumbersOutsideWhatAnOptionAllowsAreRefusedInWords) {
    const std::string attempts = "the number of attempts is a whole number from 1 to 100000";
    const std::string step = "the frame step is a number of seconds from 0.0001 to 1";
    const std::string seed = "the seed is a whole number from -2147483648 to 2147483647";
    const std::string frames = "the number of frames is a whole number from 0 to 100000";
    struct Case {
        std::string args;
        std::string message;
    };
    const Case cases[] = {
        {"autoplay --levels 0", "--levels: " + attempts + ", not '0'"},
        {"autoplay --levels 100001", "--levels: " + attempts + ", not '100001'"},
        {"autoplay --levels 2.5", "--levels: " + attempts + ", not '2.5'"},
        {"autoplay --levels many", "--levels: " + attempts + ", not 'many'"},
        {"autoplay --step 0", "--step: " + step},
        {"autoplay --step -0.5", "--step: " + step},
        {"autoplay --step nan", "--step: " + step + " (the default is 1/60, about 0.0167), not 'nan'"},
        {"autoplay --step inf", "--step: " + step},
        {"autoplay --step 1e-300", "--step: " + step},
        {"autoplay --step 1e400", "--step: " + step},
        {"autoplay --step 2", "--step: " + step},
        {"scenario x.json --step nan", "--step: " + step},
        {"--step 0 autoplay", "--step: " + step},
        {"autoplay --seed 9223372036854775808", "--seed: " + seed + ", not '9223372036854775808'"},
        {"autoplay --seed 99999999999999999999", "--seed: " + seed},
        {"autoplay --seed 2147483648", "--seed: " + seed},
        {"autoplay --seed=-2147483649", "--seed: " + seed},
        {"autoplay --seed 1.5", "--seed: " + seed},
        {"simulate --runs 0", "--runs: the number of runs is a whole number from 1 to 100000, not '0'"},
        {"simulate --jobs 257", "--jobs: the number of jobs is a whole number from 1 to 256, not '257'"},
        {"simulate --levels 5..3", "--levels: the levels are a level number or a range A..B"},
        {"simulate --levels 0..3", "--levels: the levels are a level number or a range A..B"},
        {"simulate --levels 2..31", "levels 2..31 are not among the 30 levels"},
        {"--screenshot x.png --frames 100001", "--frames: " + frames + ", not '100001'"},
        {"--screenshot x.png --frames -1", "--frames: " + frames},
        {"--screenshot x.png --frames 0", "--frames: without --scenario the game runs at least 1 frame"},
        {"autoplay --backend http://example.com/new/v2", "--backend: the backend URL must use https"},
        {"--backend ftp://127.0.0.1/new/v2 autoplay", "--backend: the backend URL must start with https://"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Ran ran = Run(c.args);
        EXPECT_NE(ran.code, 0);
        EXPECT_THAT(ran.err, HasSubstr(c.message));
        EXPECT_THAT(ran.err, Not(HasSubstr("179769313486231570814527423731704356798070567525844996598917")));
        EXPECT_EQ(ran.out, "");
        EXPECT_FALSE(fs::exists(dir / "x.png"));
    }
}

TEST_F(ProgramTest, AutoplayPrintsOneLinePerAttemptAndASummaryAndLogsOnlyToTheErrorStream) {
    const Ran ran = Run("autoplay --levels 2 --seed 3");
    ASSERT_EQ(ran.code, 0) << ran.err;
    const std::vector<std::string> lines = Lines(ran.out);
    ASSERT_EQ(lines.size(), 3u) << ran.out;
    EXPECT_THAT(lines[0], StartsWith("level 1 Tutorial1: "));
    EXPECT_THAT(lines[1], StartsWith("level 2 Tutorial2: "));
    EXPECT_THAT(lines[2], AllOf(StartsWith("2 attempts at 2 levels: "), HasSubstr("(seed 3)")));
    // Information lines only with --verbose; a build without an application id says so once.
    EXPECT_EQ(ran.err, "[error] (Orvo) APP ID empty\n");

    const Ran verbose = Run("autoplay --levels 1 --seed 3 --verbose");
    ASSERT_EQ(verbose.code, 0) << verbose.err;
    EXPECT_EQ(Lines(verbose.out).size(), 2u) << verbose.out;
    EXPECT_THAT(verbose.err, HasSubstr("ringboard: content from "));
    EXPECT_THAT(verbose.err, HasSubstr("Analytics: level start 1"));
    EXPECT_THAT(verbose.out, Not(HasSubstr("Analytics")));
}

TEST_F(ProgramTest, HelpSaysWhatEachNumberCountsAndWhereContentComesFrom) {
    const Ran top = Run("--help");
    EXPECT_EQ(top.code, 0);
    EXPECT_THAT(top.out,
                HasSubstr("frames the game runs before the picture, from 1 to 100000 (default 120)"));
    EXPECT_THAT(top.out, HasSubstr("frames run after its last step, from 0 to 100000 (default 0)"));
    EXPECT_THAT(top.out, HasSubstr("in seconds, from 0.0001 to 1 (default 1/60)"));
    EXPECT_THAT(top.out, HasSubstr("RINGBOARD_CONTENT_DIR"));
    EXPECT_THAT(top.out, HasSubstr("share/ringboard/content"));
    const Ran autoplay = Run("autoplay --help");
    EXPECT_EQ(autoplay.code, 0);
    EXPECT_THAT(autoplay.out, HasSubstr("How many attempts to play, from 1 to 100000 (default 5)"));
    EXPECT_THAT(autoplay.out, HasSubstr("a lost level played again counts again"));
}

TEST_F(ProgramTest, WithoutContentTheProgramSaysWhereItLooked) {
    std::ofstream(dir / "not-content.json") << "{}";
    const Ran ran =
        Run("autoplay --levels 1", "RINGBOARD_CONTENT_DIR=" + (dir / "not-content.json").string());
    EXPECT_EQ(ran.code, 1);
    EXPECT_EQ(ran.out, "");
    EXPECT_THAT(ran.err, HasSubstr("ringboard: no content folder found; looked at:"));
    EXPECT_THAT(ran.err, HasSubstr("RINGBOARD_CONTENT_DIR: " + (dir / "not-content.json").string() +
                                   " (is not a folder)"));
}

TEST_F(ProgramTest, AnExplicitContentFolderIsTheOneUsed) {
    // A copy of the content with one level changed: the bot plays what the named folder holds.
    const fs::path content = dir / "my-content";
    const Ran where = Run("autoplay --levels 1 --verbose");
    ASSERT_EQ(where.code, 0) << where.err;
    const std::string marker = "ringboard: content from ";
    const size_t at = where.err.find(marker);
    ASSERT_NE(at, std::string::npos) << where.err;
    const std::string line =
        where.err.substr(at + marker.size(), where.err.find('\n', at) - at - marker.size());
    const fs::path source = line.substr(0, line.rfind(" ("));
    fs::copy(source, content, fs::copy_options::recursive);
    fs::copy_file(content / "levels" / "Tutorial2.json", content / "levels" / "Tutorial1.json",
                  fs::copy_options::overwrite_existing);

    const Ran ran =
        Run("autoplay --levels 1 --seed 1 --verbose", "RINGBOARD_CONTENT_DIR=" + content.string());
    ASSERT_EQ(ran.code, 0) << ran.err;
    EXPECT_THAT(ran.err, HasSubstr(marker + content.string() + " (RINGBOARD_CONTENT_DIR)"));
    // Tutorial2's goal is 24 rings; the shipped Tutorial1 asks for 12.
    EXPECT_THAT(ran.out, HasSubstr("/24 rings"));
}

// A level parameter file that does not read leaves every level without its parameters: no level
// can be played, and the run says so and fails instead of reporting each level "stuck".
TEST_F(ProgramTest, AutoplayFailsAndSaysWhyWhenNoLevelCanBePlayed) {
    const Ran where = Run("autoplay --levels 1 --verbose");
    ASSERT_EQ(where.code, 0) << where.err;
    const std::string marker = "ringboard: content from ";
    const size_t at = where.err.find(marker);
    ASSERT_NE(at, std::string::npos) << where.err;
    const std::string line = where.err.substr(at + marker.size(), where.err.find('\n', at) - at - marker.size());
    for (const char* broken : {"garbage", "", "[1, 2]", "{\"LevelDataList\": 1e400}"}) {
        const fs::path content = dir / "broken-content";
        fs::remove_all(content);
        fs::copy(line.substr(0, line.rfind(" (")), content, fs::copy_options::recursive);
        std::ofstream(content / "remote" / "LevelRemote.json", std::ios::trunc) << broken;
        const Ran ran = Run("autoplay --levels 3 --seed 1", "RINGBOARD_CONTENT_DIR=" + content.string());
        EXPECT_EQ(ran.code, 1) << broken << "\n" << ran.out << ran.err;
        EXPECT_THAT(ran.out, HasSubstr("level 1 Tutorial1: error (Level index 0 is out of range")) << broken;
        EXPECT_THAT(ran.out, Not(HasSubstr("stuck"))) << broken;
        EXPECT_THAT(ran.err, HasSubstr("ringboard: level Tutorial1 could not be played: Level index 0 is out of "
                                       "range: the level parameters (\"level_remote\") have 0 rows"))
            << broken;
    }
}

// A settings file that cannot be used: the tools play on and say so once on the error stream,
// however many writes are lost.
TEST_F(ProgramTest, ToolsSayOnceThatProgressIsNotBeingSaved) {
    const fs::path data = dir / "data";
    fs::create_directories(data / "settings.sqlite3" / "inside");
    std::ofstream(dir / "play.json") << R"({"level": "Tutorial1", "steps": [{"drag": {"slot": 0, "to": [1, 1]}},
        {"settle": true}, {"drag": {"slot": 1, "to": [1, 1]}}, {"settle": true}, {"drag": {"slot": 2, "to": [2, 0]}},
        {"settle": true}, {"wait": 1}]})";
    for (const std::string command : {"autoplay --levels 2 --seed 1", "scenario play.json"}) {
        const Ran ran = Run(command + " --data-dir '" + data.string() + "'");
        EXPECT_EQ(ran.code, 0) << command << "\n" << ran.err;
        int told = 0;
        for (const std::string& line : Lines(ran.err))
            if (line.starts_with("ringboard: progress is not being saved (the settings file")) ++told;
        EXPECT_EQ(told, 1) << command << "\n" << ran.err;
    }
}

// A data directory that cannot be made (a path through a regular file) or written: each command
// stops at once with the reason and a non-zero exit, instead of hanging or playing on in memory.
TEST_F(ProgramTest, ADataDirectoryThatCannotBeUsedIsRefusedAtOnce) {
    std::ofstream(dir / "file") << "not a directory";
    std::ofstream(dir / "play.json") << R"({"level": "Tutorial1", "steps": [{"wait": 0.1}]})";
    const std::string data = (dir / "file" / "data").string();
    for (const std::string command : {"autoplay --levels 1 --seed 1", "scenario play.json",
                                      "--screenshot shot.png --frames 2"}) {
        // `timeout` ends a hang (the fault this guards against) with 124.
        const Ran ran = Run("--data-dir '" + data + "' " + command, "SDL_VIDEODRIVER=offscreen timeout -s KILL 60");
        EXPECT_EQ(ran.code, 1) << command << "\n" << ran.err;
        EXPECT_THAT(ran.err, HasSubstr("ringboard: the data directory " + data + " cannot be used: Not a directory"))
            << command;
        EXPECT_FALSE(fs::exists(dir / "shot.png")) << command;
    }
}

// The game itself checks the same before its window opens: it refuses to start and says why,
// rather than opening on a board that never fills (or, without a display, letting the bot fail).
TEST_F(ProgramTest, TheGameRefusesToStartWhenNoLevelCanBePlayed) {
    const Ran where = Run("autoplay --levels 1 --verbose");
    ASSERT_EQ(where.code, 0) << where.err;
    const std::string marker = "ringboard: content from ";
    const size_t at = where.err.find(marker);
    ASSERT_NE(at, std::string::npos) << where.err;
    const std::string line = where.err.substr(at + marker.size(), where.err.find('\n', at) - at - marker.size());
    const fs::path content = dir / "broken-content";
    for (const char* broken : {"garbage", "", "[1, 2]", "{\"LevelDataList\": {}}"}) {
        fs::remove_all(content);
        fs::copy(line.substr(0, line.rfind(" (")), content, fs::copy_options::recursive);
        std::ofstream(content / "remote" / "LevelRemote.json", std::ios::trunc) << broken;
        const Ran ran = Run("", "-u DISPLAY -u WAYLAND_DISPLAY RINGBOARD_CONTENT_DIR=" + content.string());
        EXPECT_EQ(ran.code, 1) << broken << "\n" << ran.err;
        EXPECT_EQ(ran.out, "") << broken << ": nothing was played";
        EXPECT_THAT(ran.err, HasSubstr("ringboard: the game cannot start with the content in " + content.string() +
                                       ": none of its "))
            << broken;
        EXPECT_THAT(ran.err, HasSubstr(" levels can be played (the first, Tutorial1: Level index 0 is out of "
                                       "range: the level parameters (\"level_remote\") have 0 rows)\n"))
            << broken;
        EXPECT_THAT(ran.err, Not(HasSubstr("the bot plays instead"))) << broken;
    }
}

#ifdef RINGBOARD_HAS_DESKTOP
TEST_F(ProgramTest, AScreenshotWritesThePictureAndNothingElseOnTheStandardOutput) {
    const Ran ran = Run("--screenshot shot.png --frames 5");
    ASSERT_EQ(ran.code, 0) << ran.err;
    EXPECT_EQ(ran.out, "ringboard: wrote shot.png\n");
    EXPECT_EQ(ran.err, "[error] (Orvo) APP ID empty\n") << "the one line of a build without an application id";
    EXPECT_GT(fs::file_size(dir / "shot.png"), 1000u);
}

TEST_F(ProgramTest, TheGameStartsWithTheAdHooksAndTheStandInServiceOnlyWhenAsked) {
    const Ran plain = Run("--verbose --screenshot plain.png --frames 5");
    ASSERT_EQ(plain.code, 0) << plain.err;
    EXPECT_THAT(plain.err, HasSubstr("Ads: the ad hooks run without an ad service"));
    EXPECT_THAT(plain.err, Not(HasSubstr("stand-in")));
    const Ran simulated = Run("--verbose --ads simulate --screenshot simulated.png --frames 5");
    ASSERT_EQ(simulated.code, 0) << simulated.err;
    EXPECT_THAT(simulated.err, HasSubstr("Ads: the stand-in ad service is attached"));
    EXPECT_THAT(simulated.err, HasSubstr("the stand-in ad service started"));
    // the bot plays with the hooks, never with placeholders it would not close
    const Ran bot = Run("--verbose --ads simulate autoplay --levels 1 --seed 3");
    ASSERT_EQ(bot.code, 0) << bot.err;
    EXPECT_THAT(bot.err, HasSubstr("Ads: the ad hooks run without an ad service"));
    EXPECT_THAT(bot.err, Not(HasSubstr("stand-in")));
}

TEST_F(ProgramTest, ADebugScreenshotShowsThePanelOverThePicture) {
    ASSERT_EQ(Run("--screenshot plain.png --frames 5").code, 0);
    ASSERT_EQ(Run("--screenshot again.png --frames 5").code, 0);
    const Ran ran = Run("--screenshot debug.png --frames 5 --debug");
    ASSERT_EQ(ran.code, 0) << ran.err;
    EXPECT_EQ(ran.err, "[error] (Orvo) APP ID empty\n") << "the one line of a build without an application id";
    EXPECT_EQ(ReadAll(dir / "plain.png"), ReadAll(dir / "again.png")) << "the same command, the same picture";
    EXPECT_NE(ReadAll(dir / "plain.png"), ReadAll(dir / "debug.png")) << "the panel is drawn";

    std::ofstream(dir / "debug.json") << R"({"level": "Level3", "debug": true, "steps": [{"frames": 3}]})";
    std::ofstream(dir / "plain.json") << R"({"level": "Level3", "steps": [{"frames": 3}]})";
    ASSERT_EQ(Run("--screenshot scenario-debug.png --scenario debug.json").code, 0);
    ASSERT_EQ(Run("--screenshot scenario-plain.png --scenario plain.json").code, 0);
    EXPECT_NE(ReadAll(dir / "scenario-plain.png"), ReadAll(dir / "scenario-debug.png"));
}
#endif

TEST_F(ProgramTest, DebugGoesOnlyWithAScreenshot) {
    const Ran ran = Run("--debug");
    EXPECT_NE(ran.code, 0);
    EXPECT_THAT(ran.err, HasSubstr("--debug"));
}

} // namespace
