// The PostgreSQL store: one table of records (the body as sent, and again as jsonb, beside the
// fields the page and the API look up by: app, device, user, session, kind, level, time), a
// unique key that keeps a record once, and the page's summaries. Two connections: the writer's
// (statements prepared once; a batch of records, whatever its size, is one statement and one
// transaction, with the summaries, answered after it committed) and the readers'. A connection that broke is
// opened again by itself at the next use (at most four tries a second); meanwhile writes answer Unavailable
// and reads throw StoreUnavailable.
#include <chrono>
#include <mutex>
#include <random>
#include <unordered_map>

#include <fmt/format.h>
#include <libpq-fe.h>

#include "StoreParts.h"

namespace ringboard::backend {

namespace {

using Clock = std::chrono::steady_clock;

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// Schema steps by version; the table ringboard_schema holds the version a database is at.
// 2 keeps the dashboard's summaries per app and day (see the SQLite store), built from the
//   records held.
constexpr int kSchemaVersion = 2;
constexpr const char* kMigrations[kSchemaVersion] = {R"sql(
CREATE TABLE records (
  id bigserial PRIMARY KEY,
  kind text NOT NULL,
  app_id text NOT NULL,
  device_id text NOT NULL,
  user_id text NOT NULL,
  session_id bigint NOT NULL,
  ord bigint NOT NULL,
  creation_date bigint NOT NULL,
  received_ms bigint NOT NULL,
  level text,
  signature text NOT NULL,
  body text NOT NULL,
  data jsonb, -- the body as JSON; none for the rare body jsonb cannot hold (a \u0000 in a text)
  CONSTRAINT records_once UNIQUE (app_id, kind, device_id, ord, creation_date)
);
CREATE INDEX records_kind ON records (kind, id);
CREATE INDEX records_user ON records (user_id, id);
CREATE INDEX records_session ON records (user_id, session_id);
CREATE INDEX records_device ON records (app_id, device_id);
CREATE INDEX records_level ON records (level) WHERE level IS NOT NULL;
CREATE INDEX records_received ON records (received_ms);
CREATE TABLE devices (
  app_id text NOT NULL,
  device_id text NOT NULL,
  user_id text NOT NULL UNIQUE,
  created_ms bigint NOT NULL,
  PRIMARY KEY (app_id, device_id)
);
CREATE TABLE counters (name text PRIMARY KEY, value bigint NOT NULL);
INSERT INTO counters VALUES ('repeats', 0), ('devices', 0);
CREATE TABLE kind_counts (kind text PRIMARY KEY, n bigint NOT NULL);
CREATE TABLE sessions (
  user_id text NOT NULL,
  session_id bigint NOT NULL,
  records bigint NOT NULL,
  first_ms bigint NOT NULL,
  last_ms bigint NOT NULL,
  last_id bigint NOT NULL,
  reported boolean NOT NULL,
  duration double precision,
  session_num bigint NOT NULL,
  PRIMARY KEY (user_id, session_id)
);
CREATE INDEX sessions_last ON sessions (last_id);
CREATE TABLE funnel (
  level text PRIMARY KEY,
  starts bigint NOT NULL,
  completes bigint NOT NULL,
  fails bigint NOT NULL,
  duration_sum double precision NOT NULL,
  duration_n bigint NOT NULL
);
)sql",
                                                     R"sql(
CREATE TABLE day_kinds (app_id text NOT NULL, day bigint NOT NULL, kind text NOT NULL, n bigint NOT NULL,
  PRIMARY KEY (app_id, day, kind));
CREATE INDEX day_kinds_day ON day_kinds (day);
CREATE TABLE day_events (app_id text NOT NULL, day bigint NOT NULL, name text NOT NULL, n bigint NOT NULL,
  PRIMARY KEY (app_id, day, name));
CREATE INDEX day_events_day ON day_events (day);
CREATE TABLE day_levels (app_id text NOT NULL, day bigint NOT NULL, level text NOT NULL,
  players bigint NOT NULL, starts bigint NOT NULL, completes bigint NOT NULL, fails bigint NOT NULL,
  win_tries bigint NOT NULL, wins_with_tries bigint NOT NULL, duration_sum double precision NOT NULL,
  duration_n bigint NOT NULL, PRIMARY KEY (app_id, day, level));
CREATE INDEX day_levels_day ON day_levels (day);
CREATE TABLE level_players (app_id text NOT NULL, level text NOT NULL, user_id text NOT NULL,
  PRIMARY KEY (app_id, level, user_id));
CREATE TABLE users (app_id text NOT NULL, user_id text NOT NULL, first_day bigint NOT NULL, d1 boolean NOT NULL,
  d7 boolean NOT NULL, first_ms bigint NOT NULL, last_ms bigint NOT NULL, records bigint NOT NULL,
  PRIMARY KEY (app_id, user_id));
CREATE INDEX users_last ON users (last_ms);
CREATE TABLE cohorts (app_id text NOT NULL, day bigint NOT NULL, users bigint NOT NULL, d1 bigint NOT NULL,
  d7 bigint NOT NULL, PRIMARY KEY (app_id, day));
CREATE INDEX cohorts_day ON cohorts (day);
)sql"};

// The dashboard's statements, prepared on the writer's connection.
constexpr std::pair<const char*, const char*> kDashboardStatements[] = {
    {"starter", "INSERT INTO level_players (app_id, level, user_id) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING"},
    {"find_user", "SELECT first_day, d1, d7 FROM users WHERE app_id = $1 AND user_id = $2"},
    {"put_user", R"sql(
INSERT INTO users AS x (app_id, user_id, first_day, d1, d7, first_ms, last_ms, records)
VALUES ($1, $2, $3, $4, $5, $6, $7, $8)
ON CONFLICT (app_id, user_id) DO UPDATE SET d1 = x.d1 OR excluded.d1, d7 = x.d7 OR excluded.d7,
  first_ms = LEAST(x.first_ms, excluded.first_ms), last_ms = GREATEST(x.last_ms, excluded.last_ms),
  records = x.records + excluded.records)sql"},
    {"day_kind", "INSERT INTO day_kinds AS x VALUES ($1, $2, $3, $4) "
                 "ON CONFLICT (app_id, day, kind) DO UPDATE SET n = x.n + excluded.n"},
    {"day_event", "INSERT INTO day_events AS x VALUES ($1, $2, $3, $4) "
                  "ON CONFLICT (app_id, day, name) DO UPDATE SET n = x.n + excluded.n"},
    {"day_level", R"sql(
INSERT INTO day_levels AS x VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11)
ON CONFLICT (app_id, day, level) DO UPDATE SET players = x.players + excluded.players,
  starts = x.starts + excluded.starts, completes = x.completes + excluded.completes, fails = x.fails + excluded.fails,
  win_tries = x.win_tries + excluded.win_tries, wins_with_tries = x.wins_with_tries + excluded.wins_with_tries,
  duration_sum = x.duration_sum + excluded.duration_sum, duration_n = x.duration_n + excluded.duration_n)sql"},
    {"cohort", "INSERT INTO cohorts AS x VALUES ($1, $2, $3, $4, $5) ON CONFLICT (app_id, day) DO UPDATE SET "
               "users = x.users + excluded.users, d1 = x.d1 + excluded.d1, d7 = x.d7 + excluded.d7"},
};

