/*
 * Turns the store's summaries for a range of days into one HTML string of tables and inline SVG
 * charts. A request's texts go through DashboardQuery::Read first, which fixes the range;
 * DashboardHtml then fetches each summary, has FunnelOf and RetentionOf work out ratios where
 * needed, and hands the rows to a section function that returns its piece of markup. The number
 * functions never touch the store, so they can be run on plain vectors. An unknown figure travels
 * as an empty optional and is shown as a dash, apart from a real zero. No state is kept between
 * calls: the filters live in the links that Link builds.
 */
#include "Dashboard.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <map>
#include <set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "PageText.h"
#include "engine/io/JsonReader.h"

namespace ringboard::backend {

// ---------------------------------------------------------------- the numbers

std::vector<FunnelRow> FunnelOf(const std::vector<LevelStats>& levels) {
    std::vector<FunnelRow> out;
    // The levels must come in level order, since the drop-off compares neighbours and the fallback
    // base is the first entry.
    int64_t base = 0;
    for (const LevelStats& l : levels)
        if (l.level == "1") base = l.players;
    // Without players at level 1 the first level is the base: levels 3 and 4 with 50 and 20
    // players get shares 1.0 and 0.4.
    if (base == 0 && !levels.empty()) base = levels.front().players;
    for (size_t i = 0; i < levels.size(); ++i) {
        const LevelStats& l = levels[i];
        FunnelRow r;
        r.level = l.level;
        r.players = l.players;
        r.starts = l.starts;
        r.completes = l.completes;
        r.fails = l.fails;
        // The share may exceed 1 when a later level has more players than the base, as can happen
        // in a range that begins after many passed level 1. It is not capped here; the chart caps
        // its bar.
        r.share = base > 0 ? static_cast<double>(l.players) / static_cast<double>(base) : 0;
        // Wins that carry no try count are in neither sum, so they do not pull the mean down. With
        // no such win at all the value stays unknown instead of 0.
        if (l.winsWithTries > 0)
            r.attemptsPerWin = static_cast<double>(l.winTries) / static_cast<double>(l.winsWithTries);
        // Starts are left out, so an attempt still open does not count as a loss: 10 starts, 6
        // completes and 2 fails give 6 / 8 = 0.75.
        if (l.completes + l.fails > 0)
            r.winRate = static_cast<double>(l.completes) / static_cast<double>(l.completes + l.fails);
        // 80 players here and 60 at the next level give 0.25. A next level with more players would
        // give a negative figure, which max turns into 0. The last level has no neighbour and
        // stays unknown.
        if (i + 1 < levels.size() && l.players > 0)
            r.dropOff =
                std::max(0.0, 1.0 - static_cast<double>(levels[i + 1].players) / static_cast<double>(l.players));
        if (l.durationN > 0) r.meanDuration = l.durationSum / static_cast<double>(l.durationN);
        out.push_back(std::move(r));
    }
    return out;
}

// Today is passed in and not read from a clock, so the same cohorts and day give the same rows.
std::vector<RetentionRow> RetentionOf(const std::vector<Cohort>& cohorts, Day today) {
    std::vector<RetentionRow> out;
    for (const Cohort& c : cohorts) {
        RetentionRow r{c.day, c.users, std::nullopt, std::nullopt};
        // Divides by the cohort's size, so it may be called only behind the users > 0 checks
        // below.
        auto share = [&](int64_t n) { return static_cast<double>(n) / static_cast<double>(c.users); };
        // A cohort of day 100 gets its D1 from day 101 on and its D7 from day 107 on. On the
        // return day itself the figure can still rise until that day ends.
        if (c.users > 0 && c.day + 1 <= today) r.d1 = share(c.d1);
        if (c.users > 0 && c.day + 7 <= today) r.d7 = share(c.d7);
        out.push_back(r);
    }
    return out;
}

// Days count from 1970-01-01 as day 0, so day 1 gives 1970-01-02. gmtime_r keeps the text in UTC;
// local time could shift it to the day before.
std::string DayText(Day day) {
    std::time_t t = static_cast<std::time_t>(day * 86400);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buffer[16];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &tm);
    return buffer;
}

