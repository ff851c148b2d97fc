/*
 * Takes the game SDK's posts over HTTP or HTTPS, checks each one against its endpoint and
 * application, records it in the store and answers; read-only JSON and an HTML page show what the
 * store holds. Create validates the options, opens the store and registers the handlers through
 * Routes, Start binds the port and listens on a thread of its own, and Stop, which the destructor
 * also calls, ends both. A post goes through the failure roll, CheckRequest, the making of its
 * answer and Store::Add in that order, and succeeds only when it is stored or known as a repeat.
 * Handlers run concurrently, so the random generator and the log have mutexes here, and stopping_
 * frees the handlers that wait.
 */
#include "Server.h"

// The backend's HTTP server: its faults, routes, request log, JSON API and status page.
//
// Index:
//   faults ................................ FaultPlan::For, FaultPlan::Add
//   the server ............................ Server::Create, Start, Stop
//   the request log ....................... LogTime, Log, LogNow, Roll
//   the routes ............................ Routes
//   the API ............................... ApiSummary, ApiSessions, ApiRecords, ApiDashboard, ApiSettings
//   the status page ....................... UserLink, StatusPageHtml

#include <chrono>
#include <cstdio>
#include <ctime>

#include <fmt/format.h>
#include <httplib.h>
#include <openssl/ssl.h>

#include "Dashboard.h"
#include "PageText.h"
#include "ServerTransport.h"

#include "engine/io/JsonReader.h"
#include "engine/io/JsonRecord.h"
#include "engine/io/Resources.h"
#include "game/sdk/datamodels/RemoteConfigData.h"

