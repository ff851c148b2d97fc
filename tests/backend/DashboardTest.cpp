// The dashboard's numbers on small cases with known answers, and its page as served.
#include <gtest/gtest.h>

#include "BackendFixture.h"
#include "Dashboard.h"

namespace {

using namespace ringboard::backend;
using namespace backendtest;

// Every start is taken to have ended in a win or a loss, so starts is their sum. The number of
// players is given apart, since one player may start a level many times.
LevelStats Level(const std::string& name, int64_t players, int64_t completes, int64_t fails, int64_t winTries,
                 int64_t winsWithTries) {
    LevelStats l;
    l.level = name;
    l.players = players;
    l.starts = completes + fails;
    l.completes = completes;
    l.fails = fails;
    l.winTries = winTries;
    l.winsWithTries = winsWithTries;
    return l;
}

TEST(DashboardNumbers, TheFunnelIsAShareOfLevelOneWithAttemptsPerWinAndDropOff) {
    std::vector<FunnelRow> f = FunnelOf(
        {Level("1", 200, 180, 60, 270, 180), Level("2", 150, 100, 100, 250, 100), Level("3", 30, 0, 30, 0, 0)});
    ASSERT_EQ(f.size(), 3u);
    EXPECT_DOUBLE_EQ(f[0].share, 1.0);
    // 150 of level 1's 200 players. The base stays level 1 further down: level 3 is 30 of 200, not
    // 30 of 150.
    EXPECT_DOUBLE_EQ(f[1].share, 0.75);
    EXPECT_DOUBLE_EQ(f[2].share, 0.15);
    // 270 tries over 180 wins.
    EXPECT_DOUBLE_EQ(*f[0].attemptsPerWin, 1.5);
    EXPECT_DOUBLE_EQ(*f[1].attemptsPerWin, 2.5);
    EXPECT_FALSE(f[2].attemptsPerWin); // nobody won it
    // Drop-off compares neighbours, unlike the share: 1 - 150/200 here, and 1 - 30/150 = 0.8 for
    // level 2.
    EXPECT_DOUBLE_EQ(*f[0].dropOff, 0.25);
    EXPECT_DOUBLE_EQ(*f[1].dropOff, 0.8);
    EXPECT_FALSE(f[2].dropOff); // the last level shown: its next is unknown
    // 180 wins out of 240 attempts.
    EXPECT_DOUBLE_EQ(*f[0].winRate, 0.75);
    // No win in 30 attempts is a known rate of zero, while attempts per win has nothing to divide
    // by and stays unset.
    EXPECT_DOUBLE_EQ(*f[2].winRate, 0.0);
}

TEST(DashboardNumbers, WithoutALevelOneTheFirstLevelShownIsTheBase) {
    std::vector<FunnelRow> f = FunnelOf({Level("4", 10, 1, 0, 1, 1), Level("5", 20, 0, 0, 0, 0)});
    EXPECT_DOUBLE_EQ(f[0].share, 1.0);
    // 20 players against the base of 10. A share may exceed 1, as a range can begin after many
    // players had passed the earlier level.
    EXPECT_DOUBLE_EQ(f[1].share, 2.0);
    EXPECT_DOUBLE_EQ(*f[0].dropOff, 0.0); // more players started the next: no drop-off, never less than none
    EXPECT_TRUE(FunnelOf({}).empty());
    // A base without players gives a share of 0 and no division by zero.
    EXPECT_DOUBLE_EQ(FunnelOf({Level("1", 0, 0, 0, 0, 0)})[0].share, 0.0);
}

TEST(DashboardNumbers, RetentionIsUnknownUntilItsDayHasCome) {
    // Each cohort is its first day, its players, then those back after one day and after seven;
    // the last argument is today, day 107.
    std::vector<RetentionRow> r = RetentionOf({{100, 4, 1, 0}, {106, 10, 5, 0}, {107, 8, 0, 0}, {108, 0, 0, 0}}, 107);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_DOUBLE_EQ(*r[0].d1, 0.25);
    // Day 100 + 7 is today, which already counts as come, so the answer is a known zero and not an
    // unset value.
    EXPECT_DOUBLE_EQ(*r[0].d7, 0.0);
    EXPECT_DOUBLE_EQ(*r[1].d1, 0.5);
    // Its seventh day is 113, still ahead, although its first day after, 107, is known.
    EXPECT_FALSE(r[1].d7);
    EXPECT_FALSE(r[2].d1); // today's players may still come back tomorrow
    EXPECT_FALSE(r[3].d1); // nobody to share among
}

TEST(DashboardNumbers, DaysAndTheirTextsAndTheRangeOfAQuery) {
    EXPECT_EQ(DayText(0), "1970-01-01");
    EXPECT_EQ(DayText(19700), "2023-12-09");
    EXPECT_EQ(DayFromText("2023-12-09"), 19700);
    // The text must be a real date in exactly this form, from 1970 on: a day that does not exist,
    // a missing digit or a trailing letter is refused.
    for (const char* bad : {"", "2023-02-30", "2023-1-09", "yesterday", "2023-12-09x", "1969-12-31"})
        EXPECT_FALSE(DayFromText(bad)) << bad;
    EXPECT_EQ(DayOfRecord(19700 * kDayMs + 5, 19702 * kDayMs),
              19700); // queued, sent later: the day it was played
    EXPECT_EQ(DayOfRecord(19705 * kDayMs, 19702 * kDayMs), 19702); // a clock far ahead: the day it arrived
    // Without a creation date the arrival decides. The tests use this to get today, by passing 0
    // and the present time.
    EXPECT_EQ(DayOfRecord(0, 19702 * kDayMs + 7), 19702);

    // The arguments are the app, the number of days, the first and last date, the user and today.
    DashboardQuery q = DashboardQuery::Read("", "", "", "", "", 19710);
    EXPECT_EQ(q.days, "30");
    // Today is one of the 30 days, so the range starts at 19710 - 29.
    EXPECT_EQ(q.range.from, 19681);
    EXPECT_EQ(q.range.to, 19710);
    q = DashboardQuery::Read("g", "7", "", "", "u-1", 19710);
    EXPECT_EQ(q.range.appId, "g");
    // Seven days with today included: 19710 - 6.
    EXPECT_EQ(q.range.from, 19704);
    EXPECT_EQ(q.user, "u-1");
    EXPECT_EQ(DashboardQuery::Read("", "all", "", "", "", 19710).range.from, 0);
    // A number too large to use falls back to the default of 30 days and does not overflow.
    EXPECT_EQ(DashboardQuery::Read("", "99999999999999", "", "", "", 19710).days, "30"); // anything else
    q = DashboardQuery::Read("", "7", "2023-12-20", "2023-12-09", "", 19710); // dates win, in either order
    EXPECT_EQ(q.days, "");
    EXPECT_EQ(q.range.from, 19700);
    // 2023-12-20 is day 19711, one past today; the end of a range given by dates is not cut back
    // to today.
    EXPECT_EQ(q.range.to, 19711);
}

class DashboardPageTest : public BackendTest {};

TEST_F(DashboardPageTest, ThePageDrawsItsChartsKeepsItsPolicyAndLinksEveryApiUrlAndEveryPlayer) {
    StartServer();
    Store& store = server->store();
    const Day today = DayOfRecord(0, NowMs());
    int64_t order = 0;
    // Arrival equals creation, so each record counts on the day passed in. The assertion leaves
    // only the lambda when it fails, not the test.
    auto add = [&](const std::string& user, Day day, const std::string& kind, nlohmann::json extra) {
        StoredRecord r;
        r.kind = kind;
        r.appId = kApp;
        r.deviceId = "d-" + user;
        r.userId = user;
        r.order = ++order;
        r.creationDate = day * kDayMs + 1000 + order;
        r.receivedMs = r.creationDate;
        r.body = SdkBody(user, order, std::move(extra)).dump();
        ASSERT_TRUE(store.Add(r).ok());
    };
    // Player u-a starts and wins level 1 two days ago and returns the next day, which gives the
    // known funnel and retention checked at the end.
    add("u-a", today - 2, "progression", {{"type", "start"}, {"level", "1"}, {"level_try_count", 1}});
    add("u-a", today - 2, "progression", {{"type", "complete"}, {"level", "1"}, {"level_try_count", 1}});
    // An event name is data from outside, so one full of markup shows whether the page escapes it.
    add("u-a", today - 1, "event", {{"type", "<script>alert(1)</script>"}});
    add("u-b&c", today, "session", {{"duration", 3.0}});

    httplib::Client c = Client();
    httplib::Result page = c.Get("/?days=7");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    // The policy lets the page load nothing and run no script, only use its inline styles, so the
    // charts must arrive ready drawn in the markup.
    EXPECT_EQ(page->get_header_value("Content-Security-Policy"), "default-src 'none'; style-src 'unsafe-inline'");
    const std::string& h = page->body;
    EXPECT_NE(h.find("<meta name=\"viewport\""), std::string::npos);
    for (const char* chart : {"chart-funnel", "chart-activity", "chart-retention", "chart-events"})
        EXPECT_NE(h.find(std::string("id=\"") + chart + "\""), std::string::npos) << chart;
    // the activity chart spans the seven days asked for, not only the days that hold records
    size_t activity = h.find("id=\"chart-activity\"");
    ASSERT_NE(activity, std::string::npos);
    // Seven days back from today start at today - 6, four days before the first record. The search
    // begins at the chart, so a date elsewhere above it cannot satisfy the check.
    EXPECT_NE(h.find(">" + DayText(today - 6) + "</text>", activity), std::string::npos);
    EXPECT_NE(h.find("class=\"session-dot\"", activity), std::string::npos);
    EXPECT_EQ(h.find("<script"), std::string::npos); // the event's name is shown, escaped
    EXPECT_NE(h.find("&lt;script&gt;"), std::string::npos);
    // With no absolute address in a source or link, the page depends on no other host.
    EXPECT_EQ(h.find("src=\"http"), std::string::npos);
    EXPECT_EQ(h.find("href=\"http"), std::string::npos);
    for (const char* api : {"/api/summary", "/api/sessions", "/api/records?kind=event", "/api/funnel",
                            "/api/dashboard", "/api/settings"})
        EXPECT_NE(h.find(std::string("<a href=\"") + api), std::string::npos) << api;
    // The link keeps the chosen range, and its ampersand is escaped for HTML.
    EXPECT_NE(h.find("href=\"/?days=7&amp;user=u-a#timeline\""), std::string::npos);
    EXPECT_NE(h.find("user=u-b%26c"), std::string::npos); // a user id is encoded in its link

    // one player's timeline
    httplib::Result timeline = c.Get("/?days=7&user=u-a");
    ASSERT_TRUE(timeline);
    EXPECT_NE(timeline->body.find("id=\"chart-timeline\""), std::string::npos);
    EXPECT_NE(timeline->body.find("complete · level 1 · try 1"), std::string::npos);

    // another range: nothing from before it
    httplib::Result later = c.Get("/?from=" + DayText(today) + "&to=" + DayText(today));
    ASSERT_TRUE(later);
    // The only level start was two days ago, so with today alone the chart gives way to a
    // sentence.
    EXPECT_EQ(later->body.find("id=\"chart-funnel\""), std::string::npos);
    EXPECT_NE(later->body.find("No level was started in this range."), std::string::npos);

    httplib::Result api = c.Get("/api/dashboard?days=7");
    ASSERT_TRUE(api);
    nlohmann::json j = nlohmann::json::parse(api->body);
    ASSERT_EQ(j["levels"].size(), 1u);
    EXPECT_EQ(j["levels"][0]["players"], 1);
    EXPECT_EQ(j["levels"][0]["attempts_per_win"], 1.0);
    // Two first days: u-a's, two days ago, and that of u-b&c, today.
    ASSERT_EQ(j["retention"].size(), 2u);
    EXPECT_EQ(j["retention"][0]["d1"], 1.0);
    // JSON carries the event name as it was stored; the escaping belongs to the HTML page alone.
    EXPECT_EQ(j["events"]["<script>alert(1)</script>"], 1);
}

} // namespace