// A batch of records in one statement, which is its own transaction: the records, and the page's
// summaries of those that were new. Repeats of stored records are left out by the unique key;
// $17 is the number of repeats within the batch itself, which the caller left out already.
constexpr const char* kIngest = R"sql(
WITH input AS (
  SELECT * FROM unnest($1::text[], $2::text[], $3::text[], $4::text[], $5::bigint[], $6::bigint[], $7::bigint[],
                       $8::bigint[], $9::text[], $10::text[], $11::text[], $12::boolean[], $13::bigint[],
                       $14::double precision[], $15::text[], $16::double precision[], $18::boolean[])
    AS t(k, a, d, u, s, o, c, r, l, g, b, obj, num, dur, typ, ldur, j)
), ins AS (
  INSERT INTO records (kind, app_id, device_id, user_id, session_id, ord, creation_date, received_ms, level, signature,
                       body, data)
  SELECT k, a, d, u, s, o, c, r, l, g, b, CASE WHEN j THEN b::jsonb END FROM input
  ON CONFLICT ON CONSTRAINT records_once DO NOTHING
  RETURNING id, app_id, kind, device_id, ord, creation_date
), new AS (
  SELECT ins.id, input.* FROM ins JOIN input
    ON input.a = ins.app_id AND input.k = ins.kind AND input.d = ins.device_id AND input.o = ins.ord
   AND input.c = ins.creation_date
), kinds AS (
  INSERT INTO kind_counts AS x SELECT k, COUNT(*) FROM new GROUP BY k
  ON CONFLICT (kind) DO UPDATE SET n = x.n + excluded.n
), sessions AS (
  INSERT INTO sessions AS x (user_id, session_id, records, first_ms, last_ms, last_id, reported, duration, session_num)
  SELECT u, s, COUNT(*), MIN(r), MAX(r), MAX(id), bool_or(k = 'session'), MAX(dur) FILTER (WHERE k = 'session'), MAX(num)
  FROM new WHERE s <> 0 AND obj GROUP BY u, s
  ON CONFLICT (user_id, session_id) DO UPDATE SET
    records = x.records + excluded.records,
    first_ms = LEAST(x.first_ms, excluded.first_ms),
    last_ms = GREATEST(x.last_ms, excluded.last_ms),
    last_id = GREATEST(x.last_id, excluded.last_id),
    reported = x.reported OR excluded.reported,
    duration = GREATEST(x.duration, excluded.duration),
    session_num = GREATEST(x.session_num, excluded.session_num)
), funnel AS (
  INSERT INTO funnel AS x (level, starts, completes, fails, duration_sum, duration_n)
  SELECT COALESCE(l, ''), COUNT(*) FILTER (WHERE typ = 'start'), COUNT(*) FILTER (WHERE typ = 'complete'),
         COUNT(*) FILTER (WHERE typ = 'fail'), COALESCE(SUM(ldur) FILTER (WHERE typ IN ('complete', 'fail')), 0),
         COUNT(ldur) FILTER (WHERE typ IN ('complete', 'fail'))
  FROM new WHERE k = 'progression' AND obj GROUP BY COALESCE(l, '')
  ON CONFLICT (level) DO UPDATE SET starts = x.starts + excluded.starts, completes = x.completes + excluded.completes,
    fails = x.fails + excluded.fails, duration_sum = x.duration_sum + excluded.duration_sum,
    duration_n = x.duration_n + excluded.duration_n
), repeats AS (
  UPDATE counters SET value = value + $17::bigint + (SELECT COUNT(*) FROM input) - (SELECT COUNT(*) FROM ins)
  WHERE name = 'repeats' AND $17::bigint + (SELECT COUNT(*) FROM input) - (SELECT COUNT(*) FROM ins) > 0
)
SELECT id, app_id, kind, device_id, ord, creation_date FROM ins)sql";

constexpr const char* kDevice = R"sql(
WITH created AS (
  INSERT INTO devices (app_id, device_id, user_id, created_ms) VALUES ($1, $2, $3, $4)
  ON CONFLICT DO NOTHING RETURNING user_id
), counted AS (
  UPDATE counters SET value = value + 1 WHERE name = 'devices' AND EXISTS (SELECT 1 FROM created)
)
SELECT user_id, true FROM created
UNION ALL
SELECT user_id, false FROM devices WHERE app_id = $1 AND device_id = $2 AND NOT EXISTS (SELECT 1 FROM created))sql";

