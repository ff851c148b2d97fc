// The built program run as a player or a tester runs it: what it prints where, and how it refuses
// what it cannot do.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#ifndef RINGBOARD_PROGRAM
#error "RINGBOARD_PROGRAM must name the built program"
#endif
#ifndef RINGBOARD_BACKEND_PROGRAM
#error "RINGBOARD_BACKEND_PROGRAM must name the built backend"
#endif
#ifndef RINGBOARD_SOURCE_DIR
#error "RINGBOARD_SOURCE_DIR must name the source tree"
#endif

namespace {
namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Reads the whole file into a string, byte for byte, so it also serves to compare pictures. A file
// that does not exist reads as "", just like an empty one; a test that compares two files must
// therefore also know that they were written. On a FIFO it returns only when the writer has closed
// its end.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What a build without an application id says: one plain line, no error.
const std::string kAnalyticsOff =
    "ringboard: analytics are off (this build has no application id); to report to a backend, set "
    "RINGBOARD_SDK_APP_ID, RINGBOARD_SDK_APP_SECRET and RINGBOARD_SDK_BASE_URL (or --backend)\n";

// Splits at newlines and drops them. A final newline adds no empty last line: "a\nb\n" gives 2
// lines and "" gives none, so the line counts in the tests are counts of printed lines. Blank
// lines in the middle do count.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Gives each test its own temporary folder as the program's working directory. Run is for commands
// that end by themselves and returns their exit code and both streams; Start, WaitFor and ExitCode
// go together, in this order, for a program that has to be signalled while it is still running.
// Both ways write the same out.txt and err.txt in the folder, so a later run overwrites what an
// earlier one left there.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in place with a unique ending, so it needs a writable
        // buffer that ends with them. The folder is known to `dir` only after the call has
        // succeeded.
        std::string pattern = (fs::temp_directory_path() / "ringboard-program-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    // What one finished run left behind. The code is -1 when no normal exit status was available,
    // which no test accepts as an expected result.
    struct Ran {
        int code = -1;
        std::string out, err;
    };
    // Runs the program from a fresh working directory with these arguments (shell words), without
    // a content variable unless `env` sets one.
    Ran Run(const std::string& args, const std::string& env = "") {
        // `env` lands right after env's own `-u` option, so it can hold assignments, further `-u
        // NAME` options or even a wrapping command such as `timeout`. Run("--help", "COLUMNS=64")
        // becomes: cd '<dir>' && env -u RINGBOARD_CONTENT_DIR COLUMNS=64 '<program>' --help
        // >out.txt 2>err.txt. The paths are quoted, but `args` is not: the shell splits it, and a
        // path with spaces needs its own quotes there.
        const std::string command = "cd '" + dir.string() + "' && env -u RINGBOARD_CONTENT_DIR " + env + " '" +
                                    RINGBOARD_PROGRAM + "' " + args + " >out.txt 2>err.txt";
        // system returns a wait status, not an exit code, so it is decoded with the W macros
        // below. With `&&` the shell's status is that of the program, as long as the cd worked.
        const int status = std::system(command.c_str());
        Ran ran;
        ran.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // The streams are copied into the result now, because the next Run truncates both files.
        ran.out = ReadAll(dir / "out.txt");
        ran.err = ReadAll(dir / "err.txt");
        return ran;
    }

    // Starts the program in the background from the fresh directory, its output in out.txt and
    // err.txt; returns its process id.
    pid_t Start(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
        // No shell stands between the test and the program: the child becomes the program through
        // execv, so the returned id is the program's own and a signal sent to it reaches the
        // program directly. The parent returns here at once; everything below runs in the child.
        const pid_t pid = ::fork();
        if (pid != 0) return pid;
        // _exit, not exit: the child is a copy of the test process and must not run its exit
        // handlers or flush its buffered output a second time. A child that cannot get as far as
        // the program ends with 127, as a shell does for a command it cannot run.
        if (::chdir(dir.c_str()) != 0) ::_exit(127);
        // Opened after the chdir, so the relative names land in the test's folder. The two dup2
        // calls put these files in place of descriptors 1 and 2, which stay in force across execv.
        const int out = ::open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::unsetenv("RINGBOARD_CONTENT_DIR");
        // putenv keeps the pointer instead of copying the text, so the strings have to live until
        // execv; they do, as `env` belongs to the caller's frame, which the child has its own copy
        // of. The content variable is removed before this loop so that an entry here can set it
        // again.
        for (const std::string& e : env)
            ::putenv(const_cast<char*>(e.c_str()));
        // By convention the first argument is the program's own path; the real arguments follow
        // it.
        std::vector<char*> argv{const_cast<char*>(RINGBOARD_PROGRAM)};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        // execv finds the end of the argument list by this null pointer. It returns only when it
        // failed, which is why the line after it is reached just in that case.
        argv.push_back(nullptr);
        ::execv(RINGBOARD_PROGRAM, argv.data());
        ::_exit(127);
    }
    // Waits (at most `seconds`) until the file holds `text`.
    bool WaitFor(const std::string& file, const std::string& text, double seconds) {
        // The steady clock is not moved by changes of the system time, so the limit holds whatever
        // happens to the wall clock.
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            // The file is read from the start on every round, so a text that was only half written
            // at one look is found whole at a later one. A file that does not exist yet reads as
            // "" and simply means another round.
            if (ReadAll(dir / file).find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Time ran out. The process is left running; the caller decides what a missing text means.
        return false;
    }
    // Blocks until the process ends and collects its status, so it is called once per process id.
    // A process killed by a signal gives -1, not 128 plus the signal number: when a test expects
    // 130, the program must have caught the signal and exited by itself.
    static int ExitCode(pid_t pid) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The folder must exist as well: a missing one gives false, and the first check also keeps
    // fs::is_empty from throwing on a path that is not there.
    static bool IsEmptyFolder(const fs::path& p) { return fs::is_directory(p) && fs::is_empty(p); }

    // Absolute path of the test's folder, set in SetUp and removed with everything in it in
    // TearDown. Relative file names in the arguments are resolved against it, so a test finds the
    // output of `--out a.json` at dir / "a.json".
    fs::path dir;
};

TEST_F(ProgramTest, NumbersOutsideWhatAnOptionAllowsAreRefusedInWords) {
    // The sentence for each range is shared by its cases, so the wording has to stay the same
    // whichever wrong value was given.
    const std::string attempts = "the number of attempts is a whole number from 1 to 100000";
    const std::string step = "the frame step is a number of seconds from 0.0001 to 1";
    const std::string seed = "the seed is a whole number from -2147483648 to 2147483647";
    const std::string frames = "the number of frames is a whole number from 0 to 100000";
    // `message` is what must follow "ringboard: " in the error stream. It may be just the
    // beginning of the sentence, since it is looked for as a part of the output.
    struct Case {
        std::string args;
        std::string message;
    };
    // The values sit just outside a limit or defeat a simple conversion. For the attempts, 0 and
    // 100001 are one step beyond 1 to 100000; for the seed, 2147483648 is one more than a 32-bit
    // int holds, 9223372036854775808 one more than a 64-bit one, and twenty nines do not fit even
    // an unsigned 64-bit number. 1e400 is too large for a double, while 1e-300 is a valid positive
    // one and yet below 0.0001. `--frames 0` is inside its range but is refused without a
    // scenario, and 2..31 is a well-formed range that goes past the last level.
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
        {"simulate --levels 2..31", "--levels: levels 2..31 are not among the 30 levels"},
        {"--screenshot x.png --frames 100001", "--frames: " + frames + ", not '100001'"},
        {"--screenshot x.png --frames -1", "--frames: " + frames},
        {"--screenshot x.png --frames 0", "--frames: without --scenario the game runs at least 1 frame"},
        {"autoplay --backend http://example.com/new/v2", "--backend: the backend URL must use https"},
        {"--backend ftp://127.0.0.1/new/v2 autoplay", "--backend: the backend URL must start with https://"},
    };
    for (const Case& c : cases) {
        // Names the arguments in each failure message, since the checks below are the same for all
        // cases.
        SCOPED_TRACE(c.args);
        const Ran ran = Run(c.args);
        // Status 2 is kept for commands that are wrong in themselves; failures while carrying out
        // a valid command give 1 in the tests below.
        EXPECT_EQ(ran.code, 2) << "a usage error";
        EXPECT_THAT(ran.err, HasSubstr("ringboard: " + c.message));
        EXPECT_THAT(ran.err, HasSubstr("Try 'ringboard"));
        EXPECT_THAT(ran.err, Not(HasSubstr("179769313486231570814527423731704356798070567525844996598917")));
        EXPECT_EQ(ran.out, "");
        // Some cases ask for a picture; the refusal has to come before it is written.
        EXPECT_FALSE(fs::exists(dir / "x.png"));
    }
}

TEST_F(ProgramTest, AutoplayPrintsOneLinePerAttemptAndASummaryAndLogsOnlyToTheErrorStream) {
    // `--levels` counts attempts, not different levels. The fixed seed makes the play repeatable,
    // so the expected lines can be written down.
    const Ran ran = Run("autoplay --levels 2 --seed 3");
    ASSERT_EQ(ran.code, 0) << ran.err;
    const std::vector<std::string> lines = Lines(ran.out);
    // Two attempts and the summary make three lines. That the second one names level 2 shows that
    // the bot moved on after its first attempt.
    ASSERT_EQ(lines.size(), 3u) << ran.out;
    EXPECT_THAT(lines[0], StartsWith("level 1 Tutorial1: "));
    EXPECT_THAT(lines[1], StartsWith("level 2 Tutorial2: "));
    EXPECT_THAT(lines[2], AllOf(StartsWith("2 attempts at 2 levels: "), HasSubstr("(seed 3)")));
    // Information lines only with --verbose; a build without an application id says so once,
    // plainly, and how to switch analytics on.
    EXPECT_EQ(ran.err, kAnalyticsOff);

    const Ran verbose = Run("autoplay --levels 1 --seed 3 --verbose");
    ASSERT_EQ(verbose.code, 0) << verbose.err;
    // One attempt and the summary: --verbose adds nothing to the standard output, so a script that
    // reads it gets the same lines with or without the option.
    EXPECT_EQ(Lines(verbose.out).size(), 2u) << verbose.out;
    EXPECT_THAT(verbose.err, HasSubstr("ringboard: content from "));
    EXPECT_THAT(verbose.err, HasSubstr("Analytics: level start 1"));
    EXPECT_THAT(verbose.out, Not(HasSubstr("Analytics")));
}

TEST_F(ProgramTest, HelpSaysWhatEachNumberCountsAndWhereContentComesFrom) {
    // Wide enough that no line is broken: the phrases are looked for whole.
    const Ran top = Run("--help", "COLUMNS=1000");
    EXPECT_EQ(top.code, 0);
    // The lower limit differs by use: a plain screenshot needs at least 1 frame, but after a
    // scenario 0 is allowed, as the scenario's steps have already run the game. The help has to
    // give both, in agreement with the refusals tested above.
    EXPECT_THAT(top.out, HasSubstr("frames the game runs before the picture, from 1 to 100000 (default 120)"));
    EXPECT_THAT(top.out, HasSubstr("frames run after its last step, from 0 to 100000 (default 0)"));
    EXPECT_THAT(top.out, HasSubstr("in seconds, from 0.0001 to 1 (default 1/60)"));
    EXPECT_THAT(top.out, HasSubstr("RINGBOARD_CONTENT_DIR"));
    EXPECT_THAT(top.out, HasSubstr("share/ringboard/content"));
    const Ran autoplay = Run("autoplay --help", "COLUMNS=1000");
    EXPECT_EQ(autoplay.code, 0);
    EXPECT_THAT(autoplay.out, HasSubstr("How many attempts to play, from 1 to 100000 (default 5)"));
    EXPECT_THAT(autoplay.out, HasSubstr("a lost level played again counts again"));
}

TEST_F(ProgramTest, WithoutContentTheProgramSaysWhereItLooked) {
    // The variable names something that exists but is a regular file, so the program must tell
    // "not a folder" apart from "not there".
    std::ofstream(dir / "not-content.json") << "{}";
    const Ran ran = Run("autoplay --levels 1", "RINGBOARD_CONTENT_DIR=" + (dir / "not-content.json").string());
    // The command line itself was fine, so this is 1 and not the 2 of a usage error.
    EXPECT_EQ(ran.code, 1);
    EXPECT_EQ(ran.out, "");
    EXPECT_THAT(ran.err, HasSubstr("ringboard: no content folder found; looked at:"));
    EXPECT_THAT(ran.err,
                HasSubstr("RINGBOARD_CONTENT_DIR: " + (dir / "not-content.json").string() + " (is not a folder)"));
}

TEST_F(ProgramTest, AnExplicitContentFolderIsTheOneUsed) {
    // A copy of the content with one level changed: the bot plays what the named folder holds.
    const fs::path content = dir / "my-content";
    // Run without the variable, the program reports the folder it finds by itself. Reading it from
    // the log spares the test from knowing where the build keeps its content.
    const Ran where = Run("autoplay --levels 1 --verbose");
    ASSERT_EQ(where.code, 0) << where.err;
    const std::string marker = "ringboard: content from ";
    const size_t at = where.err.find(marker);
    ASSERT_NE(at, std::string::npos) << where.err;
    // Takes the rest of the log line after the marker, which is 24 characters long. For
    // "ringboard: content from /opt/content (x)" at position 0 the newline is at 40, so 40 - 0 -
    // 24 = 16 characters remain: "/opt/content (x)".
    const std::string line = where.err.substr(at + marker.size(), where.err.find('\n', at) - at - marker.size());
    // Cuts off the reason in parentheses. The search goes from the end, so a folder whose own name
    // contains " (" keeps its whole path.
    const fs::path source = line.substr(0, line.rfind(" ("));
    fs::copy(source, content, fs::copy_options::recursive);
    // Tutorial1.json already exists in the copy, and without overwrite_existing copy_file would
    // throw. Level 1 keeps its name but now holds Tutorial2's data, which is what the goal in the
    // output reveals.
    fs::copy_file(content / "levels" / "Tutorial2.json", content / "levels" / "Tutorial1.json",
                  fs::copy_options::overwrite_existing);

    const Ran ran = Run("autoplay --levels 1 --seed 1 --verbose", "RINGBOARD_CONTENT_DIR=" + content.string());
    ASSERT_EQ(ran.code, 0) << ran.err;
    // The text in parentheses names the source of the choice, so this checks that the variable
    // decided and not merely that the right folder was found.
    EXPECT_THAT(ran.err, HasSubstr(marker + content.string() + " (RINGBOARD_CONTENT_DIR)"));
    // Tutorial2's goal is 24 rings; the shipped Tutorial1 asks for 12.
    EXPECT_THAT(ran.out, HasSubstr("/24 rings"));
}

// A level parameter file that does not read leaves every level without its parameters: no level
// can be played, and the run says so and fails instead of reporting each level "stuck".
TEST_F(ProgramTest, AutoplayFailsAndSaysWhyWhenNoLevelCanBePlayed) {
    // As in the test above, a first run tells where the content lies, so that a copy of it can be
    // damaged.
    const Ran where = Run("autoplay --levels 1 --verbose");
    ASSERT_EQ(where.code, 0) << where.err;
    const std::string marker = "ringboard: content from ";
    const size_t at = where.err.find(marker);
    ASSERT_NE(at, std::string::npos) << where.err;
    const std::string line = where.err.substr(at + marker.size(), where.err.find('\n', at) - at - marker.size());
    // Four ways to be unusable: no JSON at all, an empty file, valid JSON of the wrong shape, and
    // a number too large for a double. All must lead to the same message.
    for (const char* broken : {"garbage", "", "[1, 2]", "{\"LevelDataList\": 1e400}"}) {
        const fs::path content = dir / "broken-content";
        // Each round starts from a fresh copy, so nothing of the previous round remains. In the
        // first round there is nothing to remove, which is no error for remove_all.
        fs::remove_all(content);
        fs::copy(line.substr(0, line.rfind(" (")), content, fs::copy_options::recursive);
        // The stream is a temporary: it is closed at the end of this statement, so the file is
        // complete before the program starts.
        std::ofstream(content / "remote" / "LevelRemote.json", std::ios::trunc) << broken;
        const Ran ran = Run("autoplay --levels 3 --seed 1", "RINGBOARD_CONTENT_DIR=" + content.string());
        EXPECT_EQ(ran.code, 1) << broken << "\n" << ran.out << ran.err;
        // The index counts from 0 and the level number from 1, so level 1 is reported with index
        // 0. With 0 rows even that first index is out of range.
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
    // A folder stands where the settings file belongs, so it cannot be opened as a database. The
    // entry inside keeps it from being removed as an empty folder and replaced.
    fs::create_directories(data / "settings.sqlite3" / "inside");
    std::ofstream(dir / "play.json") << R"({"level": "Tutorial1", "steps": [{"drag": {"slot": 0, "to": [1, 1]}},
        {"settle": true}, {"drag": {"slot": 1, "to": [1, 1]}}, {"settle": true}, {"drag": {"slot": 2, "to": [2, 0]}},
        {"settle": true}, {"wait": 1}]})";
    // Both commands must still end with 0: losing the progress is worth a warning, but it is not a
    // failure of the run.
    for (const std::string command : {"autoplay --levels 2 --seed 1", "scenario play.json"}) {
        const Ran ran = Run(command + " --data-dir '" + data.string() + "'");
        EXPECT_EQ(ran.code, 0) << command << "\n" << ran.err;
        int told = 0;
        // Counts lines by their beginning, so a repeated message fails the test even if the
        // details after it differ.
        for (const std::string& line : Lines(ran.err))
            if (line.starts_with("ringboard: progress is not being saved (the settings file")) ++told;
        EXPECT_EQ(told, 1) << command << "\n" << ran.err;
    }
}

