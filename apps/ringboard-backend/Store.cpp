#include "Store.h"

#include <random>

#include <fmt/format.h>
#include <sqlite3.h>

namespace ringboard::backend {

namespace {

// One prepared statement, finalised when it leaves scope.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ok() const { return stmt_ != nullptr; }
    Statement& Bind(int i, const std::string& text) {
        sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(int i, int64_t value) {
        sqlite3_bind_int64(stmt_, i, value);
        return *this;
    }
    /// True while a row is there.
    bool Step() { return ok() && sqlite3_step(stmt_) == SQLITE_ROW; }
    /// Runs a statement that returns no row; true when it completed.
    bool Run() { return ok() && sqlite3_step(stmt_) == SQLITE_DONE; }
    std::string Text(int col) const {
        const unsigned char* t = sqlite3_column_text(stmt_, col);
        return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(stmt_, col)))
                 : std::string();
    }
    int64_t Int(int col) const { return sqlite3_column_int64(stmt_, col); }
    bool IsNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
    double Real(int col) const { return sqlite3_column_double(stmt_, col); }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS records (
  id INTEGER PRIMARY KEY,
  kind TEXT NOT NULL,
  app_id TEXT NOT NULL,
  user_id TEXT NOT NULL,
  session_id INTEGER NOT NULL,
  ord INTEGER NOT NULL,
  received_ms INTEGER NOT NULL,
  signature TEXT NOT NULL,
  body TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS records_kind ON records(kind, id);
CREATE INDEX IF NOT EXISTS records_user ON records(user_id, session_id);
CREATE TABLE IF NOT EXISTS devices (
  app_id TEXT NOT NULL,
  device_id TEXT NOT NULL,
  user_id TEXT NOT NULL UNIQUE,
  created_ms INTEGER NOT NULL,
  PRIMARY KEY (app_id, device_id)
);
CREATE TABLE IF NOT EXISTS counters (
  name TEXT PRIMARY KEY,
  value INTEGER NOT NULL
);
)sql";

// The schema's version (PRAGMA user_version) and the steps that bring an older file to it.
// Version 1 keys every record by who sent it: the same app, kind, device, order and creation date
// is the same record, kept once; repeats stored before that are folded into the first copy.
constexpr int kSchemaVersion = 1;
constexpr const char* kMigrations[kSchemaVersion] = {R"sql(
ALTER TABLE records ADD COLUMN device_id TEXT NOT NULL DEFAULT '';
ALTER TABLE records ADD COLUMN creation_date INTEGER NOT NULL DEFAULT 0;
UPDATE records SET device_id = COALESCE(json_extract(body, '$.idfv'), ''),
                   creation_date = COALESCE(json_extract(body, '$.creation_date'), 0)
  WHERE json_valid(body);
INSERT INTO counters (name, value) VALUES ('repeats', 0) ON CONFLICT(name) DO NOTHING;
UPDATE counters SET value = value + (SELECT COUNT(*) FROM records WHERE id NOT IN
  (SELECT MIN(id) FROM records GROUP BY app_id, kind, device_id, ord, creation_date)) WHERE name = 'repeats';
DELETE FROM records WHERE id NOT IN (SELECT MIN(id) FROM records GROUP BY app_id, kind, device_id, ord, creation_date);
CREATE UNIQUE INDEX records_once ON records(app_id, kind, device_id, ord, creation_date);
PRAGMA user_version = 1;
)sql"};

std::string NewUserId() {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    return fmt::format("u-{:016x}", random());
}

StoredRecord ReadRecord(const Statement& s) {
    StoredRecord r;
    r.id = s.Int(0);
    r.kind = s.Text(1);
    r.appId = s.Text(2);
    r.userId = s.Text(3);
    r.sessionId = s.Int(4);
    r.order = s.Int(5);
    r.receivedMs = s.Int(6);
    r.signature = s.Text(7);
    r.body = s.Text(8);
    r.deviceId = s.Text(9);
    r.creationDate = s.Int(10);
    return r;
}

constexpr const char* kColumns =
    "id, kind, app_id, user_id, session_id, ord, received_ms, signature, body, device_id, creation_date";

bool Exec(sqlite3* db, const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    error = message ? message : "unknown error";
    sqlite3_free(message);
    return false;
}

} // namespace