std::optional<Day> DayFromText(const std::string& text) {
    int y = 0, m = 0, d = 0;
    char tail = 0;
    // The trailing %c catches leftovers: sscanf returns 3 only when nothing follows the day, and 4
    // when a character does.
    if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3)
        return std::nullopt;
    // A coarse check that bounds the fields before they go into tm; the length of the month is
    // settled by the round trip below.
    if (y < 1970 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = m - 1;
    tm.tm_mday = d;
    // timegm normalises instead of refusing, so 30 February 2027 becomes 2 March and its text no
    // longer equals the input. The same comparison turns away forms sscanf tolerates, such as
    // "2027- 1- 3" with blanks for zeros.
    std::time_t t = timegm(&tm);
    if (t < 0) return std::nullopt;
    Day day = static_cast<Day>(t / 86400);
    if (DayText(day) != text) return std::nullopt; // 2027-02-30 and the like
    return day;
}

DashboardQuery DashboardQuery::Read(const std::string& app, const std::string& days, const std::string& from,
                                    const std::string& to, const std::string& user, Day today) {
    DashboardQuery q;
    q.range.appId = app;
    q.user = user;
    // A text that is no date counts as not given, so a bad date falls back to the other one or to
    // the span of days.
    std::optional<Day> f = DayFromText(from), t = DayFromText(to);
    // One date is enough: a missing start means day 0, a missing end means today. The days field
    // stays empty here, which is how Link and the chips know that dates are in force.
    if (f || t) {
        q.range.from = f.value_or(0);
        q.range.to = t.value_or(today);
        // Dates given the wrong way round are exchanged, so later code may rely on from <= to.
        // This also covers a lone start date that lies after today.
        if (q.range.from > q.range.to) std::swap(q.range.from, q.range.to);
        return q;
    }
    // Only these four spans pass; anything else, an empty text included, becomes 30. So the
    // std::stoi below meets nothing but digits.
    q.days = days == "7" || days == "90" || days == "all" ? days : "30";
    q.range.to = today;
    // Both ends of the range are included, hence the + 1: with today as day 20000, "7" gives 19994
    // to 20000, seven days.
    q.range.from = q.days == "all" ? 0 : today - std::stoi(q.days) + 1;
    return q;
}

// ---------------------------------------------------------------- the page