// A data directory that cannot be made (a path through a regular file) or written: each command
// stops at once with the reason and a non-zero exit, instead of hanging or playing on in memory.
TEST_F(ProgramTest, ADataDirectoryThatCannotBeUsedIsRefusedAtOnce) {
    // A path that leads through a regular file fails for every user, also for root, whom missing
    // permissions would not stop. That makes the expected "Not a directory" the same wherever the
    // test runs.
    std::ofstream(dir / "file") << "not a directory";
    std::ofstream(dir / "play.json") << R"({"level": "Tutorial1", "steps": [{"wait": 0.1}]})";
    const std::string data = (dir / "file" / "data").string();
    for (const std::string command :
         {"autoplay --levels 1 --seed 1", "scenario play.json", "--screenshot shot.png --frames 2"}) {
        // `timeout` ends a hang (the fault this guards against) with 124.
        const Ran ran = Run("--data-dir '" + data + "' " + command, "SDL_VIDEODRIVER=offscreen timeout -s KILL 60");
        // Status 1, not 2: the option is well formed, and only using the directory failed.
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
    // Here the last case is valid JSON with an object as the list: the file parses, yet yields no
    // level parameters.
    for (const char* broken : {"garbage", "", "[1, 2]", "{\"LevelDataList\": {}}"}) {
        fs::remove_all(content);
        fs::copy(line.substr(0, line.rfind(" (")), content, fs::copy_options::recursive);
        std::ofstream(content / "remote" / "LevelRemote.json", std::ios::trunc) << broken;
        // Without arguments the program starts the window's game. The display variables are
        // removed as well, so the message about the content also proves the order of the checks:
        // had the window come first, the error would be about the display.
        const Ran ran = Run("", "-u DISPLAY -u WAYLAND_DISPLAY RINGBOARD_CONTENT_DIR=" + content.string());
        EXPECT_EQ(ran.code, 1) << broken << "\n" << ran.err;
        EXPECT_EQ(ran.out, "") << broken << ": nothing was played";
        // The message is checked in two halves, leaving out the number of levels between them, so
        // that adding levels to the content does not break this test.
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
    EXPECT_EQ(ran.err, kAnalyticsOff) << "the one line of a build without an application id";
    // A lower bound only, to catch an empty or cut-off picture; the exact size depends on what is
    // drawn.
    EXPECT_GT(fs::file_size(dir / "shot.png"), 1000u);
}

TEST_F(ProgramTest, TheGameStartsWithTheAdHooksAndTheStandInServiceOnlyWhenAsked) {
    // The lines about ads are information, so --verbose is needed to see which service was
    // attached.
    const Ran plain = Run("--verbose --screenshot plain.png --frames 5");
    ASSERT_EQ(plain.code, 0) << plain.err;
    EXPECT_THAT(plain.err, HasSubstr("Ads: the ad hooks run without an ad service"));
    EXPECT_THAT(plain.err, Not(HasSubstr("stand-in")));
    const Ran simulated = Run("--verbose --ads simulate --screenshot simulated.png --frames 5");
    ASSERT_EQ(simulated.code, 0) << simulated.err;
    EXPECT_THAT(simulated.err, HasSubstr("Ads: the stand-in ad service is attached"));
    EXPECT_THAT(simulated.err, HasSubstr("the stand-in ad service started"));
    // the bot plays with the hooks, never with placeholders it would not close (--ads is refused
    // there: UsageErrorsExitTwoWithTheProgramsNameAndAHint)
    const Ran bot = Run("--verbose autoplay --levels 1 --seed 3");
    ASSERT_EQ(bot.code, 0) << bot.err;
    EXPECT_THAT(bot.err, HasSubstr("Ads: the ad hooks run without an ad service"));
    EXPECT_THAT(bot.err, Not(HasSubstr("stand-in")));
}

TEST_F(ProgramTest, ADebugScreenshotShowsThePanelOverThePicture) {
    // The same picture is taken twice first. Only if equal commands give equal bytes does a
    // difference to the debug picture prove that the panel was drawn.
    ASSERT_EQ(Run("--screenshot plain.png --frames 5").code, 0);
    ASSERT_EQ(Run("--screenshot again.png --frames 5").code, 0);
    const Ran ran = Run("--screenshot debug.png --frames 5 --debug");
    ASSERT_EQ(ran.code, 0) << ran.err;
    EXPECT_EQ(ran.err, kAnalyticsOff) << "the one line of a build without an application id";
    EXPECT_EQ(ReadAll(dir / "plain.png"), ReadAll(dir / "again.png")) << "the same command, the same picture";
    EXPECT_NE(ReadAll(dir / "plain.png"), ReadAll(dir / "debug.png")) << "the panel is drawn";

    // In a scenario the panel is switched on by the file instead of the option. The two scripts
    // differ in nothing but "debug", so any difference between the pictures comes from it.
    std::ofstream(dir / "debug.json") << R"({"level": "Level3", "debug": true, "steps": [{"frames": 3}]})";
    std::ofstream(dir / "plain.json") << R"({"level": "Level3", "steps": [{"frames": 3}]})";
    ASSERT_EQ(Run("--screenshot scenario-debug.png --scenario debug.json").code, 0);
    ASSERT_EQ(Run("--screenshot scenario-plain.png --scenario plain.json").code, 0);
    EXPECT_NE(ReadAll(dir / "scenario-plain.png"), ReadAll(dir / "scenario-debug.png"));
}
#endif

TEST_F(ProgramTest, DebugGoesOnlyWithAScreenshot) {
    // Refused as a wrong command before any game starts, so this needs no display.
    const Ran ran = Run("--debug");
    EXPECT_EQ(ran.code, 2);
    EXPECT_THAT(ran.err, HasSubstr("--debug"));
}

TEST_F(ProgramTest, BothProgramsSayTheirVersion) {
    const Ran game = Run("--version");
    EXPECT_EQ(game.code, 0);
    // Two or three numbers are accepted, and the whole output has to match, so nothing may stand
    // before or after the version.
    EXPECT_THAT(game.out, ::testing::MatchesRegex("ringboard [0-9]+\\.[0-9]+(\\.[0-9]+)?\n"));
    EXPECT_EQ(game.err, "");
    // Run is tied to the game's program, so the backend gets its own command line. It overwrites
    // out.txt, but the game's output is already held in `game`.
    const std::string backend =
        "cd '" + dir.string() + "' && '" + RINGBOARD_BACKEND_PROGRAM + "' --version >out.txt 2>err.txt";
    const int status = std::system(backend.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    // Both programs must have the same version. From "ringboard 1.2.3\n" the part after the first
    // space, "1.2.3\n", is kept and expected after the backend's name.
    EXPECT_EQ(ReadAll(dir / "out.txt"), "ringboard-backend " + game.out.substr(game.out.find(' ') + 1));
    EXPECT_FALSE(fs::exists(dir / "ringboard-backend.sqlite3")) << "it stores nothing";
}

// Every word the program does not take is refused the same way: its name, what is wrong, a
// pointer to the help, exit status 2, nothing run.
TEST_F(ProgramTest, UsageErrorsExitTwoWithTheProgramsNameAndAHint) {
    // `help` begins with a space when a command is named: " autoplay" gives "Try 'ringboard
    // autoplay --help'", and "" gives "Try 'ringboard --help'".
    struct Case {
        std::string args;
        std::string message;
        std::string help; // the command whose help is pointed to
    };
    // Besides unknown words and missing values, the table holds options that are valid elsewhere
    // but mean nothing for the given command. They are refused rather than ignored, and some stand
    // before the command and some after it, so the position must not matter. At most one output
    // can go to "-", because two formats mixed in one stream could not be read back.
    const Case cases[] = {
        {"--no-such-option", "ringboard: The following argument was not expected: --no-such-option", ""},
        {"autoplay --no-such-option", "The following argument was not expected: --no-such-option", " autoplay"},
        {"autoplay now", "The following argument was not expected: now", " autoplay"},
        {"scenario", "FILE is required", " scenario"},
        {"autoplay --levels", "--levels", " autoplay"},
        {"--frames 5", "--frames requires --screenshot", ""},
        {"autoplay --msaa 4", "ringboard: --msaa: autoplay draws nothing", " autoplay"},
        {"--msaa 4 scenario play.json", "ringboard: --msaa: scenario draws nothing", " scenario"},
        {"simulate --no-edge-filter", "ringboard: --no-edge-filter: simulate draws nothing", " simulate"},
        {"autoplay --ads simulate", "ringboard: --ads: the bot always plays without an ad service", " autoplay"},
        {"--ads simulate simulate", "ringboard: --ads: the bot always plays without an ad service", " simulate"},
        {"simulate --data-dir d", "ringboard: --data-dir: simulate keeps nothing", " simulate"},
        {"--step 0.1", "ringboard: --step: the window's game follows the real clock", ""},
        {"scenario play.json --screenshot x.png", "ringboard: --screenshot goes without a command", " scenario"},
        {"--screenshot x.png autoplay", "ringboard: --screenshot goes without a command", " autoplay"},
        {"simulate --json - --csv -",
         "ringboard: only one of --plot, --json and --csv can go to the standard output", " simulate"},
        {"simulate --plot - --json -", "ringboard: only one of --plot, --json and --csv", " simulate"},
        {"simulate --levels 2..31", "ringboard: --levels: levels 2..31 are not among the 30 levels", " simulate"},
    };
    // The scenario exists and is valid, so the cases that name it can fail only because of their
    // options.
    std::ofstream(dir / "play.json") << R"({"level": "Tutorial1", "steps": [{"frames": 1}]})";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Ran ran = Run(c.args);
        EXPECT_EQ(ran.code, 2);
        EXPECT_EQ(ran.out, "");
        EXPECT_THAT(ran.err, StartsWith("ringboard: "));
        EXPECT_THAT(ran.err, HasSubstr(c.message));
        // Matched at the very end, so the hint is the last thing printed and belongs to the
        // command that was used.
        EXPECT_THAT(ran.err, ::testing::EndsWith("\nTry 'ringboard" + c.help + " --help' for more information.\n"));
        EXPECT_FALSE(fs::exists(dir / "x.png"));
        EXPECT_FALSE(fs::exists(dir / "d"));
    }
}

// The options of the window and of pictures are read wherever they stand, like the common ones.
TEST_F(ProgramTest, OptionsAreTakenBeforeOrAfterTheCommand) {
    std::ofstream(dir / "play.json") << R"({"level": "Tutorial1", "steps": [{"frames": 3}]})";
    // The two command lines hold the same options with the same values and differ only in their
    // order and in the output's name.
    const Ran before = Run("--ads simulate --seed 4 scenario play.json --out before.json");
    ASSERT_EQ(before.code, 0) << before.err;
    const Ran after = Run("scenario play.json --out after.json --seed 4 --ads simulate");
    ASSERT_EQ(after.code, 0) << after.err;
    EXPECT_EQ(ReadAll(dir / "before.json"), ReadAll(dir / "after.json"));
    // Two missing files would also compare equal, as both read as ""; this makes sure there was a
    // result to compare.
    EXPECT_NE(ReadAll(dir / "before.json"), "");
#ifdef RINGBOARD_HAS_DESKTOP
    ASSERT_EQ(Run("--msaa 2 --no-edge-filter --screenshot a.png --frames 3").code, 0);
    ASSERT_EQ(Run("--frames 3 --screenshot b.png --no-edge-filter --msaa 2").code, 0);
    EXPECT_EQ(ReadAll(dir / "a.png"), ReadAll(dir / "b.png"));
#endif
}

TEST_F(ProgramTest, HelpIsWrappedToTheTerminalNamesTheProgramAndListsEveryVariableItReads) {
    // The names carry a trailing space so that the empty one fits too: "" gives "Usage: ringboard
    // [OPTIONS]" and "autoplay " gives "Usage: ringboard autoplay [OPTIONS]".
    for (const std::string command : {"", "autoplay ", "scenario ", "simulate "}) {
        SCOPED_TRACE(command);
        const Ran ran = Run(command + "--help", "COLUMNS=64");
        ASSERT_EQ(ran.code, 0);
        EXPECT_THAT(ran.out, HasSubstr("Usage: ringboard " + command + "[OPTIONS]"));
        // The usage line shows the plain name, not the path the program was started with.
        EXPECT_THAT(ran.out, Not(HasSubstr(RINGBOARD_PROGRAM)));
        for (const std::string& line : Lines(ran.out))
            EXPECT_LE(line.size(), 64u) << line;
    }
    const Ran narrow = Run("--help", "COLUMNS=64");
    // A broken option's help goes on under its description.
    EXPECT_THAT(narrow.out, HasSubstr("  --seed INT                Seeds the engine's random source, so\n"
                                      "                            a run can be repeated exactly: a"));
    // At 200 columns the same description stays on one line, so the break seen above comes from
    // the terminal's width and is not part of the text.
    const Ran wide = Run("--help", "COLUMNS=200");
    EXPECT_NE(wide.out.find("Seeds the engine's random source, so a run can be repeated exactly: a whole number"),
              std::string::npos);

    // Every variable the game's code reads is in the help's ENVIRONMENT section.
    const std::string environment = narrow.out.substr(narrow.out.find("\nENVIRONMENT\n"));
    ASSERT_NE(narrow.out.find("\nENVIRONMENT\n"), std::string::npos);
    // A set, because the same variable can be read in several places and needs to be listed only
    // once.
    std::set<std::string> read;
    // Finds the names in the source text in two forms: as the argument of a call, where
    // getenv("HOME") puts HOME into group 1, and as a constant, where Variable = "HOME" puts it
    // into group 2. Code that gets a name in some other way is not found, so new code should keep
    // to these forms for this test to cover it.
    const std::regex getenv(R"re((?:getenv|Env)\("([A-Z_]+)"\)|Variable = "([A-Z_]+)")re");
    for (const char* folder : {"src", "apps/ringboard"}) {
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(RINGBOARD_SOURCE_DIR) / folder)) {
            if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
            // a browser has no environment (measured inside the tree: the checkout's own folder may be named web)
            if (fs::relative(entry.path(), RINGBOARD_SOURCE_DIR).string().starts_with("src/devices/web/"))
                continue;
            // The match iterators point into this string, so it has to be a named variable that
            // outlives the loop.
            const std::string text = ReadAll(entry.path());
            // Each match fills exactly one of the two groups; the one that took part gives the
            // name. The default-constructed `end` marks the end of the matches.
            for (std::sregex_iterator m(text.begin(), text.end(), getenv), end; m != end; ++m)
                read.insert((*m)[1].matched ? (*m)[1].str() : (*m)[2].str());
        }
    }
    // Without this, a pattern that stopped matching would leave the set empty and the loop below
    // would pass without checking anything.
    EXPECT_GE(read.size(), 10u) << "the search finds the program's variables";
    for (const std::string& variable : read)
        EXPECT_THAT(environment, HasSubstr(variable));
    EXPECT_THAT(narrow.out, HasSubstr("\nEXIT STATUS\n"));
}

