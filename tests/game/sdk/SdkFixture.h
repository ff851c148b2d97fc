/*
 * Gives SDK tests a running engine and the helpers to drive it. The constructor prepares the
 * directory, store, environment and base URL before it starts the engine, and the destructor
 * undoes this after stopping it. A test can register backend answers, add the SDK object, run
 * frames until start-up is done, and then inspect the requests the device recorded. Answers and
 * recorded requests belong to the device, so both are gone after a restart, while the store and
 * the files remain.
 */
#pragma once
// A headless engine with the SDK's process-wide state cleared, settings in memory, files in a
// temporary data directory, a deployment id and secret, and a backend answered by the device's
// table.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "devices/headless/HeadlessDevice.h"
#include "engine/Engine.h"
#include "engine/base/Log.h"
#include "engine/io/DataDir.h"
#include "engine/io/KeyValueStore.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UI.h"
#include "game/sdk/Orvo.h"
#include "game/sdk/OrvoSettings.h"
#include "support/LogLines.h"

namespace sdktest {

// AnswerHandshake spells out the "/new/v2" part again and Paths cuts by this length, so a change
// here must be carried over to the answers.
constexpr const char* kBase = "https://backend.test/new/v2";
constexpr const char* kAppId = "test-app";
constexpr const char* kSecret = "test-secret-not-shipped";

using testsupport::LogLines;

inline engine::HttpResponse Ok(std::string body) {
    return {engine::HttpResult::Success, 200, std::move(body), ""};
}

inline std::string UserAnswer(const std::string& header = "") {
    nlohmann::json j = {{"user_id", "user-7"},
                        {"compliance_content",
                         {{"header", header},
                          {"content", "We use data to improve the game."},
                          {"tos_text", "Terms"},
                          {"pp_text", "Privacy"},
                          {"tos_url", "https://example.test/tos"},
                          {"pp_url", "https://example.test/pp"},
                          {"ok_text", "OK"}}},
                        {"country_code", "TR"},
                        {"is_first_open", true}};
    return j.dump();
}
// The extra braces around the key and value pair make "configs" a list of one object. The value is
// text even when it stands for a number.
inline std::string InitAnswer(const std::string& value = "7") {
    nlohmann::json j = {{"configs", {{{"key", "level_frequency"}, {"value", value}}}},
                        {"user_tag", "tag-a"},
                        {"ab_test_id", "ab-1"},
                        {"update_ab", false},
                        {"is_debug", true}};
    return j.dump();
}

class SdkTest : public ::testing::Test {
protected:
    SdkTest() : store(engine::KeyValueStore::InMemory()) {
        engine::Log::SetConsole(false);
        // The process id and test name keep tests that run at the same time in separate
        // directories. Removing the directory first clears what an interrupted run with the same
        // id may have left.
        dir = std::filesystem::temp_directory_path() /
              ("ringboard-sdk-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::DataDir::SetOverride(dir);
        engine::Prefs::Use(&store);
        ::setenv("RINGBOARD_SDK_APP_ID", kAppId, 1);
        ::setenv("RINGBOARD_SDK_APP_SECRET", kSecret, 1);
        // The base URL is set after the reset and before the engine starts; Restart keeps the same
        // order.
        OrvoSDK::ResetSdkState();
        OrvoSDK::OrvoSettings::SetBaseUrl(kBase);
        StartEngine();
    }
    ~SdkTest() override {
        // The engine goes first, while its store and directory still exist. The store is then
        // taken out of use before the member itself is destroyed.
        StopEngine();
        OrvoSDK::ResetSdkState();
        engine::Prefs::Use(nullptr);
        engine::DataDir::SetOverride({});
        ::unsetenv("RINGBOARD_SDK_APP_ID");
        ::unsetenv("RINGBOARD_SDK_APP_SECRET");
        std::filesystem::remove_all(dir);
        engine::Log::SetConsole(true);
    }
    void StartEngine() {
        // The engine is built on a reference to the device, so the device is made first and
        // StopEngine releases it last.
        device = std::make_unique<devices::HeadlessDevice>(1.0 / 60.0);
        engine = std::make_unique<engine::Engine>(*device);
        // the log switch, the data directory and the settings in use are each engine's own
        engine::Log::SetConsole(false);
        engine::DataDir::SetOverride(dir);
        engine::Prefs::Use(&store);
    }
    void StopEngine() {
        engine.reset();
        device.reset();
    }
    /// A restart: a new process state and engine over the same stored settings and files.
    void Restart() {
        StopEngine();
        OrvoSDK::ResetSdkState();
        OrvoSDK::OrvoSettings::SetBaseUrl(kBase);
        StartEngine();
    }
    // Call this again after Restart, because StartEngine makes a new device with a table of its
    // own. The open, session and event calls get an empty object.
    void AnswerHandshake(const std::string& user = UserAnswer(), const std::string& init = InitAnswer()) {
        device->AddHttpAnswer("/new/v2/user", Ok(user));
        device->AddHttpAnswer("/new/v2/open/init", Ok(init));
        device->AddHttpAnswer("/new/v2/open", Ok("{}"));
        device->AddHttpAnswer("/new/v2/data/session", Ok("{}"));
        device->AddHttpAnswer("/new/v2/data/event", Ok("{}"));
    }
    /// The SDK object as the start scene has it; focus is reported when the application starts.
    OrvoSDK::Orvo& AddOrvo(bool compliance = false, bool networkCheck = false) {
        auto& go = engine::GameObject::Create("Orvo");
        // The switches are set on a prototype that is passed to AddComponent, so they are in place
        // before the focus report below.
        OrvoSDK::Orvo prototype;
        prototype.isEnableCompliancePrompt = compliance;
        prototype.isNetworkCheckActive = networkCheck;
        auto& orvo = go.AddComponent<OrvoSDK::Orvo>(prototype);
        engine->SetFocus(true);
        return orvo;
    }
    // The frame limit turns a start-up that never finishes into a false result instead of an
    // endless run.
    bool RunUntilInit(int frames = 120) {
        return engine->RunUntil([] { return OrvoSDK::Orvo::IsInit(); }, frames);
    }
    /// The bodies the table answered for a path ending, in order.
    std::vector<nlohmann::json> Bodies(const std::string& ending) const {
        // A matching request must have a JSON body: parse throws on anything else, an empty body
        // included.
        std::vector<nlohmann::json> out;
        for (auto& r : device->httpRequests)
            if (r.url.ends_with(ending)) out.push_back(nlohmann::json::parse(r.body));
        return out;
    }
    std::vector<std::string> Paths() const {
        std::vector<std::string> out;
        for (auto& r : device->httpRequests)
            out.push_back(r.url.substr(std::string(kBase).size()));
        return out;
    }
    /// Clicks a button through the pointer, as a player would.
    void Click(engine::GameObject& button) {
        // The point is taken once, so press and release hit the same place. Each gets its own
        // frame, so the engine sees them one after the other.
        glm::vec2 p = engine::RectTransform::Of(button).ScreenRect().center();
        device->PointerDown(p);
        engine->Frame();
        device->PointerUp(p);
        engine->Frame();
    }

    // Members are destroyed in reverse order, so the engine goes before its device, and both
    // before the store.
    std::filesystem::path dir;
    engine::KeyValueStore store;
    std::unique_ptr<devices::HeadlessDevice> device;
    std::unique_ptr<engine::Engine> engine;
};

} // namespace sdktest