constexpr const char* kColumns =
    "id, kind, app_id, user_id, session_id, ord, received_ms, signature, body, device_id, creation_date";

// PostgreSQL's text holds no NUL character (a JSON text may, as \u0000): in the looked-up fields it
// stands as U+FFFD; the body itself keeps its escape and so stays as sent.
std::string PgText(std::string s) {
    for (size_t at = s.find('\0'); at != std::string::npos; at = s.find('\0', at + 3))
        s.replace(at, 1, "\xEF\xBF\xBD");
    return s;
}

// A record's key as the table holds it.
RecordKey PgKey(const StoredRecord& r) {
    return {PgText(r.appId), PgText(r.kind), PgText(r.deviceId), r.order, r.creationDate};
}

// A PostgreSQL array literal, built element by element.
class ArrayText {
public:
    void Text(const std::string& raw) {
        Next();
        text_ += '"';
        for (char c : PgText(raw)) {
            if (c == '"' || c == '\\') text_ += '\\';
            text_ += c;
        }
        text_ += '"';
    }
    void Null() {
        Next();
        text_ += "NULL";
    }
    void Int(int64_t v) {
        Next();
        text_ += std::to_string(v);
    }
    void Real(std::optional<double> v) {
        if (!v) return Null();
        Next();
        text_ += fmt::format("{}", *v);
    }
    void Bool(bool v) {
        Next();
        text_ += v ? "t" : "f";
    }
    const char* c_str() {
        if (!closed_) {
            text_ += '}';
            closed_ = true;
        }
        return text_.c_str();
    }

private:
    void Next() {
        if (text_.size() > 1) text_ += ',';
    }
    std::string text_ = "{";
    bool closed_ = false;
};

std::string NewUserId() {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    return fmt::format("u-{:016x}", random());
}

void Quiet(void*, const char*) {}

// One connection that opens itself again after it broke.
class Connection {
public:
    explicit Connection(std::string conninfo, std::vector<std::pair<const char*, const char*>> prepared = {})
        : conninfo_(std::move(conninfo)), prepared_(std::move(prepared)) {}
    ~Connection() { PQfinish(conn_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    /// Open (again) when needed; false and the reason when the server cannot be reached now.
    bool Ensure(std::string& error) {
        if (conn_ && PQstatus(conn_) == CONNECTION_OK) return true;
        if (Clock::now() < nextTry_) {
            error = lastError_;
            return false;
        }
        PQfinish(conn_);
        const char* keys[] = {"connect_timeout", "application_name", "dbname", nullptr};
        const char* values[] = {"3", "ringboard-backend", conninfo_.c_str(), nullptr};
        conn_ = PQconnectdbParams(keys, values, 1);
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) return Broke(error);
        PQsetNoticeProcessor(conn_, &Quiet, nullptr);
        for (const auto& [name, sql] : prepared_) {
            Result r(PQprepare(conn_, name, sql, 0, nullptr));
            if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) return Broke(error);
        }
        return true;
    }
    /// Call after a failed statement: whether the connection itself broke (the server went away).
    bool Lost() {
        if (conn_ && PQstatus(conn_) == CONNECTION_OK) return false;
        lastError_ = Error();
        nextTry_ = Clock::now() + std::chrono::milliseconds(250);
        return true;
    }
    std::string Error() const {
        std::string e = conn_ ? PQerrorMessage(conn_) : "out of memory";
        while (!e.empty() && (e.back() == '\n' || e.back() == ' '))
            e.pop_back();
        return Scrubbed(e, conninfo_);
    }
    PGconn* get() { return conn_; }

    Result Exec(const char* sql) { return Result(PQexec(conn_, sql)); }
    Result Prepared(const char* name, std::initializer_list<const char*> params) {
        std::vector<const char*> v(params);
        return Result(PQexecPrepared(conn_, name, static_cast<int>(v.size()), v.data(), nullptr, nullptr, 0));
    }
    Result Params(const char* sql, const std::vector<const char*>& params) {
        return Result(PQexecParams(conn_, sql, static_cast<int>(params.size()), nullptr, params.data(),
                                   nullptr, nullptr, 0));
    }

private:
    bool Broke(std::string& error) {
        lastError_ = error = Error();
        PQfinish(conn_);
        conn_ = nullptr;
        nextTry_ = Clock::now() + std::chrono::milliseconds(250);
        return false;
    }
    std::string conninfo_;
    std::vector<std::pair<const char*, const char*>> prepared_;
    PGconn* conn_ = nullptr;
    Clock::time_point nextTry_{};
    std::string lastError_;
};

