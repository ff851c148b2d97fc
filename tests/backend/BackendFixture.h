/*
 * Test bodies are made by free functions, and a GoogleTest fixture owns what each test needs
 * around them. Its constructor installs in-memory preferences and makes an empty folder;
 * StartServer then puts a server over a database in that folder, and Client and Post reach it
 * through the port it reports. StartServer must therefore come before either call. Tests that need
 * no network can use the folder alone. Teardown runs the other way: server, folder, preferences.
 */
#pragma once
// A backend on a free loopback port over a store in a temporary folder, and signed calls to it.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "Protocol.h"
#include "Server.h"
#include "engine/base/Hmac.h"
#include "engine/io/KeyValueStore.h"

namespace backendtest {

constexpr const char* kApp = "test-app";
constexpr const char* kSecret = "backend-test-secret";

/// A body as the SDK sends it (the fields that matter here).
inline nlohmann::json SdkBody(const std::string& userId, int64_t order,
                              nlohmann::json extra = nlohmann::json::object()) {
    nlohmann::json j = {{"platform", "android"},
                        {"environment", "development"},
                        {"creation_date", 1700000000000},
                        {"session_id", 1700000000000},
                        {"session_num", 0},
                        {"real_time_since_start_up", 1.5},
                        {"user_id", userId},
                        {"idfv", "device-1"},
                        {"user_labels", nlohmann::json::array()},
                        {"order", order},
                        {"api", "v2"}};
    // Extra fields are copied last, so a test can replace a default such as the platform as well
    // as add a field.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        j[it.key()] = it.value();
    return j;
}

/// A whole record of the endpoint's kind as the SDK sends it: every field of the record, those of
/// SdkBody, then `extra`.
inline nlohmann::json KindBody(const std::string& path, const std::string& userId, int64_t order,
                               nlohmann::json extra = nlohmann::json::object()) {
    const ringboard::backend::Endpoint* endpoint = ringboard::backend::FindEndpoint(path);
    // A path without an endpoint gives an empty object, so the result is then just the SdkBody
    // fields.
    nlohmann::json j = endpoint ? ringboard::backend::FreshRecord(endpoint->kind) : nlohmann::json::object();
    j.update(SdkBody(userId, order, std::move(extra)));
    return j;
}

class BackendTest : public ::testing::Test {
protected:
    BackendTest() : prefs(engine::KeyValueStore::InMemory()) {
        engine::Prefs::Use(&prefs);
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-'); // a parameterised test's name holds its parameter
        // The process id keeps test programs that run at the same time out of each other's
        // folders.
        dir = std::filesystem::temp_directory_path() / ("ringboard-backend-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~BackendTest() override {
        // The server goes before its folder, since its database file lies there; waiting for the
        // member's own destruction would be too late.
        server.reset();
        std::filesystem::remove_all(dir);
        engine::Prefs::Use(nullptr);
    }
    ringboard::backend::Options DefaultOptions() {
        ringboard::backend::Options o;
        // Port 0 lets the system pick a free port, which Client later reads from the server.
        o.port = 0;
        o.db = (dir / "store.sqlite3").string();
        o.quiet = true;
        o.seed = 7;
        EXPECT_EQ(o.apps.Add(std::string(kApp) + ":" + kSecret), "");
        return o;
    }
    void StartServer(ringboard::backend::Options o) {
        // The old server is destroyed before the new one is created, so a restart on the same
        // database never has two servers at once.
        server.reset();
        std::string error;
        server = ringboard::backend::Server::Create(std::move(o), error);
        ASSERT_TRUE(server) << error;
        ASSERT_TRUE(server->Start(error)) << error;
    }
    void StartServer() { StartServer(DefaultOptions()); }
    void WriteFile(const std::filesystem::path& path, const std::string& text) {
        // The stream is a temporary, so the file is flushed and closed before the function
        // returns.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    httplib::Client Client(double timeoutSeconds = 5) {
        httplib::Client c("127.0.0.1", server->port());
        c.set_read_timeout(std::chrono::milliseconds(static_cast<int>(timeoutSeconds * 1000)));
        return c;
    }
    /// POSTs a body under /new/v2, signed with `secret`.
    httplib::Result Post(const std::string& path, const std::string& body, const std::string& secret = kSecret,
                         const std::string& app = kApp, double timeoutSeconds = 5) {
        // The signature covers the exact bytes of the body, so the same string must be signed and
        // sent.
        httplib::Headers headers = {{"x-app-id", app}, {"x-authorization", engine::Hmac::Sha256Hex(secret, body)}};
        return Client(timeoutSeconds).Post(("/new/v2" + path).c_str(), headers, body, "application/json");
    }

    engine::KeyValueStore prefs;
    std::filesystem::path dir;
    std::unique_ptr<ringboard::backend::Server> server;
};

} // namespace backendtest
