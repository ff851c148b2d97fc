// The store, against SQLite and PostgreSQL alike: rows that survive a restart, stable user ids per
// device, each record kept once, the funnel and the sessions, many writers at once, schemas.
#include <libpq-fe.h>
#include <sqlite3.h>

#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "BackendFixture.h"
#include "PostgresServer.h"
#include "Store.h"

namespace {

using namespace ringboard::backend;
using namespace backendtest;

StoredRecord Record(const std::string& kind, const std::string& user, int64_t session, int64_t order,
                    nlohmann::json body) {
    StoredRecord r;
    r.kind = kind;
    r.appId = kApp;
    r.deviceId = "device-1";
    r.userId = user;
    r.sessionId = session;
    r.order = order;
    r.creationDate = 1700000000000 + order;
    r.receivedMs = 1700000000000 + order;
    r.signature = "sig";
    r.body = body.dump();
    return r;
}

// Each test gets a store of its own: a file in its folder, or a new database on the test server.
class StoreTest : public BackendTest, public ::testing::WithParamInterface<std::string> {
protected:
    bool postgres() const { return GetParam() == "postgresql"; }
    std::string Location(const std::string& name) {
        if (!postgres()) return (dir / (name + ".sqlite3")).string();
        PostgresServer& pg = PostgresServer::Shared();
        if (!pg.error().empty()) return {};
        return pg.NewDatabase();
    }
    std::unique_ptr<Store> Open(const std::string& location) {
        std::string error;
        auto store = Store::Open(location, error);
        EXPECT_TRUE(store) << error;
        return store;
    }
    void SetUp() override {
        if (postgres() && !PostgresServer::Shared().error().empty())
            GTEST_SKIP() << "no PostgreSQL server: " << PostgresServer::Shared().error();
    }
};

INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

// Another client of the database holds the records' table for writing, so that the store's writer
// waits at its next batch (readers may still read) until Release.
class WriterHold {
public:
    WriterHold(bool postgres, const std::string& location) {
        if (postgres) {
            pg_ = PQconnectdb(location.c_str());
            PGresult* r = PQexec(pg_, "BEGIN; LOCK TABLE records IN EXCLUSIVE MODE");
            held_ = PQresultStatus(r) == PGRES_COMMAND_OK;
            PQclear(r);
        } else {
            held_ = sqlite3_open(location.c_str(), &db_) == SQLITE_OK &&
                    sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        }
    }
    ~WriterHold() { Release(); }
    WriterHold(const WriterHold&) = delete;
    WriterHold& operator=(const WriterHold&) = delete;
    bool held() const { return held_; }
    void Release() {
        if (pg_) {
            PQclear(PQexec(pg_, "COMMIT"));
            PQfinish(pg_);
        } else if (db_) {
            sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db_);
        }
        pg_ = nullptr;
        db_ = nullptr;
    }

private:
    PGconn* pg_ = nullptr;
    sqlite3* db_ = nullptr;
    bool held_ = false;
};