bool Ok(const Result& r) {
    ExecStatusType s = PQresultStatus(r.get());
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

int64_t IntAt(const Result& r, int row, int col) {
    return std::strtoll(PQgetvalue(r.get(), row, col), nullptr, 10);
}
std::string TextAt(const Result& r, int row, int col) {
    return std::string(PQgetvalue(r.get(), row, col), static_cast<size_t>(PQgetlength(r.get(), row, col)));
}

// The dashboard's summaries, written row by row on a connection inside its open transaction: by
// the prepared statements on the writer's, by their text while a schema is migrated.
class PgDashboard final : public DashboardSink {
public:
    /// `prepared`: the writer's connection, whose statements are prepared; its rows that need no
    /// answer wait for CommitWrites, which sends them with the commit in one round trip.
    PgDashboard(Connection& c, bool prepared) : c_(c), prepared_(prepared) {}
    std::string error;

    /// Sends the rows that waited and COMMIT as one pipeline; false (and `failed`, the first
    /// failing result, if any came back) when one of them failed.
    bool CommitWrites(Result& failed) {
        PGconn* c = c_.get();
        if (PQenterPipelineMode(c) != 1) return false;
        size_t sent = 0;
        bool ok = true;
        for (const auto& [statement, params] : waiting_) {
            std::vector<const char*> values;
            for (const std::string& p : params)
                values.push_back(p.c_str());
            if (!PQsendQueryPrepared(c, kDashboardStatements[statement].first, static_cast<int>(values.size()),
                                     values.data(), nullptr, nullptr, 0)) {
                ok = false;
                break;
            }
            ++sent;
        }
        if (ok && PQsendQueryParams(c, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0)) ++sent;
        else ok = false;
        PQpipelineSync(c);
        for (size_t i = 0; i < sent; ++i) {
            PGresult* r = PQgetResult(c);
            if (!r) {
                ok = false;
                break;
            }
            ExecStatusType st = PQresultStatus(r);
            if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
                if (ok && st != PGRES_PIPELINE_ABORTED) failed = Result(r);
                else PQclear(r);
                ok = false;
            } else {
                PQclear(r);
            }
            while (PGresult* rest = PQgetResult(c)) // the end of this statement's results
                PQclear(rest);
        }
        // the end of the pipeline
        for (PGresult* r = PQgetResult(c); r; r = PQgetResult(c)) {
            bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
            PQclear(r);
            if (sync) break;
        }
        PQexitPipelineMode(c);
        waiting_.clear();
        return ok;
    }

    bool AddStarter(const std::string& app, const std::string& level, const std::string& user, bool& fresh) override {
        Result r = Run(0, {app, level, user});
        if (!r) return false;
        fresh = std::string_view(PQcmdTuples(r.get())) == "1";
        return true;
    }
    bool FindUser(const std::string& app, const std::string& user, std::optional<UserState>& out) override {
        Result r = Run(1, {app, user});
        if (!r) return false;
        if (PQntuples(r.get()) == 1)
            out = UserState{IntAt(r, 0, 0), TextAt(r, 0, 1) == "t", TextAt(r, 0, 2) == "t"};
        return true;
    }
    bool PutUser(const std::string& app, const std::string& user, const UserState& st, int64_t firstMs,
                 int64_t lastMs, int64_t records) override {
        return Write(2, {app, user, std::to_string(st.firstDay), st.d1 ? "t" : "f", st.d7 ? "t" : "f",
                          std::to_string(firstMs), std::to_string(lastMs), std::to_string(records)});
    }
    bool AddDayKind(const std::string& app, Day day, const std::string& kind, int64_t n) override {
        return Write(3, {app, std::to_string(day), kind, std::to_string(n)});
    }
    bool AddDayEvent(const std::string& app, Day day, const std::string& name, int64_t n) override {
        return Write(4, {app, std::to_string(day), name, std::to_string(n)});
    }
    bool AddDayLevel(const std::string& app, Day day, const LevelStats& l) override {
        return Write(5, {app, std::to_string(day), l.level, std::to_string(l.players), std::to_string(l.starts),
                          std::to_string(l.completes), std::to_string(l.fails), std::to_string(l.winTries),
                          std::to_string(l.winsWithTries), fmt::format("{}", l.durationSum),
                          std::to_string(l.durationN)});
    }
    bool AddCohort(const std::string& app, const Cohort& co) override {
        return Write(6, {app, std::to_string(co.day), std::to_string(co.users), std::to_string(co.d1),
                          std::to_string(co.d7)});
    }

private:
    // A row that needs no answer: kept for CommitWrites on the writer's connection, else run now.
    bool Write(int statement, std::vector<std::string> params) {
        if (!prepared_) return Run(statement, std::move(params)) != nullptr;
        for (std::string& p : params)
            p = PgText(std::move(p));
        waiting_.emplace_back(statement, std::move(params));
        return true;
    }
    // The statement's result, or null (and the reason kept) when it failed.
    Result Run(int statement, std::vector<std::string> params) {
        std::vector<const char*> values;
        for (std::string& p : params) {
            p = PgText(std::move(p));
            values.push_back(p.c_str());
        }
        const auto& [name, sql] = kDashboardStatements[statement];
        int n = static_cast<int>(values.size());
        Result r(prepared_ ? PQexecPrepared(c_.get(), name, n, values.data(), nullptr, nullptr, 0)
                           : PQexecParams(c_.get(), sql, n, nullptr, values.data(), nullptr, nullptr, 0));
        ExecStatusType st = PQresultStatus(r.get());
        if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) return r;
        error = c_.Error();
        last_ = std::move(r);
        return nullptr;
    }
    Connection& c_;
    bool prepared_;
    std::vector<std::pair<int, std::vector<std::string>>> waiting_;

public:
    Result last_; // the failed statement's result
};

// The dashboard's summaries of the records a database held before it kept them, a part at a time.
bool BuildDashboard(Connection& c, std::string& why) {
    PgDashboard sink(c, false);
    for (int64_t after = 0;;) {
        std::string from = std::to_string(after);
        Result r = c.Params(
            "SELECT id, kind, app_id, user_id, session_id, ord, received_ms, signature, body, device_id, creation_date "
            "FROM records WHERE id > $1 ORDER BY id LIMIT 1000",
            {from.c_str()});
        if (!Ok(r)) {
            why = c.Error();
            return false;
        }
        if (PQntuples(r.get()) == 0) return true;
        std::vector<StoredRecord> part;
        for (int row = 0; row < PQntuples(r.get()); ++row) {
            StoredRecord x;
            x.id = IntAt(r, row, 0);
            x.kind = TextAt(r, row, 1);
            x.appId = TextAt(r, row, 2);
            x.userId = TextAt(r, row, 3);
            x.receivedMs = IntAt(r, row, 6);
            x.body = TextAt(r, row, 8);
            x.creationDate = IntAt(r, row, 10);
            x.facts = RecordFacts::Of(x.body);
            part.push_back(std::move(x));
        }
        std::vector<const StoredRecord*> fresh;
        for (const StoredRecord& x : part)
            fresh.push_back(&x);
        after = part.back().id;
        if (!WriteDashboard(fresh, sink)) {
            why = sink.error;
            return false;
        }
    }
}