namespace ringboard::backend {

namespace dm = OrvoSDK::DataModels;

// Wall clock time since the Unix epoch. It can jump when the system time is set, so it suits
// timestamps and not the measuring of durations.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// ---------------------------------------------------------------- faults

Faults FaultPlan::For(const std::string& path) const {
    // Looks under the endpoint's own path first, then under the empty path, which holds the values
    // given for every endpoint. Each kind of fault falls back by itself: with a general delay of
    // 200 and a fail-rate of 0.5 for one path, that path gets both. A 0 given for a path counts as
    // found, so it switches a general fault off there.
    auto value = [&](const char* what) {
        for (const std::string& p : {path, std::string()})
            if (auto it = given.find(p); it != given.end())
                if (auto v = it->second.find(what); v != it->second.end()) return v->second;
        return 0.0;
    };
    // The cast loses nothing for values that came through Add, which takes only whole delays up to
    // 600000.
    return {value("fail-rate"), static_cast<int>(value("delay")), value("drop")};
}

// Returns an empty text on success and otherwise the message for the user. The plan is written in
// the last step, so a refused option leaves it as it was. A value is a number for every endpoint
// ("0.3"), a number for one ("event=0.3"), or, for drop alone, just an endpoint.
std::string FaultPlan::Add(const std::string& what, const std::string& value) {
    std::string target, number = value;
    // Splits at the first '='. With nothing before it, as in "=0.5", the target stays empty and
    // the number holds for every endpoint.
    if (size_t eq = value.find('='); eq != std::string::npos) {
        target = value.substr(0, eq);
        number = value.substr(eq + 1);
    } else if (what == "drop" && (value.starts_with("/") || FindEndpoint(value))) {
        // A bare endpoint after drop means that all its requests are dropped: "event" is read as
        // "event=1". A text that starts with a slash is taken as a path even when no endpoint has
        // it, so the message below names the unknown endpoint and does not complain about a
        // number.
        target = value;
        number = "1";
    }
    // Stays empty for a value without a target, which is the key that For falls back to. A path
    // and a kind both end up as the endpoint's path, since For looks faults up by path.
    std::string path;
    if (!target.empty()) {
        const Endpoint* e = FindEndpoint(target);
        if (!e)
            return fmt::format("--{}: no endpoint '{}' (a path such as /data/event, or a kind such as event)",
                               what, target);
        path = e->path;
    }
    double v = 0;
    try {
        // stod stops at the first character it cannot use, so the count of used characters is
        // compared with the length: "0.5x" uses 3 of 4 and is refused. Texts such as "abc" or an
        // empty one throw, and so does a number too large for a double; the catch gives them the
        // same message.
        size_t used = 0;
        v = std::stod(number, &used);
        if (used != number.size()) return fmt::format("--{}: '{}' is not a number", what, number);
    } catch (const std::exception&) {
        return fmt::format("--{}: '{}' is not a number", what, number);
    }
    if (what == "delay") {
        // The range is tested before the cast, because casting a double that does not fit an int
        // is undefined. 1.5 is in range but becomes 1 and differs, so it is refused. Writing the
        // test as a negation also refuses "nan", which stod accepts and for which every comparison
        // is false.
        if (!(v >= 0 && v <= 600000) || v != static_cast<double>(static_cast<int>(v)))
            return fmt::format("--delay: a whole number of milliseconds from 0 to 600000, not '{}'", number);
    } else if (!(v >= 0 && v <= 1)) {
        return fmt::format("--{}: a share from 0 to 1, not '{}'", what, number);
    }
    // A later value for the same fault and target replaces the earlier one.
    given[path][what] = v;
    return {};
}

// ---------------------------------------------------------------- server

Server::Server(Options options, std::unique_ptr<Store> store)
    : options_(std::move(options)), store_(std::move(store)),
      settings_(options_.configs.empty() ? RemoteSettings() : RemoteSettings(options_.configs)),
      random_(options_.seed ? options_.seed : std::random_device{}()) {}

// A std::thread destroyed while still joinable ends the process, so the listening thread has to be
// joined first. Stop returns at once when the server was never started or is already stopped.
Server::~Server() { Stop(); }

// Builds a server that is ready for Start, or returns nullptr with the reason in error. The checks
// that need only the options come first, so a wrong command line fails before a file or the
// database is opened.
std::unique_ptr<Server> Server::Create(Options options, std::string& error) {
    if (options.apps.secrets.empty()) {
        error = "no application: give --app ID:SECRET or set RINGBOARD_BACKEND_APPS";
        return nullptr;
    }
    // Compares two truths: both empty means plain http, both given means HTTPS, and just one of
    // them is refused.
    if (options.cert.empty() != options.key.empty()) {
        error = "HTTPS needs both --cert and --key";
        return nullptr;
    }
    bool loopback = options.host == "127.0.0.1" || options.host == "::1" || options.host == "localhost";
    if (!loopback && options.cert.empty()) {
        error = "plain http is served on a loopback address only; give --cert and --key to serve " + options.host;
        return nullptr;
    }
    WebFiles web;
    // The web directory is optional: when none is given, web stays closed and Routes registers no
    // /web pages.
    if (!options.webDir.empty() && !web.Open(options.webDir, error)) return nullptr;
    std::unique_ptr<Store> store = Store::Open(options.db, error);
    if (!store) return nullptr;
    // The options are moved away here; from this line on they are read through server->options_.
    std::unique_ptr<Server> server(new Server(std::move(options), std::move(store)));
    server->web_ = std::move(web);
    // a settings file that does not read, or leaves levels without a row, is said at once too
    server->settings_.onProblem = [raw = server.get()](const std::string& problem) {
        // The raw pointer cannot outlive its server, since settings_ and this callback are members
        // of it. Passing true prints the problem even when the log is quiet.
        raw->LogNow("remote settings " + problem, true);
    };
    // Without a content directory no levels are set, and the settings are then not checked for
    // missing rows.
    if (std::filesystem::path content = engine::Resources::ContentDir(); !content.empty())
        server->settings_.SetLevels(RemoteSettings::LevelRows(content));
    // Stays null for plain http; the transport is given the pointer either way.
    SSL_CTX* tls = nullptr;
    if (!server->options_.cert.empty()) {
        tls = SSL_CTX_new(TLS_server_method());
        // Stops at the first step that fails. The order matters: the last check compares the
        // private key with the certificate, so both must be loaded by then. Clients that speak
        // nothing newer than TLS 1.1 are turned away.
        bool usable = tls && SSL_CTX_set_min_proto_version(tls, TLS1_2_VERSION) == 1 &&
                      SSL_CTX_use_certificate_chain_file(tls, server->options_.cert.c_str()) == 1 &&
                      SSL_CTX_use_PrivateKey_file(tls, server->options_.key.c_str(), SSL_FILETYPE_PEM) == 1 &&
                      SSL_CTX_check_private_key(tls) == 1;
        if (!usable) {
            // The transport has not been given the context yet, so this path has to free it.
            // SSL_CTX_new itself may have failed and left it null.
            if (tls) SSL_CTX_free(tls);
            error = "the certificate or key cannot be used (" + server->options_.cert + ", " + server->options_.key + ")";
            return nullptr;
        }
    }
    // The transport takes its limits when it is constructed, so they are filled in before that.
    TransportLimits limits;
    limits.headerTimeoutMs = server->options_.headerTimeoutMs;
    limits.bodyTimeoutMs = server->options_.bodyTimeoutMs;
    limits.maxConnectionsPerAddress = server->options_.maxConnectionsPerAddress;
    limits.maxBodyBytes = server->options_.maxBodyBytes;
    // Dropped requests hold a worker each until the server stops.
    limits.workers = 32;
    server->http_ = std::make_unique<HttpTransport>(limits, tls);
    // Needs http_ to exist and web_ to be in place already, because the /web routes are registered
    // only if web_ is open at this moment. It also has to come before Start, so that no request
    // meets a server without its handlers.
    server->Routes();
    return server;
}

std::string Server::BaseUrl() const {
    std::string host = options_.host.find(':') != std::string::npos ? "[" + options_.host + "]" : options_.host;
    return fmt::format("{}://{}:{}{}", options_.cert.empty() ? "http" : "https", host, port_, kBasePath);
}

// Cuts the base path off the end again, which works because BaseUrl puts it last. What remains is
// scheme, host and port, and the slash leads to the status page.
std::string Server::StatusUrl() const {
    std::string base = BaseUrl();
    return base.substr(0, base.size() - kBasePath.size()) + "/";
}

// Empty when no web directory is open. The trailing slash leads straight to the page and spares
// the redirect from /web.
std::string Server::WebUrl() const {
    if (!web_.IsOpen()) return {};
    return StatusUrl() + "web/";
}

// Binds on the caller's thread, so a port that cannot be had is reported here with its reason, and
// no thread exists yet that would need stopping. It returns true only once the listening thread
// reports that it runs.
bool Server::Start(std::string& error) {
    settings_.Current(); // tells what is wrong with the settings file before the first game asks
    if (!http_->BindExclusive(options_.host, options_.port, port_, error)) return false;
    thread_ = std::thread([this] { http_->listen_after_bind(); });
    // The new thread needs a moment to enter its loop; this looks every millisecond and gives up
    // after 5000 rounds, about five seconds.
    for (int waited = 0; !http_->is_running() && waited < 5000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!http_->is_running()) {
        error = "the server did not start listening";
        Stop();
        return false;
    }
    return true;
}

// May be called again, or without a Start: the thread is not joinable then, and the function
// returns before it touches http_, which may not exist if Create failed early.
void Server::Stop() {
    if (!thread_.joinable()) return;
    // Set before anything is waited for. Handlers that sleep for an injected delay or hold a
    // dropped request look at it every 10 ms; if it came later, a held request could keep its
    // worker for up to ten minutes.
    stopping_ = true;
    http_->stop();
    thread_.join();
    // Comes after the join, when the listening loop has ended.
    http_->Shutdown();
}

namespace {

// "2027-01-03T08:12:25.123Z"
std::string LogTime() {
    int64_t ms = NowMs();
    std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    // UTC, to match the Z at the end of the text.
    gmtime_r(&t, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &tm);
    // The milliseconds are what the division by 1000 left out, padded to three digits: 7 is
    // written as .007.
    return fmt::format("{}.{:03}Z", buffer, ms % 1000);
}

} // namespace

// For lines about a request. When NoteForRequestLog takes the line, nothing is printed here, and
// the onExchange callback set in Routes prints the note with the time the request took.
void Server::Log(const std::string& line) {
    if (options_.quiet) return;
    if (NoteForRequestLog(line)) return; // said with the request's time and duration when it is answered
    // The time is taken while the lock is held, so the lines stand in the order of their times and
    // do not mix. The other two places that write to stderr use the same mutex.
    std::lock_guard lock(logMutex_);
    std::fprintf(stderr, "ringboard-backend: %s %s\n", LogTime().c_str(), line.c_str());
}

// Prints at once and goes round the request log. That is needed for a dropped request, whose own
// line would come only when its hold ends, and for problems with the settings.
void Server::LogNow(const std::string& line, bool evenWhenQuiet) {
    if (options_.quiet && !evenWhenQuiet) return;
    std::lock_guard lock(logMutex_);
    std::fprintf(stderr, "ringboard-backend: %s %s\n", LogTime().c_str(), line.c_str());
}

// Decides one injected fault: true in about the given share of calls. 0 and 1 are settled without
// a draw, so they are exact, and a fault that is off uses up no random number.
bool Server::Roll(double rate) {
    if (rate <= 0) return false;
    if (rate >= 1) return true;
    // The generator changes with each draw and is shared by handlers on several threads, so it
    // must not be used without this lock.
    std::lock_guard lock(randomMutex_);
    // The draw lies in [0, 1): at a rate of 0.25 a draw of 0.1 hits and one of 0.25 misses. A seed
    // other than 0 in the options repeats the sequence of draws, but which request gets which draw
    // still depends on the order in which the requests arrive.
    return std::uniform_real_distribution<double>(0, 1)(random_) < rate;
}

// Registers every handler; Create calls it once. The handlers keep the server's this pointer, so
// the server has to outlive the transport's work, which Stop in the destructor sees to.
void Server::Routes() {
    HttpTransport& http = *http_;
    // httplib's own threads only hand each new connection on (ServerTransport.h)
    http.new_task_queue = [] { return new httplib::ThreadPool(2); };
    http.onExchange = [this](const Exchange& e) {
        if (options_.quiet) return;
        // A handler's own note replaces the plain line; a request without one is logged like "GET
        // /api/summary 200".
        std::string line = e.note.empty() ? fmt::format("{} {} {}", e.method, e.path, e.status) : e.note;
        std::lock_guard lock(logMutex_);
        std::fprintf(stderr, "ringboard-backend: %s %s (%.2f ms)\n", LogTime().c_str(), line.c_str(), e.milliseconds);
    };
    // One byte of room, so that this check does not refuse a body that is just over the limit;
    // CheckRequest is given the exact limit. Still larger bodies get httplib's 413.
    http.set_payload_max_length(options_.maxBodyBytes + 1);
    // The database out of reach: 503, never a success; the store reconnects by itself.
    http.set_exception_handler([this](const httplib::Request& req, httplib::Response& res, std::exception_ptr e) {
        std::string what = "internal error";
        res.status = 500;
        // Rethrowing is how the type of a stored exception is learned. An unreachable store
        // becomes 503, which tells the sender to try again; other exceptions keep the 500 set
        // above.
        try {
            std::rethrow_exception(e);
        } catch (const StoreUnavailable& u) {
            res.status = 503;
            what = u.what();
        } catch (const std::exception& x) {
            what = x.what();
        }
        // The client gets a fixed text. The exception's own message, which may tell of the
        // database or of paths, goes to the log alone.
        res.set_content(res.status == 503 ? "the store is unavailable, try again\n" : "internal error\n", "text/plain");
        Log(fmt::format("{} {} {} {}", req.method, req.path, res.status, what));
    });
    http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // httplib calls this for the refusals that handlers set themselves too, so a body that is
        // already there has to be kept. Only a bare status gets one of the reasons below.
        if (!res.body.empty()) return;
        const char* reason = res.status == 413   ? "body too large"
                             : res.status == 404 ? "no such endpoint"
                                                 : "refused";
        res.set_content(std::string(reason) + "\n", "text/plain");
    });

    // CORS: a page of an allowed origin may read every answer (refusals too, so that it learns
    // why); its preflights are answered for the SDK's headers. Other origins get no CORS header,
    // and the browser keeps the answer from their pages.
    http.set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (options_.cors.empty()) return;
        // Set for refused origins as well: the answer depends on the Origin header, and a cache
        // must not hand one origin's copy to another.
        res.set_header("Vary", "Origin");
        std::string origin = req.get_header_value("Origin");
        // Names the one origin that asked, so a page of another origin cannot use the answer.
        if (options_.cors.Allows(origin)) res.set_header("Access-Control-Allow-Origin", origin);
    });
    http.Options(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
        std::string origin = req.get_header_value("Origin");
        res.set_header("Allow", std::string(CorsPolicy::kAllowedMethods));
        // Without an Origin this is no browser's preflight but a plain OPTIONS request, and the
        // Allow header is its whole answer.
        if (origin.empty()) {
            res.status = 204;
            return;
        }
        if (!options_.cors.Allows(origin)) {
            res.status = 403;
            res.set_content("origin not allowed (start the backend with --allow-origin " + origin + ")\n", "text/plain");
            return;
        }
        // Access-Control-Allow-Origin is not set here because the post-routing handler above adds
        // it to this answer too; without it the browser would reject the preflight.
        res.status = 204;
        res.set_header("Access-Control-Allow-Methods", std::string(CorsPolicy::kAllowedMethods));
        res.set_header("Access-Control-Allow-Headers", std::string(CorsPolicy::kAllowedHeaders));
        // For this time the browser may reuse the preflight's result and need not ask again before
        // each post.
        res.set_header("Access-Control-Max-Age", std::to_string(CorsPolicy::kMaxAgeSeconds));
    });

    for (const Endpoint& endpoint : Endpoints()) {
        std::string route = std::string(kBasePath) + endpoint.path;
        // The endpoint and the route are captured by copy: the route string ends with its round of
        // the loop, while the handler runs long after it.
        http.Post(route, [this, endpoint, route](const httplib::Request& req, httplib::Response& res) {
            const Faults faults = options_.faults.For(endpoint.path);
            std::string appId = req.get_header_value("x-app-id");
            // Rolled before the checks and the store, so a failed request leaves no record, and
            // sending it again is a first delivery. A drop, further down, is the opposite case:
            // the record is stored and only the answer is missing.
            if (Roll(faults.failRate)) {
                res.status = 500;
                res.set_content("injected failure\n", "text/plain");
                Log(fmt::format("POST {} app={} 500 injected failure (not stored)", route, appId));
                return;
            }
            // Gets the body as the raw text received. When the status is 200, v.body holds the
            // parsed fields, and the code below relies on them only after this test.
            Verdict v = CheckRequest(options_.apps, endpoint, appId, req.get_header_value("x-authorization"),
                                     req.body, options_.maxBodyBytes);
            if (v.status != 200) {
                res.status = v.status;
                res.set_content(v.reason + "\n", "text/plain");
                Log(fmt::format("POST {} app={} {} {}", route, appId.empty() ? "-" : appId, v.status, v.reason));
                return;
            }
            // Read once, so that the device's user and the record carry the same time.
            int64_t now = NowMs();
            std::string userId = v.body.userId;
            // The answer for the kinds not named below. It is prepared before the record is stored
            // but sent only after Add has succeeded.
            std::string answer = "{\"status\":\"ok\"}";
            if (endpoint.kind == Kind::USER) {
                // The store decides which user belongs to the device, so the record is filed under
                // that id and not under one the body may carry.
                Store::DeviceUser user = store_->UserForDevice(appId, v.body.deviceId, now);
                userId = user.userId;
                dm::UserResponse response;
                response.user_id = user.userId;
                if (options_.consent) response.compliance_content = *options_.consent;
                response.country_code = options_.country;
                response.is_first_open = user.firstOpen;
                answer = OrvoSDK::ToJsonText(response);
            } else if (endpoint.kind == Kind::INIT) {
                // An init call without a user id is filed under the user already known for the
                // device. If there is none, the id stays empty; assigning one is left to the user
                // call.
                if (userId.empty()) userId = store_->KnownUser(appId, v.body.deviceId).value_or("");
                answer = OrvoSDK::ToJsonText(settings_.Current().answer);
            } else if (endpoint.kind == Kind::OPEN) {
                answer = "{}";
            }
            StoredRecord record;
            record.kind = endpoint.name;
            record.appId = appId;
            record.deviceId = v.body.deviceId;
            record.userId = userId;
            record.sessionId = v.body.sessionId;
            record.order = v.body.order;
            // A creation_date that is missing, or is a text or a fraction, does not refuse the
            // post; the record then keeps the field's default.
            if (auto date = v.body.json.find("creation_date"); date != v.body.json.end() && date->is_number_integer())
                record.creationDate = date->get<int64_t>();
            record.receivedMs = now;
            record.signature = req.get_header_value("x-authorization");
            // The text as received, not the parsed JSON written out again, which could differ in
            // spacing or in the order of keys and would no longer match the signature kept beside
            // it.
            record.body = req.body;
            record.facts = RecordFacts::Of(v.body.json);
            // The record is moved into the store, so the lines below take the order from v.body
            // and the user from the local variable.
            Store::Added added = store_->Add(std::move(record));
            // For a repeat this is the number of the record stored earlier. A repeat still gets
            // the normal answer, so a sender whose first answer was lost can stop sending.
            int64_t id = added.id;
            // A record that the store turns down is told apart from a store that is out of reach:
            // 500 here, 503 below.
            if (added.outcome == Store::Outcome::Refused) {
                res.status = 500;
                res.set_content("the store could not take the record\n", "text/plain");
                Log(fmt::format("POST {} app={} 500 store refused the record", route, appId));
                return;
            }
            if (!added.ok()) {
                // nothing is known to be stored: the sender keeps the record and sends it again
                res.status = 503;
                res.set_content("the store is unavailable, try again\n", "text/plain");
                Log(fmt::format("POST {} app={} 503 store unavailable", route, appId));
                return;
            }
            if (added.repeat())
                Log(fmt::format("POST {} app={} 200 repeat of #{} (not stored again)", route, appId, id));
            else
                Log(fmt::format("POST {} app={} 200 stored #{} (user {}, order {})", route, appId, id, userId,
                                v.body.order));
            // Waits after the record is stored, in steps of 10 ms so that a stop is noticed soon.
            // The delay is rounded up to the next step: 25 ms takes three steps, at least 30 ms.
            if (faults.delayMs > 0)
                for (int waited = 0; waited < faults.delayMs && !stopping_; waited += 10)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // Comes after Add on purpose: the sender never learns that its record was taken, and
            // when it sends it again the store can answer with a repeat. This is the case a
            // client's retry has to cope with.
            if (Roll(faults.dropRate)) {
                LogNow(fmt::format("POST {} #{} dropped: no answer", route, id));
                // Accepted and never answered: held until the server stops (at most ten minutes).
                for (int waited = 0; waited < 600000 && !stopping_; waited += 10)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                res.status = 503;
                return;
            }
            res.set_content(answer, "application/json");
        });
    }

    // This helper and the next are locals of Routes, so the handlers below capture them by copy
    // and never by reference.
    auto json = [](httplib::Response& res, const nlohmann::json& j) {
        res.set_content(j.dump(2) + "\n", "application/json");
    };
    // Keeps the limit between 1 and 1000: 5000 gives 1000, and 0 or -3 gives 1. A text that is no
    // number, or one too large for an int, gives the default.
    auto limitOf = [](const httplib::Request& req, int def) {
        if (!req.has_param("limit")) return def;
        try {
            return std::clamp(std::stoi(req.get_param_value("limit")), 1, 1000);
        } catch (const std::exception&) {
            return def;
        }
    };
    http.Get("/", [this](const httplib::Request& req, httplib::Response& res) {
        // Lets the page use its inline style and load nothing else, scripts included. A script,
        // image or font added to the page stays blocked until this line allows it.
        res.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
        res.set_content(StatusPageHtml(QueryOf(req)), "text/html; charset=utf-8");
    });
    if (web_.IsOpen()) {
        // relative links of the page resolve only below a path that ends with a slash
        http.Get("/web", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/web/", 301); });
        http.Get(R"(/web/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            // Drops the five characters of "/web/", so "/web/js/app.js" asks for "js/app.js" and
            // "/web/" for an empty name. The route's pattern ensures that the path is at least
            // that long.
            std::optional<WebFiles::File> file = web_.Read(std::string_view(req.path).substr(5));
            if (!file) {
                res.status = 404;
                res.set_content("no such file\n", "text/plain");
                return;
            }
            // The browser has to keep to the type sent below and may not guess another from the
            // content.
            res.set_header("X-Content-Type-Options", "nosniff");
            res.set_header("Cache-Control", "no-cache"); // a rebuilt page is seen at the next load
            res.set_content(file->content, std::string(file->type));
        });
    }
    http.Get("/api/summary",
             [this, json](const httplib::Request&, httplib::Response& res) { json(res, ApiSummary()); });
    http.Get("/api/sessions", [this, json, limitOf](const httplib::Request& req, httplib::Response& res) {
        json(res, ApiSessions(limitOf(req, 50)));
    });
    http.Get("/api/records", [this, json, limitOf](const httplib::Request& req, httplib::Response& res) {
        // A parameter that is absent from the request reaches the store as an empty text.
        json(res, ApiRecords(req.get_param_value("kind"), req.get_param_value("user"), limitOf(req, 50)));
    });
    http.Get("/api/funnel",
             [this, json](const httplib::Request&, httplib::Response& res) { json(res, ApiFunnel()); });
    http.Get("/api/dashboard", [this, json](const httplib::Request& req, httplib::Response& res) {
        json(res, ApiDashboard(QueryOf(req)));
    });
    http.Get("/api/settings",
             [this, json](const httplib::Request&, httplib::Response& res) { json(res, ApiSettings()); });
}