TEST_P(StoreTest, KeepsEveryRowAndEachDevicesUserAcrossARestart) {
    const std::string location = Location("s");
    std::string userA;
    {
        auto store = Open(location);
        ASSERT_TRUE(store);
        Store::DeviceUser first = store->UserForDevice(kApp, "device-a", 1);
        EXPECT_TRUE(first.firstOpen);
        userA = first.userId;
        Store::DeviceUser again = store->UserForDevice(kApp, "device-a", 2);
        EXPECT_FALSE(again.firstOpen);
        EXPECT_EQ(again.userId, userA);
        EXPECT_NE(store->UserForDevice(kApp, "device-b", 3).userId, userA);
        EXPECT_NE(store->UserForDevice("other-app", "device-a", 3).userId, userA);
        EXPECT_EQ(store->KnownUser(kApp, "device-a"), userA);
        EXPECT_FALSE(store->KnownUser(kApp, "device-z"));
        EXPECT_GT(store->Add(Record("event", userA, 10, 5, {{"type", "hammer_clicked"}})).id, 0);
        EXPECT_GT(store->Add(Record("session", userA, 10, 6, {{"duration", 3.5}, {"session_num", 0}})).id, 0);
    }
    auto store = Open(location);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->UserForDevice(kApp, "device-a", 4).userId, userA);
    EXPECT_FALSE(store->UserForDevice(kApp, "device-a", 4).firstOpen);
    EXPECT_EQ(store->DeviceCount(), 3);
    std::vector<StoredRecord> all = store->AllRecords();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].kind, "event");
    EXPECT_EQ(all[0].userId, userA);
    EXPECT_EQ(all[0].deviceId, "device-1");
    EXPECT_EQ(all[0].sessionId, 10);
    EXPECT_EQ(all[0].order, 5);
    EXPECT_EQ(all[0].creationDate, 1700000000005);
    EXPECT_EQ(all[0].receivedMs, 1700000000005);
    EXPECT_EQ(all[0].body, R"({"type":"hammer_clicked"})"); // the body as sent, byte for byte
    EXPECT_EQ(store->Records("session", "", 10).size(), 1u);
    EXPECT_EQ(store->Records("", userA, 10).front().kind, "session"); // newest first
    EXPECT_EQ(store->Records("event", userA, 10).size(), 1u);
    EXPECT_TRUE(store->Records("event", "someone-else", 10).empty());
    EXPECT_EQ(store->Records("", "", 1).size(), 1u);
    EXPECT_EQ(store->CountsByKind(), (std::map<std::string, int64_t>{{"event", 1}, {"session", 1}}));

    if (!postgres()) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(location.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &s, nullptr);
        ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "wal");
        sqlite3_finalize(s);
        sqlite3_close(db);
    }
}

TEST_P(StoreTest, FunnelCountsStartsCompletesAndFailsPerLevelWithTheMeanOfFinishedAttempts) {
    auto store = Open(Location("f"));
    ASSERT_TRUE(store);
    int64_t order = 1;
    auto progression = [&](const char* type, const char* level, double seconds) {
        store->Add(Record("progression", "u", 1, order++,
                          {{"type", type}, {"level", level}, {"level_duration", seconds}}));
    };
    progression("start", "2", 0);
    progression("fail", "2", 30);
    progression("start", "2", 0);
    progression("complete", "2", 50);
    progression("start", "10", 0);
    progression("start", "1", 0);
    progression("complete", "1", 12.5);
    store->Add(Record("event", "u", 1, order++, {{"type", "start"}, {"level", "1"}})); // not progression
    std::vector<LevelFunnel> f = store->Funnel();
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0].level, "1"); // in level order, 10 after 2
    EXPECT_EQ(f[0].starts, 1);
    EXPECT_EQ(f[0].completes, 1);
    EXPECT_DOUBLE_EQ(f[0].meanDuration.value(), 12.5);
    EXPECT_EQ(f[1].level, "2");
    EXPECT_EQ(f[1].starts, 2);
    EXPECT_EQ(f[1].fails, 1);
    EXPECT_EQ(f[1].completes, 1);
    EXPECT_DOUBLE_EQ(f[1].meanDuration.value(), 40);
    EXPECT_EQ(f[2].level, "10");
    EXPECT_FALSE(f[2].meanDuration.has_value());
}

TEST_P(StoreTest, SessionsAreOpenUntilTheirReportArrives) {
    auto store = Open(Location("x"));
    ASSERT_TRUE(store);
    store->Add(Record("open", "u", 100, 1, {{"session_num", 0}}));
    store->Add(Record("event", "u", 100, 2, {{"session_num", 0}}));
    store->Add(Record("session", "u", 100, 3, {{"session_num", 0}, {"duration", 61.2}}));
    store->Add(Record("event", "u", 200, 4, {{"session_num", 1}}));
    store->Add(Record("event", "u", 0, 5, {{"session_num", 1}})); // no session: not listed
    std::vector<SessionRow> sessions = store->Sessions(10);
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[0].sessionId, 200); // newest first
    EXPECT_FALSE(sessions[0].reported);
    EXPECT_EQ(sessions[0].sessionNum, 1);
    EXPECT_EQ(sessions[1].records, 3);
    EXPECT_EQ(sessions[1].firstMs, 1700000000001);
    EXPECT_EQ(sessions[1].lastMs, 1700000000003);
    EXPECT_TRUE(sessions[1].reported);
    EXPECT_DOUBLE_EQ(sessions[1].seconds.value(), 61.2);
    EXPECT_EQ(store->Sessions(1).size(), 1u);
}