std::unique_ptr<Store> Store::Open(const std::string& path, std::string& error) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        error = fmt::format("cannot open the store {}: {}", path, db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 2000);
    // WAL: readers (the status page) never block the writer; NORMAL sync is durable across a
    // process crash, which is what a development backend needs.
    std::string setup = std::string("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;") + kSchema;
    std::string why;
    auto failed = [&](const std::string& what) {
        error = fmt::format("cannot set up the store {}: {}", path, what);
        sqlite3_close(db);
        return nullptr;
    };
    if (!Exec(db, setup.c_str(), why)) return failed(why);
    int version = 0;
    {
        Statement s(db, "PRAGMA user_version");
        if (s.Step()) version = static_cast<int>(s.Int(0));
    }
    if (version > kSchemaVersion)
        return failed(fmt::format("its schema is version {}, newer than this program's {}; use a newer ringboard-backend",
                                  version, kSchemaVersion));
    for (int v = version; v < kSchemaVersion; ++v) {
        if (!Exec(db, "BEGIN IMMEDIATE", why)) return failed(why);
        if (!Exec(db, kMigrations[v], why)) {
            Exec(db, "ROLLBACK", why);
            return failed(fmt::format("migrating to schema version {}: {}", v + 1, why));
        }
        if (!Exec(db, "COMMIT", why)) return failed(why);
    }
    if (!Exec(db, "INSERT INTO counters (name, value) VALUES ('repeats', 0) ON CONFLICT(name) DO NOTHING", why))
        return failed(why);
    return std::unique_ptr<Store>(new Store(db));
}

Store::~Store() { sqlite3_close(db_); }

Store::Added Store::Add(const StoredRecord& r) {
    std::lock_guard lock(mutex_);
    std::string why;
    if (!Exec(db_, "BEGIN IMMEDIATE", why)) return {};
    Added added;
    {
        Statement s(db_, "INSERT INTO records (kind, app_id, user_id, session_id, ord, received_ms, signature, body, "
                         "device_id, creation_date) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                         "ON CONFLICT(app_id, kind, device_id, ord, creation_date) DO NOTHING");
        s.Bind(1, r.kind).Bind(2, r.appId).Bind(3, r.userId).Bind(4, r.sessionId).Bind(5, r.order);
        s.Bind(6, r.receivedMs).Bind(7, r.signature).Bind(8, r.body).Bind(9, r.deviceId).Bind(10, r.creationDate);
        bool ok = s.Run();
        if (ok && sqlite3_changes(db_) > 0) {
            added.id = sqlite3_last_insert_rowid(db_);
        } else if (ok) {
            Statement held(db_, "SELECT id FROM records WHERE app_id = ? AND kind = ? AND device_id = ? AND ord = ? "
                                "AND creation_date = ?");
            held.Bind(1, r.appId).Bind(2, r.kind).Bind(3, r.deviceId).Bind(4, r.order).Bind(5, r.creationDate);
            if (held.Step()) added = {held.Int(0), true};
            Statement count(db_, "UPDATE counters SET value = value + 1 WHERE name = 'repeats'");
            if (!count.Run()) added = {};
        }
    }
    if (added.id == 0 || !Exec(db_, "COMMIT", why)) {
        Exec(db_, "ROLLBACK", why);
        return {};
    }
    return added;
}

int64_t Store::Repeats() {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT value FROM counters WHERE name = 'repeats'");
    return s.Step() ? s.Int(0) : 0;
}

std::optional<std::string> Store::KnownUser(const std::string& appId, const std::string& deviceId) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT user_id FROM devices WHERE app_id = ? AND device_id = ?");
    s.Bind(1, appId).Bind(2, deviceId);
    if (s.Step()) return s.Text(0);
    return std::nullopt;
}

