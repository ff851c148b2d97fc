/*
 * Checks how DataDir chooses, creates and names the data directory, using the real file system and
 * the real process environment. The fixture gives a test a fresh temporary root and collects the
 * log's error lines, so that failures can be counted as well as paths compared. Tests first set an
 * override or environment variables and then ask for the path, because asking is what makes the
 * directory. Failures are provoked by putting a regular file where a parent directory would have
 * to be.
 */
#include "engine/io/DataDir.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Log.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

// Keeps the environment and the override of one test from leaking into the next.
class DataDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before the assertion below: gtest runs TearDown even after a fatal failure in
        // SetUp, and TearDown reads one _saved entry per name.
        for (const char* name : kVars) {
            const char* value = std::getenv(name);
            // An unset variable is kept as nullopt, apart from one set to the empty string, so
            // that TearDown can restore either state exactly.
            _saved.emplace_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
        // mkdtemp overwrites the six X's in place, so it needs a writable buffer, and _root can be
        // taken from it only afterwards.
        std::string pattern = (fs::temp_directory_path() / "datadir-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        _root = pattern;
        // The callback captures this, so it has to be unsubscribed before the fixture is
        // destroyed.
        _logId = Log::Subscribe([this](const std::string& text, const std::string&, LogKind kind) {
            if (kind == LogKind::Error) errors.push_back(text);
        });
    }
    void TearDown() override {
        Log::Unsubscribe(_logId);
        DataDir::SetOverride({});
        // _saved was filled in the order of kVars, so the same index names the same variable in
        // both.
        for (size_t i = 0; i < std::size(kVars); ++i) {
            if (_saved[i])
                setenv(kVars[i], _saved[i]->c_str(), 1);
            else
                unsetenv(kVars[i]);
        }
        fs::remove_all(_root);
    }
    // nullopt removes the variable, while an empty string leaves it set but empty; the source
    // cases need both.
    static void Set(const char* name, const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }

    static constexpr const char* kVars[] = {"RINGBOARD_DATA_DIR", "XDG_DATA_HOME", "HOME"};
    fs::path _root;
    std::vector<std::string> errors;

private:
    std::vector<std::optional<std::string>> _saved;
    int _logId = 0;
};

// One row of the source table; expected is relative to the directory named after the case.
struct SourceCase {
    const char* name;
    bool override;
    std::optional<std::string> dataDirEnv; // relative to the test root
    std::optional<std::string> xdgEnv;     // relative to the test root unless it starts with '!'
    std::optional<std::string> home;
    std::string expected;
};

TEST_F(DataDirTest, PicksTheFirstSourceThatIsSetAndCreatesIt) {
    const std::vector<SourceCase> cases = {
        {"override wins", true, "env", "xdg", "home", "override"},
        {"env before xdg", false, "env", "xdg", "home", "env"},
        {"xdg before home", false, std::nullopt, "xdg", "home", "xdg/ringboard"},
        {"empty env and xdg are unset", false, "", "", "home", "home/.local/share/ringboard"},
        {"relative xdg is ignored", false, std::nullopt, "!relative/xdg", "home", "home/.local/share/ringboard"},
    };
    // Each case works below a directory of its own name, so a directory made by one case cannot
    // satisfy the check of another.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Turns a table entry into a variable's value: "xdg" becomes an absolute path below the
        // case's directory, "" stays empty, and "!relative/xdg" loses its mark and stays relative.
        auto under = [&](const std::optional<std::string>& v) -> std::optional<std::string> {
            if (!v) return std::nullopt;
            if (v->empty()) return std::string();
            if ((*v)[0] == '!') return v->substr(1);
            return (_root / c.name / *v).string();
        };
        // An empty path means no override, which also clears the one left by the first case.
        DataDir::SetOverride(c.override ? _root / c.name / "override" : fs::path());
        Set("RINGBOARD_DATA_DIR", under(c.dataDirEnv));
        Set("XDG_DATA_HOME", under(c.xdgEnv));
        Set("HOME", under(c.home));

        fs::path expected = _root / c.name / c.expected;
        EXPECT_EQ(DataDir::Path(), expected);
        EXPECT_TRUE(fs::is_directory(expected));
    }
}

