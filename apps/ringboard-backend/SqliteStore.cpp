// The SQLite store: one file in WAL mode with three connections: the writer's (its statements
// prepared once, one transaction per batch, synchronous=FULL so that a batch is on disk when it is
// answered), the readers' (the page never waits for the writer), and the checkpointer's, which
// copies the log back into the file off the request path (the writer's automatic checkpoints are
// off).
//
// Index:
//   statements ............................ Statement, ReadStatement, Exec
//   the schema and its migrations ......... kSchema, kSchemaVersion, kMigrations
//   the dashboard's summaries ............. SqliteDashboard
//   records, connections, first summaries ... ReadRecord, OpenConnection, BuildDashboard
//   the store, its writer and checkpoints ... SqliteStore::Open, PrepareWriter, CheckpointLoop
//   the writer's batches .................. WriteBatch, RefusesTheRecord, WriteAll
//   the readers' queries .................. Records, Sessions, Funnel, Activity, Levels, Cohorts, Users
//   opening ............................... OpenSqliteStore
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <random>

#include <fmt/format.h>
#include <sqlite3.h>

#include "StoreParts.h"

namespace ringboard::backend {

namespace {

// One prepared statement, finalised when it leaves scope; Reset makes it ready to run again.
class Statement {
public:
    Statement() = default;
    // A failed prepare leaves stmt_ null, which ok() reports; nothing is thrown. Only the first
    // statement of the text is compiled, so scripts of several statements go through Exec instead.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    Statement(sqlite3* db, const std::string& sql) : Statement(db, sql.c_str()) {}
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(Statement&& o) noexcept : stmt_(o.stmt_) { o.stmt_ = nullptr; }
    // The swap hands the old statement to the right-hand side, whose destructor finalises it.
    // Assigning {} therefore finalises at once, which the store's destructor uses before it closes
    // the connections.
    Statement& operator=(Statement&& o) noexcept {
        std::swap(stmt_, o.stmt_);
        return *this;
    }
    bool ok() const { return stmt_ != nullptr; }
    // sqlite3_reset alone keeps the old bindings. Clearing them too means that a parameter left
    // unbound on the next run reads as NULL and not as the value of the run before.
    Statement& Reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        return *this;
    }
    // SQLITE_TRANSIENT makes SQLite copy the text, so a temporary such as the result of
    // NewUserId() may be bound. The length is passed explicitly, so a NUL inside the text does not
    // end it, and an empty string is stored as empty text, not as NULL.
    Statement& Bind(int i, const std::string& text) {
        sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(int i, int64_t value) {
        sqlite3_bind_int64(stmt_, i, value);
        return *this;
    }
    // An empty optional is stored as NULL. Callers with a plain double must wrap it in
    // std::optional<double>: overload resolution would otherwise prefer the int64_t version, and
    // 12.7 would be stored as 12.
    Statement& Bind(int i, std::optional<double> value) {
        if (value)
            sqlite3_bind_double(stmt_, i, *value);
        else
            sqlite3_bind_null(stmt_, i);
        return *this;
    }
    /// True while a row is there.
    bool Step() { return ok() && (last_ = sqlite3_step(stmt_)) == SQLITE_ROW; }
    /// Runs a statement that returns no row; true when it completed.
    bool Run() { return ok() && (last_ = sqlite3_step(stmt_)) == SQLITE_DONE; }
    /// After the last Step: it ended because there was no further row, not on an error.
    bool Done() const { return last_ == SQLITE_DONE; }
    // The text is fetched before its byte count, because sqlite3_column_bytes measures the form
    // the column was last converted to. NULL comes back as an empty string; use IsNull where the
    // difference matters.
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
    // Stays SQLITE_OK when the statement was never prepared, since Step and Run then stop at ok().
    // Done() is false in that case, so a query that could not be prepared is reported as a failed
    // read and not taken for an empty result.
    int last_ = SQLITE_OK;
};

// A statement of a connection's, prepared on its first use and kept for the next; reset when
// the read is done, so that no read holds on to the log's snapshot after it.
class ReadStatement {
public:
    // The SQL text is the key, so the same text finds the same statement again. A statement whose
    // preparation failed earlier is tried anew. Pointing into the map is sound because std::map
    // does not move its entries when others are added. The map and its statements are shared by
    // the readers, so the caller holds readMutex_ for as long as this object lives.
    ReadStatement(std::map<std::string, Statement>& prepared, sqlite3* db, const std::string& sql) {
        auto [it, fresh] = prepared.try_emplace(sql);
        if (fresh || !it->second.ok()) it->second = Statement(db, sql);
        s_ = &it->second;
    }
    // In the store's methods this object is declared after the lock_guard and so destroyed before
    // it: the reset still happens under readMutex_, also when a failed read throws.
    ~ReadStatement() { s_->Reset(); }
    ReadStatement(const ReadStatement&) = delete;
    ReadStatement& operator=(const ReadStatement&) = delete;
    template <class T> ReadStatement& Bind(int i, const T& value) {
        s_->Bind(i, value);
        return *this;
    }
    bool Step() { return s_->Step(); }
    bool Done() const { return s_->Done(); }
    std::string Text(int col) const { return s_->Text(col); }
    int64_t Int(int col) const { return s_->Int(col); }
    bool IsNull(int col) const { return s_->IsNull(col); }
    double Real(int col) const { return s_->Real(col); }
    const Statement& statement() const { return *s_; }

private:
    Statement* s_ = nullptr;
};

// Runs a whole script and stops at its first failing statement; those before it stay in effect
// unless a transaction around the call is rolled back. On success error is left untouched.
bool Exec(sqlite3* db, const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    error = message ? message : "unknown error";
    sqlite3_free(message);
    return false;
}

// Runs at every opening, hence IF NOT EXISTS. It describes version 0: a new file gets these tables
// and then goes through all the migrations, just as an old one does. A change to a table therefore
// belongs in a new migration; made here, it would not reach files that already have the table.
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
// 1 keys every record by who sent it: the same app, kind, device, order and creation date is the
//   same record, kept once; repeats stored before that are folded into the first copy.
// 2 keeps what the page shows as summaries (counts per kind, sessions, the level funnel, devices),
//   built once from the records held, then updated with every batch.
// 3 keeps the dashboard's summaries per app and day (records per kind, events per name, levels,
//   each player's first day and return, the cohorts), built from the records held, then updated
//   with every batch.
constexpr int kSchemaVersion = 3;
// Entry v takes a file from version v to v + 1, so a file at version 1 runs entries 1 and 2. Each
// script sets user_version itself, inside the transaction Open puts around it, so the number and
// the tables change together or not at all. In the first step, five records with the same key add
// 4 to 'repeats' and only the lowest id remains, which lets the unique index be created.
constexpr const char* kMigrations[kSchemaVersion] = {
    R"sql(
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
)sql",
    R"sql(
CREATE INDEX records_user_id ON records(user_id, id);
CREATE TABLE kind_counts (kind TEXT PRIMARY KEY, n INTEGER NOT NULL);
INSERT INTO kind_counts SELECT kind, COUNT(*) FROM records GROUP BY kind;
CREATE TABLE sessions (
  user_id TEXT NOT NULL,
  session_id INTEGER NOT NULL,
  records INTEGER NOT NULL,
  first_ms INTEGER NOT NULL,
  last_ms INTEGER NOT NULL,
  last_id INTEGER NOT NULL,
  reported INTEGER NOT NULL,
  duration REAL,
  session_num INTEGER NOT NULL,
  PRIMARY KEY (user_id, session_id)
);
INSERT INTO sessions
SELECT user_id, session_id, COUNT(*), MIN(received_ms), MAX(received_ms), MAX(id),
       MAX(kind = 'session'),
       MAX(CASE WHEN kind = 'session' AND json_type(body, '$.duration') IN ('integer', 'real')
                THEN json_extract(body, '$.duration') END),
       COALESCE(MAX(CASE WHEN json_type(body, '$.session_num') = 'integer' THEN json_extract(body, '$.session_num') END), -1)
FROM records WHERE session_id != 0 AND json_valid(body) GROUP BY user_id, session_id;
CREATE INDEX sessions_last ON sessions(last_id);
CREATE TABLE funnel (
  level TEXT PRIMARY KEY,
  starts INTEGER NOT NULL,
  completes INTEGER NOT NULL,
  fails INTEGER NOT NULL,
  duration_sum REAL NOT NULL,
  duration_n INTEGER NOT NULL
);
INSERT INTO funnel
SELECT level, TOTAL(type = 'start'), TOTAL(type = 'complete'), TOTAL(type = 'fail'),
       TOTAL(CASE WHEN type IN ('complete', 'fail') THEN d END),
       COUNT(CASE WHEN type IN ('complete', 'fail') THEN d END)
FROM (SELECT COALESCE(CAST(json_extract(body, '$.level') AS TEXT), '') AS level, json_extract(body, '$.type') AS type,
             CASE WHEN json_type(body, '$.level_duration') IN ('integer', 'real')
                  THEN json_extract(body, '$.level_duration') END AS d
      FROM records WHERE kind = 'progression' AND json_valid(body))
GROUP BY level;
INSERT INTO counters (name, value) VALUES ('devices', (SELECT COUNT(*) FROM devices))
  ON CONFLICT(name) DO UPDATE SET value = excluded.value;
PRAGMA user_version = 2;
)sql",
    R"sql(
CREATE TABLE day_kinds (app_id TEXT NOT NULL, day INTEGER NOT NULL, kind TEXT NOT NULL, n INTEGER NOT NULL,
  PRIMARY KEY (app_id, day, kind));
CREATE INDEX day_kinds_day ON day_kinds(day);
CREATE TABLE day_events (app_id TEXT NOT NULL, day INTEGER NOT NULL, name TEXT NOT NULL, n INTEGER NOT NULL,
  PRIMARY KEY (app_id, day, name));
CREATE INDEX day_events_day ON day_events(day);
CREATE TABLE day_levels (app_id TEXT NOT NULL, day INTEGER NOT NULL, level TEXT NOT NULL,
  players INTEGER NOT NULL, starts INTEGER NOT NULL, completes INTEGER NOT NULL, fails INTEGER NOT NULL,
  win_tries INTEGER NOT NULL, wins_with_tries INTEGER NOT NULL, duration_sum REAL NOT NULL, duration_n INTEGER NOT NULL,
  PRIMARY KEY (app_id, day, level));
CREATE INDEX day_levels_day ON day_levels(day);
CREATE TABLE level_players (app_id TEXT NOT NULL, level TEXT NOT NULL, user_id TEXT NOT NULL,
  PRIMARY KEY (app_id, level, user_id));
CREATE TABLE users (app_id TEXT NOT NULL, user_id TEXT NOT NULL, first_day INTEGER NOT NULL, d1 INTEGER NOT NULL,
  d7 INTEGER NOT NULL, first_ms INTEGER NOT NULL, last_ms INTEGER NOT NULL, records INTEGER NOT NULL,
  PRIMARY KEY (app_id, user_id));
CREATE INDEX users_last ON users(last_ms);
CREATE TABLE cohorts (app_id TEXT NOT NULL, day INTEGER NOT NULL, users INTEGER NOT NULL, d1 INTEGER NOT NULL,
  d7 INTEGER NOT NULL, PRIMARY KEY (app_id, day));
CREATE INDEX cohorts_day ON cohorts(day);
PRAGMA user_version = 3;
)sql"};