namespace {

// Takes a plain double as well as an optional one. A known zero prints as 0%, an unknown share as
// a dash; 0.256 prints as 26%.
std::string Percent(std::optional<double> share) { return share ? fmt::format("{:.0f}%", *share * 100) : "–"; }

// The query of a page link: the filters in force, with some replaced.
std::string Link(const DashboardQuery& q, const std::map<std::string, std::string>& change) {
    // The map keeps one value per name and sorts the names, so the same filters give the same
    // link.
    std::map<std::string, std::string> p;
    if (!q.range.appId.empty()) p["app"] = q.range.appId;
    if (!q.days.empty())
        p["days"] = q.days;
    else {
        p["from"] = DayText(q.range.from);
        p["to"] = DayText(q.range.to);
    }
    if (!q.user.empty()) p["user"] = q.user;
    for (const auto& [k, v] : change) {
        // Read lets dates win over days, so dates left in the link would override the span just
        // chosen.
        if (k == "days") p.erase("from"), p.erase("to");
        // An empty value removes a filter; the "all" app chip and the timeline's close link work
        // this way.
        if (v.empty())
            p.erase(k);
        else
            p[k] = v;
    }
    // While the text is still just "/", the next parameter is the first and takes the question
    // mark. The separator is written already escaped because callers put the result straight into
    // an href. Values are percent-encoded, names are not, so names must be plain words.
    std::string out = "/";
    for (const auto& [k, v] : p)
        out += (out.size() == 1 ? "?" : "&amp;") + k + "=" + UrlEncode(v);
    return out;
}

std::string Filters(Store& store, const DashboardQuery& q) {
    std::string h = "<nav class=\"filters\" id=\"filters\"><span class=\"lbl\">app</span>";
    // The text is escaped here but the href is not: it has to come from Link, and a second
    // escaping would spoil its separators.
    auto chip = [&](const std::string& text, const std::string& href, bool on) {
        return fmt::format("<a class=\"chip{}\" href=\"{}\">{}</a>", on ? " on" : "", href, HtmlEscape(text));
    };
    h += chip("all", Link(q, {{"app", ""}}), q.range.appId.empty());
    for (const std::string& app : store.Apps())
        h += chip(app, Link(q, {{"app", app}}), q.range.appId == app);
    h += "<span class=\"lbl\">days</span>";
    // With a range given by dates, q.days is empty and none of these chips is lit.
    for (const char* d : {"7", "30", "90", "all"})
        h += chip(d, Link(q, {{"days", d}}), q.days == d);
    // a plain GET form: the range by dates
    h += "<form method=\"get\" action=\"/\">";
    // A GET form sends just its own fields and drops the query of its action, so the app in force
    // has to travel as a hidden field.
    if (!q.range.appId.empty())
        h += fmt::format("<input type=\"hidden\" name=\"app\" value=\"{}\">", HtmlEscape(q.range.appId));
    // The fields show the range in force even when it came from a chip, so a user can adjust it
    // from there.
    h += fmt::format("<label>from <input type=\"date\" name=\"from\" value=\"{}\"></label> "
                     "<label>to <input type=\"date\" name=\"to\" value=\"{}\"></label> <button>show</button></form>",
                     DayText(q.range.from), DayText(q.range.to));
    h += "</nav>";
    return h;
}

// The width of each chart in SVG units; the sections subtract their own margins from it.
constexpr int kWidth = 720;

// The first, middle and last day under a chart of `slots` days, the outer two kept inside it.
template <typename Text> std::string DayLabels(int left, double slot, int slots, int y, Text text) {
    std::string h;
    // The set merges positions that coincide: one day yields just 0, two days yield 0 and 1, and
    // 30 days yield 0, 15 and 29.
    std::set<int> at = {0, slots / 2, slots - 1};
    for (int i : at) {
        // With three or four days the middle label is left out, as the outer two already take up
        // the room.
        if (i < 0 || i >= slots || (slots > 2 && i == slots / 2 && slots < 5)) continue;
        const char* anchor = i == 0 ? "start" : i == slots - 1 ? "end" : "middle";
        // The outer labels sit on the chart's edges and are anchored to grow inwards; the middle
        // one is centred on its slot.
        double x = i == 0 ? left : i == slots - 1 ? left + slot * slots : left + slot * (i + 0.5);
        // A single day is both first and last, so it is centred instead of pushed to the left
        // edge.
        if (slots == 1) anchor = "middle", x = left + slot / 2;
        h += fmt::format("<text x=\"{:.1f}\" y=\"{}\" text-anchor=\"{}\">{}</text>", x, y, anchor, text(i));
    }
    return h;
}

std::string FunnelSection(const std::vector<FunnelRow>& rows) {
    std::string h = "<h2>Level funnel</h2>";
    // Leaving here also protects the rows.front() below, which needs at least one row.
    if (rows.empty()) return h + "<div class=\"muted\">No level was started in this range.</div>";
    bool one = std::any_of(rows.begin(), rows.end(), [](const FunnelRow& r) { return r.level == "1"; });
    h += "<div class=\"sub\">Players who started each level, as a share of those who started level " +
         HtmlEscape(one ? std::string("1") : rows.front().level) +
         "; attempts per win from the try count of each win; drop-off: the players who did not start the next "
         "level.</div>";
    // 70 units hold the level names and 170 are kept to the right for the figures, so a full bar
    // is 720 - 70 - 170 = 480 wide.
    const int rowH = 22, label = 70, barW = kWidth - label - 170;
    int height = rowH * static_cast<int>(rows.size()) + 8;
    h += fmt::format("<div class=\"chart-box\"><svg class=\"chart\" id=\"chart-funnel\" width=\"{}\" "
                     "height=\"{}\" viewBox=\"0 0 {} {}\" "
                     "role=\"img\" aria-label=\"players per level\">",
                     kWidth, height, kWidth, height);
    for (size_t i = 0; i < rows.size(); ++i) {
        const FunnelRow& r = rows[i];
        int y = 4 + rowH * static_cast<int>(i);
        // A share of 0.5 gives 240 units. The cap at 1 keeps a level with more players than the
        // base from running over its figures, and the floor of 1 keeps a tiny share visible.
        int w = std::max(1, static_cast<int>(std::lround(std::min(r.share, 1.0) * barW)));
        h += fmt::format("<text x=\"{}\" y=\"{}\" text-anchor=\"end\">level {}</text>", label - 6, y + 15,
                         HtmlEscape(r.level));
        h += fmt::format("<rect class=\"bar\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" rx=\"3\"><title>level {}: {} "
                         "players ({})</title></rect>",
                         label, y + 2, w, rowH - 6, HtmlEscape(r.level), r.players, Percent(r.share));
        // The figures follow the end of the bar, so they move with its width; the tries part is
        // dropped when no win carried a count.
        h += fmt::format("<text x=\"{}\" y=\"{}\">{} · {}{}</text>", label + w + 6, y + 15, r.players, Percent(r.share),
                         r.attemptsPerWin ? fmt::format(" · {:.1f} tries/win", *r.attemptsPerWin) : "");
    }
    h += "</svg></div>";
    h += "<table id=\"funnel\"><tr><th>level</th><th>players</th><th>of level "
         "1</th><th>drop-off</th><th>starts</th>"
         "<th>wins</th><th>fails</th><th>win rate</th><th>attempts per win</th><th>mean duration</th></tr>";
    for (const FunnelRow& r : rows)
        h += fmt::format("<tr><td>{}</td><td class=\"n\">{}</td><td class=\"n\">{}</td><td class=\"n\">{}</td>"
                         "<td class=\"n\">{}</td><td class=\"n\">{}</td><td class=\"n\">{}</td><td class=\"n\">{}</td>"
                         "<td class=\"n\">{}</td><td class=\"n\">{}</td></tr>",
                         HtmlEscape(r.level), r.players, Percent(r.share), Percent(r.dropOff), r.starts, r.completes,
                         r.fails, Percent(r.winRate), r.attemptsPerWin ? fmt::format("{:.2f}", *r.attemptsPerWin) : "–",
                         r.meanDuration ? fmt::format("{:.1f} s", *r.meanDuration) : "–");
    return h + "</table>";
}

std::string ActivitySection(const std::vector<DayCount>& counts, const DashboardRange& range) {
    std::string h = "<h2>Sessions and records per day</h2>";
    // The code below reads the first and last key of the records map, so an empty list must not
    // get past this line.
    if (counts.empty()) return h + "<div class=\"muted\">Nothing arrived in this range.</div>";
    std::map<Day, int64_t> records, sessions;
    for (const DayCount& c : counts) {
        // The input has a row per day and kind. Records add up the kinds of a day, sessions
        // included, while the second map holds the sessions alone.
        records[c.day] += c.n;
        if (c.kind == "session") sessions[c.day] += c.n;
    }
    // the range, narrowed to the days that hold something when it reaches far back
    // the whole range asked for; one reaching far back starts at its first day that holds something
    Day from = range.from, to = std::max(range.to, records.rbegin()->first);
    // Keeps "all", whose start is day 0, from drawing a slot for each day since 1970. With the end
    // at day 20000 and the first record at 19950 the chart starts at 19950; it never spans more
    // than 367 days.
    if (to - from > 366) from = std::max(records.begin()->first, to - 366);
    const int days = static_cast<int>(to - from + 1), left = 44, top = 16, plotH = 150;
    // Both maxima start at 1 because they are divisors in y(); a range without sessions would
    // otherwise divide by zero.
    int64_t most = 1, mostSessions = 1;
    for (const auto& [d, n] : records)
        most = std::max(most, n);
    for (const auto& [d, n] : sessions)
        mostSessions = std::max(mostSessions, n);
    // The plot is 720 - 44 - 10 = 666 units wide, so 30 days get 22.2 units each.
    const double slot = static_cast<double>(kWidth - left - 10) / days;
    h += fmt::format("<div class=\"chart-box\"><svg class=\"chart\" id=\"chart-activity\" width=\"{}\" "
                     "height=\"{}\" viewBox=\"0 0 {} {}\" "
                     "role=\"img\" aria-label=\"records and sessions per day\">",
                     kWidth, plotH + 40, kWidth, plotH + 40);
    h += fmt::format("<line class=\"axis\" x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\"/>", left, top + plotH,
                     kWidth - 10, top + plotH);
    h += fmt::format("<text x=\"{}\" y=\"{}\" text-anchor=\"end\">{}</text><text x=\"{}\" y=\"{}\" "
                     "text-anchor=\"end\">0</text>",
                     left - 4, top + 10, most, left - 4, top + plotH);
    std::string line, dots;
    for (int i = 0; i < days; ++i) {
        Day d = from + i;
        double x = left + slot * i;
        // records on the left scale, sessions on their own on the right
        auto y = [&](int64_t n, int64_t of) {
            // SVG's y grows downwards: a count of 0 lands on the axis at 166, and a count equal to
            // the maximum at the top, 16.
            return top + plotH - static_cast<double>(plotH) * static_cast<double>(n) / static_cast<double>(of);
        };
        // Asking contains first keeps operator[] from adding empty days to the maps.
        int64_t n = records.contains(d) ? records[d] : 0, s = sessions.contains(d) ? sessions[d] : 0;
        if (n > 0)
            h += fmt::format("<rect class=\"bar records\" x=\"{:.1f}\" y=\"{:.1f}\" width=\"{:.1f}\" height=\"{:.1f}\">"
                             "<title>{}: {} records, {} sessions</title></rect>",
                             x + slot * 0.1, y(n, most), std::max(1.0, slot * 0.8), top + plotH - y(n, most),
                             DayText(d), n, s);
        // Days without sessions add a point too, so the line drops to the axis there instead of
        // bridging the gap.
        line += fmt::format("{}{:.1f},{:.1f}", line.empty() ? "" : " ", x + slot / 2, y(s, mostSessions));
        if (s > 0)
            dots += fmt::format("<circle class=\"session-dot\" cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"3\"/>",
                                x + slot / 2, y(s, mostSessions));
    }
    // SVG paints in document order. The dots and the line were collected apart and go in after the
    // last bar, so no bar covers them.
    h += dots;
    h += fmt::format("<polyline class=\"sessions\" points=\"{}\"/>", line);
    h += fmt::format("<text class=\"sessions-scale\" x=\"{}\" y=\"{}\" text-anchor=\"end\">{} sessions</text>",
                     kWidth - 12, top + 10, mostSessions);
    h += DayLabels(left, slot, days, top + plotH + 18, [&](int i) { return DayText(from + i); });
    h += "</svg></div><div class=\"legend\"><span class=\"key records\"></span>records <span class=\"key "
         "sessions\"></span>"
         "sessions, on their own scale (a session is reported when the game loses focus)</div>";
    return h;
}

std::string RetentionSection(const std::vector<RetentionRow>& rows) {
    std::string h = "<h2>Retention by first day</h2>";
    if (rows.empty()) return h + "<div class=\"muted\">No player was first seen in this range.</div>";
    h += "<div class=\"sub\">Of the players first seen on a day, the share who came back the next day (D1) "
         "and a week "
         "later (D7).</div>";
    // A slot belongs to a row, not to a calendar day, so days without new players take no room.
    // The early return above keeps n from being 0 in the division.
    const int n = static_cast<int>(rows.size()), left = 44, top = 10, plotH = 110;
    const double slot = static_cast<double>(kWidth - left - 10) / n;
    h += fmt::format("<div class=\"chart-box\"><svg class=\"chart\" id=\"chart-retention\" width=\"{}\" "
                     "height=\"{}\" viewBox=\"0 0 {} {}\" "
                     "role=\"img\" aria-label=\"D1 and D7 retention\">",
                     kWidth, plotH + 40, kWidth, plotH + 40);
    h += fmt::format("<line class=\"axis\" x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\"/><text x=\"{}\" y=\"{}\" "
                     "text-anchor=\"end\">100%</text><text x=\"{}\" y=\"{}\" text-anchor=\"end\">0</text>",
                     left, top + plotH, kWidth - 10, top + plotH, left - 4, top + 10, left - 4, top + plotH);
    for (int i = 0; i < n; ++i) {
        const RetentionRow& r = rows[static_cast<size_t>(i)];
        // Each bar takes 38% of the slot. D1 starts at 8% and D7 at 50%, so they cover 8 to 46 and
        // 50 to 88 and stay apart.
        double x = left + slot * i, w = std::max(1.0, slot * 0.38);
        for (auto [share, cls, dx] : {std::tuple{r.d1, "d1", 0.08}, std::tuple{r.d7, "d7", 0.5}}) {
            // An unknown share draws nothing, whereas a known share of 0 still gets a bar one unit
            // high.
            if (!share) continue;
            // A share of 0.4 is 44 of the 110 units; the scale is fixed at 100%, not fitted to the
            // highest bar.
            double hgt = std::max(1.0, plotH * *share);
            h += fmt::format("<rect class=\"bar {}\" x=\"{:.1f}\" y=\"{:.1f}\" width=\"{:.1f}\" height=\"{:.1f}\">"
                             "<title>{} {}: {}</title></rect>",
                             cls, x + slot * dx, top + plotH - hgt, w, hgt, DayText(r.day),
                             cls == std::string("d1") ? "D1" : "D7", Percent(share));
        }
    }
    // Checking D1 is enough, as a cohort's D7 day comes after its D1 day.
    if (std::none_of(rows.begin(), rows.end(), [](const RetentionRow& r) { return r.d1.has_value(); }))
        h += fmt::format("<text x=\"{}\" y=\"{}\" text-anchor=\"middle\">no return day has come yet</text>",
                         left + (kWidth - left) / 2, top + plotH / 2);
    h += DayLabels(left, slot, n, top + plotH + 18, [&](int i) { return DayText(rows[static_cast<size_t>(i)].day); });
    h += "</svg></div><div class=\"legend\"><span class=\"key d1\"></span>D1 <span class=\"key "
         "d7\"></span>D7</div>";
    h += "<table id=\"retention\"><tr><th>first day</th><th>players</th><th>D1</th><th>D7</th></tr>";
    for (const RetentionRow& r : rows)
        h += fmt::format("<tr><td>{}</td><td class=\"n\">{}</td><td class=\"n\">{}</td><td class=\"n\">{}</td></tr>",
                         DayText(r.day), r.users, Percent(r.d1), Percent(r.d7));
    return h + "</table>";
}

std::string EventsSection(const std::vector<std::pair<std::string, int64_t>>& events) {
    std::string h = "<h2>Events by name</h2>";
    if (events.empty()) return h + "<div class=\"muted\">No custom event in this range.</div>";
    // Starts at 1 so that it can serve as the divisor of the bar widths.
    int64_t most = 1;
    for (const auto& [name, n] : events)
        most = std::max(most, n);
    const int rowH = 20, label = 220, barW = kWidth - label - 70;
    int height = rowH * static_cast<int>(events.size()) + 8;
    h += fmt::format("<div class=\"chart-box\"><svg class=\"chart\" id=\"chart-events\" width=\"{}\" "
                     "height=\"{}\" viewBox=\"0 0 {} {}\" "
                     "role=\"img\" aria-label=\"events by name\">",
                     kWidth, height, kWidth, height);
    for (size_t i = 0; i < events.size(); ++i) {
        const auto& [name, n] = events[i];
        int y = 4 + rowH * static_cast<int>(i);
        // Bars are relative to the most frequent event: of 430 units, 50 events against a maximum
        // of 200 give 107, rounded down. The floor of 1 keeps rare events visible.
        int w = std::max(1, static_cast<int>(barW * n / most));
        std::string shown = name.size() > 32 ? name.substr(0, 31) + "…" : name;
        h += fmt::format("<text x=\"{}\" y=\"{}\" text-anchor=\"end\">{}</text>", label - 6, y + 14, HtmlEscape(shown));
        // The tooltip carries the full name, since the label beside the bar may be shortened.
        h += fmt::format("<rect class=\"bar event\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" rx=\"3\"><title>{}: {}"
                         "</title></rect><text x=\"{}\" y=\"{}\">{}</text>",
                         label, y + 2, w, rowH - 6, HtmlEscape(name), n, label + w + 6, y + 14, n);
    }
    return h + "</svg></div>";
}

std::string UsersSection(const std::vector<UserRow>& users, const DashboardQuery& q) {
    std::string h = "<h2>Players</h2>";
    if (users.empty()) return h + "<div class=\"muted\">No player in this range.</div>";
    h += "<table id=\"players\"><tr><th>player</th><th>app</th><th>first day</th><th>last "
         "seen</th><th>records</th></tr>";
    // The link keeps the filters in force and adds the player; the fragment jumps to the heading
    // that TimelineSection gives the id "timeline".
    for (const UserRow& u : users)
        h += fmt::format("<tr><td><a class=\"user\" href=\"{}#timeline\"><code>{}</code></a></td><td>{}</td><td>{}</td>"
                         "<td>{}</td><td class=\"n\">{}</td></tr>",
                         Link(q, {{"user", u.userId}}), HtmlEscape(u.userId), HtmlEscape(u.appId),
                         DayText(u.firstDay), TimeText(u.lastMs), u.records);
    return h + "</table>";
}

std::string TimelineSection(Store& store, const DashboardQuery& q) {
    std::string h = fmt::format("<h2 id=\"timeline\">Timeline of <code>{}</code></h2>", HtmlEscape(q.user));
    // Asks for up to 200 records of any kind by player alone: the app and the range of days in the
    // query do not narrow the timeline.
    std::vector<StoredRecord> records = store.Records("", q.user, 200);
    h += fmt::format("<div class=\"sub\"><a href=\"{}\">close</a> · JSON: <a href=\"/api/records?user={}&amp;limit=200\">"
                     "/api/records?user={}&amp;limit=200</a></div>",
                     Link(q, {{"user", ""}}), UrlEncode(q.user), HtmlEscape(q.user));
    if (records.empty()) return h + "<div class=\"muted\">No record of this player.</div>";
    // The store hands them over newest first; the code below takes front() as the start of the
    // time axis and back() as its end.
    std::reverse(records.begin(), records.end()); // oldest first
    const std::vector<std::string> lanes = {"session",    "progression", "event",
                                            "monitoring", "revenue",     "transaction"};
    auto laneOf = [&](const std::string& kind) {
        auto it = std::find(lanes.begin(), lanes.end(), kind);
        // A kind without a lane of its own gets the index after the last one, which is the "other"
        // lane drawn below.
        return it == lanes.end() ? static_cast<int>(lanes.size()) : static_cast<int>(it - lanes.begin());
    };
    int64_t first = records.front().receivedMs, last = records.back().receivedMs;
    // Six named lanes and "other" take 7 * 20 units, and 30 more hold the times at the bottom: 170
    // in all.
    const int left = 100, laneH = 20, height = laneH * (static_cast<int>(lanes.size()) + 1) + 30;
    // At least 1 ms, so a single record, or several received in the same millisecond, does not
    // divide by zero.
    const double span = static_cast<double>(std::max<int64_t>(1, last - first));
    h += fmt::format("<div class=\"chart-box\"><svg class=\"chart\" id=\"chart-timeline\" width=\"{}\" "
                     "height=\"{}\" viewBox=\"0 0 {} {}\" "
                     "role=\"img\" aria-label=\"the player's records over time\">",
                     kWidth, height, kWidth, height);
    // Runs one step past the named lanes on purpose, to draw the "other" lane.
    for (size_t i = 0; i <= lanes.size(); ++i)
        h += fmt::format("<text x=\"{}\" y=\"{}\" text-anchor=\"end\">{}</text><line class=\"lane\" x1=\"{}\" y1=\"{}\" "
                         "x2=\"{}\" y2=\"{}\"/>",
                         left - 8, laneH * static_cast<int>(i) + 18, i < lanes.size() ? lanes[i] : "other", left,
                         laneH * static_cast<int>(i) + 14, kWidth - 10, laneH * static_cast<int>(i) + 14);
    for (const StoredRecord& r : records) {
        // Dots run from x = 105 for the first record to 705 for the last; one received halfway
        // between lands at 405.
        double x = left + (kWidth - left - 20) * static_cast<double>(r.receivedMs - first) / span + 5;
        std::string gist = Gist(r);
        std::string cls = r.kind;
        // Relies on Gist putting the record's type first. If that order changed, wins and losses
        // would fall into the "start" class.
        if (r.kind == "progression")
            cls += " " + (gist.starts_with("complete") ? std::string("win")
                          : gist.starts_with("fail")   ? "loss"
                                                       : "start");
        h += fmt::format("<circle class=\"dot {}\" cx=\"{:.1f}\" cy=\"{}\" r=\"5\"><title>{} {} {}</title></circle>",
                         HtmlEscape(cls), x, laneH * laneOf(r.kind) + 14, TimeText(r.receivedMs),
                         HtmlEscape(r.kind), HtmlEscape(gist));
    }
    h += fmt::format("<text x=\"{}\" y=\"{}\">{}</text><text x=\"{}\" y=\"{}\" text-anchor=\"end\">{}</text></svg></div>",
                     left, height - 6, TimeText(first), kWidth - 10, height - 6, TimeText(last));
    h += fmt::format("<div class=\"sub\">{} records, newest first</div><div class=\"scroll\">", records.size());
    h += "<table id=\"timeline-records\"><tr><th>received</th><th>kind</th><th>what</th></tr>";
    // Walks the reversed list backwards, so the table is newest first again while the chart runs
    // from left to right in time.
    for (auto it = records.rbegin(); it != records.rend(); ++it)
        h += fmt::format("<tr><td>{}</td><td>{}</td><td class=\"what\">{}</td></tr>", TimeText(it->receivedMs),
                         HtmlEscape(it->kind), HtmlEscape(Gist(*it)));
    return h + "</table></div>";
}

} // namespace

// Nothing is caught here: a store that throws while being read ends the whole page, and no
// half-built text is returned.
std::string DashboardHtml(Store& store, const DashboardQuery& q, int64_t nowMs) {
    std::string h = Filters(store, q);
    h += fmt::format("<div class=\"sub\">{} to {} UTC{}</div>", DayText(q.range.from), DayText(q.range.to),
                     q.range.appId.empty() ? "" : " · app " + HtmlEscape(q.range.appId));
    // The timeline comes before the summaries and is fetched only when a player was asked for.
    if (!q.user.empty()) h += TimelineSection(store, q);
    h += FunnelSection(FunnelOf(store.Levels(q.range)));
    h += ActivitySection(store.Activity(q.range), q.range);
    // The current day comes from nowMs, so it decides which D1 and D7 shares are already known.
    h += RetentionSection(RetentionOf(store.Cohorts(q.range), DayOfRecord(0, nowMs)));
    h += EventsSection(store.EventNames(q.range, 30));
    h += UsersSection(store.Users(q.range, 30), q);
    return h;
}

} // namespace ringboard::backend
