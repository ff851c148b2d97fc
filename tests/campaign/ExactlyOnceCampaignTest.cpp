// Plays the real program many times over one data directory against the local backend on loopback
// (ringboard-backend's server, in this process): scenario runs that change focus and cut the
// network, autoplay runs, normal quits and SIGKILLs at random moments, with the backend failing a
// share of the data posts. Then a few runs against the same store without faults let the device
// send what it still holds. Every record the runs made (each run's own trace, RINGBOARD_SDK_TRACE,
// plus what the request file held after each kill) must be in the store exactly once.
//
// RINGBOARD_CAMPAIGN_RUNS sets the number of runs (default 24), RINGBOARD_CAMPAIGN_SEED the seed
// (default the clock, printed). The long campaign: RINGBOARD_CAMPAIGN_RUNS=300
// build/<preset>/tests/campaign_tests
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Server.h"
#include "engine/base/Log.h"
#include "engine/io/KeyValueStore.h"

namespace {
namespace fs = std::filesystem;
using namespace ringboard::backend;

constexpr const char* kApp = "ringboard-campaign";
constexpr const char* kSecret = "campaign-secret-never-shipped";

int EnvInt(const char* name, int def) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : def;
}

// A record by what the backend keys it on (the device is the same throughout).
using Key = std::tuple<std::string, int64_t, int64_t>; // kind, order, creation_date

std::string KindName(std::string kind) {
    for (char& c : kind)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return kind;
}

struct Run {
    pid_t pid = -1;
};

pid_t Start(const std::vector<std::string>& args, const fs::path& trace) {
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        ::setenv("RINGBOARD_SDK_APP_ID", kApp, 1);
        ::setenv("RINGBOARD_SDK_APP_SECRET", kSecret, 1);
        ::setenv("RINGBOARD_SDK_TRACE", trace.c_str(), 1);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(RINGBOARD_BIN));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(RINGBOARD_BIN, argv.data());
        _exit(127);
    }
    return pid;
}