TEST_P(StoreTest, ARecordIsKeptOnceAndEveryRepeatIsCountedAcrossARestart) {
    const std::string location = Location("once");
    const StoredRecord first = Record("event", "u", 1, 5, {{"type", "hammer_clicked"}});
    int64_t id = 0;
    {
        auto store = Open(location);
        ASSERT_TRUE(store);
        Store::Added a = store->Add(first);
        ASSERT_GT(a.id, 0);
        EXPECT_EQ(a.outcome, Store::Outcome::Stored);
        id = a.id;
        StoredRecord resent = first;
        resent.receivedMs += 999; // sent again later, signed again: still the same record
        resent.signature = "another";
        Store::Added b = store->Add(resent);
        EXPECT_TRUE(b.repeat());
        EXPECT_EQ(b.id, id);
        EXPECT_EQ(store->Repeats(), 1);
    }
    auto store = Open(location);
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->Add(first).repeat());
    EXPECT_EQ(store->Repeats(), 2);
    // Any one part of the key that differs makes another record.
    struct Case {
        const char* what;
        void (*change)(StoredRecord&);
    };
    const Case cases[] = {
        {"kind", [](StoredRecord& r) { r.kind = "progression"; }},
        {"app", [](StoredRecord& r) { r.appId = "other-app"; }},
        {"device", [](StoredRecord& r) { r.deviceId = "device-2"; }},
        {"order", [](StoredRecord& r) { r.order = 6; }},
        {"creation date", [](StoredRecord& r) { r.creationDate += 1; }},
    };
    for (const Case& c : cases) {
        StoredRecord other = first;
        c.change(other);
        Store::Added added = store->Add(other);
        EXPECT_EQ(added.outcome, Store::Outcome::Stored) << c.what;
        EXPECT_NE(added.id, id) << c.what;
    }
    EXPECT_EQ(store->AllRecords().size(), 6u);
    EXPECT_EQ(store->AllRecords().front().signature, "sig"); // the first copy stays as it was
    EXPECT_EQ(store->Repeats(), 2);
    EXPECT_EQ(store->CountsByKind()["event"], 5); // repeats are not counted as records
}

TEST_P(StoreTest, ManyWritersAtOnceAreCommittedInBatchesAndEachRecordIsKeptOnce) {
    auto store = Open(Location("many"));
    ASSERT_TRUE(store);
    constexpr int kThreads = 32, kEach = 60;
    std::vector<std::thread> threads;
    std::atomic<int> failed{0}, repeats{0};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                // every thread sends its own records, and every fourth of them twice
                StoredRecord r = Record(i % 2 ? "event" : "progression", "u" + std::to_string(t), 1000 + t, i,
                                        {{"type", "start"}, {"level", std::to_string(i % 3)}, {"session_num", t}});
                r.deviceId = "device-" + std::to_string(t);
                Store::Added a = store->Add(r);
                if (!a.ok() || a.repeat()) ++failed;
                if (i % 4 == 0) {
                    Store::Added b = store->Add(r);
                    if (!b.repeat() || b.id != a.id) ++failed;
                    ++repeats;
                }
                if (i % 20 == 0) store->UserForDevice(kApp, r.deviceId, 1); // device writes between records
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(store->AllRecords().size(), size_t{kThreads * kEach});
    EXPECT_EQ(store->Repeats(), repeats.load());
    EXPECT_EQ(store->DeviceCount(), kThreads);
    std::map<std::string, int64_t> counts = store->CountsByKind();
    EXPECT_EQ(counts["event"], kThreads * kEach / 2);
    EXPECT_EQ(counts["progression"], kThreads * kEach / 2);
    int64_t starts = 0;
    for (const LevelFunnel& f : store->Funnel())
        starts += f.starts;
    EXPECT_EQ(starts, kThreads * kEach / 2);
    std::vector<SessionRow> sessions = store->Sessions(100);
    ASSERT_EQ(sessions.size(), size_t{kThreads});
    for (const SessionRow& s : sessions)
        EXPECT_EQ(s.records, kEach);
    Store::WriterFigures w = store->Writer();
    EXPECT_EQ(w.writes, kThreads * kEach + repeats + kThreads); // a known device is only read
    EXPECT_LT(w.batches, w.writes); // writers that waited together were committed together
}

