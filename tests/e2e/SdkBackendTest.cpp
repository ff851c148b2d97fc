// The SDK against a real backend on loopback: a local HTTP server checks every call's headers and
// recomputes its signature, answers the handshake, takes the session report, and plays a server
// that accepts connections and never answers.
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include <httplib.h>

#include <gtest/gtest.h>

#include "engine/Files.h"
#include "engine/Hmac.h"
#include "game/sdk/OrvoBase.h"
#include "game/sdk/OrvoNetwork.h"
#include "game/sdk/RemoteConfigs.h"
#include "game/sdk/bridge/OrvoController.h"
#include "game/sdk/SdkFixture.h"

using namespace OrvoSDK;
using namespace sdktest;

namespace {

// Requests go from the SDK, driven by engine frames on the test's thread, over a real socket to
// handlers on the server's threads. A handler records its Call under the mutex before choosing an
// answer, so refused and unanswered requests are seen too. The tests point the SDK at the server
// before adding it, then run frames in real time until a condition holds and check a copy of the
// recorded calls.
struct Call {
    std::string path, body, type, appId, signature;
    bool signatureOk = false;
};

class Backend {
public:
    httplib::Server server;
    int port = 0;
    std::mutex mutex;
    std::vector<Call> calls;
    std::atomic<bool> silent{false};
    std::atomic<bool> release{false};

    Backend() {
        // One request per connection, so an idle kept-alive connection does not tie up a server
        // thread.
        server.set_keep_alive_max_count(1);
        // The returned handler keeps its own copy of the answer, since it runs long after this
        // call has ended.
        auto handler = [this](const std::string& answer) {
            return [this, answer](const httplib::Request& req, httplib::Response& res) {
                Call c{req.path, req.body, req.get_header_value("Content-Type"), req.get_header_value("x-app-id"),
                       req.get_header_value("x-authorization")};
                // The signature is computed over the body's bytes as received, so a difference of
                // a single space between what was signed and what was sent fails it.
                c.signatureOk = c.signature == engine::Hmac::Sha256Hex(kSecret, req.body);
                {
                    // The lock ends with this block; held through the silent wait below, it would
                    // block Calls() for seconds.
                    std::lock_guard lock(mutex);
                    calls.push_back(c);
                }
                if (silent) {
                    // accepts the request and never answers (until the test ends)
                    for (int i = 0; i < 1000 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    return;
                }
                if (!c.signatureOk || c.appId != kAppId) {
                    res.status = 401;
                    return;
                }
                res.set_content(answer, "application/json");
            };
        };
        server.Post("/new/v2/user", handler(UserAnswer()));
        server.Post("/new/v2/open/init", handler(InitAnswer("9")));
        server.Post("/new/v2/open", handler("{}"));
        server.Post("/new/v2/data/session", handler("{\"ok\":true}"));
        port = server.bind_to_any_port("127.0.0.1");
        // Binding came first, so the port is already known. Listening blocks and needs its own
        // thread, and the wait below keeps the constructor from returning before stop() can take
        // effect.
        thread_ = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Backend() {
        // Set first so that a silent handler leaves its loop; otherwise the join could wait out
        // the remaining seconds.
        release = true;
        server.stop();
        thread_.join();
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port) + "/new/v2"; }
    std::vector<Call> Calls() {
        std::lock_guard lock(mutex);
        return calls;
    }

private:
    std::thread thread_;
};

class SdkBackendTest : public SdkTest {
protected:
    void UseBackend(Backend& b) { ASSERT_TRUE(OrvoSettings::SetBaseUrl(b.Base())); }
    // Frames with real time passing, until the condition holds (bounded in real time).
    bool RunRealUntil(const std::function<bool()>& condition, double seconds = 10) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!condition() && std::chrono::steady_clock::now() < deadline) {
            engine->Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Asked once more after the loop, so a condition met by the last frame before the deadline
        // still counts.
        return condition();
    }
};

TEST_F(SdkBackendTest, TheHandshakeAndTheSessionReachARealServerSignedAndTheNextRunFallsBackToTheStoredAnswer) {
    Backend backend;
    UseBackend(backend);
    AddOrvo();
    ASSERT_TRUE(RunRealUntil([] { return Orvo::IsInit(); }));
    EXPECT_TRUE(OrvoNetwork::isOpenRequestSuccess);
    EXPECT_EQ(RemoteConfigs::Get<int32_t>("level_frequency"), 9);

    engine->SetFocus(false);
    // The server records a call before answering it, so four calls alone do not show that the SDK
    // has its last answer; the pending count does. A fifth call would also end the wait and then
    // fail the comparison of paths.
    ASSERT_TRUE(RunRealUntil([&] { return backend.Calls().size() >= 4 && OrvoController::PendingPosts() == 0; }));
    auto calls = backend.Calls();
    std::vector<std::string> paths;
    for (auto& c : calls) {
        paths.push_back(c.path);
        EXPECT_EQ(c.type, "application/json");
        EXPECT_EQ(c.appId, kAppId);
        EXPECT_TRUE(c.signatureOk) << c.path;
    }
    EXPECT_EQ(paths, (std::vector<std::string>{"/new/v2/user", "/new/v2/open/init", "/new/v2/open", "/new/v2/data/session"}));
    auto session = nlohmann::json::parse(calls[3].body);
    EXPECT_EQ(session["user_id"], "user-7");
    EXPECT_EQ(session["session_num"], 0);
    EXPECT_GE(session["duration"].get<double>(), 0.0);

    // the next run finds no backend at all: the stored answer supplies the configuration
    Restart();
    OrvoSettings::SetBaseUrl("http://127.0.0.1:1/new/v2");
    AddOrvo();
    ASSERT_TRUE(RunRealUntil([] { return Orvo::IsInit(); }));
    // Initialised although the user request failed, so the 9 below can only come from what the
    // first run stored.
    EXPECT_FALSE(OrvoNetwork::isUserRequestSuccess);
    EXPECT_EQ(RemoteConfigs::Get<int32_t>("level_frequency"), 9);
    EXPECT_EQ(OrvoBase::CurrentSession().session_num, 1);
}

TEST_F(SdkBackendTest, ABackendThatNeverAnswersTimesOutAsAConnectionError) {
    Backend backend;
    backend.silent = true;
    UseBackend(backend);
    OrvoSettings::SetTimeouts(1, 0.5);
    LogLines log;
    AddOrvo();
    auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(RunRealUntil([] { return Orvo::IsInit(); }, 10));
    // The silent handler holds on for at least 1000 times 5 ms, or 5 s, so finishing sooner means
    // the SDK gave up by itself.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_TRUE(log.Any("Request Result ConnectionError"));
    // Only the user request arrived: it was not repeated, and the later handshake steps were not
    // sent.
    EXPECT_EQ(backend.Calls().size(), 1u);
    EXPECT_FALSE(OrvoNetwork::isUserRequestSuccess);
}

} // namespace
