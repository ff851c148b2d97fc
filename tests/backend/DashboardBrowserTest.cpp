// The dashboard in a real browser: Debian's chromium, headless, loads the page of a backend on
// loopback filled with two weeks of a small game's records, and the DOM it built holds every chart
// with its marks; a screenshot of it is kept beside the test program (dashboard.png).
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <regex>

#include <gtest/gtest.h>

#include "BackendFixture.h"
#include "Dashboard.h"

namespace {

using namespace ringboard::backend;
using namespace backendtest;

std::string Chromium() {
    if (const char* c = std::getenv("RINGBOARD_CHROMIUM"); c && *c) return c;
    return "/usr/bin/chromium";
}

// Runs the browser headless on `url` with `args`; its standard output.
std::string RunChromium(const std::filesystem::path& profile, const std::string& args, const std::string& url) {
    std::string command = "timeout 90 " + Chromium() + " --headless --disable-gpu --no-first-run " +
                          "--hide-scrollbars --user-data-dir='" + profile.string() + "' " +
                          (::geteuid() == 0 ? "--no-sandbox " : "") + args + " '" + url + "' 2>/dev/null";
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[8192];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
            out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

// Two weeks of 60 players: each first plays on a day of the first week, comes back on some later
// days, and climbs the levels while the dice allow, trying a level again after a loss.
void FillWithAGame(Store& store, Day today) {
    std::mt19937 dice(11);
    int64_t order = 0;
    for (int p = 0; p < 60; ++p) {
        const std::string user = "u-player" + std::to_string(p);
        const Day first = today - 13 + p % 7;
        int level = 1, tries = 0;
        for (Day day = first; day <= today; ++day) {
            if (day != first && dice() % 3 != 0) continue;
            auto add = [&](const std::string& kind, nlohmann::json extra, int64_t at) {
                StoredRecord r;
                r.kind = kind;
                r.appId = p % 5 == 0 ? "other-game" : kApp;
                r.deviceId = "d-" + user;
                r.userId = user;
                r.sessionId = day * kDayMs + 36000000;
                r.order = ++order;
                r.creationDate = day * kDayMs + 36000000 + at * 1000;
                r.receivedMs = r.creationDate + 40;
                r.body = SdkBody(user, order, std::move(extra)).dump();
                ASSERT_TRUE(store.Add(r).ok());
            };
            int64_t at = 0;
            for (int round = 0; round < 4; ++round) {
                ++tries;
                add("progression",
                    {{"type", "start"}, {"level", std::to_string(level)}, {"level_try_count", tries}}, at += 5);
                if (dice() % 4 == 0) add("event", {{"type", "hammer_clicked"}}, at += 20);
                if (dice() % 6 == 0) add("event", {{"type", "shuffle_clicked"}}, at += 20);
                bool win = static_cast<int>(dice() % 10) >= 2 + level;
                add("progression",
                    {{"type", win ? "complete" : "fail"},
                     {"level", std::to_string(level)},
                     {"level_try_count", tries},
                     {"level_duration", 30.0 + level * 7}},
                    at += 60);
                if (win) {
                    ++level;
                    tries = 0;
                } else if (dice() % 3 == 0) {
                    add("event", {{"type", "prompt_offered_second_chance"}}, at += 3);
                }
            }
            add("session", {{"duration", static_cast<double>(at)}}, at + 2);
        }
    }
}

int Count(const std::string& text, const std::regex& pattern) {
    return static_cast<int>(
        std::distance(std::sregex_iterator(text.begin(), text.end(), pattern), std::sregex_iterator()));
}

// The markup of one chart in the DOM.
std::string Chart(const std::string& dom, const std::string& id) {
    size_t at = dom.find("id=\"" + id + "\"");
    if (at == std::string::npos) return {};
    size_t end = dom.find("</svg>", at);
    return dom.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

class DashboardBrowserTest : public BackendTest {};

TEST_F(DashboardBrowserTest, ChromiumDrawsEveryChartOfAFilledBackendAndItsScreenshotIsKept) {
    ASSERT_TRUE(std::filesystem::exists(Chromium()))
        << "no browser at " << Chromium() << " (scripts/deps.sh installs it)";
    StartServer();
    const Day today = DayOfRecord(0, NowMs());
    FillWithAGame(server->store(), today);
    const std::string base = "http://127.0.0.1:" + std::to_string(server->port());
    const std::string url = base + "/?app=" + kApp + "&days=30";

    std::string dom = RunChromium(dir / "profile", "--dump-dom", url);
    ASSERT_NE(dom.find("<h1>ringboard backend</h1>"), std::string::npos) << dom.substr(0, 2000);
    const std::regex bar("<rect class=\"bar"), text("<text ");
    std::string funnel = Chart(dom, "chart-funnel");
    EXPECT_GE(Count(funnel, bar), 3) << funnel; // levels 1, 2, 3 at least
    EXPECT_GE(Count(funnel, text), 6);
    std::string activity = Chart(dom, "chart-activity");
    EXPECT_GE(Count(activity, bar), 10) << activity; // a bar for each day that holds records
    EXPECT_NE(activity.find("<polyline class=\"sessions\""), std::string::npos);
    EXPECT_GE(Count(Chart(dom, "chart-retention"), bar), 7); // D1 for each first day
    EXPECT_EQ(Count(Chart(dom, "chart-events"), bar), 3);    // hammer, shuffle, the offer
    EXPECT_GE(Count(dom, std::regex("<a class=\"user\" href=\"/\\?")), 20);
    EXPECT_NE(dom.find(">other-game</a>"), std::string::npos);

    // a player's timeline, reached by the link the page gives
    std::smatch link;
    ASSERT_TRUE(std::regex_search(dom, link, std::regex("<a class=\"user\" href=\"(/\\?[^\"#]*)#timeline\"")));
    std::string href = std::regex_replace(link[1].str(), std::regex("&amp;"), "&");
    std::string timeline = RunChromium(dir / "profile", "--dump-dom", base + href);
    EXPECT_GE(Count(Chart(timeline, "chart-timeline"), std::regex("<circle class=\"dot")), 3);

    // a phone-sized window and a desktop one
    const std::filesystem::path shot = std::filesystem::current_path() / "dashboard.png";
    const std::filesystem::path phone = std::filesystem::current_path() / "dashboard-phone.png";
    std::filesystem::remove(shot);
    std::filesystem::remove(phone);
    RunChromium(dir / "profile", "--window-size=1280,2600 --screenshot='" + shot.string() + "'", url);
    RunChromium(dir / "profile", "--window-size=390,4200 --screenshot='" + phone.string() + "'", base + href);
    ASSERT_TRUE(std::filesystem::exists(shot));
    EXPECT_GT(std::filesystem::file_size(shot), 20000u);
    EXPECT_TRUE(std::filesystem::exists(phone));
    std::printf("dashboard screenshots: %s %s\n", shot.c_str(), phone.c_str());
}

} // namespace