// The dashboard's summaries, written through statements prepared once on one connection.
class SqliteDashboard final : public DashboardSink {
public:
    // The upserts add what they are given to the row that is there: passing n = 3 where 10 is
    // stored leaves 13. Callers therefore pass increments, not totals. For a user already held, d1
    // and d7 can only go from 0 to 1, the time span only widens, and first_day keeps its first
    // stored value because the update leaves it out.
    explicit SqliteDashboard(sqlite3* db)
        : db_(db), starter_(db, "INSERT OR IGNORE INTO level_players (app_id, level, user_id) VALUES (?, ?, ?)"),
          findUser_(db, "SELECT first_day, d1, d7 FROM users WHERE app_id = ? AND user_id = ?"), putUser_(db, R"sql(
INSERT INTO users (app_id, user_id, first_day, d1, d7, first_ms, last_ms, records) VALUES (?, ?, ?, ?, ?, ?, ?, ?)
ON CONFLICT(app_id, user_id) DO UPDATE SET d1 = MAX(d1, excluded.d1), d7 = MAX(d7, excluded.d7),
  first_ms = MIN(first_ms, excluded.first_ms), last_ms = MAX(last_ms, excluded.last_ms),
  records = records + excluded.records)sql"),
          dayKind_(db, "INSERT INTO day_kinds (app_id, day, kind, n) VALUES (?, ?, ?, ?) "
                       "ON CONFLICT(app_id, day, kind) DO UPDATE SET n = n + excluded.n"),
          dayEvent_(db, "INSERT INTO day_events (app_id, day, name, n) VALUES (?, ?, ?, ?) "
                        "ON CONFLICT(app_id, day, name) DO UPDATE SET n = n + excluded.n"),
          dayLevel_(db, R"sql(
INSERT INTO day_levels (app_id, day, level, players, starts, completes, fails, win_tries, wins_with_tries,
  duration_sum, duration_n) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)
ON CONFLICT(app_id, day, level) DO UPDATE SET players = players + excluded.players, starts = starts + excluded.starts,
  completes = completes + excluded.completes, fails = fails + excluded.fails,
  win_tries = win_tries + excluded.win_tries, wins_with_tries = wins_with_tries + excluded.wins_with_tries,
  duration_sum = duration_sum + excluded.duration_sum, duration_n = duration_n + excluded.duration_n)sql"),
          cohort_(db, "INSERT INTO cohorts (app_id, day, users, d1, d7) VALUES (?, ?, ?, ?, ?) "
                      "ON CONFLICT(app_id, day) DO UPDATE SET users = users + excluded.users, "
                      "d1 = d1 + excluded.d1, d7 = d7 + excluded.d7") {}
    bool ok() const {
        return starter_.ok() && findUser_.ok() && putUser_.ok() && dayKind_.ok() && dayEvent_.ok() &&
               dayLevel_.ok() && cohort_.ok();
    }
    // A player counts once per app and level, on the day of the first starter stored.
    // level_players decides this: INSERT OR IGNORE changes no row for a player already there. If A
    // starts level 3 twice and B once on the same day, and neither is known, three inserts change
    // two rows and the day gets players + 2.
    bool AddStarters(const std::vector<Starter>& starters) override {
        std::map<std::tuple<std::string, Day, std::string>, int64_t> players;
        for (const Starter& s : starters) {
            if (!starter_.Reset().Bind(1, s.app).Bind(2, s.level).Bind(3, s.user).Run()) return false;
            if (sqlite3_changes(db_) > 0) ++players[{s.app, s.day, s.level}];
        }
        for (const auto& [key, n] : players) {
            LevelStats l;
            l.level = std::get<2>(key);
            l.players = n;
            if (!AddDayLevel(std::get<0>(key), std::get<1>(key), l)) return false;
        }
        return true;
    }
    // Users the table does not hold get no entry in out, which is how the caller tells a new
    // player from a known one. Only a step that ended on an error gives false.
    bool FindUsers(const std::vector<UserKey>& users, std::map<UserKey, UserState>& out) override {
        for (const UserKey& key : users) {
            findUser_.Reset().Bind(1, key.first).Bind(2, key.second);
            if (findUser_.Step())
                out[key] = UserState{findUser_.Int(0), findUser_.Int(1) != 0, findUser_.Int(2) != 0};
            else if (!findUser_.Done())
                return false;
            // A found row leaves the select unfinished; the reset ends it, so that it does not
            // stay open on the writer's connection past the batch's commit.
            findUser_.Reset();
        }
        return true;
    }
    bool PutUser(const std::string& app, const std::string& user, const UserState& state, int64_t firstMs,
                 int64_t lastMs, int64_t records) override {
        putUser_.Reset().Bind(1, app).Bind(2, user).Bind(3, state.firstDay).Bind(4, int64_t{state.d1});
        putUser_.Bind(5, int64_t{state.d7}).Bind(6, firstMs).Bind(7, lastMs).Bind(8, records);
        return putUser_.Run();
    }
    bool AddDayKind(const std::string& app, Day day, const std::string& kind, int64_t n) override {
        return dayKind_.Reset().Bind(1, app).Bind(2, day).Bind(3, kind).Bind(4, n).Run();
    }
    bool AddDayEvent(const std::string& app, Day day, const std::string& name, int64_t n) override {
        return dayEvent_.Reset().Bind(1, app).Bind(2, day).Bind(3, name).Bind(4, n).Run();
    }
    bool AddDayLevel(const std::string& app, Day day, const LevelStats& l) override {
        dayLevel_.Reset().Bind(1, app).Bind(2, day).Bind(3, l.level).Bind(4, l.players).Bind(5, l.starts);
        dayLevel_.Bind(6, l.completes).Bind(7, l.fails).Bind(8, l.winTries).Bind(9, l.winsWithTries);
        // Wrapped so that the sum goes in as a real number; as a plain double it would pick the
        // integer overload of Bind and lose its fraction.
        dayLevel_.Bind(10, std::optional<double>(l.durationSum)).Bind(11, l.durationN);
        return dayLevel_.Run();
    }
    bool AddCohort(const std::string& app, const Cohort& c) override {
        return cohort_.Reset().Bind(1, app).Bind(2, c.day).Bind(3, c.users).Bind(4, c.d1).Bind(5, c.d7).Run();
    }

