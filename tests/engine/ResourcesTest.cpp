/*
 * Checks how named resources are found and read, and how the content folder itself is chosen. The
 * fixture builds a temporary folder tree, points Resources at it and records warnings and errors,
 * so tests can check both the result and what was logged. The content folder setting and the
 * environment variable belong to the whole process, so TearDown puts them back. The last tests
 * pass the search its places directly, which makes its order testable without installing anything.
 */
#include "engine/io/Resources.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Log.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // string; afterwards it holds the real folder name.
        std::string pattern = (fs::temp_directory_path() / "resources-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        content = root / "content";
        fs::create_directories(content / "levels");
        Put("GameSettings.json", R"({"IsUsingLevelScene":true,"isDebugBuild":false})");
        Put("NetworkOfflinePrompt.txt", "You are offline");
        Put("levels/Level3.json", R"({"row":3})");
        Put("Both", "exact name");
        Put("Both.json", "with .json");
        Put("Broken.json", R"({"companyName": "Corvane",)");
        // Lies one level above the content folder, so a name that escapes would find a real file
        // rather than fail for lack of one.
        std::ofstream(root / "secret.json") << "outside";
        Resources::SetContentDir(content);
        if (const char* env = std::getenv("RINGBOARD_CONTENT_DIR")) _savedEnv = env;
        // Captures this, so the subscription must end before the fixture does. Other kinds of
        // message are dropped, which lets tests count entries exactly.
        _logId = Log::Subscribe([this](const std::string& text, const std::string&, LogKind kind) {
            if (kind == LogKind::Error || kind == LogKind::Warning) logged.push_back({kind, text});
        });
    }
    void TearDown() override {
        Log::Unsubscribe(_logId);
        Resources::SetContentDir({});
        // An unset variable and an empty one are kept apart: without a saved value the variable is
        // removed, not set to an empty text.
        if (_savedEnv)
            setenv("RINGBOARD_CONTENT_DIR", _savedEnv->c_str(), 1);
        else
            unsetenv("RINGBOARD_CONTENT_DIR");
        fs::remove_all(root);
    }
    // An output stream does not create folders, so any folder in the name must exist already, as
    // levels does.
    void Put(const std::string& name, const std::string& text) { std::ofstream(content / name) << text; }

    fs::path root, content;
    std::vector<std::pair<LogKind, std::string>> logged;

private:
    // Empty when the variable was not set before the test.
    std::optional<std::string> _savedEnv;
    int _logId = 0;
};

TEST_F(ResourcesTest, TextsAreFoundByNameWithOrWithoutTheJsonEnding) {
    struct Case {
        const char* name;
        std::optional<std::string> text;
    };
    // The exact name wins over the one with .json added, as Both shows. Only .json is ever added,
    // so the prompt is not found without its .txt.
    const Case cases[] = {
        {"GameSettings", R"({"IsUsingLevelScene":true,"isDebugBuild":false})"},
        {"GameSettings.json", R"({"IsUsingLevelScene":true,"isDebugBuild":false})"},
        {"NetworkOfflinePrompt.txt", "You are offline"},
        {"levels/Level3", R"({"row":3})"},
        {"./levels/Level3", R"({"row":3})"},
        {"Both", "exact name"},
        {"levels", std::nullopt}, // a folder is not a resource
        {"NetworkOfflinePrompt", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Resources::LoadText(c.name), c.text);
    }
}

TEST_F(ResourcesTest, AMissingResourceIsAWarningNamingIt) {
    EXPECT_EQ(Resources::LoadText("OrvoSettings"), std::nullopt);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].first, LogKind::Warning);
    EXPECT_NE(logged[0].second.find("\"OrvoSettings\""), std::string::npos) << logged[0].second;
}

TEST_F(ResourcesTest, NamesLeavingTheContentFolderAreRefused) {
    // Covers relative escapes, one of them hidden behind a valid folder, the parent itself, an
    // empty name and absolute paths. levels/../../secret climbs two levels from levels and ends
    // beside the content folder.
    const std::string names[] = {"../secret", "../secret.json", "levels/../../secret",          "..",
                                 "",          "/etc/hostname",  (root / "secret.json").string()};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Cleared per name, so each refusal must log exactly one error of its own.
        logged.clear();
        EXPECT_EQ(Resources::LoadText(name), std::nullopt);
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(logged[0].first, LogKind::Error);
        EXPECT_NE(logged[0].second.find("refused"), std::string::npos) << logged[0].second;
    }
}

TEST_F(ResourcesTest, JsonIsParsedAndAParseErrorNamesTheResource) {
    auto settings = Resources::LoadJson("GameSettings");
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ((*settings)["IsUsingLevelScene"], true);
    EXPECT_EQ((*settings)["isDebugBuild"], false);
    EXPECT_TRUE(logged.empty());

    // The file exists but ends after a comma, so this is an error, while a missing file is only a
    // warning.
    EXPECT_EQ(Resources::LoadJson("Broken"), std::nullopt);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].first, LogKind::Error);
    EXPECT_NE(logged[0].second.find("\"Broken\""), std::string::npos) << logged[0].second;

    EXPECT_EQ(Resources::LoadJson("Missing"), std::nullopt);
}