class PostgresStore final : public Store {
public:
    static std::unique_ptr<Store> Open(const std::string& conninfo, std::string& error);
    ~PostgresStore() override {
        if (commit_) commit_->Stop();
    }

    Added Add(StoredRecord record) override;
    DeviceUser UserForDevice(const std::string& appId, const std::string& deviceId, int64_t nowMs) override;
    std::optional<std::string> KnownUser(const std::string& appId, const std::string& deviceId) override;
    std::vector<StoredRecord> Records(const std::string& kind, const std::string& userId, int limit) override;
    std::vector<StoredRecord> AllRecords() override;
    std::map<std::string, int64_t> CountsByKind() override;
    int64_t DeviceCount() override { return Counter("devices"); }
    int64_t Repeats() override { return Counter("repeats"); }
    std::vector<SessionRow> Sessions(int limit) override;
    std::vector<LevelFunnel> Funnel() override;
    std::vector<std::string> Apps() override;
    std::vector<DayCount> Activity(const DashboardRange& range) override;
    std::vector<LevelStats> Levels(const DashboardRange& range) override;
    std::vector<std::pair<std::string, int64_t>> EventNames(const DashboardRange& range, int limit) override;
    std::vector<Cohort> Cohorts(const DashboardRange& range) override;
    std::vector<UserRow> Users(const DashboardRange& range, int limit) override;
    WriterFigures Writer() const override { return commit_ ? commit_->Figures() : WriterFigures{}; }
    std::string Engine() const override { return "postgresql"; }
    std::string Where() const override { return Redacted(conninfo_); }

private:
    explicit PostgresStore(std::string conninfo)
        : conninfo_(conninfo),
          writer_(conninfo, WriterStatements()),
          reader_(conninfo) {}

    static std::vector<std::pair<const char*, const char*>> WriterStatements() {
        std::vector<std::pair<const char*, const char*>> all = {
            {"ingest", kIngest},
            {"held", "SELECT id FROM records WHERE app_id = $1 AND kind = $2 AND device_id = $3 "
                     "AND ord = $4 AND creation_date = $5"},
            {"device", kDevice}};
        all.insert(all.end(), std::begin(kDashboardStatements), std::end(kDashboardStatements));
        return all;
    }
    enum class Written { Ok, Lost, LostAtCommit, Refused };
    void WriteBatch(std::vector<WriteOp*>& batch);
    Written WriteRecords(std::vector<WriteOp*>& records);
    /// A read; throws StoreUnavailable when the server cannot be reached or the query fails.
    Result Read(const std::string& sql, const std::vector<std::string>& params = {});
    int64_t Counter(const char* name);

    std::string conninfo_;
    Connection writer_;
    Connection reader_;
    std::mutex readMutex_;
    std::unique_ptr<GroupCommit> commit_;
};

std::unique_ptr<Store> PostgresStore::Open(const std::string& conninfo, std::string& error) {
    std::unique_ptr<PostgresStore> store(new PostgresStore(conninfo));
    const std::string where = Redacted(conninfo);
    std::string why;
    Connection setup(conninfo);
    if (!setup.Ensure(why)) {
        error = fmt::format("cannot reach the store {}: {}", where, why);
        return nullptr;
    }
    auto failed = [&](const std::string& what) {
        Result ignored = setup.Exec("ROLLBACK");
        error = fmt::format("cannot set up the store {}: {}", where, what);
        return nullptr;
    };
    // One backend at a time creates or migrates the schema.
    for (const char* sql : {"BEGIN", "SELECT pg_advisory_xact_lock(7263402)",
                            "CREATE TABLE IF NOT EXISTS ringboard_schema (version integer NOT NULL)"})
        if (!Ok(setup.Exec(sql))) return failed(setup.Error());
    Result v = setup.Exec("SELECT COALESCE(MAX(version), 0) FROM ringboard_schema");
    if (!Ok(v)) return failed(setup.Error());
    int version = static_cast<int>(IntAt(v, 0, 0));
    if (version > kSchemaVersion)
        return failed(fmt::format(
            "its schema is version {}, newer than this program's {}; use a newer ringboard-backend", version,
            kSchemaVersion));
    for (int step = version; step < kSchemaVersion; ++step) {
        if (!Ok(setup.Exec(kMigrations[step])))
            return failed(fmt::format("migrating to schema version {}: {}", step + 1, setup.Error()));
        if (step == 1 && !BuildDashboard(setup, why))
            return failed(fmt::format("migrating to schema version {}: {}", step + 1, why));
    }
    if (version < kSchemaVersion) {
        std::string set = fmt::format(
            "DELETE FROM ringboard_schema; INSERT INTO ringboard_schema VALUES ({})", kSchemaVersion);
        if (!Ok(setup.Exec(set.c_str()))) return failed(setup.Error());
    }
    if (!Ok(setup.Exec("COMMIT"))) return failed(setup.Error());
    if (!store->writer_.Ensure(why) || !store->reader_.Ensure(why)) {
        error = fmt::format("cannot reach the store {}: {}", where, why);
        return nullptr;
    }
    PostgresStore* s = store.get();
    store->commit_ = std::make_unique<GroupCommit>([s](std::vector<WriteOp*>& b) { s->WriteBatch(b); }, 1024);
    return store;
}

