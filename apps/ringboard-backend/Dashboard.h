#pragma once
// The status page as a game team's dashboard: the numbers it shows, worked out from the store's
// summaries, and the page itself (server-rendered HTML with inline SVG charts, nothing fetched
// from elsewhere).
#include <optional>
#include <string>
#include <vector>

#include "Store.h"

namespace ringboard::backend {

/// One level of the funnel.
struct FunnelRow {
    std::string level;
    int64_t players = 0;
    double share = 0;                     // players as a share of the first level's
    std::optional<double> attemptsPerWin; // mean level_try_count of the wins that carry it
    std::optional<double> winRate;        // completes of the finished attempts
    std::optional<double> dropOff;        // share of the players who did not start the next level
    std::optional<double> meanDuration;   // of the finished attempts, in seconds
    int64_t starts = 0, completes = 0, fails = 0;
};

/// The funnel of levels in level order: shares are of the first level ("1" when present), the
/// drop-off of the last level is unknown.
std::vector<FunnelRow> FunnelOf(const std::vector<LevelStats>& levels);

/// One cohort's retention; a share is unknown until its day has come.
struct RetentionRow {
    Day day = 0;
    int64_t users = 0;
    std::optional<double> d1, d7;
};
std::vector<RetentionRow> RetentionOf(const std::vector<Cohort>& cohorts, Day today);

/// What the page is asked for, read from its query: `app`, `days` (7, 30, 90 or "all"), or `from`
/// and `to` (YYYY-MM-DD), and `user` for one player's timeline.
struct DashboardQuery {
    DashboardRange range;
    std::string days; // the chosen span ("30" by default), empty when from/to were given
    std::string user;
    static DashboardQuery Read(const std::string& app, const std::string& days, const std::string& from,
                               const std::string& to, const std::string& user, Day today);
};

/// "2027-01-03" for a day, and back (nothing for a text that is no date).
std::string DayText(Day day);
std::optional<Day> DayFromText(const std::string& text);

/// The dashboard's sections (filters, funnel, activity, retention, events, players, a player's
/// timeline), as HTML to stand inside the page's body.
std::string DashboardHtml(Store& store, const DashboardQuery& query, int64_t nowMs);

} // namespace ringboard::backend