// The manual page is written by hand: every option of every command's help stands in it, and
// every variable of the help's ENVIRONMENT section.
TEST_F(ProgramTest, TheManualPageHasEveryOptionAndVariable) {
    const std::string page = ReadAll(fs::path(RINGBOARD_SOURCE_DIR) / "packaging" / "ringboard.6");
    // Stops here if the page was not read: a missing file gives "", and every option would then be
    // reported as missing.
    ASSERT_THAT(page, HasSubstr(".TH RINGBOARD 6"));
    // Hyphens are written as "\-" in the page's source, so "--data-dir" has to be looked for as
    // "\-\-data\-dir".
    auto roff = [](std::string text) {
        std::string out;
        for (char c : text)
            out += c == '-' ? std::string("\\-") : std::string(1, c);
        return out;
    };
    // Takes the option a help line begins with: "  --seed INT  ..." gives "--seed", and "
    // -h,--help ..." gives "--help". Being tied to the start of the line, it passes over options
    // that a description merely mentions.
    const std::regex option(R"re(^  (?:-h,)?(--[a-z-]+))re");
    int options = 0;
    for (const std::string command : {"", "autoplay ", "scenario ", "simulate "}) {
        const Ran help = Run(command + "--help", "COLUMNS=1000");
        ASSERT_EQ(help.code, 0);
        for (const std::string& line : Lines(help.out)) {
            std::smatch m;
            if (!std::regex_search(line, m, option)) continue;
            ++options;
            EXPECT_THAT(page, HasSubstr(roff(m[1].str()))) << command << m[1].str();
        }
    }
    // Counts over all four helps, so an option listed in several counts several times. The limit
    // is there to notice a change of the help's layout that makes the pattern miss its lines.
    EXPECT_GT(options, 20);
    const Ran help = Run("--help", "COLUMNS=1000");
    const std::string environment = help.out.substr(help.out.find("\nENVIRONMENT\n"));
    // Words of at least four capitals or underscores, so a value type like INT is not taken for a
    // variable, while any longer word in capitals is.
    const std::regex variable(R"re(\b([A-Z][A-Z_]{3,})\b)re");
    for (std::sregex_iterator m(environment.begin(), environment.end(), variable), end; m != end; ++m) {
        // The text runs from the ENVIRONMENT heading to the end of the help, so it also contains
        // the headings themselves, which are no variables.
        if ((*m)[1].str() == "ENVIRONMENT" || (*m)[1].str() == "EXIT" || (*m)[1].str() == "STATUS") continue;
        EXPECT_THAT(page, HasSubstr(roff((*m)[1].str()))) << (*m)[1].str();
    }
}