// Batches written side by side that hold records of the same new player count the player once.
TEST_P(StoreTest, APlayerWhoseRecordsArriveTogetherIsCountedOnceAmongTheNewPlayers) {
    auto store = Open(Location("player"));
    ASSERT_TRUE(store);
    constexpr int kThreads = 16, kEach = 20;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                StoredRecord r = Record("event", "one-player", 1, i, {{"type", "tap"}});
                r.deviceId = "device-" + std::to_string(t);
                EXPECT_TRUE(store->Add(r).ok());
            }
        });
    for (std::thread& t : threads)
        t.join();
    const DashboardRange all{"", 0, 100000};
    std::vector<Cohort> cohorts = store->Cohorts(all);
    ASSERT_EQ(cohorts.size(), 1u);
    EXPECT_EQ(cohorts[0].users, 1);
    std::vector<UserRow> users = store->Users(all, 10);
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].records, kThreads * kEach);
}

TEST_P(StoreTest, ABodyWithANulCharacterEscapedIsKeptAsSentBesideTheOthersOfItsBatch) {
    auto store = Open(Location("nul"));
    ASSERT_TRUE(store);
    std::vector<std::thread> threads;
    std::atomic<int> ok{0};
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            StoredRecord r = Record("event", "u", 1, i, {{"type", i == 3 ? std::string("a\0b", 3) : "plain"}});
            if (store->Add(r).outcome == Store::Outcome::Stored) ++ok;
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(ok, 8);
    std::vector<StoredRecord> nul = store->Records("event", "", 10);
    ASSERT_EQ(nul.size(), 8u);
    int found = 0;
    for (const StoredRecord& r : nul)
        found += r.body == R"({"type":"a\u0000b"})";
    EXPECT_EQ(found, 1);
}

