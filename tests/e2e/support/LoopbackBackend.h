#pragma once
// A local SDK backend on loopback for the end-to-end tests: it checks every call's headers,
// recomputes its signature with the test secret, records the calls and answers the handshake and
// the data posts. `silent` makes it accept requests and never answer.
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "engine/base/Hmac.h"
#include "game/sdk/SdkFixture.h"

namespace sdktest {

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
        server.set_keep_alive_max_count(1);
        auto handler = [this](const std::string& answer) {
            return [this, answer](const httplib::Request& req, httplib::Response& res) {
                Call c{req.path, req.body, req.get_header_value("Content-Type"), req.get_header_value("x-app-id"),
                       req.get_header_value("x-authorization")};
                c.signatureOk = c.signature == engine::Hmac::Sha256Hex(kSecret, req.body);
                {
                    std::lock_guard lock(mutex);
                    calls.push_back(c);
                }
                if (silent) {
                    // accepts the request and never answers (until the test ends)
                    for (int i = 0; i < 1000 && !release; ++i)
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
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
        for (const char* path : {"/new/v2/data/progression", "/new/v2/data/event", "/new/v2/data/monitoring"})
            server.Post(path, handler("{\"ok\":true}"));
        port = server.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Backend() {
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

} // namespace sdktest