void PostgresStore::WriteBatch(std::vector<WriteOp*>& batch) {
    std::vector<WriteOp*> records, devices;
    for (WriteOp* op : batch)
        (op->type == WriteOp::Type::Record ? records : devices).push_back(op);
    if (!records.empty()) {
        Written w = WriteRecords(records);
        if (w == Written::Lost) w = WriteRecords(records); // nothing was sent: once more on a new connection
        if (w != Written::Ok)
            for (WriteOp* op : records)
                op->added = {};
        // The server refused something in the batch: each record alone, so that only the one it
        // will not take is refused.
        if (w == Written::Refused && records.size() > 1) {
            for (WriteOp* op : records) {
                std::vector<WriteOp*> one{op};
                Written alone = WriteRecords(one);
                if (alone != Written::Ok) op->added = {};
                if (alone == Written::Refused) op->added.outcome = Outcome::Refused;
            }
        } else if (w == Written::Refused) {
            records[0]->added.outcome = Outcome::Refused;
        }
    }
    for (WriteOp* op : devices) {
        op->user.reset();
        std::string why;
        if (!writer_.Ensure(why)) continue;
        std::string now = std::to_string(op->nowMs), user = NewUserId();
        std::string app = PgText(op->appId), device = PgText(op->deviceId);
        Result r = writer_.Prepared("device", {app.c_str(), device.c_str(), user.c_str(), now.c_str()});
        if (!Ok(r) || PQntuples(r.get()) != 1) {
            writer_.Lost();
            continue;
        }
        op->user = DeviceUser{TextAt(r, 0, 0), TextAt(r, 0, 1) == "t"};
    }
}

PostgresStore::Written PostgresStore::WriteRecords(std::vector<WriteOp*>& records) {
    std::string why;
    if (!writer_.Ensure(why)) return Written::Lost;
    // The statement is its own transaction: once sent, whether it took is unknown if the
    // connection breaks, so nothing is answered as stored and it is not sent again here (the
    // senders' own retries are repeats, which is safe).
    auto fail = [&](const Result& result) {
        // no answer at all (the pipeline could not be entered or a query not sent) is a passing fault
        if (writer_.Lost() || !result.get()) return Written::LostAtCommit;
        // a deadlock or a serialization failure (class 40) passes: the senders try again later
        const char* state = PQresultErrorField(result.get(), PG_DIAG_SQLSTATE);
        return state && std::string_view(state).starts_with("40") ? Written::LostAtCommit : Written::Refused;
    };

    // A record twice in the batch is sent once; the second is a repeat of the first.
    ArrayText k, a, d, u, s, o, c, r, l, g, b, obj, num, dur, typ, ldur, json;
    std::map<RecordKey, WriteOp*> first;
    int64_t twice = 0;
    for (WriteOp* op : records) {
        const StoredRecord& x = op->record;
        if (!first.emplace(PgKey(x), op).second) {
            ++twice;
            continue;
        }
        const RecordFacts& f = *x.facts;
        k.Text(x.kind), a.Text(x.appId), d.Text(x.deviceId), u.Text(x.userId), s.Int(x.sessionId),
            o.Int(x.order);
        c.Int(x.creationDate), r.Int(x.receivedMs), g.Text(x.signature), b.Text(x.body);
        if (x.kind == "progression" && f.hasLevel)
            l.Text(f.level);
        else
            l.Null();
        obj.Bool(f.object), num.Int(f.sessionNum), dur.Real(f.duration), typ.Text(f.type),
            ldur.Real(f.levelDuration);
        json.Bool(x.body.find("\\u0000") == std::string::npos);
    }
    std::string twiceText = std::to_string(twice);
    // The records, their summaries and the dashboard's are one transaction.
    if (Result begin = writer_.Exec("BEGIN"); !Ok(begin)) return writer_.Lost() ? Written::Lost : fail(begin);
    auto rollback = [&](const Result& failed) {
        Written w = fail(failed);
        if (w != Written::LostAtCommit || !writer_.Lost()) Result ignored = writer_.Exec("ROLLBACK");
        return w;
    };
    Result ins = writer_.Prepared("ingest", {k.c_str(), a.c_str(), d.c_str(), u.c_str(), s.c_str(), o.c_str(),
                                             c.c_str(), r.c_str(), l.c_str(), g.c_str(), b.c_str(),
                                             obj.c_str(), num.c_str(), dur.c_str(), typ.c_str(), ldur.c_str(),
                                             twiceText.c_str(), json.c_str()});
    if (!Ok(ins)) return rollback(ins);
    std::map<RecordKey, int64_t> stored;
    for (int row = 0; row < PQntuples(ins.get()); ++row)
        stored[{TextAt(ins, row, 1), TextAt(ins, row, 2), TextAt(ins, row, 3), IntAt(ins, row, 4),
                IntAt(ins, row, 5)}] = IntAt(ins, row, 0);
    std::vector<const StoredRecord*> fresh;
    for (WriteOp* op : records)
        if (RecordKey key = PgKey(op->record); stored.contains(key) && first[key] == op) fresh.push_back(&op->record);
    PgDashboard dashboard(writer_, true);
    if (!WriteDashboard(fresh, dashboard)) return rollback(dashboard.last_);
    if (Result failed; !dashboard.CommitWrites(failed)) return rollback(failed);
    std::map<RecordKey, int64_t> held; // repeats: the row they repeat
    for (WriteOp* op : records) {
        RecordKey key = PgKey(op->record);
        auto it = stored.find(key);
        if (it != stored.end() && first[key] == op) {
            op->added = {it->second, Outcome::Stored};
            continue;
        }
        int64_t id = 0;
        if (it != stored.end())
            id = it->second;
        else if (auto h = held.find(key); h != held.end())
            id = h->second;
        else {
            const StoredRecord& x = op->record;
            std::string ord = std::to_string(x.order), date = std::to_string(x.creationDate);
            std::string app = PgText(x.appId), kind = PgText(x.kind), device = PgText(x.deviceId);
            Result q = writer_.Prepared(
                "held", {app.c_str(), kind.c_str(), device.c_str(), ord.c_str(), date.c_str()});
            // stored and counted already; only the row's number is missing
            if (Ok(q) && PQntuples(q.get()) == 1) id = held[key] = IntAt(q, 0, 0);
        }
        op->added = {id, Outcome::Repeat};
    }
    return Written::Ok;
}

