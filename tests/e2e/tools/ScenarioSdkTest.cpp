// Scenarios against a loopback backend: the SDK's network steps and the "sdk" / "sdkSent" events.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "e2e/support/LoopbackBackend.h"
#include <filesystem>

#include "e2e/support/ScenarioReading.h"
#include "engine/io/Files.h"
#include "game/sdk/Orvo.h"
#include "game/sdk/OrvoSettings.h"
#include "game/sdk/SdkState.h"
#include "tools/qa/ScenarioRunner.h"

using namespace sdktest;
using Main::Scripts::QA::ScenarioRunner;
using scenariotest::EventsOf;

namespace {

class ScenarioSdkTest : public ::testing::Test {
protected:
    ScenarioSdkTest() {
        ::setenv("RINGBOARD_SDK_APP_ID", kAppId, 1);
        ::setenv("RINGBOARD_SDK_APP_SECRET", kSecret, 1);
        OrvoSDK::ResetSdkState();
    }
    ~ScenarioSdkTest() override {
        OrvoSDK::ResetSdkState();
        ::unsetenv("RINGBOARD_SDK_APP_ID");
        ::unsetenv("RINGBOARD_SDK_APP_SECRET");
    }
};

TEST_F(ScenarioSdkTest, NetworkStepsAndTheSdkEventsFollowWhatLeavesTheDevice) {
    Backend backend;
    ASSERT_TRUE(OrvoSDK::OrvoSettings::SetBaseUrl(backend.Base()));
    const auto r = ScenarioRunner::Run(nlohmann::json::parse(R"({
        "level": "Level1",
        "steps": [{"waitNetwork": true}, {"focus": false}, {"waitNetwork": true},
                  {"network": false}, {"focus": true}, {"frames": 10}, {"focus": false}, {"waitNetwork": true},
                  {"network": "maybe"}]})"));
    ASSERT_TRUE(r.ran);
    const auto queued = EventsOf(r, "sdk");
    const auto sent = EventsOf(r, "sdkSent");
    std::string kinds;
    for (const auto& q : queued)
        kinds += q["kind"].get<std::string>() + " " + q["body"].value("type", "") + "; ";
    // the level's start, made while the handshake ran, then the two sessions
    ASSERT_EQ(queued.size(), 3u) << kinds;
    EXPECT_EQ(queued[0]["kind"], "PROGRESSION");
    EXPECT_EQ(queued[0]["body"]["type"], "start");
    EXPECT_EQ(queued[1]["kind"], "SESSION");
    EXPECT_EQ(queued[1]["body"]["user_id"], "user-7");
    EXPECT_EQ(queued[1]["body"]["connection_type"], "wifi");
    EXPECT_EQ(queued[2]["body"]["connection_type"], "notReachable");
    // offline, the second session's post fails as a connection error and nothing reaches the server
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0]["kind"], "PROGRESSION");
    EXPECT_EQ(sent[0]["status"], 200);
    EXPECT_EQ(sent[1]["kind"], "SESSION");
    EXPECT_EQ(sent[1]["status"], 200);
    EXPECT_EQ(sent[2]["kind"], "SESSION");
    EXPECT_EQ(sent[2]["status"], 0);
    std::vector<std::string> paths;
    for (const auto& c : backend.Calls())
        paths.push_back(c.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"/new/v2/user", "/new/v2/open/init", "/new/v2/open",
                                               "/new/v2/data/progression", "/new/v2/data/session"}));
    // the start was made before the user answer and took its user id when it was sent
    EXPECT_EQ(nlohmann::json::parse(backend.Calls()[3].body)["user_id"], "user-7");
    const auto errors = EventsOf(r, "error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]["text"], "network: expects true (reachable) or false (offline), not \"maybe\"");
}

// The run starts as the window does (focus first, then the handshake) and ends as the game ends (a
// focus loss and a quit): its first session is number 0 with order 1, reported and delivered.
TEST_F(ScenarioSdkTest, TheFirstSessionIsNumberZeroOrderOneAndIsReportedWhenTheRunEnds) {
    Backend backend;
    ASSERT_TRUE(OrvoSDK::OrvoSettings::SetBaseUrl(backend.Base()));
    const auto r =
        ScenarioRunner::Run(nlohmann::json::parse(R"({"level": "Level1", "steps": [{"waitNetwork": true}]})"));
    ASSERT_TRUE(r.ran);
    std::vector<nlohmann::ordered_json> sessions;
    for (const auto& q : EventsOf(r, "sdk"))
        if (q["kind"] == "SESSION") sessions.push_back(q["body"]);
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0]["session_num"], 0);
    EXPECT_EQ(sessions[0]["order"], 1);
    // the handshake ran in that session, and the session's post was answered in the quit's wait
    std::vector<nlohmann::json> bodies;
    for (const auto& c : backend.Calls())
        bodies.push_back(nlohmann::json::parse(c.body));
    ASSERT_GE(bodies.size(), 4u);
    EXPECT_EQ(bodies[0]["session_num"], 0);
    EXPECT_EQ(bodies[0]["order"], 2);
    EXPECT_EQ(backend.Calls().back().path, "/new/v2/data/session");
    EXPECT_EQ(bodies.back()["session_id"], bodies[0]["session_id"]);
    const auto sent = EventsOf(r, "sdkSent");
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back()["kind"], "SESSION");
    EXPECT_EQ(sent.back()["status"], 200);
}

// Offline, records stay on the device (in the request file) until the network is back.
TEST_F(ScenarioSdkTest, ACutNetworkKeepsTheRecordsUntilItIsBack) {
    Backend backend;
    ASSERT_TRUE(OrvoSDK::OrvoSettings::SetBaseUrl(backend.Base()));
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("ringboard-scenario-net-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Main::Scripts::QA::ScenarioOptions options;
    options.dataDir = dir;
    const auto r = ScenarioRunner::Run(nlohmann::json::parse(R"({"level": "Level1", "steps": [
        {"waitNetwork": true}, {"network": false}, {"focus": false}, {"waitNetwork": true},
        {"focus": true}, {"frames": 5}, {"network": true}]})"),
                                       options);
    ASSERT_TRUE(r.ran);
    size_t sessionsStored = 0;
    for (const auto& c : backend.Calls())
        sessionsStored += c.path == "/new/v2/data/session";
    // the offline session failed and was kept; the one reported at the end went out once the
    // network was back
    EXPECT_EQ(sessionsStored, 1u);
    const auto text = engine::Files::ReadAllText(dir / "ORVA_REQUEST_QUEUE");
    ASSERT_TRUE(text);
    const auto file = nlohmann::json::parse(*text);
    ASSERT_EQ(file["queue"].size(), 1u) << *text;
    EXPECT_EQ(file["queue"][0]["requestType"], 2);
    EXPECT_EQ(nlohmann::json::parse(file["queue"][0]["data"].get<std::string>())["session_num"], 0);
    std::filesystem::remove_all(dir);
}

} // namespace