TEST_F(ProgramTest, WithoutADisplayTheWindowSaysSoAndFails) {
    // Two ways to have no window: no display named at all, and SDL's dummy driver, which shows
    // nothing although DISPLAY is set. The second shows that the variable alone is not taken as
    // proof of a display.
    for (const std::string env : {"-u DISPLAY -u WAYLAND_DISPLAY", "SDL_VIDEODRIVER=dummy DISPLAY=:0"}) {
        SCOPED_TRACE(env);
        const Ran ran = Run("", env);
        EXPECT_EQ(ran.code, 1);
        EXPECT_EQ(ran.out, "") << "the bot does not play instead";
        EXPECT_THAT(ran.err, HasSubstr("ringboard: no window can be opened: "));
        // The message must also name what does work without a display.
        EXPECT_THAT(ran.err, HasSubstr("'ringboard --screenshot FILE.png'"));
    }
}

// A wrong or unreachable backend is said once, plainly, without --verbose; the run goes on.
TEST_F(ProgramTest, AnUnreachableBackendIsSaidOnce) {
    // The address stays on this machine, and the test relies on nothing listening at port 9. Plain
    // http is accepted here, while the table of refusals above shows it refused for another host.
    // The id and the secret switch analytics on, so the usual line about analytics being off does
    // not appear.
    const Ran ran = Run("autoplay --levels 2 --seed 1 --backend http://127.0.0.1:9/new/v2",
                        "RINGBOARD_SDK_APP_ID=dev RINGBOARD_SDK_APP_SECRET=dev-secret");
    ASSERT_EQ(ran.code, 0) << ran.err;
    // The whole error stream is compared, not searched: a second warning after the second attempt
    // would fail the test.
    EXPECT_EQ(ran.err, "[warning] (Orvo) the analytics backend at http://127.0.0.1:9/new/v2 cannot be reached "
                       "(--verbose shows why); the records are kept and sent at a later start\n");
    // Two attempts and the summary, as in a run without a backend.
    EXPECT_EQ(Lines(ran.out).size(), 3u);
}