Result PostgresStore::Read(const std::string& sql, const std::vector<std::string>& params) {
    std::string why;
    if (!reader_.Ensure(why)) throw StoreUnavailable("the store cannot be reached: " + why);
    std::vector<std::string> texts;
    for (const std::string& p : params)
        texts.push_back(PgText(p));
    std::vector<const char*> values;
    for (const std::string& t : texts)
        values.push_back(t.c_str());
    Result r = reader_.Params(sql.c_str(), values);
    if (!Ok(r)) {
        reader_.Lost();
        throw StoreUnavailable("the store cannot be read: " + reader_.Error());
    }
    return r;
}

Store::Added PostgresStore::Add(StoredRecord record) {
    if (!record.facts) record.facts = RecordFacts::Of(record.body);
    WriteOp op;
    op.record = std::move(record);
    commit_->Run(op);
    return op.added;
}

Store::DeviceUser PostgresStore::UserForDevice(const std::string& appId, const std::string& deviceId,
                                               int64_t nowMs) {
    if (std::optional<std::string> known = KnownUser(appId, deviceId)) return {*known, false};
    WriteOp op;
    op.type = WriteOp::Type::Device;
    op.appId = appId;
    op.deviceId = deviceId;
    op.nowMs = nowMs;
    commit_->Run(op);
    if (!op.user) throw StoreUnavailable("the store cannot write the device");
    return *op.user;
}

std::optional<std::string> PostgresStore::KnownUser(const std::string& appId, const std::string& deviceId) {
    std::lock_guard lock(readMutex_);
    Result r = Read("SELECT user_id FROM devices WHERE app_id = $1 AND device_id = $2", {appId, deviceId});
    if (PQntuples(r.get()) == 0) return std::nullopt;
    return TextAt(r, 0, 0);
}

namespace {
std::vector<StoredRecord> RecordsOf(const Result& r) {
    std::vector<StoredRecord> out;
    for (int row = 0; row < PQntuples(r.get()); ++row) {
        StoredRecord x;
        x.id = IntAt(r, row, 0);
        x.kind = TextAt(r, row, 1);
        x.appId = TextAt(r, row, 2);
        x.userId = TextAt(r, row, 3);
        x.sessionId = IntAt(r, row, 4);
        x.order = IntAt(r, row, 5);
        x.receivedMs = IntAt(r, row, 6);
        x.signature = TextAt(r, row, 7);
        x.body = TextAt(r, row, 8);
        x.deviceId = TextAt(r, row, 9);
        x.creationDate = IntAt(r, row, 10);
        out.push_back(std::move(x));
    }
    return out;
}
} // namespace

std::vector<StoredRecord> PostgresStore::Records(const std::string& kind, const std::string& userId,
                                                 int limit) {
    std::lock_guard lock(readMutex_);
    std::vector<std::string> params{std::to_string(limit)};
    std::string where;
    if (!kind.empty()) {
        params.push_back(kind);
        where = fmt::format("WHERE kind = ${}", params.size());
    }
    if (!userId.empty()) {
        params.push_back(userId);
        where += fmt::format("{} user_id = ${}", where.empty() ? "WHERE" : " AND", params.size());
    }
    return RecordsOf(
        Read(fmt::format("SELECT {} FROM records {} ORDER BY id DESC LIMIT $1", kColumns, where), params));
}

std::vector<StoredRecord> PostgresStore::AllRecords() {
    std::lock_guard lock(readMutex_);
    return RecordsOf(Read(fmt::format("SELECT {} FROM records ORDER BY id", kColumns)));
}

std::map<std::string, int64_t> PostgresStore::CountsByKind() {
    std::lock_guard lock(readMutex_);
    Result r = Read("SELECT kind, n FROM kind_counts");
    std::map<std::string, int64_t> out;
    for (int row = 0; row < PQntuples(r.get()); ++row)
        out[TextAt(r, row, 0)] = IntAt(r, row, 1);
    return out;
}

int64_t PostgresStore::Counter(const char* name) {
    std::lock_guard lock(readMutex_);
    Result r = Read("SELECT value FROM counters WHERE name = $1", {name});
    return PQntuples(r.get()) ? IntAt(r, 0, 0) : 0;
}

std::vector<SessionRow> PostgresStore::Sessions(int limit) {
    std::lock_guard lock(readMutex_);
    Result r = Read("SELECT user_id, session_id, records, first_ms, last_ms, reported, duration, session_num "
                    "FROM sessions ORDER BY last_id DESC LIMIT $1",
                    {std::to_string(limit)});
    std::vector<SessionRow> out;
    for (int row = 0; row < PQntuples(r.get()); ++row) {
        SessionRow x;
        x.userId = TextAt(r, row, 0);
        x.sessionId = IntAt(r, row, 1);
        x.records = IntAt(r, row, 2);
        x.firstMs = IntAt(r, row, 3);
        x.lastMs = IntAt(r, row, 4);
        x.reported = TextAt(r, row, 5) == "t";
        if (!PQgetisnull(r.get(), row, 6)) x.seconds = std::strtod(PQgetvalue(r.get(), row, 6), nullptr);
        x.sessionNum = IntAt(r, row, 7);
        out.push_back(std::move(x));
    }
    return out;
}