private:
    sqlite3* db_;
    // Declared after db_ and in the order the constructor initialises them. They must be finalised
    // before the connection closes, so the store resets its dashboard_ before sqlite3_close.
    Statement starter_, findUser_, putUser_, dayKind_, dayEvent_, dayLevel_, cohort_;
};

// A checkpoint is due when the log holds this many pages; past the second bound it is restarted.
constexpr int kCheckpointPages = 1000, kRestartPages = 2000;

// Sixteen hex digits, padded with zeros: the value 255 would give u-00000000000000ff. Each thread
// seeds its own generator once, so no lock is needed.
std::string NewUserId() {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    return fmt::format("u-{:016x}", random());
}

// ReadRecord takes these columns by position, 0 to 10. A column added or moved here must be added
// or moved there as well.
constexpr const char* kColumns =
    "id, kind, app_id, user_id, session_id, ord, received_ms, signature, body, device_id, creation_date";

// The statement must stand on a row selected with kColumns. The facts drawn from the body are not
// stored and not filled in here; BuildDashboard computes them itself.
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

// SQLITE_OPEN_NOMUTEX leaves out SQLite's own lock on the connection, so two threads must not use
// one connection at the same time. The store keeps to this by giving writing, reading and
// checkpoints a connection each, with readMutex_ around the reader's. A statement that meets
// another connection's lock waits up to 5000 ms before it fails.
sqlite3* OpenConnection(const std::string& path, int flags, std::string& error) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        error = fmt::format("cannot open the store {}: {}", path, db ? sqlite3_errmsg(db) : "out of memory");
        // SQLite usually hands back a handle even when opening fails, to carry the error message;
        // it must be closed all the same. Closing null does nothing.
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 5000);
    return db;
}

