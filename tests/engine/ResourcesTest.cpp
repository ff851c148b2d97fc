#include "engine/Resources.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Log.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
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
        std::ofstream(root / "secret.json") << "outside";
        Resources::SetContentDir(content);
        if (const char* env = std::getenv("RINGBOARD_CONTENT_DIR")) _savedEnv = env;
        _logId = Log::Subscribe([this](const std::string& text, const std::string&, LogKind kind) {
            if (kind == LogKind::Error || kind == LogKind::Warning) logged.push_back({kind, text});
        });
    }
    void TearDown() override {
        Log::Unsubscribe(_logId);
        Resources::SetContentDir({});
        if (_savedEnv)
            setenv("RINGBOARD_CONTENT_DIR", _savedEnv->c_str(), 1);
        else
            unsetenv("RINGBOARD_CONTENT_DIR");
        fs::remove_all(root);
    }
    void Put(const std::string& name, const std::string& text) { std::ofstream(content / name) << text; }

    fs::path root, content;
    std::vector<std::pair<LogKind, std::string>> logged;

private:
    std::optional<std::string> _savedEnv;
    int _logId = 0;
};

TEST_F(ResourcesTest, TextsAreFoundByNameWithOrWithoutTheJsonEnding) {
    struct Case {
        const char* name;
        std::optional<std::string> text;
    };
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
    const std::string names[] = {"../secret", "../secret.json", "levels/../../secret",          "..",
                                 "",          "/etc/hostname",  (root / "secret.json").string()};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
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

    EXPECT_EQ(Resources::LoadJson("Broken"), std::nullopt);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].first, LogKind::Error);
    EXPECT_NE(logged[0].second.find("\"Broken\""), std::string::npos) << logged[0].second;

    EXPECT_EQ(Resources::LoadJson("Missing"), std::nullopt);
}

TEST_F(ResourcesTest, TheContentFolderComesFromTheSetterThenTheEnvironmentThenTheBuild) {
    setenv("RINGBOARD_CONTENT_DIR", (root / "from-env").c_str(), 1);
    EXPECT_EQ(Resources::ContentDir(), content);
    Resources::SetContentDir({});
    EXPECT_EQ(Resources::ContentDir(), root / "from-env");
    unsetenv("RINGBOARD_CONTENT_DIR");
    fs::path built = Resources::ContentDir();
    EXPECT_EQ(built.filename(), "content");
    EXPECT_TRUE(built.is_absolute());
}

} // namespace
} // namespace engine