Store::DeviceUser Store::UserForDevice(const std::string& appId, const std::string& deviceId, int64_t nowMs) {
    if (std::optional<std::string> known = KnownUser(appId, deviceId)) return {*known, false};
    std::lock_guard lock(mutex_);
    // INSERT OR IGNORE: of two first calls of one device at once, the first row wins for both.
    Statement insert(db_, "INSERT OR IGNORE INTO devices (app_id, device_id, user_id, created_ms) VALUES (?, ?, ?, ?)");
    insert.Bind(1, appId).Bind(2, deviceId).Bind(3, NewUserId()).Bind(4, nowMs);
    insert.Run();
    bool created = sqlite3_changes(db_) > 0;
    Statement s(db_, "SELECT user_id FROM devices WHERE app_id = ? AND device_id = ?");
    s.Bind(1, appId).Bind(2, deviceId);
    return {s.Step() ? s.Text(0) : std::string(), created};
}

std::vector<StoredRecord> Store::Records(const std::string& kind, const std::string& userId, int limit) {
    std::lock_guard lock(mutex_);
    Statement s(db_, fmt::format("SELECT {} FROM records WHERE (?1 = '' OR kind = ?1) AND (?2 = '' OR user_id = ?2) "
                                 "ORDER BY id DESC LIMIT ?3",
                                 kColumns)
                         .c_str());
    s.Bind(1, kind).Bind(2, userId).Bind(3, static_cast<int64_t>(limit));
    std::vector<StoredRecord> out;
    while (s.Step()) out.push_back(ReadRecord(s));
    return out;
}

std::vector<StoredRecord> Store::AllRecords() {
    std::lock_guard lock(mutex_);
    Statement s(db_, fmt::format("SELECT {} FROM records ORDER BY id", kColumns).c_str());
    std::vector<StoredRecord> out;
    while (s.Step()) out.push_back(ReadRecord(s));
    return out;
}

std::map<std::string, int64_t> Store::CountsByKind() {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT kind, COUNT(*) FROM records GROUP BY kind");
    std::map<std::string, int64_t> out;
    while (s.Step()) out[s.Text(0)] = s.Int(1);
    return out;
}

int64_t Store::DeviceCount() {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT COUNT(*) FROM devices");
    return s.Step() ? s.Int(0) : 0;
}

std::vector<SessionRow> Store::Sessions(int limit) {
    std::lock_guard lock(mutex_);
    Statement s(db_, R"sql(
SELECT user_id, session_id, COUNT(*), MIN(received_ms), MAX(received_ms),
       MAX(CASE WHEN kind = 'session' THEN 1 ELSE 0 END),
       MAX(CASE WHEN kind = 'session' THEN json_extract(body, '$.duration') END),
       MAX(json_extract(body, '$.session_num'))
FROM records WHERE session_id != 0 AND json_valid(body)
GROUP BY user_id, session_id ORDER BY MAX(id) DESC LIMIT ?)sql");
    s.Bind(1, static_cast<int64_t>(limit));
    std::vector<SessionRow> out;
    while (s.Step()) {
        SessionRow row;
        row.userId = s.Text(0);
        row.sessionId = s.Int(1);
        row.records = s.Int(2);
        row.firstMs = s.Int(3);
        row.lastMs = s.Int(4);
        row.reported = s.Int(5) != 0;
        if (!s.IsNull(6)) row.seconds = s.Real(6);
        if (!s.IsNull(7)) row.sessionNum = s.Int(7);
        out.push_back(std::move(row));
    }
    return out;
}

std::vector<LevelFunnel> Store::Funnel() {
    std::lock_guard lock(mutex_);
    Statement s(db_, R"sql(
SELECT json_extract(body, '$.level') AS level,
       SUM(json_extract(body, '$.type') = 'start'),
       SUM(json_extract(body, '$.type') = 'complete'),
       SUM(json_extract(body, '$.type') = 'fail'),
       AVG(CASE WHEN json_extract(body, '$.type') IN ('complete', 'fail') THEN json_extract(body, '$.level_duration') END)
FROM records WHERE kind = 'progression' AND json_valid(body)
GROUP BY level ORDER BY CAST(level AS INTEGER), level)sql");
    std::vector<LevelFunnel> out;
    while (s.Step()) {
        LevelFunnel f;
        f.level = s.Text(0);
        f.starts = s.Int(1);
        f.completes = s.Int(2);
        f.fails = s.Int(3);
        if (!s.IsNull(4)) f.meanDuration = s.Real(4);
        out.push_back(std::move(f));
    }
    return out;
}

} // namespace ringboard::backend
