// The backend when its database fails: a PostgreSQL server that goes away is answered with 503
// (never 200) and is used again by itself when it is back; a backend killed (SIGKILL) under load
// has stored every record it acknowledged; both stores give the page and the API the same answers.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "BackendFixture.h"
#include "PostgresServer.h"

extern char** environ;

namespace {

using namespace ringboard::backend;
using namespace backendtest;

std::string Event(const std::string& device, int64_t order) {
    return KindBody("/data/event", "u-" + device, order,
                    {{"idfv", device}, {"type", "swap_clicked"}, {"creation_date", 1700000000000 + order}})
        .dump();
}

class StoreFaultTest : public BackendTest {
protected:
    void SetUp() override {
        if (!PostgresServer::Shared().error().empty())
            GTEST_SKIP() << "no PostgreSQL server: " << PostgresServer::Shared().error();
    }
};

TEST_F(StoreFaultTest, ADatabaseThatGoesAwayIsAnswered503AndUsedAgainWhenItIsBackLosingNothing) {
    PostgresServer& pg = PostgresServer::Shared();
    auto o = DefaultOptions();
    o.db = pg.NewDatabase();
    ASSERT_FALSE(o.db.empty()) << pg.error();
    StartServer(o);
    std::set<int64_t> acknowledged;
    int64_t order = 1;
    for (; order <= 5; ++order) {
        auto r = Post("/data/event", Event("d1", order));
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 200);
        acknowledged.insert(order);
    }
    ASSERT_TRUE(pg.Stop());
    for (int i = 0; i < 3; ++i) {
        auto r = Post("/data/event", Event("d1", order));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 503) << r->body; // never a success for what is not stored
        auto page = Client().Get("/api/sessions");
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 503);
        auto user = Post("/user", SdkBody("", 1, {{"idfv", "new-device"}}).dump());
        ASSERT_TRUE(user);
        EXPECT_EQ(user->status, 503);
    }
    ASSERT_TRUE(pg.Restart());
    // back by itself: the record refused while the database was away is taken when sent again
    int status = 0;
    for (int attempt = 0; attempt < 100 && status != 200; ++attempt) {
        auto r = Post("/data/event", Event("d1", order));
        status = r ? r->status : 0;
        if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(status, 200);
    acknowledged.insert(order);
    EXPECT_EQ(Post("/data/event", Event("d1", order))->status, 200); // and once only
    std::set<int64_t> stored;
    for (const StoredRecord& r : server->store().AllRecords())
        stored.insert(r.order);
    EXPECT_EQ(stored, acknowledged);
    EXPECT_EQ(server->store().Repeats(), 1);
    EXPECT_EQ(Client().Get("/api/sessions")->status, 200);
}

TEST_F(StoreFaultTest, ThePageAndTheApiReadTheSameFromEitherStore) {
    auto feed = [&](const std::string& location) {
        auto o = DefaultOptions();
        o.db = location;
        StartServer(o);
        std::string user = nlohmann::json::parse(Post("/user", SdkBody("", 1).dump())->body)["user_id"];
        int64_t order = 2;
        auto post = [&](const std::string& path, nlohmann::json extra) {
            EXPECT_EQ(Post(path, KindBody(path, user, order++, std::move(extra)).dump())->status, 200);
        };
        post("/data/progression", {{"type", "start"}, {"level", "1"}});
        post("/data/progression", {{"type", "complete"}, {"level", "1"}, {"level_duration", 31.5}});
        post("/data/progression", {{"type", "start"}, {"level", "2"}});
        post("/data/progression", {{"type", "fail"}, {"level", "2"}, {"level_duration", 12.0}});
        post("/data/progression", {{"type", "start"}, {"level", "10"}});
        post("/data/event", {{"type", "hammer_clicked"}});
        post("/data/session", {{"duration", 75.5}});
        post("/data/event", {{"session_id", 1700000100000}, {"session_num", 1}});
        // what arrives at a different time differs; everything else must be the same
        auto strip = [](nlohmann::json j) {
            for (auto& row : j)
                for (const char* field : {"first_ms", "last_ms", "received_ms", "user_id"})
                    row.erase(field);
            return j;
        };
        nlohmann::json summary = server->ApiSummary();
        nlohmann::json out = {{"sessions", strip(server->ApiSessions(10))},
                              {"funnel", server->ApiFunnel()},
                              {"records", strip(server->ApiRecords("", "", 100))},
                              {"events", strip(server->ApiRecords("event", user, 100))},
                              {"counts", summary["records"]},
                              {"devices", summary["devices"]},
                              {"repeats", summary["repeats"]}};
        for (auto& r : out["records"])
            r["body"].erase("user_id");
        for (auto& r : out["events"])
            r["body"].erase("user_id");
        return out;
    };
    nlohmann::json sqlite = feed((dir / "same.sqlite3").string());
    nlohmann::json postgres = feed(PostgresServer::Shared().NewDatabase());
    EXPECT_EQ(sqlite, postgres) << sqlite.dump(1) << "\n" << postgres.dump(1);
    EXPECT_EQ(sqlite["funnel"].size(), 3u);
    EXPECT_EQ(sqlite["sessions"].size(), 2u);
}

