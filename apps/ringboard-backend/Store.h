#pragma once
// The backend's store: every accepted record (kind, app, device, user, session, order, creation
// date, received time, signature and the body as sent) and each device's user id, kept by one of
// two databases behind the same interface: a SQLite file (the default, for one machine) or a
// PostgreSQL server. A record is kept once: a repeat (same app, kind, device, order and creation
// date) is taken as a success, counted and not stored again.
//
// Writes go through writers (SQLite's one, PostgreSQL's four side by side) that each commit the
// requests waiting at that moment as one transaction (group commit); a write returns only once its
// transaction is durable. Readers (the status page, the API) use a connection of their own and
// never wait for the writers, and what the page shows is kept as summaries updated in the same
// transaction as the records, so its cost does not grow with the records stored. Safe to use from
// the server's threads.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace ringboard::backend {

/// What the summaries need of a record's body, read once when the record arrives.
struct RecordFacts {
    bool object = false;            // the body is a JSON object (else nothing below is known)
    int64_t sessionNum = -1;        // "session_num"
    std::optional<double> duration; // "duration" (the session record's length)
    std::string level;              // "level", as text
    bool hasLevel = false;
    std::string type;                    // "type" ("start", "complete", "fail" in progression)
    std::optional<double> levelDuration; // "level_duration"
    int64_t levelTryCount = 0;           // "level_try_count" (0 when absent)

    static RecordFacts Of(const nlohmann::json& body);
    static RecordFacts Of(const std::string& bodyText);
};

struct StoredRecord {
    int64_t id = 0;
    std::string kind; // the endpoint's name: "session", "progression", "event"
    std::string appId;
    std::string deviceId; // "idfv"
    std::string userId;
    int64_t sessionId = 0;
    int64_t order = 0;
    int64_t creationDate = 0; // "creation_date", the sender's clock
    int64_t receivedMs = 0;
    std::string signature; // x-authorization as received
    std::string body;      // the body exactly as sent
    /// Read from the body when the record is added, unless the caller has read them already.
    std::optional<RecordFacts> facts;
};

struct SessionRow {
    std::string userId;
    int64_t sessionId = 0;
    int64_t sessionNum = -1;
    int64_t records = 0;
    int64_t firstMs = 0, lastMs = 0;
    bool reported = false;         // its session record arrived (the game lost focus)
    std::optional<double> seconds; // the reported duration
};

struct LevelFunnel {
    std::string level;
    int64_t starts = 0, completes = 0, fails = 0;
    /// Mean level_duration of the completes and fails, in seconds; nothing without either.
    std::optional<double> meanDuration;
};

/// A UTC day, counted from 1970-01-01 (day 0).
using Day = int64_t;
constexpr int64_t kDayMs = 86400000;

/// The day a record counts on: the sender's creation date when it is plausible (after 1970 and no
/// more than a day ahead of its arrival), else the day it arrived. A record that waited in the
/// game's queue counts on the day it was played.
Day DayOfRecord(int64_t creationDate, int64_t receivedMs);

/// What the dashboard asks of the summaries: one application (empty: all) and days from..to,
/// both included.
struct DashboardRange {
    std::string appId;
    Day from = 0, to = 0;
};

/// Records of one kind that counted on one day.
struct DayCount {
    Day day = 0;
    std::string kind;
    int64_t n = 0;
};

/// One level's progression over a range of days.
struct LevelStats {
    std::string level;
    int64_t players = 0; // players whose first start of the level fell in the range
    int64_t starts = 0, completes = 0, fails = 0;
    int64_t winTries = 0, winsWithTries = 0; // sum of level_try_count over the completes that carry it
    double durationSum = 0;
    int64_t durationN = 0;
};

/// The players first seen on one day, and how many came back one and seven days later.
struct Cohort {
    Day day = 0;
    int64_t users = 0, d1 = 0, d7 = 0;
};

struct UserRow {
    std::string appId, userId;
    Day firstDay = 0;
    int64_t firstMs = 0, lastMs = 0, records = 0;
};

