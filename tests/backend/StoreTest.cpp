// The store: rows that survive a restart, stable user ids per device, the funnel and the sessions.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include "BackendFixture.h"
#include "Store.h"

namespace {

using namespace ringboard::backend;
using namespace backendtest;

StoredRecord Record(const std::string& kind, const std::string& user, int64_t session, int64_t order, nlohmann::json body) {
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

TEST_F(BackendTest, StoreKeepsEveryRowAndEachDevicesUserAcrossARestartInWalMode) {
    const std::string path = (dir / "s.sqlite3").string();
    std::string error;
    std::string userA;
    {
        auto store = Store::Open(path, error);
        ASSERT_TRUE(store) << error;
        Store::DeviceUser first = store->UserForDevice(kApp, "device-a", 1);
        EXPECT_TRUE(first.firstOpen);
        userA = first.userId;
        Store::DeviceUser again = store->UserForDevice(kApp, "device-a", 2);
        EXPECT_FALSE(again.firstOpen);
        EXPECT_EQ(again.userId, userA);
        EXPECT_NE(store->UserForDevice(kApp, "device-b", 3).userId, userA);
        EXPECT_NE(store->UserForDevice("other-app", "device-a", 3).userId, userA);
        EXPECT_GT(store->Add(Record("event", userA, 10, 5, {{"type", "hammer_clicked"}})).id, 0);
        EXPECT_GT(store->Add(Record("session", userA, 10, 6, {{"duration", 3.5}, {"session_num", 0}})).id, 0);
    }
    auto store = Store::Open(path, error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(store->UserForDevice(kApp, "device-a", 4).userId, userA);
    EXPECT_FALSE(store->UserForDevice(kApp, "device-a", 4).firstOpen);
    EXPECT_EQ(store->DeviceCount(), 3);
    std::vector<StoredRecord> all = store->AllRecords();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].kind, "event");
    EXPECT_EQ(all[0].userId, userA);
    EXPECT_EQ(all[0].sessionId, 10);
    EXPECT_EQ(all[0].order, 5);
    EXPECT_EQ(all[0].receivedMs, 1700000000005);
    EXPECT_EQ(nlohmann::json::parse(all[0].body)["type"], "hammer_clicked");
    EXPECT_EQ(store->Records("session", "", 10).size(), 1u);
    EXPECT_EQ(store->Records("", userA, 10).front().kind, "session"); // newest first

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &s, nullptr);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "wal");
    sqlite3_finalize(s);
    sqlite3_close(db);
}

TEST_F(BackendTest, FunnelCountsStartsCompletesAndFailsPerLevelWithTheMeanOfFinishedAttempts) {
    std::string error;
    auto store = Store::Open((dir / "f.sqlite3").string(), error);
    ASSERT_TRUE(store) << error;
    int64_t order = 1;
    auto progression = [&](const char* type, const char* level, double seconds) {
        store->Add(Record("progression", "u", 1, order++, {{"type", type}, {"level", level}, {"level_duration", seconds}}));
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

TEST_F(BackendTest, SessionsAreOpenUntilTheirReportArrives) {
    std::string error;
    auto store = Store::Open((dir / "x.sqlite3").string(), error);
    ASSERT_TRUE(store) << error;
    store->Add(Record("open", "u", 100, 1, {{"session_num", 0}}));
    store->Add(Record("event", "u", 100, 2, {{"session_num", 0}}));
    store->Add(Record("session", "u", 100, 3, {{"session_num", 0}, {"duration", 61.2}}));
    store->Add(Record("event", "u", 200, 4, {{"session_num", 1}}));
    std::vector<SessionRow> sessions = store->Sessions(10);
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[0].sessionId, 200); // newest first
    EXPECT_FALSE(sessions[0].reported);
    EXPECT_EQ(sessions[0].sessionNum, 1);
    EXPECT_EQ(sessions[1].records, 3);
    EXPECT_TRUE(sessions[1].reported);
    EXPECT_DOUBLE_EQ(sessions[1].seconds.value(), 61.2);
}

TEST_F(BackendTest, ARecordIsKeptOnceAndEveryRepeatIsCountedAcrossARestart) {
    const std::string path = (dir / "once.sqlite3").string();
    std::string error;
    const StoredRecord first = Record("event", "u", 1, 5, {{"type", "hammer_clicked"}});
    int64_t id = 0;
    {
        auto store = Store::Open(path, error);
        ASSERT_TRUE(store) << error;
        Store::Added a = store->Add(first);
        ASSERT_GT(a.id, 0);
        EXPECT_FALSE(a.repeat);
        id = a.id;
        StoredRecord resent = first;
        resent.receivedMs += 999; // sent again later, signed again: still the same record
        resent.signature = "another";
        Store::Added b = store->Add(resent);
        EXPECT_TRUE(b.repeat);
        EXPECT_EQ(b.id, id);
        EXPECT_EQ(store->Repeats(), 1);
    }
    auto store = Store::Open(path, error);
    ASSERT_TRUE(store) << error;
    EXPECT_TRUE(store->Add(first).repeat);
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
        EXPECT_FALSE(added.repeat) << c.what;
        EXPECT_NE(added.id, id) << c.what;
    }
    EXPECT_EQ(store->AllRecords().size(), 6u);
    EXPECT_EQ(store->AllRecords().front().signature, "sig"); // the first copy stays as it was
    EXPECT_EQ(store->Repeats(), 2);
}

TEST_F(BackendTest, AnOlderStoreIsMigratedWithItsRepeatsFoldedAndANewerOneIsRefused) {
    const std::string path = (dir / "old.sqlite3").string();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // the layout before records were keyed: the same body stored three times
    const std::string body = SdkBody("u-1", 4, {{"type", "x"}}).dump();
    std::string sql = "CREATE TABLE records (id INTEGER PRIMARY KEY, kind TEXT NOT NULL, app_id TEXT NOT NULL, "
                      "user_id TEXT NOT NULL, session_id INTEGER NOT NULL, ord INTEGER NOT NULL, "
                      "received_ms INTEGER NOT NULL, signature TEXT NOT NULL, body TEXT NOT NULL);";
    for (int i = 0; i < 3; ++i)
        sql += "INSERT INTO records (kind, app_id, user_id, session_id, ord, received_ms, signature, body) VALUES "
               "('event', 'test-app', 'u-1', 1, 4, " + std::to_string(i) + ", 's', '" + body + "');";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    std::string error;
    {
        auto store = Store::Open(path, error);
        ASSERT_TRUE(store) << error;
        std::vector<StoredRecord> all = store->AllRecords();
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].deviceId, "device-1");
        EXPECT_EQ(all[0].creationDate, 1700000000000);
        EXPECT_EQ(all[0].receivedMs, 0); // the first copy
        EXPECT_EQ(store->Repeats(), 2);
        StoredRecord again = all[0];
        EXPECT_TRUE(store->Add(again).repeat);
    }
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    EXPECT_FALSE(Store::Open(path, error));
    EXPECT_NE(error.find("newer than this program"), std::string::npos) << error;
}

TEST_F(BackendTest, AStoreThatCannotBeOpenedSaysWhy) {
    std::string error;
    EXPECT_FALSE(Store::Open((dir / "no" / "such" / "folder" / "s.sqlite3").string(), error));
    EXPECT_NE(error.find("cannot open the store"), std::string::npos) << error;
}

} // namespace
