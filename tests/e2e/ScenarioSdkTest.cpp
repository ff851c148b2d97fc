// Scenarios against a loopback backend: the SDK's network steps and the "sdk" / "sdkSent" events.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "e2e/LoopbackBackend.h"
#include "engine/ProcessState.h"
#include "game/sdk/Orvo.h"
#include "game/sdk/OrvoSettings.h"
#include "tools/qa/ScenarioRunner.h"

using namespace sdktest;
using Main::Scripts::QA::ScenarioRunner;

namespace {

// Plays one scripted scenario against a loopback HTTP server and checks the same traffic from
// three sides: the records queued, the records reported sent, and the calls the server received.
// The fixture puts the app id and secret into the environment and resets the SDK's state before
// and after the test. The base URL has to be set before the run, because the handshake happens
// while the scenario plays.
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
    // Keeps document order, so an index into the result is the order in which events of that type
    // were recorded.
    static std::vector<nlohmann::ordered_json> Events(const nlohmann::ordered_json& doc,
                                                      const std::string& type) {
        std::vector<nlohmann::ordered_json> out;
        for (const auto& e : doc["events"])
            if (e["type"] == type) out.push_back(e);
        return out;
    }
};

TEST_F(ScenarioSdkTest, NetworkStepsAndTheSdkEventsFollowWhatLeavesTheDevice) {
    Backend backend;
    ASSERT_TRUE(OrvoSDK::OrvoSettings::SetBaseUrl(backend.Base()));
    // The first focus loss closes a session while online. The second closes one after the network
    // was switched off, and that switch changes only the connection type on the record: the post
    // still reaches the server. The last step is malformed on purpose and must leave an error
    // event without stopping the run.
    const auto r = ScenarioRunner::Run(nlohmann::json::parse(R"({
        "level": "Level1",
        "steps": [{"waitNetwork": true}, {"focus": false}, {"waitNetwork": true},
                  {"network": false}, {"focus": true}, {"frames": 10}, {"focus": false}, {"waitNetwork": true},
                  {"network": "maybe"}]})"));
    ASSERT_TRUE(r.ran);
    const auto queued = Events(r.document, "sdk");
    const auto sent = Events(r.document, "sdkSent");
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
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0]["kind"], "PROGRESSION");
    EXPECT_EQ(sent[0]["status"], 200);
    EXPECT_EQ(sent[1]["kind"], "SESSION");
    // the handshake and both sessions reached the server
    std::vector<std::string> paths;
    for (const auto& c : backend.Calls())
        paths.push_back(c.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"/new/v2/user", "/new/v2/open/init", "/new/v2/open",
                                               "/new/v2/data/progression", "/new/v2/data/session",
                                               "/new/v2/data/session"}));
    // the start was made before the user answer and took its user id when it was sent
    EXPECT_EQ(nlohmann::json::parse(backend.Calls()[3].body)["user_id"], "user-7");
    // Exactly one error also shows that none of the valid steps was rejected.
    const auto errors = Events(r.document, "error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]["text"], "network: expects true (reachable) or false (offline), not \"maybe\"");
}

} // namespace
