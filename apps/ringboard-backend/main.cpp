// ringboard-backend: a local development backend that speaks the SDK's protocol. See README.md
// ("Running the game against a local backend") and `ringboard-backend --help`.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <CLI/CLI.hpp>

#include "Server.h"
#include "engine/io/JsonRecord.h"
#include "engine/io/KeyValueStore.h"

namespace {

// Atomic because the signal handler writes it while main polls it. The handler does nothing else,
// since printing, locking or stopping the server is not allowed inside one.
std::atomic<bool> gStop{false};
void OnSignal(int) { gStop = true; }

constexpr const char* kAppsVariable = "RINGBOARD_BACKEND_APPS";
constexpr const char* kStoreVariable = "RINGBOARD_BACKEND_STORE";

} // namespace

int main(int argc, char** argv) {
    using namespace ringboard::backend;
    Options options;
    std::vector<std::string> apps, failRates, delays, drops, origins;
    std::string consentFile;

    CLI::App app{"A local backend for the game's SDK: it answers the handshake, checks and stores every record once in "
                 "SQLite or PostgreSQL, serves remote settings from a JSON file, and shows what arrived at /.\n"
                 "Applications are also read from " +
                     std::string(kAppsVariable) +
                     " (ID:SECRET[,ID:SECRET...]), so that no secret needs to stand on the command line.",
                 "ringboard-backend"};
    app.add_option("--host", options.host, "Address to listen on (plain http only on a loopback address)")->capture_default_str();
    app.add_option("--port", options.port, "Port; 0 picks a free one (the address is printed)")
        ->check(CLI::Range(0, 65535))
        ->capture_default_str();
    app.add_option("--store,--db", options.db,
                   "Where records and devices are kept: a SQLite file (PATH or sqlite:PATH) or a PostgreSQL server "
                   "(postgresql://USER:PASSWORD@HOST:PORT/DATABASE); also read from " +
                       std::string(kStoreVariable) + "; default " + Store::DefaultLocation());
    app.add_option("--configs", options.configs, "JSON file of remote settings, read again when it changes");
    app.add_option("--app", apps, "Application ID:SECRET (repeatable); prefer the environment variable");
    app.add_option("--cert", options.cert, "TLS certificate (PEM) for HTTPS");
    app.add_option("--key", options.key, "TLS private key (PEM) for HTTPS");
    app.add_option("--consent", consentFile,
                   "JSON file of the consent dialog (header, content, tos_text, pp_text, tos_url, pp_url, ok_text)");
    app.add_option("--country", options.country, "Country code of the user answer")->capture_default_str();
    app.add_option("--max-body", options.maxBodyBytes, "Largest body in bytes (413 above)")
        ->check(CLI::Range(size_t{1024}, size_t{16} << 20))
        ->capture_default_str();
    app.add_option("--fail-rate", failRates, "[ENDPOINT=]P: answer a share P of requests with 500 (repeatable)");
    app.add_option("--delay", delays, "[ENDPOINT=]MS: answer after MS milliseconds (repeatable)");
    app.add_option("--drop", drops, "ENDPOINT[=P] or P: store and never answer a share P of requests (repeatable)");
    app.add_option("--seed", options.seed, "Seed of the fault dice (0: random)");
    app.add_flag("--quiet", options.quiet, "No line per request");
    app.add_option("--header-timeout", options.headerTimeoutMs,
                   "Milliseconds a request's headers may take to arrive (408 after)")
        ->check(CLI::Range(100, 600000))
        ->capture_default_str();
    app.add_option("--body-timeout", options.bodyTimeoutMs, "Milliseconds its body may take after them (408 after)")
        ->check(CLI::Range(100, 600000))
        ->capture_default_str();
    app.add_option("--max-connections-per-address", options.maxConnectionsPerAddress,
                   "Connections one client address may keep open (503 beyond)")
        ->check(CLI::Range(1, 100000))
        ->capture_default_str();
    app.add_option(
        "--allow-origin", origins,
        "ORIGIN (scheme://host[:port]) whose web pages may call the backend: CORS (repeatable; none by default)");
    app.add_option("--web", options.webDir, "Folder of a built web page, served under /web/");
    app.set_version_flag("--version", std::string("ringboard-backend ") + RINGBOARD_VERSION,
                         "Print the program's name and version and exit");
    app.footer(std::string("Environment:\n  ") + kAppsVariable +
               "  the applications it accepts, ID:SECRET[,ID:SECRET...] (--app adds more)\n  " + kStoreVariable +
               "  the store, as --store takes it (--store wins); keeps a database password off the command line");
    CLI11_PARSE(app, argc, argv);

    auto fail = [](const std::string& message) {
        std::fprintf(stderr, "ringboard-backend: %s\n", message.c_str());
        return 2;
    };
    // the option wins over the variable, which keeps a password off the command line
    if (const char* env = std::getenv(kStoreVariable); env && *env && options.db.empty()) options.db = env;
    if (const char* env = std::getenv(kAppsVariable); env && *env)
        if (std::string error = options.apps.AddList(env); !error.empty())
            return fail(std::string(kAppsVariable) + ": " + error);
    for (const std::string& a : apps)
        if (std::string error = options.apps.Add(a); !error.empty()) return fail("--app: " + error);
    for (const auto& [what, values] : {std::pair{"fail-rate", &failRates}, {"delay", &delays}, {"drop", &drops}})
        for (const std::string& v : *values)
            if (std::string error = options.faults.Add(what, v); !error.empty()) return fail(error);
    for (const std::string& o : origins)
        if (std::string error = options.cors.Add(o); !error.empty()) return fail("--allow-origin: " + error);
    if (!consentFile.empty()) {
        std::ifstream in(consentFile);
        std::stringstream text;
        text << in.rdbuf();
        std::optional<nlohmann::json> j = engine::json::ParseObject(text.str());
        if (!in || !j) return fail("--consent: " + consentFile + " is not a JSON object");
        OrvoSDK::DataModels::ComplianceContent consent;
        consent.ReadJson(*j);
        if (consent.header.empty())
            return fail("--consent: the dialog needs a \"header\" (the game shows none without)");
        options.consent = consent;
    }

    // The SDK's records read the device's stored settings when they are made; here they find an
    // empty store in memory instead of creating a settings file.
    engine::KeyValueStore prefs = engine::KeyValueStore::InMemory();
    engine::Prefs::Use(&prefs);

    std::string error;
    std::unique_ptr<Server> server = Server::Create(options, error);
    if (!server) return fail(error);
    if (!server->Start(error)) {
        // a port in use is the world's state, not a usage error
        std::fprintf(stderr, "ringboard-backend: %s\n", error.c_str());
        return 1;
    }
    std::printf("ringboard-backend: listening; SDK base URL %s ; status page %s ; store %s\n",
                server->BaseUrl().c_str(), server->StatusUrl().c_str(), server->store().Where().c_str());
    if (!server->WebUrl().empty()) std::printf("ringboard-backend: web page %s\n", server->WebUrl().c_str());
    for (const std::string& origin : options.cors.origins())
        std::printf("ringboard-backend: pages of %s may call it (CORS)\n", origin.c_str());
    std::fflush(stdout);

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    while (!gStop)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server->Stop();
    engine::Prefs::Use(nullptr);
    return 0;
}