// ---------------------------------------------------------------- the API

nlohmann::json Server::ApiSummary() {
    // Starts each endpoint at 0, so a kind without records is still listed; the store's counts
    // then replace the zeros.
    nlohmann::json counts = nlohmann::json::object();
    for (const Endpoint& e : Endpoints())
        counts[e.name] = 0;
    for (const auto& [kind, n] : store_->CountsByKind())
        counts[kind] = n;
    nlohmann::json faults = nlohmann::json::object();
    // Lists the endpoints that have a fault in effect. One given for every endpoint appears under
    // each path, because For falls back to it. The rates are shares here, while the status page
    // shows percentages.
    for (const Endpoint& e : Endpoints()) {
        Faults f = options_.faults.For(e.path);
        if (f.failRate > 0 || f.delayMs > 0 || f.dropRate > 0)
            faults[e.path] = {{"fail_rate", f.failRate}, {"delay_ms", f.delayMs}, {"drop_rate", f.dropRate}};
    }
    nlohmann::json apps = nlohmann::json::array();
    for (const auto& [id, secret] : options_.apps.secrets)
        apps.push_back(id); // ids only, never a secret
    // The figures come from separate calls to the store, so posts that arrive in between can make
    // them differ slightly from one another.
    return {{"base_url", BaseUrl()},
            {"store", store_->Where()},
            {"store_engine", store_->Engine()},
            {"writer", {{"batches", store_->Writer().batches}, {"writes", store_->Writer().writes}}},
            {"devices", store_->DeviceCount()},
            {"records", counts},
            {"repeats", store_->Repeats()},
            {"apps", apps},
            {"faults", faults}};
}