// A record the database will not take (here a rule of the database's own refuses one body) is
// refused alone; the others of its batch are stored.
TEST_P(StoreTest, ARecordTheDatabaseRefusesIsRefusedAloneAndTheRestOfItsBatchIsStored) {
    const std::string location = Location("refused");
    auto store = Open(location);
    ASSERT_TRUE(store);
    if (postgres()) {
        ASSERT_TRUE(PostgresServer::Exec(location, R"sql(
CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$;
CREATE TRIGGER refuse BEFORE INSERT ON records FOR EACH ROW WHEN (NEW.body LIKE '%poison%')
  EXECUTE FUNCTION refuse())sql"));
    } else {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(location.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db,
                               "CREATE TRIGGER refuse BEFORE INSERT ON records WHEN NEW.body LIKE '%poison%' "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    WriterHold hold(postgres(), location); // so that the writes below wait and form one batch
    ASSERT_TRUE(hold.held());
    // the first four hold every writer the store has; the six after them wait together
    constexpr int kHolding = 4, kRecords = 10, kPoisoned = 7;
    std::vector<Store::Outcome> outcomes(kRecords);
    std::vector<std::thread> threads;
    for (int i = 0; i < kRecords; ++i) {
        threads.emplace_back([&, i] {
            StoredRecord r =
                Record("event", "u" + std::to_string(i), 1, i, {{"type", i == kPoisoned ? "poison" : "plain"}});
            outcomes[size_t(i)] = store->Add(r).outcome;
        });
        if (i < kHolding) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    hold.Release();
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < kRecords; ++i)
        EXPECT_EQ(outcomes[size_t(i)], i == kPoisoned ? Store::Outcome::Refused : Store::Outcome::Stored) << i;
    EXPECT_EQ(store->AllRecords().size(), size_t{kRecords - 1});
    EXPECT_EQ(store->CountsByKind()["event"], kRecords - 1);
    Store::WriterFigures w = store->Writer();
    EXPECT_GE(w.writes - w.batches, kRecords - kHolding - 1); // the six were one batch
    // sent again, the refused one is refused again and the others are repeats
    EXPECT_EQ(store->Add(Record("event", "u7", 1, kPoisoned, {{"type", "poison"}})).outcome, Store::Outcome::Refused);
    EXPECT_TRUE(store->Add(Record("event", "u8", 1, 8, {{"type", "plain"}})).repeat());
}

TEST_P(StoreTest, ThePagesReadsDoNotWaitForAWriterThatIsHeldUp) {
    const std::string location = Location("held");
    auto store = Open(location);
    ASSERT_TRUE(store);
    store->Add(Record("progression", "u", 1, 1, {{"type", "start"}, {"level", "1"}}));
    store->UserForDevice(kApp, "device-1", 1);
    WriterHold hold(postgres(), location);
    ASSERT_TRUE(hold.held());
    std::atomic<bool> written{false};
    std::thread writer([&] {
        store->Add(Record("progression", "u", 1, 2, {{"type", "complete"}, {"level", "1"}}));
        written = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the add now waits in the writer
    // everything the status page and the API read, answered while that write still waits
    EXPECT_EQ(store->Funnel().size(), 1u);
    EXPECT_EQ(store->Sessions(20).size(), 1u);
    EXPECT_EQ(store->CountsByKind()["progression"], 1);
    EXPECT_EQ(store->Records("progression", "", 5).size(), 1u);
    EXPECT_EQ(store->DeviceCount(), 1);
    EXPECT_EQ(store->Repeats(), 0);
    EXPECT_TRUE(store->KnownUser(kApp, "device-1"));
    EXPECT_FALSE(written);
    hold.Release();
    writer.join();
    EXPECT_TRUE(written);
    EXPECT_EQ(store->Funnel()[0].completes, 1);
}

TEST_P(StoreTest, ASchemaNewerThanTheProgramsIsRefusedWithAClearError) {
    const std::string location = Location("new");
    ASSERT_TRUE(Open(location));
    if (postgres()) {
        ASSERT_TRUE(PostgresServer::Exec(location, "UPDATE ringboard_schema SET version = 99"));
    } else {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(location.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    std::string error;
    EXPECT_FALSE(Store::Open(location, error));
    EXPECT_NE(error.find("schema is version 99, newer than this program"), std::string::npos) << error;
}

TEST_F(BackendTest, TheSqliteLogIsCopiedBackIntoTheFileWhileWritesGoOn) {
    const std::string path = (dir / "wal.sqlite3").string();
    std::string error;
    auto store = Store::Open(path, error);
    ASSERT_TRUE(store) << error;
    // about 40 MB of records; the log stays far shorter, while the page reads all along (a read
    // that kept its snapshot after it ended would keep the log from starting again)
    std::vector<std::thread> threads;
    for (int t = 0; t < 64; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 80; ++i) {
                StoredRecord r = Record("event", "u", 1, i, {{"type", std::string(8000, 'x')}});
                r.deviceId = "device-" + std::to_string(t);
                store->Add(r);
            }
        });
    std::atomic<bool> written{false};
    std::thread reader([&] {
        while (!written) {
            store->Repeats();
            store->KnownUser(kApp, "device-1");
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    for (std::thread& t : threads)
        t.join();
    written = true;
    reader.join();
    EXPECT_EQ(store->CountsByKind()["event"], 64 * 80);
    EXPECT_GT(std::filesystem::file_size(path), 30u << 20);
    EXPECT_LT(std::filesystem::file_size(path + "-wal"), 34u << 20); // restarted by 32 MB at the latest
}

TEST_F(BackendTest, AnOlderSqliteStoreIsMigratedWithItsRepeatsFoldedAndItsSummariesBuilt) {
    const std::string path = (dir / "old.sqlite3").string();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // the layout before records were keyed: the same body stored three times
    const std::string body = SdkBody("u-1", 4, {{"type", "start"}, {"level", "3"}}).dump();
    std::string sql = "CREATE TABLE records (id INTEGER PRIMARY KEY, kind TEXT NOT NULL, app_id TEXT NOT NULL, "
                      "user_id TEXT NOT NULL, session_id INTEGER NOT NULL, ord INTEGER NOT NULL, "
                      "received_ms INTEGER NOT NULL, signature TEXT NOT NULL, body TEXT NOT NULL);"
                      "CREATE TABLE devices (app_id TEXT NOT NULL, device_id TEXT NOT NULL, user_id TEXT NOT NULL "
                      "UNIQUE, created_ms INTEGER NOT NULL, PRIMARY KEY (app_id, device_id));"
                      "INSERT INTO devices VALUES ('test-app', 'device-1', 'u-1', 1);";
    for (int i = 0; i < 3; ++i)
        sql += "INSERT INTO records (kind, app_id, user_id, session_id, ord, received_ms, signature, body) "
               "VALUES "
               "('progression', 'test-app', 'u-1', 1700000000000, 4, " +
               std::to_string(i) + ", 's', '" + body + "');";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    std::string error;
    auto store = Store::Open(path, error);
    ASSERT_TRUE(store) << error;
    std::vector<StoredRecord> all = store->AllRecords();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].deviceId, "device-1");
    EXPECT_EQ(all[0].creationDate, 1700000000000);
    EXPECT_EQ(all[0].receivedMs, 0); // the first copy
    EXPECT_EQ(store->Repeats(), 2);
    EXPECT_TRUE(store->Add(all[0]).repeat());
    EXPECT_EQ(store->DeviceCount(), 1);
    EXPECT_EQ(store->CountsByKind()["progression"], 1);
    ASSERT_EQ(store->Funnel().size(), 1u);
    EXPECT_EQ(store->Funnel()[0].level, "3");
    EXPECT_EQ(store->Funnel()[0].starts, 1);
    ASSERT_EQ(store->Sessions(5).size(), 1u);
    EXPECT_EQ(store->Sessions(5)[0].records, 1);
    // and the dashboard's, once
    std::vector<LevelStats> levels = store->Levels({"", 0, 100000});
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0].level, "3");
    EXPECT_EQ(levels[0].players, 1);
    EXPECT_EQ(levels[0].starts, 1);
    ASSERT_EQ(store->Cohorts({"", 0, 100000}).size(), 1u);
    EXPECT_EQ(store->Cohorts({"", 0, 100000})[0].users, 1);
}

TEST_F(BackendTest, AStoreThatCannotBeOpenedSaysWhyAndNeverShowsAPassword) {
    std::string error;
    EXPECT_FALSE(Store::Open((dir / "no" / "such" / "folder" / "s.sqlite3").string(), error));
    EXPECT_NE(error.find("cannot open the store"), std::string::npos) << error;
    EXPECT_FALSE(Store::Open("postgresql://ringboard:s3cret-Pw@127.0.0.1:1/db", error));
    EXPECT_NE(error.find("cannot reach the store postgresql://ringboard:***@127.0.0.1:1/db"), std::string::npos)
        << error;
    EXPECT_EQ(error.find("s3cret"), std::string::npos) << error;
}

TEST(StoreLocation, APasswordIsRedactedInEveryFormAndTheDefaultFileLivesInTheStateFolder) {
    struct Case {
        const char* location;
        const char* shown;
    };
    const Case cases[] = {
        {"postgresql://u:pw@host:5432/db", "postgresql://u:***@host:5432/db"},
        {"postgres://u:p%40ss@host/db?sslmode=require", "postgres://u:***@host/db?sslmode=require"},
        {"postgresql://u@host/db?password=pw&sslmode=require", "postgresql://u@host/db?password=***&sslmode=require"},
        {"postgresql://host/db", "postgresql://host/db"},
        {"/var/lib/x.sqlite3", "/var/lib/x.sqlite3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Store::Redacted(c.location), c.shown) << c.location;

    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    const char* xdg = std::getenv("XDG_STATE_HOME");
    std::string savedXdg = xdg ? xdg : "";
    ::setenv("XDG_STATE_HOME", "/somewhere/state", 1);
    EXPECT_EQ(Store::DefaultLocation(), "/somewhere/state/ringboard/ringboard-backend.sqlite3");
    ::unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(Store::DefaultLocation(), home + "/.local/state/ringboard/ringboard-backend.sqlite3");
    if (xdg) ::setenv("XDG_STATE_HOME", savedXdg.c_str(), 1);
}

} // namespace