TEST_F(ProgramTest, ADashWritesToTheStandardOutput) {
    std::ofstream(dir / "play.json") << R"({"level": "Tutorial1", "steps": [{"frames": 3}]})";
    const Ran scenario = Run("scenario play.json --out -");
    ASSERT_EQ(scenario.code, 0) << scenario.err;
    // parse throws on anything around the JSON, so this also proves that no other line went to the
    // standard output.
    EXPECT_TRUE(nlohmann::json::parse(scenario.out).contains("events"));

    const Ran autoplay = Run("autoplay --levels 2 --seed 3 --json -");
    ASSERT_EQ(autoplay.code, 0) << autoplay.err;
    const nlohmann::json played = nlohmann::json::parse(autoplay.out); // the JSON and nothing else
    EXPECT_EQ(played["seed"], 3);
    ASSERT_EQ(played["attempts"].size(), 2u);
    EXPECT_EQ(played["attempts"][0]["level"], "Tutorial1");
    EXPECT_EQ(played["attempts"][1]["number"], 2);
    EXPECT_FALSE(played["stopped"].get<bool>());

    // The same run with a named file, to compare its JSON with the one from the standard output.
    const Ran lines = Run("autoplay --levels 2 --seed 3 --json played.json");
    ASSERT_EQ(lines.code, 0) << lines.err;
    EXPECT_THAT(lines.out, StartsWith("level 1 Tutorial1: ")) << "a file leaves the lines on the standard output";
    nlohmann::json again = nlohmann::json::parse(ReadAll(dir / "played.json"))["attempts"];
    nlohmann::json first = played["attempts"];
    // Works through pointers so that both documents are changed in place. The time an attempt took
    // differs from run to run and has to go before the two can be equal.
    for (nlohmann::json* attempts : {&again, &first})
        for (nlohmann::json& a : *attempts)
            a.erase("realMilliseconds"); // the real clock's
    EXPECT_EQ(again, first);

    const Ran json = Run("simulate --levels 1..2 --runs 2 --jobs 2 --json -");
    ASSERT_EQ(json.code, 0) << json.err;
    const nlohmann::json table = nlohmann::json::parse(json.out);
    ASSERT_EQ(table["levels"].size(), 2u);
    EXPECT_EQ(table["levels"][1]["name"], "Tutorial2");
    EXPECT_EQ(table["levels"][0]["runs"], 2);
    // Two levels with 2 runs each: 2 * 2 = 4.
    EXPECT_EQ(table["runsPlayed"], 4);
    // Two outputs at once are allowed as long as just one goes to the standard output; the JSON
    // goes to a file here.
    const Ran csv = Run("simulate --levels 1..2 --runs 2 --jobs 2 --csv - --json table.json");
    ASSERT_EQ(csv.code, 0) << csv.err;
    const std::vector<std::string> rows = Lines(csv.out);
    // A heading and one row for each of the two levels, so rows[2] is level 2.
    ASSERT_EQ(rows.size(), 3u) << csv.out;
    EXPECT_THAT(rows[0], StartsWith("number,name,runs,won,"));
    EXPECT_THAT(rows[2], StartsWith("2,Tutorial2,2,"));
    // Neither command names a seed, so both use the default one. That the tables agree also shows
    // that sharing the runs between two jobs does not affect the result.
    EXPECT_EQ(nlohmann::json::parse(ReadAll(dir / "table.json"))["levels"], table["levels"]) << "same seed, same table";
#ifdef RINGBOARD_HAS_DESKTOP
    const Ran shot = Run("--screenshot - --frames 3");
    ASSERT_EQ(shot.code, 0) << shot.err;
    // The first eight bytes of every PNG file. The length is given explicitly, so the comparison
    // covers exactly these eight.
    EXPECT_EQ(shot.out.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << "the picture, and no 'wrote' line";
#endif
}

// A FIFO, a device, a link: written where they are, never replaced by a file.
TEST_F(ProgramTest, OutputsThatAreNoRegularFileAreWrittenInPlace) {
    std::ofstream(dir / "play.json") << R"({"level": "Tutorial1", "steps": [{"frames": 3}]})";
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    // The reader has to run beside the program: opening a FIFO for writing waits until someone
    // opens it for reading, and ReadAll ends only when the program has closed it.
    std::thread reader([this] { std::ofstream(dir / "from-fifo.json") << ReadAll(dir / "fifo"); });
    const Ran fifo = Run("scenario play.json --out fifo");
    // Joined before the first ASSERT, which may leave the test: destroying a thread that has not
    // been joined ends the whole process. After the join, from-fifo.json is complete too.
    reader.join();
    ASSERT_EQ(fifo.code, 0) << fifo.err;
    struct stat st {};
    // lstat looks at the entry itself and does not follow a link, so a FIFO replaced by anything
    // else would show.
    ASSERT_EQ(::lstat((dir / "fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(nlohmann::json::parse(ReadAll(dir / "from-fifo.json")).contains("events"));

    std::ofstream(dir / "real.json") << "old";
    // The target is relative and is resolved from the link's own folder. It starts with the text
    // "old", so the check below can tell that the write went through the link.
    fs::create_symlink("real.json", dir / "link.json");
    const Ran link = Run("scenario play.json --out link.json");
    ASSERT_EQ(link.code, 0) << link.err;
    EXPECT_TRUE(fs::is_symlink(dir / "link.json"));
    EXPECT_TRUE(nlohmann::json::parse(ReadAll(dir / "real.json")).contains("events"));

    // A full device: the write fails with the system's reason, and the device stays a device.
    const Ran full = Run("scenario play.json --out /dev/full");
    // Every write to /dev/full fails as on a full disk, which makes this error easy to produce at
    // will.
    EXPECT_EQ(full.code, 1);
    EXPECT_THAT(full.err, HasSubstr("ringboard: cannot write /dev/full: No space left on device"));
    // Writing to a new file and renaming it over the target would leave a regular file here if the
    // user had the right to do so; a character device must still be found.
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(ProgramTest, AWriteThatFailsExitsWithTheReason) {
    std::ofstream(dir / "play.json") << R"({"level": "Tutorial1", "steps": [{"frames": 3}]})";
    // The program does not create missing folders for its output; it reports the full name as
    // given and the system's reason.
    const Ran missing = Run("scenario play.json --out no/such/folder/result.json");
    EXPECT_EQ(missing.code, 1);
    EXPECT_THAT(missing.err, HasSubstr("ringboard: cannot write no/such/folder/result.json: No such file or directory"));
    const Ran plot = Run("simulate --levels 1 --runs 1 --plot /dev/full");
    EXPECT_EQ(plot.code, 1);
    EXPECT_THAT(plot.err, HasSubstr("cannot write /dev/full: No space left on device"));
    // A full standard output.
    const std::string command = "cd '" + dir.string() + "' && env -u RINGBOARD_CONTENT_DIR '" + RINGBOARD_PROGRAM +
                                "' autoplay --levels 1 --seed 1 >/dev/full 2>err.txt";
    // Run always sends the standard output to out.txt, so this command is put together by hand to
    // send it to /dev/full.
    const int status = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
    EXPECT_THAT(ReadAll(dir / "err.txt"),
                HasSubstr("ringboard: cannot write the standard output: No space left on device"));
}

// Ctrl-C or SIGTERM in the middle of a long run: what was played is summed up, the temporary
// folders are gone, the exit status is 130.
TEST_F(ProgramTest, AStoppedAutoplaySumsUpWhatItPlayedAndLeavesNothingBehind) {
    // With TMPDIR pointing here, the temporary folders the program makes are kept apart from those
    // of other processes, and what it leaves behind can be seen at the end.
    fs::create_directories(dir / "tmp");
    const std::string tmp = "TMPDIR=" + (dir / "tmp").string();
    // The largest number of attempts allowed, so the run is still going when the signal comes.
    const pid_t pid = Start({"autoplay", "--levels", "100000", "--seed", "1"}, {tmp});
    // Waiting for a line of level 2 makes sure that something has been played, so the summary has
    // attempts to count.
    ASSERT_TRUE(WaitFor("out.txt", "level 2 ", 60)) << ReadAll(dir / "err.txt");
    ::kill(pid, SIGINT);
    EXPECT_EQ(ExitCode(pid), 130);
    const std::vector<std::string> lines = Lines(ReadAll(dir / "out.txt"));
    // At least the line of level 1, the line of level 2 and the summary.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_THAT(lines.back(), AllOf(HasSubstr(" attempts at "), HasSubstr("(seed 1)")));
    EXPECT_THAT(ReadAll(dir / "err.txt"),
                HasSubstr("ringboard: stopped after " + std::to_string(lines.size() - 1) + " of 100000 attempts"));
    EXPECT_TRUE(IsEmptyFolder(dir / "tmp"));
}

TEST_F(ProgramTest, AStoppedSimulationEndsItsRunsPrintsThePartialTableAndLeavesNothingBehind) {
    fs::create_directories(dir / "tmp");
    const std::string tmp = "TMPDIR=" + (dir / "tmp").string();
    const pid_t pid = Start({"simulate", "--runs", "100000", "--jobs", "2", "--json", "table.json"}, {tmp});
    // The table comes only at the end, so the progress text on the error stream is the sign that
    // the simulation is under way.
    ASSERT_TRUE(WaitFor("err.txt", "simulate: ", 60)) << ReadAll(dir / "err.txt");
    ::kill(pid, SIGTERM);
    // The same status as after SIGINT: 130 stands for "stopped by the user" here, whichever of the
    // two signals came.
    EXPECT_EQ(ExitCode(pid), 130);
    const std::string out = ReadAll(dir / "out.txt");
    EXPECT_THAT(out, StartsWith("level  name"));
    EXPECT_THAT(out, HasSubstr(" levels in "));
    EXPECT_THAT(ReadAll(dir / "err.txt"), HasSubstr("ringboard: stopped after "));
    // Runs that were cut short by the stop must not be reported as if they had crashed.
    EXPECT_THAT(ReadAll(dir / "err.txt"), Not(HasSubstr("abnormally")));
    // The JSON file is written even after a stop and is complete enough to be parsed; "stopped"
    // tells a reader that the table is partial.
    const nlohmann::json table = nlohmann::json::parse(ReadAll(dir / "table.json"));
    EXPECT_TRUE(table["stopped"].get<bool>());
    EXPECT_GE(table["runsPlayed"].get<int>(), 1);
    EXPECT_TRUE(IsEmptyFolder(dir / "tmp")) << "the runs' folders are removed";
}

} // namespace