nlohmann::json Server::ApiSessions(int limit) {
    nlohmann::json out = nlohmann::json::array();
    for (const SessionRow& s : store_->Sessions(limit)) {
        nlohmann::json j = {{"user_id", s.userId},   {"session_id", s.sessionId}, {"session_num", s.sessionNum},
                            {"records", s.records},  {"first_ms", s.firstMs},     {"last_ms", s.lastMs},
                            {"reported", s.reported}};
        // A session without a length gets null, so a script can tell it from one of 0 seconds.
        j["duration"] = s.seconds ? nlohmann::json(*s.seconds) : nlohmann::json();
        out.push_back(std::move(j));
    }
    return out;
}

nlohmann::json Server::ApiRecords(const std::string& kind, const std::string& userId, int limit) {
    nlohmann::json out = nlohmann::json::array();
    for (const StoredRecord& r : store_->Records(kind, userId, limit)) {
        // a stored body is the sender's text: nothing nested too deep is carried into the answer
        nlohmann::json body = engine::json::TryParse(r.body).value_or(nlohmann::json::value_t::discarded);
        // A body that does not parse is given as plain text, so its record still appears. The
        // discarded value itself must not get into the answer, since the JSON library would write
        // it as text that is not valid JSON.
        out.push_back({{"id", r.id},
                       {"kind", r.kind},
                       {"app_id", r.appId},
                       {"user_id", r.userId},
                       {"session_id", r.sessionId},
                       {"order", r.order},
                       {"received_ms", r.receivedMs},
                       {"body", body.is_discarded() ? nlohmann::json(r.body) : body}});
    }
    return out;
}