// The dashboard's summaries of the records a file held before it kept them, read a part at a time.
bool BuildDashboard(sqlite3* db, std::string& why) {
    // Runs inside the transaction of the last migration, after its script has created the tables
    // the sink's statements name; prepared earlier, they would fail.
    SqliteDashboard sink(db);
    if (!sink.ok()) {
        why = sqlite3_errmsg(db);
        return false;
    }
    Statement s(db, fmt::format("SELECT {} FROM records WHERE id > ? ORDER BY id LIMIT 1000", kColumns));
    // Pages by id and not by offset, so each part starts from the index where the last one ended
    // and only one part is in memory. With 2500 records the parts hold 1000, 1000 and 500, and a
    // fourth, empty one ends the loop.
    for (int64_t after = 0;;) {
        std::vector<StoredRecord> part;
        s.Reset().Bind(1, after);
        while (s.Step())
            part.push_back(ReadRecord(s));
        // Checked before the empty test: a read that broke off on its first row would otherwise
        // look like the end of the table and commit incomplete summaries.
        if (!s.Done()) {
            why = sqlite3_errmsg(db);
            return false;
        }
        if (part.empty()) return true;
        std::vector<const StoredRecord*> fresh;
        for (StoredRecord& r : part) {
            r.facts = RecordFacts::Of(r.body);
            // Points into part, which must not grow or shrink from here until WriteDashboard is
            // done.
            fresh.push_back(&r);
        }
        after = part.back().id;
        if (!WriteDashboard(fresh, sink)) {
            why = sqlite3_errmsg(db);
            return false;
        }
    }
}

// Writes arrive as WriteOps, are gathered into batches by commit_ and come back through
// WriteBatch, which stores each batch with its summaries in one transaction. Reads bypass this
// path: they use their own connection, see committed data only, and take turns under readMutex_.
// Counts, sessions, funnel and dashboard come from the summary tables, so their cost does not
// follow the number of records.
class SqliteStore final : public BatchedStore {
public:
    static std::unique_ptr<Store> Open(const std::string& path, std::string& error);
    ~SqliteStore() override;

    std::optional<std::string> KnownUser(const std::string& appId, const std::string& deviceId) override;
    std::vector<StoredRecord> Records(const std::string& kind, const std::string& userId, int limit) override;
    std::vector<StoredRecord> AllRecords() override;
    std::map<std::string, int64_t> CountsByKind() override;
    int64_t DeviceCount() override;
    int64_t Repeats() override;
    std::vector<SessionRow> Sessions(int limit) override;
    std::vector<LevelFunnel> Funnel() override;
    std::vector<std::string> Apps() override;
    std::vector<DayCount> Activity(const DashboardRange& range) override;
    std::vector<LevelStats> Levels(const DashboardRange& range) override;
    std::vector<std::pair<std::string, int64_t>> EventNames(const DashboardRange& range, int limit) override;
    std::vector<Cohort> Cohorts(const DashboardRange& range) override;
    std::vector<UserRow> Users(const DashboardRange& range, int limit) override;
    // commit_ is the last part Open creates, so until then there are no figures to give.
    WriterFigures Writer() const override { return commit_ ? commit_->Figures() : WriterFigures{}; }
    std::string Engine() const override { return "sqlite"; }
    std::string Where() const override { return path_; }

private:
    SqliteStore(std::string path, sqlite3* writer, sqlite3* reader, sqlite3* checkpointer);
    bool PrepareWriter();
    void Write(WriteOp& op) override { commit_->Run(op); }
    void WriteBatch(std::vector<WriteOp*>& batch);
    bool WriteAll(std::vector<WriteOp*>& batch);
    int64_t Counter(const char* name);
    void CheckpointLoop();
    static int OnWal(void* self, sqlite3*, const char*, int pages);

    std::string path_;
    sqlite3* writer_ = nullptr;
    sqlite3* reader_ = nullptr;
    sqlite3* checkpointer_ = nullptr;
    // Guards reader_ and readerStatements_. It is not recursive: a query must not call another
    // query while it holds the lock.
    std::mutex readMutex_;
    std::map<std::string, Statement> readerStatements_; // the readers' statements, prepared once each
    // the writer's statements, prepared once
    Statement insert_, held_, deviceInsert_, deviceSelect_, kindCount_, session_, level_, counter_;
    // Prepared on writer_, so what it writes belongs to the batch's transaction and is rolled back
    // with it.
    std::unique_ptr<SqliteDashboard> dashboard_;
    std::unique_ptr<GroupCommit> commit_;
    std::thread checkpointThread_;
    std::mutex checkpointMutex_;
    std::condition_variable checkpointWake_;
    // Both are guarded by checkpointMutex_ and waited on through checkpointWake_.
    bool checkpointDue_ = false, stopping_ = false;
    std::atomic<int> logged_{0}, copied_{0}; // pages in the log, and copied by the checkpointer
};

SqliteStore::SqliteStore(std::string path, sqlite3* writer, sqlite3* reader, sqlite3* checkpointer)
    : path_(std::move(path)), writer_(writer), reader_(reader), checkpointer_(checkpointer) {}

