// The autoplay bot with a backend: its run starts and ends as the game does (the first session is
// reported, nothing delivered stays in the request file), and it waits for a level past the SDK's
// own handshake time-outs.
#include <filesystem>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "e2e/support/LoopbackBackend.h"
#include "engine/io/Files.h"
#include "game/sdk/Orvo.h"
#include "game/sdk/OrvoSettings.h"
#include "tools/qa/AutoplayBot.h"

using namespace sdktest;
using namespace Main::Scripts::QA;

namespace {

class AutoplaySdkTest : public ::testing::Test {
protected:
    AutoplaySdkTest() {
        ::setenv("RINGBOARD_SDK_APP_ID", kAppId, 1);
        ::setenv("RINGBOARD_SDK_APP_SECRET", kSecret, 1);
        OrvoSDK::ResetSdkState();
        dir = std::filesystem::temp_directory_path() / ("ringboard-autoplay-sdk-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~AutoplaySdkTest() override {
        OrvoSDK::ResetSdkState();
        ::unsetenv("RINGBOARD_SDK_APP_ID");
        ::unsetenv("RINGBOARD_SDK_APP_SECRET");
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
};

TEST_F(AutoplaySdkTest, ARunEndsAsTheGameEndsWithItsSessionReportedAndNothingLeftToSendAgain) {
    Backend backend;
    ASSERT_TRUE(OrvoSDK::OrvoSettings::SetBaseUrl(backend.Base()));
    AutoplayOptions options;
    options.levels = 1;
    options.seed = 3;
    options.dataDir = dir;
    const AutoplayReport report = RunAutoplay(options);
    ASSERT_EQ(report.levels.size(), 1u);
    std::vector<nlohmann::json> sessions;
    for (const auto& c : backend.Calls())
        if (c.path == "/new/v2/data/session") sessions.push_back(nlohmann::json::parse(c.body));
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0]["session_num"], 0);
    EXPECT_EQ(sessions[0]["order"], 1);
    // the level's records reached the backend too, and the file keeps nothing they could repeat
    size_t progression = 0;
    for (const auto& c : backend.Calls())
        progression += c.path == "/new/v2/data/progression";
    EXPECT_GE(progression, 2u);
    EXPECT_EQ(engine::Files::ReadAllText(dir / "ORVA_REQUEST_QUEUE"), std::string("{\"queue\":[]}"));
}

TEST_F(AutoplaySdkTest, TheBotWaitsForTheFirstLevelPastTheHandshakesOwnTimeOut) {
    Backend backend;
    backend.silent = true; // takes the user call and never answers
    ASSERT_TRUE(OrvoSDK::OrvoSettings::SetBaseUrl(backend.Base()));
    OrvoSDK::OrvoSettings::SetTimeouts(1.0, 4.0);
    AutoplayOptions options;
    options.levels = 1;
    options.seed = 3;
    options.levelSceneSeconds = 3.0; // past the start scene's 2 s, shorter than the handshake's time-out
    const AutoplayReport report = RunAutoplay(options);
    ASSERT_EQ(report.levels.size(), 1u);
    EXPECT_NE(report.levels[0].result, "error") << report.levels[0].reason;
    EXPECT_GT(HandshakeSeconds(), 4.0 * 2);
    backend.release = true;
}

} // namespace
