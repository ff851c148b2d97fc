// The dashboard's summaries, against SQLite and PostgreSQL alike: a small game of three players
// over eight days whose funnel, attempts per win, retention, events and activity are known.
#include <libpq-fe.h>
#include <sqlite3.h>

#include <gtest/gtest.h>

#include "BackendFixture.h"
#include "Dashboard.h"
#include "PostgresServer.h"
#include "Store.h"

namespace {

using namespace ringboard::backend;
using namespace backendtest;

constexpr Day kDay0 = 19700; // 2023-12-09

// Each test runs once for each kind of store, with the same expected numbers. The records go
// straight into a Store, without a server.
class DashboardStoreTest : public BackendTest, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so no test meets a null store.
        if (GetParam() == "postgresql" && !PostgresServer::Shared().error().empty())
            GTEST_SKIP() << "no PostgreSQL server: " << PostgresServer::Shared().error();
        // The location is chosen once per test and kept, so that Reopen comes back to the same
        // data.
        location = GetParam() == "postgresql" ? PostgresServer::Shared().NewDatabase()
                                              : (dir / "dashboard.sqlite3").string();
        Reopen();
    }
    void Reopen() {
        // The old store is closed first; what the new one reports must then come from the database
        // and not from memory.
        store.reset();
        std::string error;
        store = Store::Open(location, error);
        ASSERT_TRUE(store) << error;
    }
    // A record of `user` played on `day` (an hour in), of the app `app`.
    Store::Added Add(const std::string& user, Day day, const std::string& kind, nlohmann::json extra,
                     const std::string& app = kApp) {
        StoredRecord r;
        r.kind = kind;
        r.appId = app;
        r.deviceId = "device-" + user;
        r.userId = user;
        r.sessionId = day * kDayMs;
        // The order rises with every call, whoever the user is, so no two records made here can
        // pass for repeats of each other.
        r.order = ++order;
        // Adding the order spaces the records a millisecond apart: the first of day 0 lies 3600001
        // ms into it. Arrival is 50 ms later, on the same day.
        r.creationDate = day * kDayMs + 3600000 + order;
        r.receivedMs = r.creationDate + 50;
        r.signature = "sig";
        r.body = SdkBody(user, r.order, std::move(extra)).dump();
        return store->Add(r);
    }
    void Progress(const std::string& user, Day day, const std::string& type, const std::string& level, int tries) {
        // A start carries a duration of 0 and an ending 20, which lets the funnel test see whether
        // starts are left out of the mean.
        ASSERT_TRUE(
            Add(user, day, "progression",
                {{"type", type}, {"level", level}, {"level_try_count", tries}, {"level_duration", type == "start" ? 0.0 : 20.0}})
                .ok());
    }
    // Three players first seen on day 0; a comes back on day 1, b on day 7.
    void PlayTheGame() {
        // The totals that the tests expect: level 1 has 4 starts (a twice, b, c), 2 wins and 2
        // losses; level 2 has 2 starts, 1 win and 1 loss. In all, a has 8 records, b has 6 and c
        // has 2. A change here moves the numbers in several tests.
        Progress("a", kDay0, "start", "1", 1);
        Progress("a", kDay0, "fail", "1", 1);
        Progress("a", kDay0, "start", "1", 2);
        Progress("a", kDay0, "complete", "1", 2);
        Progress("a", kDay0, "start", "2", 1);
        Progress("a", kDay0, "complete", "2", 1);
        Progress("b", kDay0, "start", "1", 1);
        Progress("b", kDay0, "complete", "1", 1);
        Progress("b", kDay0, "start", "2", 1);
        Progress("b", kDay0, "fail", "2", 1);
        ASSERT_TRUE(Add("b", kDay0, "event", {{"type", "hammer_clicked"}}).ok());
        Progress("c", kDay0, "start", "1", 1);
        Progress("c", kDay0, "fail", "1", 1);
        ASSERT_TRUE(Add("a", kDay0 + 1, "event", {{"type", "hammer_clicked"}}).ok());
        ASSERT_TRUE(Add("a", kDay0 + 1, "event", {{"type", "swap_clicked"}}).ok());
        ASSERT_TRUE(Add("b", kDay0 + 7, "session", {{"duration", 12.5}}).ok());
        // A record of another app on the same day, which must stay out of every summary filtered
        // by kApp.
        ASSERT_TRUE(Add("z", kDay0, "event", {{"type", "other_game"}}, "other-app").ok());
    }
    // Wide enough to hold every day of the game, with room on both sides.
    DashboardRange All() const { return {kApp, kDay0 - 10, kDay0 + 30}; }

    std::string location;
    std::unique_ptr<Store> store;
    int64_t order = 0;
};