// Sets the file up on the writer's connection first: schema, then migrations, then the counters.
// Only then do the other two connections open, followed by the statements, the hook, the
// checkpoint thread and the commit queue. On failure it gives null with the reason in error and
// closes what it had opened.
std::unique_ptr<Store> SqliteStore::Open(const std::string& path, std::string& error) {
    sqlite3* db = OpenConnection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error);
    if (!db) return nullptr;
    // WAL: readers never block the writer. FULL: a committed batch is on disk before it is
    // answered; one sync per batch, not per record.
    std::string setup = std::string("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;") + kSchema;
    std::string why;
    // Closes only the writer's connection, so it serves up to the point where the store object
    // takes over all three. The message is formatted before the close, since what may point into
    // the connection.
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
    // A newer file may have tables and rules this program does not keep up, so it is refused
    // before any migration runs.
    if (version > kSchemaVersion)
        return failed(fmt::format("its schema is version {}, newer than this program's {}; use a newer ringboard-backend",
                                  version, kSchemaVersion));
    for (int v = version; v < kSchemaVersion; ++v) {
        // IMMEDIATE takes the write lock at the start, so a second writer is met here and not
        // halfway through the migration.
        if (!Exec(db, "BEGIN IMMEDIATE", why)) return failed(why);
        // The last step needs code as well as SQL: the dashboard's summaries rest on RecordFacts,
        // which are drawn from each body in C++. Both halves share one transaction, so a failure
        // in either leaves the file at its old version, and the next opening tries again.
        if (!Exec(db, kMigrations[v], why) || (v == 2 && !BuildDashboard(db, why))) {
            // The rollback gets a string of its own, so that why still holds the reason the
            // migration failed.
            std::string ignored;
            Exec(db, "ROLLBACK", ignored);
            return failed(fmt::format("migrating to schema version {}: {}", v + 1, why));
        }
        if (!Exec(db, "COMMIT", why)) return failed(why);
    }
    // counter_ is a plain UPDATE and would change nothing without these rows. DO NOTHING keeps the
    // values of a file that already has them.
    if (!Exec(db,
              "INSERT INTO counters (name, value) VALUES ('repeats', 0), ('devices', 0) ON CONFLICT(name) DO "
              "NOTHING",
              why))
        return failed(why);
    // Opened without SQLITE_OPEN_CREATE, since the file exists by now. OpenConnection has already
    // filled error if either of the two fails.
    sqlite3* reader = OpenConnection(path, SQLITE_OPEN_READWRITE, error);
    sqlite3* checkpointer = reader ? OpenConnection(path, SQLITE_OPEN_READWRITE, error) : nullptr;
    if (!reader || !checkpointer) {
        sqlite3_close(reader);
        sqlite3_close(db);
        return nullptr;
    }
    // each connection reads the file's header once, so that it knows the file is in WAL mode (a
    // checkpoint through a connection that has not would do nothing)
    for (sqlite3* c : {reader, checkpointer})
        if (!Exec(c, "PRAGMA journal_mode=WAL", why)) {
            sqlite3_close(checkpointer);
            sqlite3_close(reader);
            return failed(why);
        }
    // From here on SQLite refuses any statement that would change the file through the readers'
    // connection.
    Exec(reader, "PRAGMA query_only=1", why);
    // The store now owns all three connections: an early return below closes them through its
    // destructor, so failed() must not be used any more.
    std::unique_ptr<SqliteStore> store(new SqliteStore(path, db, reader, checkpointer));
    if (!store->PrepareWriter()) {
        error = fmt::format("cannot set up the store {}: {}", path, sqlite3_errmsg(db));
        return nullptr;
    }
    // The writer never checkpoints; the hook tells the checkpointer how long the log has grown.
    sqlite3_wal_hook(db, &SqliteStore::OnWal, store.get());
    store->checkpointThread_ = std::thread([s = store.get()] { s->CheckpointLoop(); });
    // Created last, when everything a batch needs is ready. The lambda holds a plain pointer to
    // the store, which is why the destructor stops commit_ before it takes anything else apart.
    store->commit_ =
        std::make_unique<GroupCommit>([s = store.get()](size_t, std::vector<WriteOp*>& b) { s->WriteBatch(b); }, 1024);
    return store;
}

// The order matters. Writing stops first, as a batch uses the writer's statements and wakes the
// checkpointer. Then the checkpoint thread is joined, as it uses its own connection. Then all
// statements are finalised, because sqlite3_close refuses a connection that still has some and
// leaves it open. It also handles a store whose opening stopped halfway, with no commit_ and no
// thread.
SqliteStore::~SqliteStore() {
    if (commit_) commit_->Stop();
    {
        // Set under the mutex so that the loop cannot test stopping_, miss this change and the
        // notification, and then go to sleep.
        std::lock_guard lock(checkpointMutex_);
        stopping_ = true;
    }
    checkpointWake_.notify_one();
    if (checkpointThread_.joinable()) checkpointThread_.join();
    insert_ = {}, held_ = {}, deviceInsert_ = {}, deviceSelect_ = {};
    kindCount_ = {}, session_ = {}, level_ = {}, counter_ = {};
    dashboard_.reset();
    readerStatements_.clear();
    sqlite3_close(checkpointer_);
    sqlite3_close(reader_);
    sqlite3_close(writer_);
}

bool SqliteStore::PrepareWriter() {
    // The conflict target must name the same columns as the unique index records_once, or SQLite
    // will not prepare the statement. A repeat then changes no row and raises no error, which
    // WriteAll reads from sqlite3_changes.
    insert_ = Statement(writer_, "INSERT INTO records (kind, app_id, user_id, session_id, ord, received_ms, signature, "
                                 "body, device_id, creation_date) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                                 "ON CONFLICT(app_id, kind, device_id, ord, creation_date) DO NOTHING");
    held_ = Statement(writer_, "SELECT id FROM records WHERE app_id = ? AND kind = ? AND device_id = ? AND ord = ? "
                               "AND creation_date = ?");
    // OR IGNORE: of two first calls of one device at once, the first row wins for both.
    deviceInsert_ = Statement(
        writer_, "INSERT OR IGNORE INTO devices (app_id, device_id, user_id, created_ms) VALUES (?, ?, ?, ?)");
    deviceSelect_ = Statement(writer_, "SELECT user_id FROM devices WHERE app_id = ? AND device_id = ?");
    kindCount_ = Statement(writer_, "INSERT INTO kind_counts (kind, n) VALUES (?, ?) "
                                    "ON CONFLICT(kind) DO UPDATE SET n = n + excluded.n");
    // The scalar MAX of SQLite is NULL as soon as one argument is, hence the CASE for the
    // duration: NULL and then 42.5 gives 42.5, 42.5 and then NULL stays 42.5, and 40 and then 42.5
    // gives 42.5. The other columns cannot be NULL and need no such care.
    session_ = Statement(writer_, R"sql(
INSERT INTO sessions (user_id, session_id, records, first_ms, last_ms, last_id, reported, duration, session_num)
VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)
ON CONFLICT(user_id, session_id) DO UPDATE SET
  records = records + excluded.records,
  first_ms = MIN(first_ms, excluded.first_ms),
  last_ms = MAX(last_ms, excluded.last_ms),
  last_id = MAX(last_id, excluded.last_id),
  reported = MAX(reported, excluded.reported),
  duration = CASE WHEN duration IS NULL THEN excluded.duration
                  WHEN excluded.duration IS NULL THEN duration
                  ELSE MAX(duration, excluded.duration) END,
  session_num = MAX(session_num, excluded.session_num))sql");
    // Keeps the sum and the number of durations, not their mean, so that batches can simply be
    // added up; Funnel divides when it reads.
    level_ = Statement(writer_, R"sql(
INSERT INTO funnel (level, starts, completes, fails, duration_sum, duration_n) VALUES (?, ?, ?, ?, ?, ?)
ON CONFLICT(level) DO UPDATE SET starts = starts + excluded.starts, completes = completes + excluded.completes,
  fails = fails + excluded.fails, duration_sum = duration_sum + excluded.duration_sum,
  duration_n = duration_n + excluded.duration_n)sql");
    counter_ = Statement(writer_, "UPDATE counters SET value = value + ? WHERE name = ?");
    dashboard_ = std::make_unique<SqliteDashboard>(writer_);
    return dashboard_->ok() && insert_.ok() && held_.ok() && deviceInsert_.ok() && deviceSelect_.ok() &&
           kindCount_.ok() && session_.ok() && level_.ok() && counter_.ok();
}