TEST_F(ResourcesTest, TheContentFolderComesFromTheSetterThenTheSearch) {
    fs::create_directories(root / "from-env");
    setenv("RINGBOARD_CONTENT_DIR", (root / "from-env").c_str(), 1);
    EXPECT_EQ(Resources::ContentDir(), content);
    // An empty path takes the setting back, after which the variable decides.
    Resources::SetContentDir({});
    EXPECT_EQ(Resources::ContentDir(), root / "from-env");
    unsetenv("RINGBOARD_CONTENT_DIR");
    // Tests run from the build tree: nothing is installed next to them, so the source tree's folder.
    const ContentSearch search = Resources::FindContent();
    EXPECT_EQ(Resources::ContentDir(), search.found);
    // All three places are listed because the first two gave nothing and the search went on to the
    // last.
    ASSERT_EQ(search.places.size(), 3u) << search.Describe();
    EXPECT_EQ(search.places[2].what, "the source tree");
    EXPECT_EQ(search.found.filename(), "content");
    EXPECT_TRUE(search.found.is_absolute());
    EXPECT_TRUE(fs::is_directory(search.found / "levels"));
}

TEST_F(ResourcesTest, TheSearchTakesTheVariableThenTheInstalledFolderThenTheSourceTree) {
    // An installed layout under root/prefix and a source tree under root/src.
    const fs::path program = root / "prefix" / "bin" / "ringboard";
    // Derived from the program's path: up from bin to the prefix, then down into share.
    const fs::path installed = root / "prefix" / "share" / "ringboard" / "content";
    const fs::path source = root / "src" / "content";
    fs::create_directories(program.parent_path());
    std::ofstream(program) << "";
    const fs::path variable = root / "chosen";
    // Written by SetUp; it exists but is a file.
    const fs::path notAFolder = root / "secret.json";

    struct Case {
        const char* label;
        bool makeVariable, makeInstalled, makeSource;
        // No value means the variable is unset; an empty path means it is set to an empty text.
        // Both must lead to the same search.
        std::optional<fs::path> variable;
        fs::path found;
        std::vector<std::string> whyNot; // per place looked at, in order; "" = taken
    };
    // The length of the last list shows where the search stopped. A variable with a value ends it
    // even when its folder is unusable, so those cases list one place and find nothing, although
    // installed and source folders exist.
    const Case cases[] = {
        {"all there, no variable: the installed copy", false, true, true, std::nullopt, installed, {"not set", ""}},
        {"not installed: the source tree", false, false, true, std::nullopt, source, {"not set", "does not exist", ""}},
        {"nothing anywhere", false, false, false, std::nullopt, {}, {"not set", "does not exist", "does not exist"}},
        {"the variable wins over both", true, true, true, variable, variable, {""}},
        {"a variable naming nothing is not replaced", false, true, true, variable, {}, {"does not exist"}},
        {"a variable naming a file", false, true, true, notAFolder, {}, {"is not a folder"}},
        {"an empty variable counts as unset", false, true, true, fs::path(), installed, {"not set", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Folders left from the case before would change the result, so each case starts without
        // them.
        fs::remove_all(variable);
        fs::remove_all(installed);
        fs::remove_all(source);
        if (c.makeVariable) fs::create_directories(variable);
        if (c.makeInstalled) fs::create_directories(installed);
        if (c.makeSource) fs::create_directories(source);
        // Kept in a named variable because the pointer passed below must stay valid during the
        // call.
        const std::string value = c.variable ? c.variable->string() : std::string();
        const ContentSearch search = Resources::FindContent(c.variable ? value.c_str() : nullptr, program, source);
        EXPECT_EQ(search.found, c.found) << search.Describe();
        // Stops here on a mismatch, since the loop below indexes places by the expected count.
        ASSERT_EQ(search.places.size(), c.whyNot.size()) << search.Describe();
        for (size_t i = 0; i < c.whyNot.size(); ++i)
            EXPECT_EQ(search.places[i].whyNot, c.whyNot[i]) << i;
    }
}

TEST_F(ResourcesTest, AFailedSearchNamesEveryPlaceItLookedAt) {
    const fs::path program = root / "prefix" / "bin" / "ringboard";
    const ContentSearch search = Resources::FindContent(nullptr, program, root / "src" / "content");
    EXPECT_TRUE(search.found.empty());
    EXPECT_EQ(search.Describe(), "no content folder found; looked at:\n"
                                 "  RINGBOARD_CONTENT_DIR (not set)\n"
                                 "  next to the program: " +
                                     (root / "prefix/share/ringboard/content").string() +
                                     " (does not exist)\n"
                                     "  the source tree: " +
                                     (root / "src/content").string() + " (does not exist)");

    // With no folder found a resource is an error that says where it was looked for.
    Resources::SetContentDir({});
    // A variable naming a missing folder ends the search, so the source tree cannot supply the
    // resource.
    setenv("RINGBOARD_CONTENT_DIR", (root / "nowhere").c_str(), 1);
    EXPECT_EQ(Resources::LoadText("GameSettings"), std::nullopt);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].first, LogKind::Error);
    EXPECT_NE(logged[0].second.find((root / "nowhere").string() + " (does not exist)"), std::string::npos)
        << logged[0].second;
}

} // namespace
} // namespace engine
