/*
 * Turns a location string into a SQLite or Postgres store, hides its passwords in text, and
 * reduces stored records to summaries. A record body is parsed into RecordFacts first, because
 * SummaryDelta::Add and WriteDashboard read those facts and never parse the body themselves.
 * BatchedStore wraps a request in a WriteOp and reads the answer back from it after Write.
 * GroupCommit queues such ops from many threads under one mutex, and its writer threads pass them
 * in batches to a callback while the callers block. WriteDashboard sums a whole batch in memory
 * before it hands the totals to a DashboardSink.
 */
#include "Store.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

#include <nlohmann/json.hpp>

#include "StoreParts.h"
#include "engine/io/JsonReader.h"

namespace ringboard::backend {

namespace {

bool IsPostgres(const std::string& location) {
    return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

// The passwords a location holds, as written and percent-decoded.
std::vector<std::string> PasswordsOf(const std::string& location) {
    std::vector<std::string> out;
    auto decoded = [](std::string_view s) {
        std::string d;
        for (size_t i = 0; i < s.size(); ++i) {
            // A '%' with fewer than two characters after it is kept as it stands.
            if (s[i] == '%' && i + 2 < s.size()) {
                d += static_cast<char>(std::strtol(std::string(s.substr(i + 1, 2)).c_str(), nullptr, 16));
                i += 2;
            } else {
                d += s[i];
            }
        }
        return d;
    };
    // Empty passwords are dropped, since searching for an empty string in Scrubbed would match
    // everywhere. The decoded form is added only when it differs: "a%40b" yields both "a%40b" and
    // "a@b".
    auto add = [&](std::string_view p) {
        if (p.empty()) return;
        out.emplace_back(p);
        if (std::string d = decoded(p); d != p) out.push_back(d);
    };
    if (size_t scheme = location.find("://"); scheme != std::string::npos) {
        size_t start = scheme + 3;
        size_t end = location.find_first_of("/?", start);
        std::string_view authority =
            std::string_view(location).substr(start, end == std::string::npos ? end : end - start);
        // The last '@' ends the user info and the first ':' inside it starts the password, so both
        // characters may occur in the password: "u:a@b:c@host" gives "a@b:c".
        if (size_t at = authority.rfind('@'); at != std::string_view::npos) {
            std::string_view userinfo = authority.substr(0, at);
            if (size_t colon = userinfo.find(':'); colon != std::string_view::npos)
                add(userinfo.substr(colon + 1));
        }
    }
    // Covers the key=value form and URL query parameters, where a value ends at '&', a space or
    // the end of the text. The 9 below is the length of "password=".
    for (size_t at = location.find("password="); at != std::string::npos; at = location.find("password=", at + 1)) {
        size_t start = at + 9;
        size_t end = location.find_first_of("& ", start);
        add(std::string_view(location).substr(start, end == std::string::npos ? std::string::npos : end - start));
    }
    return out;
}

} // namespace

// Replaces every password found in location wherever it occurs in text, so text may be an error
// message that quotes the location only in part.
std::string Scrubbed(std::string text, const std::string& location) {
    std::vector<std::string> passwords = PasswordsOf(location);
    // longest first, so that a password holding another is replaced whole
    std::sort(passwords.begin(), passwords.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
    // The search resumes after the three stars just written; otherwise a password of "*" would
    // match its own replacement forever.
    for (const std::string& p : passwords)
        for (size_t at = text.find(p); at != std::string::npos; at = text.find(p, at + 3))
            text.replace(at, p.size(), "***");
    return text;
}

std::string Store::Redacted(const std::string& location) { return Scrubbed(location, location); }

std::string Store::DefaultLocation() {
    namespace fs = std::filesystem;
    fs::path state;
    // An unset, empty or relative XDG_STATE_HOME is passed over in favour of HOME, and the
    // temporary folder is the last resort.
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        state = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        state = fs::path(home) / ".local" / "state";
    else
        state = fs::temp_directory_path();
    return (state / "ringboard" / "ringboard-backend.sqlite3").string();
}

std::unique_ptr<Store> Store::Open(const std::string& location, std::string& error) {
    if (IsPostgres(location)) return OpenPostgresStore(location, error);
    std::string path = location.starts_with("sqlite:") ? location.substr(7) : location;
    // An empty location and a bare "sqlite:" both mean the default path. Only then is the parent
    // folder created; for a path the caller names, this function creates none.
    if (path.empty()) {
        path = DefaultLocation();
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        if (ec) {
            error = "cannot create the folder of the store " + path + ": " + ec.message();
            return nullptr;
        }
    }
    return OpenSqliteStore(path, error);
}

// ---------------------------------------------------------------- facts and summaries

RecordFacts RecordFacts::Of(const nlohmann::json& j) {
    RecordFacts f;
    // Anything but a JSON object leaves f.object false, which the summaries use to skip all that
    // depends on the body.
    if (!j.is_object()) return f;
    f.object = true;
    // A missing or non-numeric field becomes nullopt, so a reported 0 stays distinct from no
    // value.
    auto number = [&](const char* name) -> std::optional<double> {
        auto it = j.find(name);
        if (it == j.end() || !it->is_number()) return std::nullopt;
        return it->get<double>();
    };
    if (auto it = j.find("session_num"); it != j.end() && it->is_number_integer())
        f.sessionNum = it->get<int64_t>();
    f.duration = number("duration");
    if (auto it = j.find("level"); it != j.end() && !it->is_null()) {
        f.hasLevel = true;
        // Levels that aren't strings are kept as their JSON text, so the number 3 and the string
        // "3" count as the same level.
        f.level = it->is_string() ? it->get<std::string>() : it->dump();
    }
    if (auto it = j.find("type"); it != j.end() && it->is_string()) f.type = it->get<std::string>();
    f.levelDuration = number("level_duration");
    // Negative counts become 0, which WriteDashboard treats as no count given.
    if (auto it = j.find("level_try_count"); it != j.end() && it->is_number_integer())
        f.levelTryCount = std::max<int64_t>(0, it->get<int64_t>());
    return f;
}

// Text that does not parse gives the same default facts as a body that is not an object.
RecordFacts RecordFacts::Of(const std::string& bodyText) {
    std::optional<nlohmann::json> j = engine::json::TryParse(bodyText);
    return j ? Of(*j) : RecordFacts();
}

// Needs r.facts to be set, as it is dereferenced unchecked. The kind is counted even when the body
// is no object; sessions and levels are not.
void SummaryDelta::Add(const StoredRecord& r, int64_t id) {
    ++kinds[r.kind];
    const RecordFacts& f = *r.facts;
    if (!f.object) return;
    if (r.sessionId != 0) {
        auto [it, fresh] = sessions.try_emplace({r.userId, r.sessionId});
        Session& s = it->second;
        // A new entry must take the first time outright, because a minimum against its initial
        // value could keep that value. The other fields grow by maximum, so the order in which
        // records arrive does not matter.
        if (fresh || r.receivedMs < s.firstMs) s.firstMs = r.receivedMs;
        s.lastMs = std::max(s.lastMs, r.receivedMs);
        s.lastId = std::max(s.lastId, id);
        ++s.records;
        s.sessionNum = std::max(s.sessionNum, f.sessionNum);
        if (r.kind == "session") {
            s.reported = true;
            // The longest duration reported wins: reports of 30, 90 and 60 leave 90.
            if (f.duration && (!s.duration || *f.duration > *s.duration)) s.duration = f.duration;
        }
    }
    if (r.kind == "progression") {
        Level& l = levels[f.level];
        if (f.type == "start") ++l.starts;
        if (f.type == "complete") ++l.completes;
        if (f.type == "fail") ++l.fails;
        if ((f.type == "complete" || f.type == "fail") && f.levelDuration) {
            // Sum and count are kept apart because they can be added across batches, which an
            // average cannot.
            l.durationSum += *f.levelDuration;
            ++l.durationN;
        }
    }
}

// ---------------------------------------------------------------- group commit

Store::Added BatchedStore::Add(StoredRecord record) {
    // Parsing here happens in the calling thread, before the op is handed to Write, and facts
    // already supplied are kept.
    if (!record.facts) record.facts = RecordFacts::Of(record.body);
    WriteOp op;
    op.record = std::move(record);
    Write(op);
    return op.added;
}

Store::DeviceUser BatchedStore::UserForDevice(const std::string& appId, const std::string& deviceId, int64_t nowMs) {
    // A device already known is answered without a write; the false marks the user as not new.
    if (std::optional<std::string> known = KnownUser(appId, deviceId)) return {*known, false};
    WriteOp op;
    op.type = WriteOp::Type::Device;
    op.appId = appId;
    op.deviceId = deviceId;
    op.nowMs = nowMs;
    Write(op);
    // The write fills op.user, so an empty one means it did not go through.
    if (!op.user) throw StoreUnavailable("the store cannot write the device");
    return *op.user;
}

// Both mostPerBatch and writers must be at least 1: without a writer thread, Run would wait
// forever. Each thread gets its index, which is passed to the callback.
GroupCommit::GroupCommit(WriteBatch write, size_t mostPerBatch, size_t writers)
    : write_(std::move(write)), most_(mostPerBatch) {
    for (size_t w = 0; w < writers; ++w)
        threads_.emplace_back([this, w] { Loop(w); });
}

GroupCommit::~GroupCommit() { Stop(); }

// Blocks until the batch holding op has been written. The queue stores only a pointer, so op must
// stay alive for that time, and it can be used once because its future is taken here.
void GroupCommit::Run(WriteOp& op) {
    std::future<void> done = op.done.get_future();
    {
        std::lock_guard lock(mutex_);
        // Checked under the same lock that Stop uses to set the flag, so no op can join the queue
        // after the writers have drained it and left.
        if (stopping_) {
            op.added = {};
            return;
        }
        waiting_.push_back(&op);
    }
    wake_.notify_one();
    done.wait();
}

void GroupCommit::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // A repeated call, such as the destructor's after an explicit Stop, finds no thread left to
    // join.
    for (std::thread& t : threads_)
        if (t.joinable()) t.join();
}

void GroupCommit::Loop(size_t writer) {
    std::vector<WriteOp*> batch;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            // After Stop this still lets the loop run until the queue is empty, so ops accepted
            // earlier are written and their callers released.
            wake_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
            if (waiting_.empty()) return; // stopping, and nothing waits
            while (!waiting_.empty() && batch.size() < most_) {
                batch.push_back(waiting_.front());
                waiting_.pop_front();
            }
        }
        // Runs without the lock, so new ops can queue up meanwhile and form the next batch.
        write_(writer, batch);
        ++batches_;
        writes_ += static_cast<int64_t>(batch.size());
        // Once its promise is set, a caller may return and destroy its op, so the pointers are not
        // used again.
        for (WriteOp* op : batch)
            op->done.set_value();
        batch.clear();
    }
}

} // namespace ringboard::backend