// SQLite calls this on the writer's connection after each commit to the log, with the log's length
// in pages. It runs as part of the commit, so it only notes the length and wakes the checkpointer.
// A return value other than SQLITE_OK would come back as the result of the COMMIT.
int SqliteStore::OnWal(void* self, sqlite3*, const char*, int pages) {
    auto* store = static_cast<SqliteStore*>(self);
    store->logged_ = pages;
    if (pages >= kCheckpointPages) {
        {
            std::lock_guard lock(store->checkpointMutex_);
            store->checkpointDue_ = true;
        }
        store->checkpointWake_.notify_one();
    }
    return SQLITE_OK;
}

void SqliteStore::CheckpointLoop() {
    std::unique_lock lock(checkpointMutex_);
    while (!stopping_) {
        // The result of the wait is not used: after a second without a call a checkpoint runs as
        // well, so a log that stays below kCheckpointPages is copied too.
        checkpointWake_.wait_for(lock, std::chrono::seconds(1), [&] { return stopping_ || checkpointDue_; });
        if (stopping_) break;
        // Cleared before the lock is released, so that a commit that marks it again during the
        // checkpoint is kept for the next round.
        checkpointDue_ = false;
        // OnWal takes this mutex inside a commit; held during the copying, it would make the
        // writer wait for the checkpoint.
        lock.unlock();
        // PASSIVE: copies what no reader still needs and waits for nobody.
        int logged = 0, copied = 0;
        // copied counts from the beginning of the log, not just this round's pages, so it can be
        // compared with logged_. After a failed checkpoint the last known figure stays.
        if (sqlite3_wal_checkpoint_v2(checkpointer_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, &copied) == SQLITE_OK)
            copied_ = copied;
        lock.lock();
    }
}