TEST_F(DataDirTest, DroppingTheOverrideFallsBackToTheEnvironment) {
    setenv("RINGBOARD_DATA_DIR", (_root / "env").c_str(), 1);
    DataDir::SetOverride(_root / "override");
    // Asking once while the override holds shows that the later answer is not a remembered one.
    ASSERT_EQ(DataDir::Path(), _root / "override");
    DataDir::SetOverride({});
    EXPECT_EQ(DataDir::Path(), _root / "env");
}

TEST_F(DataDirTest, JoinNamesAFileInsideWithoutCreatingIt) {
    DataDir::SetOverride(_root / "data");
    EXPECT_EQ(DataDir::Join("ORVA_REQUEST_QUEUE"), _root / "data" / "ORVA_REQUEST_QUEUE");
    // The directory exists because Join asked for it; the file itself is left to the caller.
    EXPECT_TRUE(fs::is_directory(_root / "data"));
    EXPECT_FALSE(fs::exists(_root / "data" / "ORVA_REQUEST_QUEUE"));
    // An absolute name is a caller's mistake; it still lands inside the directory.
    EXPECT_EQ(DataDir::Join("/etc/x"), _root / "data" / "etc" / "x");
    // The one error belongs to the absolute name, so the ordinary Join above logged nothing.
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(DataDirTest, ADirectoryThatCannotBeMadeIsLoggedOnce) {
    // The temporary stream closes at the end of the statement, so the file is in place before the
    // directory is asked for.
    std::ofstream(_root / "file") << "in the way";
    DataDir::SetOverride(_root / "file" / "data");
    EXPECT_EQ(DataDir::Path(), _root / "file" / "data");
    // The second call meets the same failure and must not add a second line.
    DataDir::Path();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find((_root / "file" / "data").string()), std::string::npos) << errors[0];
}

// The line about a directory that cannot be made reaches a subscriber that asks for the data
// directory again (the SDK's error report reads a stored setting): that must not wait on itself.
TEST_F(DataDirTest, ASubscriberThatAsksForTheDirectoryWhileItsFailureIsLoggedGetsIt) {
    std::ofstream(_root / "file") << "in the way";
    // Shared rather than local to the test, because a thread that hangs is detached and may still
    // use it after the test has returned.
    auto seen = std::make_shared<std::vector<fs::path>>();
    // Asked on a thread of its own so that a hang fails the test instead of stopping the suite; the
    // directory and the log's subscribers are that thread's own.
    std::packaged_task<fs::path()> ask([dir = _root / "file" / "data", seen] {
        DataDir::SetOverride(dir);
        const int id = Log::Subscribe([seen](const std::string&, const std::string&, LogKind kind) {
            // Another error line handled here would add another entry, so the size of one checked
            // below shows that the nested Join did not report the failure again.
            if (kind == LogKind::Error && seen->size() < 3) seen->push_back(DataDir::Join("settings.sqlite3"));
        });
        fs::path path = DataDir::Path();
        Log::Unsubscribe(id);
        return path;
    });
    // The future has to be taken before the task is moved into the thread.
    std::future<fs::path> answer = ask.get_future();
    std::thread asking(std::move(ask));
    const bool answered = answer.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    if (!answered) {
        // Destroying a joinable std::thread terminates the process, so it is let go before FAIL
        // returns from the test.
        asking.detach();
        FAIL() << "DataDir::Path() did not return while its own error line was being handled";
    }
    asking.join();
    EXPECT_EQ(answer.get(), _root / "file" / "data");
    ASSERT_EQ(seen->size(), 1u);
    EXPECT_EQ((*seen)[0], _root / "file" / "data" / "settings.sqlite3");
}

// An empty answer means the directory can be used, and asking creates it along with missing
// parents; otherwise the answer is the reason.
TEST_F(DataDirTest, CannotUseSaysWhyADirectoryCannotServe) {
    std::ofstream(_root / "file") << "in the way";
    EXPECT_EQ(DataDir::CannotUse(_root / "file" / "data"), "Not a directory");
    EXPECT_EQ(DataDir::CannotUse(_root / "file"), "Not a directory");
    EXPECT_EQ(DataDir::CannotUse(_root / "fresh" / "data"), "");
    EXPECT_TRUE(fs::is_directory(_root / "fresh" / "data"));
}

} // namespace
} // namespace engine