// Waits for the run, killing it with SIGKILL after killAfterMs (negative: never); true when it ran
// to its end by itself.
bool Finish(pid_t pid, int killAfterMs) {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status);
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        if ((killAfterMs >= 0 && ms >= killAfterMs) || ms > 120'000) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// A scenario on one level: focus changes with play between them, some with the network cut.
nlohmann::json MakeScenario(std::mt19937& rng, bool drain) {
    static const char* levels[] = {"Level1", "Level2", "Level3", "Level5", "Level8"};
    nlohmann::json steps = nlohmann::json::array({{{"waitNetwork", true}}});
    const int cycles = drain ? 1 : 1 + static_cast<int>(rng() % 4);
    for (int c = 0; c < cycles; ++c) {
        steps.push_back({{"frames", drain ? 600 : 5 + static_cast<int>(rng() % 120)}});
        const bool cut = !drain && rng() % 4 == 0;
        if (cut) steps.push_back({{"network", false}});
        steps.push_back({{"focus", false}});
        if (rng() % 2 == 0 || drain) steps.push_back({{"waitNetwork", true}});
        steps.push_back({{"frames", 1 + static_cast<int>(rng() % 10)}});
        if (cut) steps.push_back({{"network", true}});
        steps.push_back({{"focus", true}});
        steps.push_back({{"waitNetwork", true}});
    }
    return {{"level", levels[rng() % 5]}, {"seed", static_cast<int>(rng() % 1000)}, {"steps", steps}};
}

// The records of a request file as keys.
void AddFileRecords(const fs::path& file, std::set<Key>& out) {
    std::ifstream in(file);
    if (!in) return;
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    if (!j.is_object() || !j.contains("queue")) return;
    static const char* kinds[] = {"user",       "init",    "session", "open",        "progression", "event",
                                  "monitoring", "revenue", "test",    "transaction", "mmp"};
    for (const auto& r : j["queue"]) {
        nlohmann::json body = nlohmann::json::parse(r.value("data", ""), nullptr, false);
        const int type = r.value("requestType", -1);
        if (!body.is_object() || type < 0 || type > 10) continue;
        out.insert({kinds[type], body.value("order", int64_t{0}), body.value("creation_date", int64_t{0})});
    }
}

std::unique_ptr<Server> StartBackend(const fs::path& db, bool faults, uint64_t seed, engine::KeyValueStore& prefs) {
    Options o;
    o.port = 0;
    o.db = db.string();
    o.quiet = true;
    o.seed = seed;
    EXPECT_EQ(o.apps.Add(std::string(kApp) + ":" + kSecret), "");
    if (faults)
        for (const char* endpoint : {"progression", "event", "session", "monitoring"})
            EXPECT_EQ(o.faults.Add("fail-rate", std::string(endpoint) + "=0.2"), "");
    std::string error;
    engine::Prefs::Use(&prefs); // the records the backend reads find this store
    std::unique_ptr<Server> server = Server::Create(o, error);
    EXPECT_TRUE(server && server->Start(error)) << error;
    engine::Prefs::Use(nullptr);
    return server;
}

TEST(ExactlyOnceCampaign, EveryRecordMadeIsStoredOnceThroughFocusChangesQuitsKillsAndFailures) {
    engine::Log::SetConsole(false);
    const int runs = EnvInt("RINGBOARD_CAMPAIGN_RUNS", 24);
    const uint32_t seed = static_cast<uint32_t>(
        EnvInt("RINGBOARD_CAMPAIGN_SEED",
               static_cast<int>(std::chrono::system_clock::now().time_since_epoch().count() & 0x7fffffff)));
    std::printf("campaign seed %u (RINGBOARD_CAMPAIGN_SEED), %d runs\n", seed, runs);
    std::mt19937 rng(seed);
    const fs::path dir = fs::temp_directory_path() / ("ringboard-campaign-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "device");
    const fs::path trace = dir / "trace.jsonl", db = dir / "backend.sqlite3", scenario = dir / "scenario.json";
    const fs::path queueFile = dir / "device" / "ORVA_REQUEST_QUEUE";
    engine::KeyValueStore prefs = engine::KeyValueStore::InMemory();

    std::set<Key> made;
    int kills = 0, quits = 0;
    int64_t repeats = 0;
    {
        std::unique_ptr<Server> backend = StartBackend(db, true, seed, prefs);
        ASSERT_TRUE(backend);
        for (int i = 0; i < runs; ++i) {
            const bool autoplay = rng() % 3 == 0;
            const bool killed = rng() % 2 == 0;
            std::vector<std::string> args;
            if (autoplay) {
                args = {"autoplay", "--levels", "2", "--seed", std::to_string(rng() % 1000)};
            } else {
                std::ofstream(scenario, std::ios::trunc) << MakeScenario(rng, false).dump();
                args = {"scenario", scenario.string()};
            }
            for (const std::string& a :
                 {std::string("--data-dir"), (dir / "device").string(), std::string("--backend"), backend->BaseUrl()})
                args.push_back(a);
            const pid_t pid = Start(args, trace);
            const bool ended = Finish(pid, killed ? 10 + static_cast<int>(rng() % 900) : -1);
            if (ended)
                ++quits;
            else
                ++kills;
            // what a kill left in the file is made too, traced or not (its run died before it could say)
            AddFileRecords(queueFile, made);
        }
        repeats += backend->store().Repeats();
    }
    // The same store without faults: the device sends what it still holds.
    std::unique_ptr<Server> backend = StartBackend(db, false, seed, prefs);
    ASSERT_TRUE(backend);
    const int64_t repeatsBefore = backend->store().Repeats();
    // (a post still unanswered after a quit's 2 s wait, on a loaded machine, goes with the next run)
    for (int i = 0; i < 8; ++i) {
        std::ofstream(scenario, std::ios::trunc) << MakeScenario(rng, true).dump();
        ASSERT_TRUE(Finish(Start({"scenario", scenario.string(), "--data-dir", (dir / "device").string(),
                                  "--backend", backend->BaseUrl()},
                                 trace),
                           -1));
        std::set<Key> left;
        AddFileRecords(queueFile, left);
        if (left.empty()) break;
    }
    repeats += backend->store().Repeats() - repeatsBefore;
    {
        std::set<Key> left;
        AddFileRecords(queueFile, left);
        std::string which;
        for (const Key& k : left)
            which += " " + std::get<0>(k) + "#" + std::to_string(std::get<1>(k));
        EXPECT_TRUE(left.empty()) << left.size() << " records still on the device after the last runs:" << which;
    }

    std::ifstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_object()) continue;
        made.insert({KindName(j.value("kind", "")), j.value("order", int64_t{0}), j.value("creation_date", int64_t{0})});
    }
    std::map<Key, int> stored;
    for (const StoredRecord& r : backend->store().AllRecords()) {
        if (r.kind == "user" || r.kind == "init" || r.kind == "open")
            continue; // the handshake is no queued record
        nlohmann::json body = nlohmann::json::parse(r.body, nullptr, false);
        ++stored[{r.kind, body.value("order", int64_t{0}), body.value("creation_date", int64_t{0})}];
    }
    size_t lost = 0, twice = 0, unknown = 0;
    for (const Key& k : made)
        if (!stored.count(k)) ++lost;
    for (const auto& [k, n] : stored) {
        if (n > 1) ++twice;
        if (!made.count(k)) ++unknown;
    }
    std::printf("%d runs (%d normal quits, %d kills): made %zu, stored %zu, repeats answered %lld, lost %zu\n",
                runs, quits, kills, made.size(), stored.size(), static_cast<long long>(repeats), lost);
    EXPECT_GT(made.size(), static_cast<size_t>(runs)) << "every run makes a session at least";
    EXPECT_EQ(lost, 0u);
    EXPECT_EQ(twice, 0u) << "records stored more than once";
    EXPECT_EQ(unknown, 0u) << "stored records no run made";
    EXPECT_EQ(stored.size(), made.size());
    backend.reset();
    if (!::testing::Test::HasFailure())
        fs::remove_all(dir);
    else
        std::printf("kept for a look: %s\n", dir.c_str());
}

} // namespace