void SqliteStore::WriteBatch(std::vector<WriteOp*>& batch) {
    // WriteAll has rolled back, but operations it had already gone through still carry ids and
    // users that no longer exist. They are cleared so that no sender is told its record was
    // stored.
    if (!WriteAll(batch))
        for (WriteOp* op : batch) {
            op->added = {};
            op->user.reset();
        }
    // Under steady writes the checkpointer never reaches the log's end, and the log starts again
    // from its beginning only once all of it was copied. When it has grown long and the
    // checkpointer has copied nearly all of it, the writer copies the rest between two batches
    // (RESTART), so that the log stops growing; far past the bound it does so anyway.
    int logged = logged_.load(), copied = copied_.load();
    // With 2500 pages logged and 1800 copied, 700 are left, below kCheckpointPages, and the writer
    // finishes the job. With 1000 copied, 1500 are left and it leaves them to the checkpointer.
    // From 8000 pages on it tries whatever is left.
    if (logged >= kRestartPages && (logged - copied < kCheckpointPages || logged >= 4 * kRestartPages)) {
        // without waiting: a reader still on the old log makes it give up until after the next batch
        sqlite3_busy_timeout(writer_, 0);
        int rc = sqlite3_wal_checkpoint_v2(writer_, nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
        sqlite3_busy_timeout(writer_, 5000);
        // The figures stay as they are, so the test above holds again after the next batch.
        if (rc != SQLITE_OK) return;
        // Without this the old length would ask for another restart before a new commit has
        // reported the true one.
        logged_ = 0;
        copied_ = 0;
    }
}

namespace {
// The faults of one statement's own data: a constraint (a trigger's or a column's), a text or a
// value SQLite will not hold.
bool RefusesTheRecord(int code) {
    // The low byte holds the primary code, the rest its detail: a broken UNIQUE constraint may be
    // reported as 2067, and 2067 & 0xff is 19, SQLITE_CONSTRAINT.
    int primary = code & 0xff;
    return primary == SQLITE_CONSTRAINT || primary == SQLITE_TOOBIG || primary == SQLITE_MISMATCH;
}
} // namespace

// Handles the operations in order, filling each one's answer and gathering what the new records
// change in the summaries; the summaries are then written, and one commit covers it all. False
// means nothing of the batch was kept; the answers are then stale, and WriteBatch clears them.
bool SqliteStore::WriteAll(std::vector<WriteOp*>& batch) {
    std::string why;
    if (!Exec(writer_, "BEGIN IMMEDIATE", why)) return false;
    auto fail = [&] {
        std::string ignored;
        Exec(writer_, "ROLLBACK", ignored);
        return false;
    };
    // Collected in memory first, so that a hundred records of one kind cost one update of its
    // count and not a hundred.
    SummaryDelta delta;
    std::vector<const StoredRecord*> fresh;
    for (WriteOp* op : batch) {
        if (op->type == WriteOp::Type::Device) {
            // The new id is used only if the device is unknown; otherwise the insert is ignored
            // and the id dropped. The select below reads whichever id the table holds, so two
            // operations for one device in the same batch get the same user, and only the first
            // counts as created.
            deviceInsert_.Reset().Bind(1, op->appId).Bind(2, op->deviceId).Bind(3, NewUserId()).Bind(4, op->nowMs);
            if (!deviceInsert_.Run()) return fail();
            bool created = sqlite3_changes(writer_) > 0;
            if (created) ++delta.devices;
            deviceSelect_.Reset().Bind(1, op->appId).Bind(2, op->deviceId);
            // A row is expected here in any case. None would mean the insert was ignored for
            // another reason, such as a user_id already taken, and then the whole batch fails.
            if (!deviceSelect_.Step()) return fail();
            op->user = DeviceUser{deviceSelect_.Text(0), created};
            deviceSelect_.Reset();
            continue;
        }
        const StoredRecord& r = op->record;
        insert_.Reset().Bind(1, r.kind).Bind(2, r.appId).Bind(3, r.userId).Bind(4, r.sessionId).Bind(5, r.order);
        insert_.Bind(6, r.receivedMs).Bind(7, r.signature).Bind(8, r.body).Bind(9, r.deviceId).Bind(10, r.creationDate);
        if (!insert_.Run()) {
            // SQLite undid this statement alone and the batch's transaction goes on: the record
            // itself is refused, answered so alone, and the rest of the batch is stored. Any other
            // fault fails the whole batch (every sender tries again later).
            if (sqlite3_get_autocommit(writer_) || !RefusesTheRecord(sqlite3_errcode(writer_))) return fail();
            insert_.Reset();
            op->added = {0, Outcome::Refused};
            continue;
        }
        if (sqlite3_changes(writer_) > 0) {
            op->added = {sqlite3_last_insert_rowid(writer_), Outcome::Stored};
            // Only records actually inserted reach the summaries. A repeat or a refused record
            // counted here would make them drift from the records table.
            delta.Add(r, op->added.id);
            fresh.push_back(&r);
        } else {
            // Finds the copy already held by the same five columns the unique index uses, so at
            // most one row fits. It may come from this very batch, since a connection sees its own
            // uncommitted rows. The sender gets the id of that first copy.
            held_.Reset().Bind(1, r.appId).Bind(2, r.kind).Bind(3, r.deviceId).Bind(4, r.order).Bind(5, r.creationDate);
            if (!held_.Step()) return fail();
            op->added = {held_.Int(0), Outcome::Repeat};
            held_.Reset();
            ++delta.repeats;
        }
    }
    for (const auto& [kind, n] : delta.kinds)
        if (!kindCount_.Reset().Bind(1, kind).Bind(2, n).Run()) return fail();
    // The delta holds one entry per user and session, and the upsert merges it with the row of
    // earlier batches, so a session may spread over any number of batches.
    for (const auto& [key, s] : delta.sessions) {
        session_.Reset().Bind(1, key.first).Bind(2, key.second).Bind(3, s.records).Bind(4, s.firstMs).Bind(5, s.lastMs);
        session_.Bind(6, s.lastId).Bind(7, int64_t{s.reported}).Bind(8, s.duration).Bind(9, s.sessionNum);
        if (!session_.Run()) return fail();
    }
    for (const auto& [name, l] : delta.levels) {
        level_.Reset().Bind(1, name).Bind(2, l.starts).Bind(3, l.completes).Bind(4, l.fails);
        level_.Bind(5, std::optional<double>(l.durationSum)).Bind(6, l.durationN);
        if (!level_.Run()) return fail();
    }
    // A zero is skipped, so an ordinary batch without repeats or new devices does not touch the
    // counters.
    for (const auto& [name, n] : {std::pair{"repeats", delta.repeats}, {"devices", delta.devices}})
        if (n != 0 && !counter_.Reset().Bind(1, n).Bind(2, std::string(name)).Run()) return fail();
    // Uses the records' own facts and runs before the commit, so the dashboard cannot show a batch
    // the records table lacks, nor miss one it has.
    if (!WriteDashboard(fresh, *dashboard_)) return fail();
    if (!Exec(writer_, "COMMIT", why)) return fail();
    return true;
}

namespace {
// Readers call this when a loop ended without Done(), so rows read before the fault are dropped
// and not passed off as the full answer. The message is copied before unwinding resets the
// statement.
[[noreturn]] void ReadFailed(sqlite3* db) {
    throw StoreUnavailable(std::string("the store cannot be read: ") + sqlite3_errmsg(db));
}
} // namespace

// Nothing means that no committed row exists; a failed read throws instead, so that a known device
// is not taken for a new one. A device whose batch is still being written is not yet seen here.
std::optional<std::string> SqliteStore::KnownUser(const std::string& appId, const std::string& deviceId) {
    std::lock_guard lock(readMutex_);
    ReadStatement s(readerStatements_, reader_, "SELECT user_id FROM devices WHERE app_id = ? AND device_id = ?");
    s.Bind(1, appId).Bind(2, deviceId);
    if (s.Step()) return s.Text(0);
    if (!s.Done()) ReadFailed(reader_);
    return std::nullopt;
}

std::vector<StoredRecord> SqliteStore::Records(const std::string& kind, const std::string& userId, int limit) {
    std::lock_guard lock(readMutex_);
    // one query per filter, so that each walks its index from the newest row
    std::string where = kind.empty() && userId.empty() ? ""
                        : kind.empty()                 ? "WHERE user_id = ?2"
                        : userId.empty()               ? "WHERE kind = ?1"
                                                       : "WHERE kind = ?1 AND user_id = ?2";
    // Each filter makes its own SQL text and so its own kept statement. The numbered parameters
    // keep kind at 1, user at 2 and limit at 3 in all of them, and a filter left out is simply not
    // bound.
    ReadStatement s(readerStatements_, reader_,
                    fmt::format("SELECT {} FROM records {} ORDER BY id DESC LIMIT ?3", kColumns, where));
    if (!kind.empty()) s.Bind(1, kind);
    if (!userId.empty()) s.Bind(2, userId);
    // SQLite takes a negative LIMIT as no limit at all, and 0 as no rows.
    s.Bind(3, static_cast<int64_t>(limit));
    std::vector<StoredRecord> out;
    while (s.Step())
        out.push_back(ReadRecord(s.statement()));
    if (!s.Done()) ReadFailed(reader_);
    return out;
}

// Loads the whole table, oldest record first, and holds readMutex_ meanwhile, so other reads wait
// until it is done.
std::vector<StoredRecord> SqliteStore::AllRecords() {
    std::lock_guard lock(readMutex_);
    ReadStatement s(readerStatements_, reader_, fmt::format("SELECT {} FROM records ORDER BY id", kColumns));
    std::vector<StoredRecord> out;
    while (s.Step())
        out.push_back(ReadRecord(s.statement()));
    if (!s.Done()) ReadFailed(reader_);
    return out;
}

std::map<std::string, int64_t> SqliteStore::CountsByKind() {
    std::lock_guard lock(readMutex_);
    ReadStatement s(readerStatements_, reader_, "SELECT kind, n FROM kind_counts");
    std::map<std::string, int64_t> out;
    while (s.Step())
        out[s.Text(0)] = s.Int(1);
    if (!s.Done()) ReadFailed(reader_);
    return out;
}

// Takes readMutex_ itself, so it must not be called with the lock held. A name without a row
// counts as 0, while a failed read throws.
int64_t SqliteStore::Counter(const char* name) {
    std::lock_guard lock(readMutex_);
    ReadStatement s(readerStatements_, reader_, "SELECT value FROM counters WHERE name = ?");
    s.Bind(1, std::string(name));
    if (s.Step()) return s.Int(0);
    if (!s.Done()) ReadFailed(reader_);
    return 0;
}

int64_t SqliteStore::DeviceCount() { return Counter("devices"); }
int64_t SqliteStore::Repeats() { return Counter("repeats"); }

std::vector<SessionRow> SqliteStore::Sessions(int limit) {
    std::lock_guard lock(readMutex_);
    // last_id is the highest record id of a session, so the sessions that most recently received a
    // record come first, whatever their clocks say; the index sessions_last gives this order
    // directly.
    Statement s(reader_, "SELECT user_id, session_id, records, first_ms, last_ms, reported, duration, session_num "
                         "FROM sessions ORDER BY last_id DESC LIMIT ?");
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
        // Left unset when no record of the session reported a duration, which is not the same as a
        // duration of 0.
        if (!s.IsNull(6)) row.seconds = s.Real(6);
        row.sessionNum = s.Int(7);
        out.push_back(std::move(row));
    }
    if (!s.Done()) ReadFailed(reader_);
    return out;
}