// The built backend in a process of its own, on a free port.
class BackendProcess {
public:
    BackendProcess(const std::string& store, const std::filesystem::path& dir) {
        int out[2];
        if (::pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string log = (dir / "backend.log").string();
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (!std::string_view(*e).starts_with("RINGBOARD_BACKEND_")) env.emplace_back(*e);
        env.push_back(std::string("RINGBOARD_BACKEND_APPS=") + kApp + ":" + kSecret);
        env.push_back("RINGBOARD_BACKEND_STORE=" + store); // the password stays off the command line
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = RINGBOARD_BACKEND_PROGRAM;
        std::vector<std::string> args = {program, "--port", "0", "--quiet"};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        // "ringboard-backend: listening; SDK base URL http://127.0.0.1:PORT/new/v2 ; ..."
        std::string line;
        char c = 0;
        while (line.find('\n') == std::string::npos && ::read(out[0], &c, 1) == 1)
            line += c;
        ::close(out[0]);
        if (size_t at = line.find("127.0.0.1:"); at != std::string::npos)
            port_ = std::atoi(line.c_str() + at + 10);
        line_ = line;
    }
    ~BackendProcess() { Kill(); }
    int port() const { return port_; }
    const std::string& line() const { return line_; }
    void Kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = 0;
    }

private:
    pid_t pid_ = 0;
    int port_ = 0;
    std::string line_;
};

// `password`: the store's, which neither the backend's first line nor its log may show.
void KillUnderLoadLosesNothingAcknowledged(const std::string& store, const std::filesystem::path& dir,
                                           const std::string& password = "") {
    BackendProcess backend(store, dir);
    ASSERT_GT(backend.port(), 0) << backend.line();
    if (!password.empty()) EXPECT_EQ(backend.line().find(password), std::string::npos) << backend.line();
    constexpr int kClients = 16;
    std::mutex mutex;
    std::set<std::pair<std::string, int64_t>> acknowledged;
    std::atomic<bool> stop{false};
    std::atomic<int> answered{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", backend.port());
            client.set_read_timeout(std::chrono::seconds(5));
            std::string device = "device-" + std::to_string(c);
            for (int64_t order = 1; !stop; ++order) {
                std::string body = Event(device, order);
                httplib::Headers headers = {{"x-app-id", kApp},
                                            {"x-authorization", engine::Hmac::Sha256Hex(kSecret, body)}};
                auto r = client.Post("/new/v2/data/event", headers, body, "application/json");
                if (!r) break; // the backend is gone
                if (r->status == 200) {
                    std::lock_guard lock(mutex);
                    acknowledged.insert({device, order});
                    ++answered;
                }
            }
        });
    // killed in the middle of the load, once a good number of records were answered
    for (int waited = 0; answered < 1500 && waited < 20000; waited += 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    backend.Kill();
    stop = true;
    for (std::thread& t : clients)
        t.join();
    ASSERT_GE(answered.load(), 1500);

    std::string error;
    std::unique_ptr<Store> opened = Store::Open(store, error);
    ASSERT_TRUE(opened) << error;
    std::set<std::pair<std::string, int64_t>> stored;
    for (const StoredRecord& r : opened->AllRecords())
        stored.insert({r.deviceId, r.order});
    size_t lost = 0;
    for (const auto& a : acknowledged)
        lost += !stored.contains(a);
    EXPECT_EQ(lost, 0u) << "of " << acknowledged.size() << " acknowledged";
    EXPECT_GE(stored.size(), acknowledged.size());
    std::cout << "acknowledged " << acknowledged.size() << ", stored " << stored.size() << ", lost " << lost << "\n";
    std::ifstream log(dir / "backend.log");
    std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    if (!password.empty()) EXPECT_EQ(logged.find(password), std::string::npos) << logged;
}

TEST_F(BackendTest, ABackendKilledUnderLoadHasStoredEveryRecordItAcknowledgedInSqlite) {
    KillUnderLoadLosesNothingAcknowledged((dir / "killed.sqlite3").string(), dir);
}

TEST_F(StoreFaultTest, ABackendKilledUnderLoadHasStoredEveryRecordItAcknowledgedInPostgresql) {
    KillUnderLoadLosesNothingAcknowledged(PostgresServer::Shared().NewDatabase(), dir,
                                          PostgresServer::Shared().password());
}

} // namespace