std::vector<LevelFunnel> PostgresStore::Funnel() {
    std::lock_guard lock(readMutex_);
    // the level order of the SQLite store: by the number a level's name starts with, then by name
    Result r = Read(
        "SELECT level, starts, completes, fails, CASE WHEN duration_n > 0 THEN duration_sum / duration_n END "
        "FROM funnel ORDER BY COALESCE(substring(level FROM '^\\s*([+-]?[0-9]{1,18})')::bigint, 0), level");
    std::vector<LevelFunnel> out;
    for (int row = 0; row < PQntuples(r.get()); ++row) {
        LevelFunnel f;
        f.level = TextAt(r, row, 0);
        f.starts = IntAt(r, row, 1);
        f.completes = IntAt(r, row, 2);
        f.fails = IntAt(r, row, 3);
        if (!PQgetisnull(r.get(), row, 4)) f.meanDuration = std::strtod(PQgetvalue(r.get(), row, 4), nullptr);
        out.push_back(std::move(f));
    }
    return out;
}

std::vector<std::string> PostgresStore::Apps() {
    std::lock_guard lock(readMutex_);
    Result r = Read("SELECT DISTINCT app_id FROM day_kinds ORDER BY app_id");
    std::vector<std::string> out;
    for (int row = 0; row < PQntuples(r.get()); ++row)
        out.push_back(TextAt(r, row, 0));
    return out;
}

// Every dashboard query filters so: $1 the app (empty: all), $2 and $3 the first and last day.
constexpr const char* kInRange = "($1 = '' OR app_id = $1) AND day BETWEEN $2::bigint AND $3::bigint";

std::vector<std::string> RangeParams(const DashboardRange& range) {
    return {range.appId, std::to_string(range.from), std::to_string(range.to)};
}

std::vector<DayCount> PostgresStore::Activity(const DashboardRange& range) {
    std::lock_guard lock(readMutex_);
    Result r = Read(fmt::format("SELECT day, kind, SUM(n) FROM day_kinds WHERE {} GROUP BY day, kind ORDER BY day, kind",
                                kInRange),
                    RangeParams(range));
    std::vector<DayCount> out;
    for (int row = 0; row < PQntuples(r.get()); ++row)
        out.push_back({IntAt(r, row, 0), TextAt(r, row, 1), IntAt(r, row, 2)});
    return out;
}

std::vector<LevelStats> PostgresStore::Levels(const DashboardRange& range) {
    std::lock_guard lock(readMutex_);
    Result r = Read(fmt::format("SELECT level, SUM(players), SUM(starts), SUM(completes), SUM(fails), SUM(win_tries), "
                                "SUM(wins_with_tries), SUM(duration_sum), SUM(duration_n) FROM day_levels WHERE {} "
                                "GROUP BY level ORDER BY COALESCE(substring(level FROM '^\\s*([+-]?[0-9]{{1,18}})')::bigint, 0), "
                                "level",
                                kInRange),
                    RangeParams(range));
    std::vector<LevelStats> out;
    for (int row = 0; row < PQntuples(r.get()); ++row) {
        LevelStats l;
        l.level = TextAt(r, row, 0);
        l.players = IntAt(r, row, 1);
        l.starts = IntAt(r, row, 2);
        l.completes = IntAt(r, row, 3);
        l.fails = IntAt(r, row, 4);
        l.winTries = IntAt(r, row, 5);
        l.winsWithTries = IntAt(r, row, 6);
        l.durationSum = std::strtod(PQgetvalue(r.get(), row, 7), nullptr);
        l.durationN = IntAt(r, row, 8);
        out.push_back(std::move(l));
    }
    return out;
}

std::vector<std::pair<std::string, int64_t>> PostgresStore::EventNames(const DashboardRange& range, int limit) {
    std::lock_guard lock(readMutex_);
    std::vector<std::string> params = RangeParams(range);
    params.push_back(std::to_string(limit));
    Result r = Read(fmt::format("SELECT name, SUM(n) AS total FROM day_events WHERE {} GROUP BY name "
                                "ORDER BY total DESC, name LIMIT $4::bigint",
                                kInRange),
                    params);
    std::vector<std::pair<std::string, int64_t>> out;
    for (int row = 0; row < PQntuples(r.get()); ++row)
        out.emplace_back(TextAt(r, row, 0), IntAt(r, row, 1));
    return out;
}

std::vector<Cohort> PostgresStore::Cohorts(const DashboardRange& range) {
    std::lock_guard lock(readMutex_);
    Result r = Read(fmt::format("SELECT day, SUM(users), SUM(d1), SUM(d7) FROM cohorts WHERE {} GROUP BY day ORDER BY day",
                                kInRange),
                    RangeParams(range));
    std::vector<Cohort> out;
    for (int row = 0; row < PQntuples(r.get()); ++row)
        out.push_back({IntAt(r, row, 0), IntAt(r, row, 1), IntAt(r, row, 2), IntAt(r, row, 3)});
    return out;
}

std::vector<UserRow> PostgresStore::Users(const DashboardRange& range, int limit) {
    std::lock_guard lock(readMutex_);
    Result r = Read("SELECT app_id, user_id, first_day, first_ms, last_ms, records FROM users "
                    "WHERE ($1 = '' OR app_id = $1) AND last_ms >= $2::bigint AND first_day <= $3::bigint "
                    "ORDER BY last_ms DESC LIMIT $4::bigint",
                    {range.appId, std::to_string(range.from * kDayMs), std::to_string(range.to), std::to_string(limit)});
    std::vector<UserRow> out;
    for (int row = 0; row < PQntuples(r.get()); ++row)
        out.push_back({TextAt(r, row, 0), TextAt(r, row, 1), IntAt(r, row, 2), IntAt(r, row, 3), IntAt(r, row, 4),
                       IntAt(r, row, 5)});
    return out;
}

} // namespace

std::unique_ptr<Store> OpenPostgresStore(const std::string& conninfo, std::string& error) {
    return PostgresStore::Open(conninfo, error);
}

} // namespace ringboard::backend
