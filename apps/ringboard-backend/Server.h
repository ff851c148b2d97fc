#pragma once
// The local backend: an HTTP (or HTTPS) server that speaks the SDK's protocol under /new/v2,
// stores what it accepts, answers the handshake from its stored devices and its remote settings
// file, injects faults on request, and shows what arrived on a status page at / with a JSON API
// under /api/.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "Dashboard.h"
#include "Protocol.h"
#include "RemoteSettings.h"
#include "ServerWeb.h"
#include "Store.h"
#include "game/sdk/datamodels/Responses.h"

namespace httplib {
struct Request;
}

namespace ringboard::backend {

class HttpTransport;

/// Faults of one endpoint.
struct Faults {
    double failRate = 0; // share of requests answered 500 and not stored
    int delayMs = 0;     // wait before answering
    double dropRate = 0; // share of requests stored and never answered
};

/// Faults per endpoint. A fault given for every endpoint holds for each endpoint that was not
/// given that fault of its own.
struct FaultPlan {
    /// By endpoint path ("" for every endpoint), by fault ("fail-rate", "delay", "drop").
    std::map<std::string, std::map<std::string, double>> given;
    Faults For(const std::string& path) const;
    bool empty() const { return given.empty(); }
    /// Reads one option value: "P" (every endpoint) or "ENDPOINT=P", where ENDPOINT is the path
    /// under /new/v2 ("/data/event") or the kind's name ("event"). For --drop a bare ENDPOINT
    /// means all of its requests. `what` is "fail-rate", "delay" or "drop". Why not, empty if taken.
    std::string Add(const std::string& what, const std::string& value);
};

struct Options {
    std::string host = "127.0.0.1";
    int port = 8421; // 0: any free port
    /// The store: a SQLite file ("PATH" or "sqlite:PATH") or a PostgreSQL server
    /// ("postgresql://…"); empty: the SQLite file in the default place (Store::DefaultLocation).
    std::string db;
    std::string configs; // the remote settings file; empty: none
    Apps apps;
    std::string cert, key; // both for HTTPS
    FaultPlan faults;
    std::optional<OrvoSDK::DataModels::ComplianceContent> consent;
    std::string country = "US";
    size_t maxBodyBytes = 256 * 1024;
    uint64_t seed = 0; // 0: a random seed
    bool quiet = false;
    int headerTimeoutMs = 10000; // a request's headers must arrive within this
    int bodyTimeoutMs = 30000;   // and its body within this after them
    int maxConnectionsPerAddress = 64;
    CorsPolicy cors;    // page origins allowed to call from a browser
    std::string webDir; // a built web page served under /web/; empty: none
};

class Server {
public:
    /// Opens the store and prepares the server; null and the reason when it cannot.
    static std::unique_ptr<Server> Create(Options options, std::string& error);
    ~Server();

    /// Binds and starts serving on a thread of its own; false and the reason when it cannot.
    bool Start(std::string& error);
    /// Stops serving: held (dropped) requests are let go, threads joined.
    void Stop();
    int port() const { return port_; }
    /// "http://127.0.0.1:PORT/new/v2", the SDK's base URL.
    std::string BaseUrl() const;
    std::string StatusUrl() const;
    /// Where the web page is served ("http://127.0.0.1:PORT/web/"); empty without --web.
    std::string WebUrl() const;
    Store& store() { return *store_; }
    RemoteSettings& settings() { return settings_; }

    /// The status page and the API's answers (also reachable without a running server).
    std::string StatusPageHtml(const DashboardQuery& query = {});
    nlohmann::json ApiSummary();
    nlohmann::json ApiSessions(int limit);
    nlohmann::json ApiRecords(const std::string& kind, const std::string& userId, int limit);
    nlohmann::json ApiFunnel();
    nlohmann::json ApiSettings();
    nlohmann::json ApiDashboard(const DashboardQuery& query);
    /// The dashboard's filters of a request (app, days or from/to, user).
    static DashboardQuery QueryOf(const httplib::Request& req);

private:
    Server(Options options, std::unique_ptr<Store> store);
    void Routes();
    /// A line of the request being served (joined into its log line), or one said at once.
    void Log(const std::string& line);
    /// Said at once, with what the request being served has said so far.
    void LogNow(const std::string& line, bool evenWhenQuiet = false);
    bool Roll(double rate);

    Options options_;
    std::unique_ptr<Store> store_;
    RemoteSettings settings_;
    WebFiles web_;
    std::unique_ptr<HttpTransport> http_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::mutex randomMutex_, logMutex_;
    std::mt19937_64 random_;
};

/// Milliseconds since the Unix epoch.
int64_t NowMs();

} // namespace ringboard::backend