// The parameter becomes the end of the test's name, as in "/sqlite"; the fixture's constructor
// replaces that slash before it names the folder.
INSTANTIATE_TEST_SUITE_P(Stores, DashboardStoreTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

TEST_P(DashboardStoreTest, TheFunnelCountsPlayersOncePerLevelAndAttemptsPerWinFromTheTryCount) {
    PlayTheGame();
    for (int pass = 0; pass < 2; ++pass) { // and the same after a restart
        std::vector<LevelStats> levels = store->Levels(All());
        ASSERT_EQ(levels.size(), 2u);
        EXPECT_EQ(levels[0].level, "1");
        EXPECT_EQ(levels[0].players, 3); // a started it twice
        EXPECT_EQ(levels[0].starts, 4);
        EXPECT_EQ(levels[0].completes, 2);
        EXPECT_EQ(levels[0].fails, 2);
        EXPECT_EQ(levels[0].winTries, 3); // a won on the second try, b on the first
        EXPECT_EQ(levels[0].winsWithTries, 2);
        EXPECT_EQ(levels[1].players, 2);
        std::vector<FunnelRow> funnel = FunnelOf(levels);
        // Of the 3 players who started level 1, a and b started level 2.
        EXPECT_DOUBLE_EQ(funnel[1].share, 2.0 / 3.0);
        // 3 tries over 2 wins. The losses of c, who never won, do not enter.
        EXPECT_DOUBLE_EQ(*funnel[0].attemptsPerWin, 1.5);
        // The part of level 1's players who did not start level 2: 1 - 2/3.
        EXPECT_DOUBLE_EQ(*funnel[0].dropOff, 1.0 / 3.0);
        // Only endings count towards the mean. With the four starts at 0 included it would be 10.
        EXPECT_DOUBLE_EQ(*funnel[0].meanDuration, 20.0);
        Reopen();
    }
}

TEST_P(DashboardStoreTest, RetentionCountsEachPlayerOnceOnTheDayAfterAndAWeekAfterTheFirstDay) {
    PlayTheGame();
    // a's second event on day 1 and b's later records change nothing
    ASSERT_TRUE(Add("a", kDay0 + 1, "event", {{"type", "hammer_clicked"}}).ok());
    // Day 2 is neither the day after nor a week after, so b must not be added to d1.
    ASSERT_TRUE(Add("b", kDay0 + 2, "event", {{"type", "hammer_clicked"}}).ok());
    std::vector<Cohort> cohorts = store->Cohorts(All());
    ASSERT_EQ(cohorts.size(), 1u);
    EXPECT_EQ(cohorts[0].day, kDay0);
    EXPECT_EQ(cohorts[0].users, 3);
    // Only a came back on day 1, and a's three events there still make one player.
    EXPECT_EQ(cohorts[0].d1, 1);
    EXPECT_EQ(cohorts[0].d7, 1);
    // Seen from day 30, both the first and the seventh day have passed, so both shares hold a
    // value and may be dereferenced.
    std::vector<RetentionRow> rows = RetentionOf(cohorts, kDay0 + 30);
    EXPECT_DOUBLE_EQ(*rows[0].d1, 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(*rows[0].d7, 1.0 / 3.0);
    std::vector<UserRow> users = store->Users(All(), 10);
    ASSERT_EQ(users.size(), 3u);
    EXPECT_EQ(users[0].userId, "b"); // the latest seen first: b on day 7
    // Six records from the game and the one added above.
    EXPECT_EQ(users[0].records, 7);
    EXPECT_EQ(users[0].firstDay, kDay0);
    EXPECT_EQ(users[1].userId, "a");
    // Eight from the game and one more; the order of the list follows the last day seen, not the
    // number of records.
    EXPECT_EQ(users[1].records, 9);
}

TEST_P(DashboardStoreTest, EventsActivityAndAppsFollowTheFilters) {
    PlayTheGame();
    std::vector<std::pair<std::string, int64_t>> events = store->EventNames(All(), 10);
    ASSERT_EQ(events.size(), 2u);
    // One click by b on day 0 and one by a on day 1: events are counted by occurrence, not by
    // player.
    EXPECT_EQ(events[0], (std::pair<std::string, int64_t>{"hammer_clicked", 2}));
    EXPECT_EQ(events[1], (std::pair<std::string, int64_t>{"swap_clicked", 1}));
    EXPECT_EQ(store->Apps(), (std::vector<std::string>{"other-app", kApp}));
    // every app: the other game's event too
    EXPECT_EQ(store->EventNames({"", kDay0 - 10, kDay0 + 30}, 10).size(), 3u);
    // from day 1 to day 7: no level was started, nobody was first seen
    DashboardRange later{kApp, kDay0 + 1, kDay0 + 7};
    // Both ends of the range count: day 1 and day 7 hold records found below, while the starts of
    // day 0 fall outside.
    EXPECT_TRUE(store->Levels(later).empty());
    EXPECT_TRUE(store->Cohorts(later).empty());
    EXPECT_EQ(store->EventNames(later, 10).size(), 2u);
    // There is one row for each day and kind that has records. Days 2 to 6 give no row, so a
    // caller that wants them as zeros must fill them in.
    std::vector<DayCount> activity = store->Activity(later);
    ASSERT_EQ(activity.size(), 2u);
    EXPECT_EQ(activity[0].day, kDay0 + 1);
    EXPECT_EQ(activity[0].kind, "event");
    EXPECT_EQ(activity[0].n, 2);
    EXPECT_EQ(activity[1].day, kDay0 + 7);
    EXPECT_EQ(activity[1].kind, "session");
    EXPECT_EQ(activity[1].n, 1);
    EXPECT_EQ(store->Users(later, 10).size(), 2u); // a and b were seen then
}

TEST_P(DashboardStoreTest, ARepeatOfARecordCountsNowhere) {
    // The record is built by hand because the Add helper would give the second copy a new order,
    // making it a different record.
    StoredRecord r;
    r.kind = "progression";
    r.appId = kApp;
    r.deviceId = "device-a";
    r.userId = "a";
    r.order = 1;
    r.creationDate = kDay0 * kDayMs + 10;
    r.receivedMs = r.creationDate;
    r.body = SdkBody("a", 1, {{"type", "start"}, {"level", "1"}, {"level_try_count", 1}}).dump();
    ASSERT_EQ(store->Add(r).outcome, Store::Outcome::Stored);
    ASSERT_TRUE(store->Add(r).repeat());
    std::vector<LevelStats> levels = store->Levels(All());
    ASSERT_EQ(levels.size(), 1u);
    // The repeat must leave each summary as it was: the level, the day's activity and the player's
    // record count all stay at 1.
    EXPECT_EQ(levels[0].starts, 1);
    EXPECT_EQ(store->Activity(All())[0].n, 1);
    EXPECT_EQ(store->Users(All(), 5)[0].records, 1);
}

TEST_P(DashboardStoreTest, AStoreFromBeforeTheDashboardBuildsItsSummariesFromTheRecordsItHolds) {
    PlayTheGame();
    // The store is closed before its tables are changed through a separate connection.
    store.reset();
    // back to the schema before the dashboard: its tables gone, the version one lower
    const char* drop = "DROP TABLE day_kinds; DROP TABLE day_events; DROP TABLE day_levels; DROP TABLE level_players; "
                       "DROP TABLE users; DROP TABLE cohorts;";
    if (GetParam() == "postgresql") {
        PGconn* c = PQconnectdb(location.c_str());
        ASSERT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
        // PQexec runs the statements of one string as a single transaction, so the tables go and
        // the version drops together or not at all.
        PGresult* r = PQexec(c, (std::string(drop) + "UPDATE ringboard_schema SET version = 1").c_str());
        EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(c);
        PQclear(r);
        PQfinish(c);
    } else {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(location.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, (std::string(drop) + "PRAGMA user_version = 2;").c_str(), nullptr, nullptr, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    // Opening finds the lower version and has to make the tables again and fill them from the
    // stored records.
    Reopen();
    // These are the same answers as in the tests above, where the summaries were kept up record by
    // record; both ways must agree.
    std::vector<FunnelRow> funnel = FunnelOf(store->Levels(All()));
    ASSERT_EQ(funnel.size(), 2u);
    EXPECT_EQ(funnel[0].players, 3);
    EXPECT_DOUBLE_EQ(*funnel[0].attemptsPerWin, 1.5);
    std::vector<Cohort> cohorts = store->Cohorts(All());
    ASSERT_EQ(cohorts.size(), 1u);
    EXPECT_EQ(cohorts[0].users, 3);
    EXPECT_EQ(cohorts[0].d1, 1);
    EXPECT_EQ(cohorts[0].d7, 1);
    EXPECT_EQ(store->EventNames(All(), 10).size(), 2u);
}

} // namespace