/// The database cannot be reached now (the server answers 503; the store tries again by itself).
struct StoreUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Store {
public:
    /// Opens or creates the store at `location`: "postgresql://…" (or "postgres://…") for a
    /// PostgreSQL server, "sqlite:PATH" or a bare PATH for a SQLite file, empty for the SQLite file
    /// in the default place (DefaultLocation). Creates or migrates the schema; a schema newer than
    /// this program's is refused. Null and the reason (never a password) when it cannot.
    static std::unique_ptr<Store> Open(const std::string& location, std::string& error);
    /// "$XDG_STATE_HOME/ringboard/ringboard-backend.sqlite3", else under ~/.local/state.
    static std::string DefaultLocation();
    /// The location fit for a log line or a page: a connection string's password is replaced by
    /// "***".
    static std::string Redacted(const std::string& location);

    virtual ~Store() = default;
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    enum class Outcome { Stored, Repeat, Unavailable, Refused };
    struct Added {
        int64_t id = 0; // the record's row: new, or the one it repeats; 0 unless stored or a repeat
        Outcome outcome = Outcome::Unavailable;
        bool repeat() const { return outcome == Outcome::Repeat; }
        bool ok() const { return outcome == Outcome::Stored || outcome == Outcome::Repeat; }
    };
    /// Appends a record unless the store holds it already (a repeat, which is counted); returns
    /// once the record is durable. Unavailable: the database cannot be reached (nothing is known
    /// to be stored; a repeat of the same record later is safe). Refused: the database will not
    /// take this record.
    virtual Added Add(StoredRecord record) = 0;

    struct DeviceUser {
        std::string userId;
        bool firstOpen = false; // the device was unknown until this call
    };
    /// The stable user id of a device of an application, created on first sight. Throws
    /// StoreUnavailable.
    virtual DeviceUser UserForDevice(const std::string& appId, const std::string& deviceId, int64_t nowMs) = 0;

    // Readers; each throws StoreUnavailable when the database cannot be reached.
    /// The user id of a known device, if any.
    virtual std::optional<std::string> KnownUser(const std::string& appId, const std::string& deviceId) = 0;
    /// Records newest first: of one kind (empty: all), of one user (empty: all), at most `limit`.
    virtual std::vector<StoredRecord> Records(const std::string& kind, const std::string& userId, int limit) = 0;
    /// Records oldest first (by row id). Reads everything: for tests and tools, not the page.
    virtual std::vector<StoredRecord> AllRecords() = 0;
    virtual std::map<std::string, int64_t> CountsByKind() = 0;
    virtual int64_t DeviceCount() = 0;
    /// How many repeats were answered without being stored again, ever.
    virtual int64_t Repeats() = 0;
    /// Sessions by the newest record, newest first.
    virtual std::vector<SessionRow> Sessions(int limit) = 0;
    /// Progression per level, in level order.
    virtual std::vector<LevelFunnel> Funnel() = 0;

    // The dashboard's readers: each reads summaries kept per app and day, so its cost grows with
    // the days, levels and event names asked about, never with the records stored.
    /// The applications that sent anything, in name order.
    virtual std::vector<std::string> Apps() = 0;
    /// Records per day and kind, by day.
    virtual std::vector<DayCount> Activity(const DashboardRange& range) = 0;
    /// Progression per level, in level order.
    virtual std::vector<LevelStats> Levels(const DashboardRange& range) = 0;
    /// Custom events per name, the most frequent first, at most `limit`.
    virtual std::vector<std::pair<std::string, int64_t>> EventNames(const DashboardRange& range, int limit) = 0;
    /// The cohorts of the players first seen in the range, by day.
    virtual std::vector<Cohort> Cohorts(const DashboardRange& range) = 0;
    /// Players seen in the range, the latest seen first, at most `limit`.
    virtual std::vector<UserRow> Users(const DashboardRange& range, int limit) = 0;

    /// The writer's work so far: transactions committed and the writes they held.
    struct WriterFigures {
        int64_t batches = 0, writes = 0;
    };
    virtual WriterFigures Writer() const = 0;

    /// "sqlite" or "postgresql".
    virtual std::string Engine() const = 0;
    /// Where the store is, as Redacted gives it.
    virtual std::string Where() const = 0;

protected:
    Store() = default;
};

} // namespace ringboard::backend