nlohmann::json Server::ApiFunnel() {
    nlohmann::json out = nlohmann::json::array();
    for (const LevelFunnel& f : store_->Funnel()) {
        nlohmann::json j = {{"level", f.level}, {"starts", f.starts}, {"completes", f.completes}, {"fails", f.fails}};
        // Null when the level has no mean, which is not the same as a mean of 0.
        j["mean_duration"] = f.meanDuration ? nlohmann::json(*f.meanDuration) : nlohmann::json();
        out.push_back(std::move(j));
    }
    return out;
}

// Turns the request's parameters into a query. The status page and /api/dashboard both use it, so
// the same parameters choose the same days in both. The last argument is today's day, worked out
// anew at each request.
DashboardQuery Server::QueryOf(const httplib::Request& req) {
    return DashboardQuery::Read(req.get_param_value("app"), req.get_param_value("days"), req.get_param_value("from"),
                                req.get_param_value("to"), req.get_param_value("user"), DayOfRecord(0, NowMs()));
}

nlohmann::json Server::ApiDashboard(const DashboardQuery& q) {
    // A figure that cannot be given becomes null and not 0, which would read as a real rate.
    auto number = [](std::optional<double> v) { return v ? nlohmann::json(*v) : nlohmann::json(); };
    nlohmann::json levels = nlohmann::json::array(), activity = nlohmann::json::array(),
                   retention = nlohmann::json::array(), events = nlohmann::json::object();
    for (const FunnelRow& r : FunnelOf(store_->Levels(q.range)))
        levels.push_back({{"level", r.level},
                          {"players", r.players},
                          {"share", r.share},
                          {"starts", r.starts},
                          {"completes", r.completes},
                          {"fails", r.fails},
                          {"attempts_per_win", number(r.attemptsPerWin)},
                          {"win_rate", number(r.winRate)},
                          {"drop_off", number(r.dropOff)},
                          {"mean_duration", number(r.meanDuration)}});
    for (const DayCount& c : store_->Activity(q.range))
        activity.push_back({{"day", DayText(c.day)}, {"kind", c.kind}, {"records", c.n}});
    // Today goes in beside the cohorts because it limits what can be known: players first seen
    // three days ago cannot have a day 7 figure yet.
    for (const RetentionRow& r : RetentionOf(store_->Cohorts(q.range), DayOfRecord(0, NowMs())))
        retention.push_back(
            {{"first_day", DayText(r.day)}, {"players", r.users}, {"d1", number(r.d1)}, {"d7", number(r.d7)}});
    // The object orders its keys by name, so the order in which the store returns the events is
    // lost.
    for (const auto& [name, n] : store_->EventNames(q.range, 100))
        events[name] = n;
    return {{"app", q.range.appId}, {"from", DayText(q.range.from)}, {"to", DayText(q.range.to)},
            {"levels", levels},     {"activity", activity},          {"retention", retention},
            {"events", events}};
}