namespace ringboard::backend {

// ---------------------------------------------------------------- the dashboard's summaries

Day DayOfRecord(int64_t creationDate, int64_t receivedMs) {
    // The record's own date counts only if it is positive and at most one day ahead of the time of
    // receipt; otherwise the time of receipt decides.
    int64_t ms = creationDate > 0 && creationDate <= receivedMs + kDayMs ? creationDate : receivedMs;
    // Rounds down for negative times too, where plain division would round towards zero: -1 ms
    // falls on day -1, not day 0.
    return ms >= 0 ? ms / kDayMs : (ms - kDayMs + 1) / kDayMs;
}

// Returns false at the first sink call that fails, without undoing the calls before it. Totals are
// added, so a record passed in twice counts twice.
bool WriteDashboard(const std::vector<const StoredRecord*>& fresh, DashboardSink& sink) {
    using AppDay = std::tuple<std::string, Day, std::string>;
    struct Seen {
        Day firstDay = 0;
        std::set<Day> days;
        int64_t firstMs = 0, lastMs = 0, records = 0;
    };
    std::map<AppDay, int64_t> kinds, events;
    std::map<AppDay, LevelStats> levels;
    std::map<std::tuple<std::string, std::string, std::string>, Day> starters; // app, level, user: first day
    std::map<std::pair<std::string, std::string>, Seen> users;
    for (const StoredRecord* r : fresh) {
        const Day day = DayOfRecord(r->creationDate, r->receivedMs);
        ++kinds[{r->appId, day, r->kind}];
        const RecordFacts& f = *r->facts;
        if (!r->userId.empty()) {
            auto [it, first] = users.try_emplace({r->appId, r->userId});
            Seen& s = it->second;
            if (first || day < s.firstDay) s.firstDay = day;
            if (first || r->receivedMs < s.firstMs) s.firstMs = r->receivedMs;
            s.lastMs = std::max(s.lastMs, r->receivedMs);
            s.days.insert(day);
            ++s.records;
        }
        if (!f.object) continue;
        if (r->kind == "event" && !f.type.empty()) ++events[{r->appId, day, f.type}];
        if (r->kind != "progression") continue;
        LevelStats& l = levels[{r->appId, day, f.level}];
        l.level = f.level;
        if (f.type == "start") {
            ++l.starts;
            if (!r->userId.empty()) {
                // Keeps one entry per app, level and user with the earliest day, however often the
                // user started the level.
                auto [it, first] = starters.try_emplace({r->appId, f.level, r->userId}, day);
                if (!first) it->second = std::min(it->second, day);
            }
        }
        if (f.type == "complete") {
            ++l.completes;
            // Wins without a try count stay out of both numbers, so they do not pull down the
            // tries per win.
            if (f.levelTryCount > 0) {
                l.winTries += f.levelTryCount;
                ++l.winsWithTries;
            }
        }
        if (f.type == "fail") ++l.fails;
        if ((f.type == "complete" || f.type == "fail") && f.levelDuration) {
            l.durationSum += *f.levelDuration;
            ++l.durationN;
        }
    }
    std::vector<DashboardSink::Starter> firstStarts;
    for (const auto& [key, day] : starters)
        firstStarts.push_back({std::get<0>(key), std::get<1>(key), std::get<2>(key), day});
    if (!firstStarts.empty() && !sink.AddStarters(firstStarts)) return false;
    std::vector<DashboardSink::UserKey> keys;
    for (const auto& [key, seen] : users)
        keys.push_back(key);
    std::map<DashboardSink::UserKey, DashboardSink::UserState> known;
    // The stored states must be read before PutUser runs, since they decide who is new and which
    // return days were already counted.
    if (!keys.empty() && !sink.FindUsers(keys, known)) return false;
    std::map<std::pair<std::string, Day>, Cohort> cohorts;
    for (const auto& [key, seen] : users) {
        auto was = known.find(key);
        bool fresh = was == known.end();
        // A user already stored keeps the stored first day, and with it the cohort, whatever days
        // this batch holds.
        DashboardSink::UserState now = fresh ? DashboardSink::UserState{seen.firstDay, false, false} : was->second;
        // Each return day counts once per user. With first day 100, a record on day 101 adds 1 to
        // d1 of cohort 100; a later batch with day 101 adds nothing, as the stored flag is set.
        bool d1 = !now.d1 && seen.days.contains(now.firstDay + 1);
        bool d7 = !now.d7 && seen.days.contains(now.firstDay + 7);
        Cohort& c = cohorts[{key.first, now.firstDay}];
        c.day = now.firstDay;
        if (fresh) ++c.users;
        c.d1 += d1;
        c.d7 += d7;
        now.d1 = now.d1 || d1;
        now.d7 = now.d7 || d7;
        if (!sink.PutUser(key.first, key.second, now, seen.firstMs, seen.lastMs, seen.records)) return false;
    }
    for (const auto& [key, n] : kinds)
        if (!sink.AddDayKind(std::get<0>(key), std::get<1>(key), std::get<2>(key), n)) return false;
    for (const auto& [key, n] : events)
        if (!sink.AddDayEvent(std::get<0>(key), std::get<1>(key), std::get<2>(key), n)) return false;
    for (const auto& [key, l] : levels)
        if (!sink.AddDayLevel(std::get<0>(key), std::get<1>(key), l)) return false;
    // Cohorts that were only touched by known users with no new return day have nothing to add and
    // are skipped.
    for (const auto& [key, c] : cohorts)
        if ((c.users || c.d1 || c.d7) && !sink.AddCohort(key.first, c)) return false;
    return true;
}

} // namespace ringboard::backend