std::vector<LevelFunnel> SqliteStore::Funnel() {
    std::lock_guard lock(readMutex_);
    // The CASE has no ELSE, so a level without durations gives NULL and meanDuration stays unset.
    // Sorting by the number first puts "2" before "10"; a name without leading digits casts to 0,
    // so "boss" comes before both.
    ReadStatement s(readerStatements_, reader_,
                    "SELECT level, starts, completes, fails, "
                    "CASE WHEN duration_n > 0 THEN duration_sum / duration_n END "
                    "FROM funnel ORDER BY CAST(level AS INTEGER), level");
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
    if (!s.Done()) ReadFailed(reader_);
    return out;
}

// Taken from the daily counts and not from the records, so an app shows up with its first counted
// record.
std::vector<std::string> SqliteStore::Apps() {
    std::lock_guard lock(readMutex_);
    ReadStatement s(readerStatements_, reader_, "SELECT DISTINCT app_id FROM day_kinds ORDER BY app_id");
    std::vector<std::string> out;
    while (s.Step())
        out.push_back(s.Text(0));
    if (!s.Done()) ReadFailed(reader_);
    return out;
}

// Every dashboard query filters so: ?1 the app (empty: all), ?2 and ?3 the first and last day.
constexpr const char* kInRange = "(?1 = '' OR app_id = ?1) AND day BETWEEN ?2 AND ?3";

// With an empty appId the sum runs over all apps: 5 records of a kind in one app and 7 in another
// on the same day give one row with 12. A day without records gives no row, so the caller must
// fill the gaps itself.
std::vector<DayCount> SqliteStore::Activity(const DashboardRange& range) {
    std::lock_guard lock(readMutex_);
    ReadStatement s(readerStatements_, reader_,
                    fmt::format("SELECT day, kind, SUM(n) FROM day_kinds WHERE {} GROUP BY day, kind "
                                "ORDER BY day, kind",
                                kInRange));
    s.Bind(1, range.appId).Bind(2, range.from).Bind(3, range.to);
    std::vector<DayCount> out;
    while (s.Step())
        out.push_back({s.Int(0), s.Text(1), s.Int(2)});
    if (!s.Done()) ReadFailed(reader_);
    return out;
}

// Adding players over days counts nobody twice within an app, because AddStarters counts a player
// once per level; the sum is of those whose first start was counted in the range. With all apps
// together, the same user id in two apps counts in both.
std::vector<LevelStats> SqliteStore::Levels(const DashboardRange& range) {
    std::lock_guard lock(readMutex_);
    ReadStatement s(readerStatements_, reader_,
                    fmt::format("SELECT level, SUM(players), SUM(starts), SUM(completes), SUM(fails), SUM(win_tries), "
                                "SUM(wins_with_tries), TOTAL(duration_sum), SUM(duration_n) FROM day_levels WHERE {} "
                                "GROUP BY level ORDER BY CAST(level AS INTEGER), level",
                                kInRange));
    s.Bind(1, range.appId).Bind(2, range.from).Bind(3, range.to);
    std::vector<LevelStats> out;
    while (s.Step()) {
        LevelStats l;
        l.level = s.Text(0);
        l.players = s.Int(1);
        l.starts = s.Int(2);
        l.completes = s.Int(3);
        l.fails = s.Int(4);
        l.winTries = s.Int(5);
        l.winsWithTries = s.Int(6);
        l.durationSum = s.Real(7);
        l.durationN = s.Int(8);
        out.push_back(std::move(l));
    }
    if (!s.Done()) ReadFailed(reader_);
    return out;
}

std::vector<std::pair<std::string, int64_t>> SqliteStore::EventNames(const DashboardRange& range, int limit) {
    std::lock_guard lock(readMutex_);
    // The name breaks ties between equal totals, so the cut at the limit falls in the same place
    // on every call.
    ReadStatement s(readerStatements_, reader_,
                    fmt::format("SELECT name, SUM(n) AS total FROM day_events WHERE {} GROUP BY name "
                                "ORDER BY total DESC, name LIMIT ?4",
                                kInRange));
    s.Bind(1, range.appId).Bind(2, range.from).Bind(3, range.to).Bind(4, static_cast<int64_t>(limit));
    std::vector<std::pair<std::string, int64_t>> out;
    while (s.Step())
        out.emplace_back(s.Text(0), s.Int(1));
    if (!s.Done()) ReadFailed(reader_);
    return out;
}

// The range selects by the cohort's own day, the day its players first came. Their returns are
// counted there too, even when they happened after the range's last day.
std::vector<Cohort> SqliteStore::Cohorts(const DashboardRange& range) {
    std::lock_guard lock(readMutex_);
    ReadStatement s(readerStatements_, reader_,
                    fmt::format("SELECT day, SUM(users), SUM(d1), SUM(d7) FROM cohorts WHERE {} "
                                "GROUP BY day ORDER BY day",
                                kInRange));
    s.Bind(1, range.appId).Bind(2, range.from).Bind(3, range.to);
    std::vector<Cohort> out;
    while (s.Step())
        out.push_back({s.Int(0), s.Int(1), s.Int(2), s.Int(3)});
    if (!s.Done()) ReadFailed(reader_);
    return out;
}

std::vector<UserRow> SqliteStore::Users(const DashboardRange& range, int limit) {
    std::lock_guard lock(readMutex_);
    // Tests whether a player's span overlaps the range, so kInRange does not fit. A player first
    // seen on day 100 and last on day 105 is in 103 to 110, but not in 106 to 110 or 90 to 99. One
    // whose span covers the range is listed even without a record inside it.
    ReadStatement s(readerStatements_, reader_,
                    "SELECT app_id, user_id, first_day, first_ms, last_ms, records FROM users "
                    "WHERE (?1 = '' OR app_id = ?1) AND last_ms >= ?2 AND first_day <= ?3 "
                    "ORDER BY last_ms DESC LIMIT ?4");
    // last_ms is in milliseconds while the range counts days, so the first day is converted to its
    // first millisecond; first_day is a day number already and is compared as it is.
    s.Bind(1, range.appId).Bind(2, range.from * kDayMs).Bind(3, range.to).Bind(4, static_cast<int64_t>(limit));
    std::vector<UserRow> out;
    while (s.Step())
        out.push_back({s.Text(0), s.Text(1), s.Int(2), s.Int(3), s.Int(4), s.Int(5)});
    if (!s.Done()) ReadFailed(reader_);
    return out;
}

} // namespace

// SqliteStore is local to this source file, so this is the way in for the rest of the program. It
// gives null and a reason in error when the store cannot be opened.
std::unique_ptr<Store> OpenSqliteStore(const std::string& path, std::string& error) {
    return SqliteStore::Open(path, error);
}

} // namespace ringboard::backend