nlohmann::json Server::ApiSettings() {
    RemoteSettings::InEffect s = settings_.Current();
    // Made with the same function as the answer to an init call and then parsed back, so a script
    // sees the fields just as a game receives them.
    nlohmann::json answer = nlohmann::json::parse(OrvoSDK::ToJsonText(s.answer));
    return {{"file", s.file}, {"error", s.error}, {"warning", s.warning}, {"read_ms", s.readMs}, {"init_answer", answer}};
}

// ---------------------------------------------------------------- the status page

namespace {

// A user id as a link to the player's timeline.
std::string UserLink(const std::string& userId) {
    // The id is written for two places that need different escaping: in the link's query a&b has
    // to become a%26b or it would end the parameter, while the visible text needs HTML escaping.
    // An empty id gets a dash without a link.
    if (userId.empty()) return "<code>–</code>";
    return fmt::format("<a class=\"user\" href=\"/?user={}#timeline\"><code>{}</code></a>", UrlEncode(userId),
                       HtmlEscape(userId));
}

// Appended to the page as it stands and not passed through fmt::format, which would take the
// braces of the CSS for placeholders.
constexpr const char* kStyle = R"css(
body{font:14px/1.4 system-ui,sans-serif;margin:24px;color:#1d2330;background:#f6f7fb}
h1{font-size:20px;margin:0 0 4px}h2{font-size:16px;margin:28px 0 8px}
.sub{color:#5b6475;margin-bottom:12px}
table{border-collapse:collapse;background:#fff;box-shadow:0 1px 2px #0002;margin-bottom:8px}
th,td{padding:4px 10px;text-align:left;border-bottom:1px solid #e5e8ef;vertical-align:top}
th{background:#eef1f7;font-weight:600}td.n{text-align:right;font-variant-numeric:tabular-nums}
code{font:12px ui-monospace,monospace;word-break:break-all}
.err{color:#a1262b;font-weight:600}.ok{color:#1c7c3a}.muted{color:#8a92a3}
.chips span{display:inline-block;background:#fff;border-radius:12px;padding:2px 10px;margin:0 6px 6px 0;box-shadow:0 1px 2px #0002}
a{color:#2f5fd0}
.filters{display:flex;flex-wrap:wrap;align-items:center;gap:6px;margin:10px 0}
.filters .lbl{color:#5b6475;margin-left:8px}
.chip{display:inline-block;background:#fff;border-radius:12px;padding:2px 10px;box-shadow:0 1px 2px #0002;text-decoration:none}
.chip.on{background:#2f5fd0;color:#fff}
.filters form{margin-left:8px}.filters input{font:inherit}
svg.chart{display:block;max-width:100%;height:auto;background:#fff;box-shadow:0 1px 2px #0002;margin-bottom:8px;font-size:12px}
svg.chart text{fill:#3a4252}
svg .bar{fill:#4b7bec}svg .bar.records{fill:#a9bdf0}svg .bar.d1{fill:#4b7bec}svg .bar.d7{fill:#f0932b}
svg .bar.event{fill:#20bf6b}svg .session-dot{fill:#eb3b5a}svg .sessions{fill:none;stroke:#eb3b5a;stroke-width:2}
svg .axis,svg .lane{stroke:#c9cfdb}
svg .dot{fill:#8a92a3}svg .dot.session{fill:#eb3b5a}svg .dot.win{fill:#20bf6b}svg .dot.loss{fill:#a1262b}
svg .dot.start{fill:#4b7bec}svg .dot.event{fill:#f0932b}
td.what{font:12px ui-monospace,monospace;word-break:break-word}svg text.sessions-scale{fill:#eb3b5a}
.legend{color:#5b6475;margin-bottom:8px}.key{display:inline-block;width:12px;height:8px;margin:0 4px 0 10px}
.key.records{background:#a9bdf0}.key.sessions{background:#eb3b5a}.key.d1{background:#4b7bec}.key.d7{background:#f0932b}
.chart-box{overflow-x:auto;max-width:100%}.scroll{max-height:420px;overflow-y:auto;display:inline-block}
@media (max-width:700px){body{margin:10px}table{display:block;overflow-x:auto}svg.chart{min-width:540px}}
)css";

} // namespace

// Builds the whole page in one string, with fresh figures on every call. Texts from senders and
// from the settings file go through HtmlEscape or UserLink before they are added, since they could
// contain markup; a new column needs the same.
std::string Server::StatusPageHtml(const DashboardQuery& query) {
    std::string h;
    // refreshed every half minute: often enough to watch a game being played, seldom enough to pick a date
    h += "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
         "<meta http-equiv=\"refresh\" content=\"30\">";
    h += "<title>ringboard backend</title><style>";
    h += kStyle;
    h += "</style></head><body>";
    h += "<h1>ringboard backend</h1>";
    h += fmt::format(
        "<div class=\"sub\">SDK base URL <code>{}</code> · store <code>{}</code> · {} devices · refreshed {} UTC</div>",
        HtmlEscape(BaseUrl()), HtmlEscape(store_->Where()), store_->DeviceCount(), TimeText(NowMs()));

    std::map<std::string, int64_t> counts = store_->CountsByKind();
    h += "<div class=\"chips\">";
    for (const Endpoint& e : Endpoints())
        h += fmt::format("<span>{} <b>{}</b></span>", HtmlEscape(e.name), counts.contains(e.name) ? counts[e.name] : 0);
    h += fmt::format("<span>repeats answered, not stored again <b>{}</b></span>", store_->Repeats());
    h += "</div>";
    if (!options_.faults.empty()) {
        h += "<div class=\"sub err\">Faults injected: ";
        for (const Endpoint& e : Endpoints()) {
            // The shares are shown as percentages without decimals: 0.25 appears as 25%, and 0.001
            // as 0%.
            Faults f = options_.faults.For(e.path);
            if (f.failRate > 0 || f.delayMs > 0 || f.dropRate > 0)
                h += fmt::format("{} (fail {:.0f}%, delay {} ms, drop {:.0f}%) ", HtmlEscape(e.path),
                                 f.failRate * 100, f.delayMs, f.dropRate * 100);
        }
        h += "</div>";
    }

    h += DashboardHtml(*store_, query, NowMs());

    // sessions
    h += "<h2>Latest sessions</h2><div class=\"sub\">Of every app, whatever the days chosen above.</div>";
    std::vector<SessionRow> sessions = store_->Sessions(20);
    if (sessions.empty())
        h += "<div class=\"muted\">No session yet.</div>";
    else {
        h += "<table id=\"sessions\"><tr><th>user</th><th>session</th><th>first record</th><th>last record</th><th>records</th><th>length</th></tr>";
        // A negative session number is shown as a dash. The length appears only for a session
        // marked as reported; the others are shown as open.
        for (const SessionRow& s : sessions)
            h += fmt::format(
                "<tr><td>{}</td><td class=\"n\">{}</td><td>{}</td><td>{}</td><td class=\"n\">{}</td><td>{}</td></tr>",
                UserLink(s.userId), s.sessionNum >= 0 ? std::to_string(s.sessionNum) : "–", TimeText(s.firstMs),
                TimeText(s.lastMs), s.records,
                s.reported ? fmt::format("<span class=\"ok\">{:.1f} s</span>", s.seconds.value_or(0))
                           : std::string("<span class=\"muted\">open</span>"));
        h += "</table>";
    }

    // latest records per kind
    h += "<h2>Latest records</h2><div class=\"sub\">Of every app, whatever the days chosen above.</div>";
    bool any = false;
    // One table for each kind, with up to five records of any user. Kinds without records are left
    // out, and any remembers whether a table was written at all.
    for (const Endpoint& e : Endpoints()) {
        std::vector<StoredRecord> latest = store_->Records(e.name, "", 5);
        if (latest.empty()) continue;
        any = true;
        h += fmt::format("<h3>{}</h3><table><tr><th>#</th><th>received</th><th>user</th><th>order</th><th>what</th></tr>",
                         HtmlEscape(e.name));
        for (const StoredRecord& r : latest)
            h += fmt::format(
                "<tr><td class=\"n\">{}</td><td>{}</td><td>{}</td><td class=\"n\">{}</td><td><code>{}</code></td></tr>",
                r.id, TimeText(r.receivedMs), UserLink(r.userId), r.order, HtmlEscape(Gist(r)));
        h += "</table>";
    }
    if (!any) h += "<div class=\"muted\">Nothing received yet.</div>";

    // remote settings
    RemoteSettings::InEffect s = settings_.Current();
    h += "<h2>Remote settings in effect</h2>";
    h += fmt::format(
        "<div class=\"sub\">{} · read {} UTC · user_tag <code>{}</code> · ab_test_id <code>{}</code> · is_debug {}</div>",
        s.file.empty() ? std::string("no settings file (--configs)") : "from <code>" + HtmlEscape(s.file) + "</code>",
        TimeText(s.readMs), HtmlEscape(s.answer.user_tag), HtmlEscape(s.answer.ab_test_id),
        s.answer.is_debug ? "true" : "false");
    if (!s.error.empty()) h += "<div class=\"err\">" + HtmlEscape(s.error) + "</div>";
    if (!s.warning.empty()) h += "<div class=\"err\">" + HtmlEscape(s.warning) + "</div>";
    if (s.answer.configs.empty())
        h += "<div class=\"muted\">No setting: the game plays on its built-in values.</div>";
    else {
        h += "<table><tr><th>key</th><th>value</th></tr>";
        // The value is shortened first and escaped after that; the other way round, the cut could
        // fall inside an escape sequence and garble the end of the text.
        for (const dm::RemoteConfigData& c : s.answer.configs)
            h += fmt::format("<tr><td><code>{}</code></td><td><code>{}</code></td></tr>", HtmlEscape(c.key),
                             HtmlEscape(Shortened(c.value, 400)));
        h += "</table>";
    }
    h += "<h2>JSON for scripts</h2><div class=\"sub\" id=\"api\">";
    // Carries the page's choice of days over to the dashboard link: the days value if there is
    // one, otherwise both dates.
    const std::string range = query.days.empty()
                                  ? "from=" + DayText(query.range.from) + "&amp;to=" + DayText(query.range.to)
                                  : "days=" + query.days;
    bool first = true;
    // These links are added without further escaping, both as the address and as the visible text,
    // so an ampersand in them has to be written in its HTML form here.
    for (const std::string& url : {std::string("/api/summary"), std::string("/api/sessions?limit=50"),
                                   std::string("/api/records?kind=event&amp;limit=20"), std::string("/api/funnel"),
                                   "/api/dashboard?" + range, std::string("/api/settings")}) {
        h += fmt::format("{}<a href=\"{}\">{}</a>", first ? "" : " · ", url, url);
        first = false;
    }
    h += "</div>";
    h += "</body></html>\n";
    return h;
}

} // namespace ringboard::backend
