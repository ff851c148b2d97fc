// The PostgreSQL store: one table of records (the body as sent, and again as jsonb, beside the
// fields the page and the API look up by: app, device, user, session, kind, level, time), a
// unique key that keeps a record once, and the page's summaries. Writers commit batches side by
// side, each on a connection of its own (statements prepared once; a batch of records, whatever its
// size, is one transaction of two round trips with its summaries, answered after it committed);
// the readers have a connection of their own. A connection that broke is opened again by itself at
// the next use (at most four tries a second); meanwhile writes answer Unavailable and reads throw
// StoreUnavailable.
//
// Index:
//   the schema and its migrations ......... kSchemaVersion, kMigrations
//   the writer's prepared statements ...... kStatements, kColumns
//   texts, arrays and results ............. PgText, ArrayText, IntAt, TextAt
//   connections that open again ........... Reachability, Connection, FirstFailure
//   the dashboard's summaries ............. Rows, PgDashboard, BuildDashboard
//   the store and its writers ............. PostgresStore::Open, WriteBatch, WriteRecords
//   the readers' queries .................. Read, Records, Sessions, Funnel, Activity, Cohorts, Users
//   opening ............................... OpenPostgresStore
#include <algorithm>
#include <chrono>
#include <mutex>
#include <random>
#include <set>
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
// 3 keeps the summaries that every batch adds to a row per writer (the column `writer`), so that
//   writers committing side by side never wait for each other's rows; readers add them up.
constexpr int kSchemaVersion = 3;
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
)sql",
                                                     R"sql(
ALTER TABLE counters ADD COLUMN IF NOT EXISTS writer smallint NOT NULL DEFAULT 0;
ALTER TABLE counters DROP CONSTRAINT counters_pkey, ADD PRIMARY KEY (name, writer);
ALTER TABLE kind_counts ADD COLUMN IF NOT EXISTS writer smallint NOT NULL DEFAULT 0;
ALTER TABLE kind_counts DROP CONSTRAINT kind_counts_pkey, ADD PRIMARY KEY (kind, writer);
ALTER TABLE funnel ADD COLUMN IF NOT EXISTS writer smallint NOT NULL DEFAULT 0;
ALTER TABLE funnel DROP CONSTRAINT funnel_pkey, ADD PRIMARY KEY (level, writer);
ALTER TABLE day_kinds ADD COLUMN IF NOT EXISTS writer smallint NOT NULL DEFAULT 0;
ALTER TABLE day_kinds DROP CONSTRAINT day_kinds_pkey, ADD PRIMARY KEY (app_id, day, kind, writer);
ALTER TABLE day_events ADD COLUMN IF NOT EXISTS writer smallint NOT NULL DEFAULT 0;
ALTER TABLE day_events DROP CONSTRAINT day_events_pkey, ADD PRIMARY KEY (app_id, day, name, writer);
ALTER TABLE day_levels ADD COLUMN IF NOT EXISTS writer smallint NOT NULL DEFAULT 0;
ALTER TABLE day_levels DROP CONSTRAINT day_levels_pkey, ADD PRIMARY KEY (app_id, day, level, writer);
ALTER TABLE cohorts ADD COLUMN IF NOT EXISTS writer smallint NOT NULL DEFAULT 0;
ALTER TABLE cohorts DROP CONSTRAINT cohorts_pkey, ADD PRIMARY KEY (app_id, day, writer);
)sql"};

// The writer's statements, prepared once on each of its connections. A statement of a batch takes
// all its rows at once (arrays, an element a row) in key order, so that writers committing side by
// side take their rows' locks in one order.
enum WriterStatement : int {
    kLockPlayers,
    kIngest,
    kFindUsers,
    kKinds,
    kSessions,
    kFunnel,
    kCounter,
    kStarters,
    kPutUsers,
    kDayKinds,
    kDayEvents,
    kDayLevels,
    kCohorts,
    kHeld,
    kDevice,
    kWriterStatements
};
constexpr std::pair<const char*, const char*> kStatements[kWriterStatements] = {
    // the batch's players, one at a time until the commit, so that what a batch reads of a
    // player's row (first day, returns) no other batch changes meanwhile, whichever writer or
    // backend process writes it
    {"lock_players", "SELECT pg_advisory_xact_lock(7263403, k) FROM (SELECT DISTINCT hashtext(a || E'\\n' || u) AS k "
                     "FROM unnest($1::text[], $2::text[]) AS t(a, u) ORDER BY k) AS s"},
    // the records; a repeat of a stored one is left out by the unique key
    {"ingest", R"sql(
INSERT INTO records (kind, app_id, device_id, user_id, session_id, ord, creation_date, received_ms, level, signature,
                     body, data)
SELECT k, a, d, u, s, o, c, r, l, g, b, CASE WHEN j THEN b::jsonb END
FROM unnest($1::text[], $2::text[], $3::text[], $4::text[], $5::bigint[], $6::bigint[], $7::bigint[], $8::bigint[],
            $9::text[], $10::text[], $11::text[], $12::boolean[]) AS t(k, a, d, u, s, o, c, r, l, g, b, j)
ON CONFLICT ON CONSTRAINT records_once DO NOTHING
RETURNING id, app_id, kind, device_id, ord, creation_date)sql"},
    {"find_users", "SELECT x.app_id, x.user_id, x.first_day, x.d1, x.d7 FROM users x "
                   "JOIN unnest($1::text[], $2::text[]) AS t(a, u) ON x.app_id = t.a AND x.user_id = t.u"},
    {"kinds", "INSERT INTO kind_counts AS x SELECT *, $3::smallint FROM unnest($1::text[], $2::bigint[]) "
              "ON CONFLICT (kind, writer) DO UPDATE SET n = x.n + excluded.n"},
    {"sessions", R"sql(
INSERT INTO sessions AS x (user_id, session_id, records, first_ms, last_ms, last_id, reported, duration, session_num)
SELECT * FROM unnest($1::text[], $2::bigint[], $3::bigint[], $4::bigint[], $5::bigint[], $6::bigint[], $7::boolean[],
                     $8::double precision[], $9::bigint[])
ON CONFLICT (user_id, session_id) DO UPDATE SET
  records = x.records + excluded.records,
  first_ms = LEAST(x.first_ms, excluded.first_ms),
  last_ms = GREATEST(x.last_ms, excluded.last_ms),
  last_id = GREATEST(x.last_id, excluded.last_id),
  reported = x.reported OR excluded.reported,
  duration = GREATEST(x.duration, excluded.duration),
  session_num = GREATEST(x.session_num, excluded.session_num))sql"},
    {"funnel", R"sql(
INSERT INTO funnel AS x (level, starts, completes, fails, duration_sum, duration_n, writer)
SELECT *, $7::smallint FROM unnest($1::text[], $2::bigint[], $3::bigint[], $4::bigint[], $5::double precision[],
                                   $6::bigint[])
ON CONFLICT (level, writer) DO UPDATE SET starts = x.starts + excluded.starts, completes = x.completes + excluded.completes,
  fails = x.fails + excluded.fails, duration_sum = x.duration_sum + excluded.duration_sum,
  duration_n = x.duration_n + excluded.duration_n)sql"},
    {"counter", "INSERT INTO counters AS x (name, value, writer) VALUES ($1, $2::bigint, $3::smallint) "
                "ON CONFLICT (name, writer) DO UPDATE SET value = x.value + excluded.value"},
    // marks the players' first starts of levels; each not marked before counts as a player of the
    // level on its day
    {"starters", R"sql(
WITH t AS (SELECT * FROM unnest($1::text[], $2::text[], $3::text[], $4::bigint[]) AS t(a, l, u, d)),
marked AS (
  INSERT INTO level_players (app_id, level, user_id) SELECT a, l, u FROM t ON CONFLICT DO NOTHING
  RETURNING app_id, level, user_id)
INSERT INTO day_levels AS x
SELECT t.a, t.d, t.l, COUNT(*), 0, 0, 0, 0, 0, 0, 0, $5::smallint
FROM marked JOIN t ON t.a = marked.app_id AND t.l = marked.level AND t.u = marked.user_id
GROUP BY t.a, t.d, t.l ORDER BY t.a COLLATE "C", t.d, t.l COLLATE "C"
ON CONFLICT (app_id, day, level, writer) DO UPDATE SET players = x.players + excluded.players)sql"},
    {"put_users", R"sql(
INSERT INTO users AS x (app_id, user_id, first_day, d1, d7, first_ms, last_ms, records)
SELECT * FROM unnest($1::text[], $2::text[], $3::bigint[], $4::boolean[], $5::boolean[], $6::bigint[], $7::bigint[],
                     $8::bigint[])
ON CONFLICT (app_id, user_id) DO UPDATE SET d1 = x.d1 OR excluded.d1, d7 = x.d7 OR excluded.d7,
  first_ms = LEAST(x.first_ms, excluded.first_ms), last_ms = GREATEST(x.last_ms, excluded.last_ms),
  records = x.records + excluded.records)sql"},
    {"day_kinds", "INSERT INTO day_kinds AS x SELECT *, $5::smallint FROM unnest($1::text[], $2::bigint[], $3::text[], "
                  "$4::bigint[]) ON CONFLICT (app_id, day, kind, writer) DO UPDATE SET n = x.n + excluded.n"},
    {"day_events", "INSERT INTO day_events AS x SELECT *, $5::smallint FROM unnest($1::text[], $2::bigint[], $3::text[], "
                   "$4::bigint[]) ON CONFLICT (app_id, day, name, writer) DO UPDATE SET n = x.n + excluded.n"},
    {"day_levels", R"sql(
INSERT INTO day_levels AS x
SELECT *, $12::smallint FROM unnest($1::text[], $2::bigint[], $3::text[], $4::bigint[], $5::bigint[], $6::bigint[],
                                    $7::bigint[], $8::bigint[], $9::bigint[], $10::double precision[], $11::bigint[])
ON CONFLICT (app_id, day, level, writer) DO UPDATE SET players = x.players + excluded.players,
  starts = x.starts + excluded.starts, completes = x.completes + excluded.completes, fails = x.fails + excluded.fails,
  win_tries = x.win_tries + excluded.win_tries, wins_with_tries = x.wins_with_tries + excluded.wins_with_tries,
  duration_sum = x.duration_sum + excluded.duration_sum, duration_n = x.duration_n + excluded.duration_n)sql"},
    {"cohorts", "INSERT INTO cohorts AS x SELECT *, $6::smallint FROM unnest($1::text[], $2::bigint[], $3::bigint[], "
                "$4::bigint[], $5::bigint[]) ON CONFLICT (app_id, day, writer) DO UPDATE SET users = x.users + excluded.users, "
                "d1 = x.d1 + excluded.d1, d7 = x.d7 + excluded.d7"},
    {"held", "SELECT id FROM records WHERE app_id = $1 AND kind = $2 AND device_id = $3 AND ord = $4 "
             "AND creation_date = $5"},
    {"device", R"sql(
WITH created AS (
  INSERT INTO devices (app_id, device_id, user_id, created_ms) VALUES ($1, $2, $3, $4)
  ON CONFLICT DO NOTHING RETURNING user_id
), counted AS (
  INSERT INTO counters AS x (name, value, writer) SELECT 'devices', 1, $5::smallint WHERE EXISTS (SELECT 1 FROM created)
  ON CONFLICT (name, writer) DO UPDATE SET value = x.value + 1
)
SELECT user_id, true FROM created
UNION ALL
SELECT user_id, false FROM devices WHERE app_id = $1 AND device_id = $2 AND NOT EXISTS (SELECT 1 FROM created))sql"},
};

constexpr const char* kColumns =
    "id, kind, app_id, user_id, session_id, ord, received_ms, signature, body, device_id, creation_date";

// PostgreSQL's text holds no NUL character (a JSON text may, as \u0000): in the looked-up fields it
// stands as U+FFFD; the body itself keeps its escape and so stays as sent.
std::string PgText(std::string s) {
    for (size_t at = s.find('\0'); at != std::string::npos; at = s.find('\0', at + 3))
        s.replace(at, 1, "\xEF\xBF\xBD");
    return s;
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
    /// The literal, closed; the builder starts empty again.
    std::string Take() {
        std::string out = std::move(text_) + '}';
        text_ = "{";
        return out;
    }

private:
    void Next() {
        if (text_.size() > 1) text_ += ',';
    }
    std::string text_ = "{";
};

std::string NewUserId() {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    return fmt::format("u-{:016x}", random());
}

void Quiet(void*, const char*) {}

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

/// One statement of a pipeline: one of the writer's (`statement`), else `text`.
struct Query {
    int statement = -1;
    const char* text = nullptr;
    std::vector<std::string> params;
};

// Whether the server can be reached, shared by a store's connections: after an opening failed none
// tries again for 250 ms; once one opened, all may.
struct Reachability {
    std::mutex mutex;
    Clock::time_point nextTry{};
    std::string lastError;
};

// One connection that opens itself again after it broke.
class Connection {
public:
    explicit Connection(std::string conninfo,
                        std::shared_ptr<Reachability> reach = std::make_shared<Reachability>(), bool writer = false)
        : conninfo_(std::move(conninfo)), writer_(writer), reach_(std::move(reach)) {}
    ~Connection() { PQfinish(conn_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    /// Open (again) when needed; false and the reason when the server cannot be reached now.
    bool Ensure(std::string& error) {
        if (conn_ && PQstatus(conn_) == CONNECTION_OK) return true;
        {
            std::lock_guard lock(reach_->mutex);
            if (Clock::now() < reach_->nextTry) {
                error = reach_->lastError;
                return false;
            }
        }
        PQfinish(conn_);
        cached_.clear();
        const char* keys[] = {"connect_timeout", "application_name", "dbname", nullptr};
        const char* values[] = {"3", "ringboard-backend", conninfo_.c_str(), nullptr};
        conn_ = PQconnectdbParams(keys, values, 1);
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) return Broke(error);
        PQsetNoticeProcessor(conn_, &Quiet, nullptr);
        if (writer_)
            for (const auto& [name, sql] : kStatements) {
                Result r(PQprepare(conn_, name, sql, 0, nullptr));
                if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) return Broke(error);
            }
        std::lock_guard lock(reach_->mutex);
        reach_->nextTry = {}; // the server is back: the other connections need not wait
        return true;
    }
    /// Call after a failed statement: whether the connection itself broke (the server went away).
    /// The next use opens it again at once, since a server that restarted is back already (each
    /// writer finds its own connection broken at its next batch); an opening that fails waits.
    bool Lost() {
        if (conn_ && PQstatus(conn_) == CONNECTION_OK) return false;
        std::lock_guard lock(reach_->mutex);
        reach_->lastError = Error();
        return true;
    }
    std::string Error() const {
        std::string e = conn_ ? PQerrorMessage(conn_) : "out of memory";
        while (!e.empty() && (e.back() == '\n' || e.back() == ' '))
            e.pop_back();
        return Scrubbed(e, conninfo_);
    }

    Result Exec(const char* sql) { return Result(PQexec(conn_, sql)); }
    Result Prepared(WriterStatement statement, std::initializer_list<const char*> params) {
        std::vector<const char*> v(params);
        return Result(PQexecPrepared(conn_, kStatements[statement].first, static_cast<int>(v.size()), v.data(),
                                     nullptr, nullptr, 0));
    }
    Result Params(const char* sql, const std::vector<const char*>& params) {
        return Result(PQexecParams(conn_, sql, static_cast<int>(params.size()), nullptr, params.data(), nullptr,
                                   nullptr, 0));
    }
    /// Runs `sql`, prepared on this connection at its first use (and again after it was reopened).
    Result Cached(const std::string& sql, const std::vector<const char*>& params) {
        auto it = cached_.find(sql);
        if (it == cached_.end()) {
            std::string name = "read_" + std::to_string(cached_.size());
            Result prepared(PQprepare(conn_, name.c_str(), sql.c_str(), 0, nullptr));
            if (!Ok(prepared)) return prepared;
            it = cached_.emplace(sql, std::move(name)).first;
        }
        return Result(PQexecPrepared(conn_, it->second.c_str(), static_cast<int>(params.size()), params.data(),
                                     nullptr, nullptr, 0));
    }
    /// Sends the statements as one pipeline (one round trip) and returns each one's result in
    /// order: null where none came (the connection broke), PGRES_PIPELINE_ABORTED after a failed
    /// one. The writer's statements run prepared; `prepared` false sends their text (a connection
    /// that has not prepared them).
    std::vector<Result> Pipeline(const std::vector<Query>& queries, bool prepared = true) {
        std::vector<Result> out(queries.size());
        if (PQenterPipelineMode(conn_) != 1) return out;
        size_t sent = 0;
        for (const Query& q : queries) {
            std::vector<const char*> values;
            for (const std::string& p : q.params)
                values.push_back(p.c_str());
            int n = static_cast<int>(values.size());
            int ok = q.statement < 0
                         ? PQsendQueryParams(conn_, q.text, n, nullptr, values.data(), nullptr, nullptr, 0)
                     : prepared ? PQsendQueryPrepared(conn_, kStatements[q.statement].first, n, values.data(),
                                                      nullptr, nullptr, 0)
                                : PQsendQueryParams(conn_, kStatements[q.statement].second, n, nullptr,
                                                    values.data(), nullptr, nullptr, 0);
            if (!ok) break;
            ++sent;
        }
        if (PQpipelineSync(conn_) != 1) sent = 0;
        for (size_t i = 0; i < sent; ++i) {
            PGresult* r = PQgetResult(conn_);
            if (!r) break;
            out[i] = Result(r);
            while (PGresult* rest = PQgetResult(conn_)) // to the end of this statement's results
                PQclear(rest);
        }
        for (PGresult* r = PQgetResult(conn_); r; r = PQgetResult(conn_)) { // to the end of the pipeline
            bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
            PQclear(r);
            if (sync) break;
        }
        PQexitPipelineMode(conn_);
        return out;
    }

private:
    bool Broke(std::string& error) {
        error = Error();
        PQfinish(conn_);
        conn_ = nullptr;
        std::lock_guard lock(reach_->mutex);
        reach_->lastError = error;
        reach_->nextTry = Clock::now() + std::chrono::milliseconds(250);
        return false;
    }
    std::string conninfo_;
    bool writer_;
    PGconn* conn_ = nullptr;
    std::map<std::string, std::string> cached_; // a read's text: its prepared statement's name
    std::shared_ptr<Reachability> reach_;
};

/// The first result of a pipeline that failed of itself (not aborted after another), if any.
const PGresult* FirstFailure(const std::vector<Result>& results) {
    for (const Result& r : results)
        if (r && !Ok(r) && PQresultStatus(r.get()) != PGRES_PIPELINE_ABORTED) return r.get();
    return nullptr;
}

bool AllOk(const std::vector<Result>& results) {
    return std::all_of(results.begin(), results.end(), [](const Result& r) { return r && Ok(r); });
}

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

// The rows of one statement, an array a column.
struct Rows {
    explicit Rows(size_t columns) : columns(columns) {}
    std::vector<ArrayText> columns;
    size_t n = 0;
    ArrayText& operator[](size_t i) { return columns[i]; }
    /// The statement with these rows (and the parameters after them), if there are any.
    void AddTo(std::vector<Query>& queries, WriterStatement statement, std::vector<std::string> after = {}) {
        if (n == 0) return;
        Query q{statement, nullptr, {}};
        for (ArrayText& c : columns)
            q.params.push_back(c.Take());
        q.params.insert(q.params.end(), after.begin(), after.end());
        queries.push_back(std::move(q));
    }
};

// What the page's summaries take from a batch: a statement a table, for the batch's own players'
// rows (`players`) or rows other batches add to too (`shared`, the writer's own rows of them).
void SummaryQueries(const SummaryDelta& d, const std::string& writer, std::vector<Query>& players,
                    std::vector<Query>& shared) {
    Rows kinds(2), sessions(9), funnel(6);
    for (const auto& [kind, n] : d.kinds) {
        kinds[0].Text(kind), kinds[1].Int(n);
        ++kinds.n;
    }
    for (const auto& [key, s] : d.sessions) {
        sessions[0].Text(key.first), sessions[1].Int(key.second), sessions[2].Int(s.records);
        sessions[3].Int(s.firstMs), sessions[4].Int(s.lastMs), sessions[5].Int(s.lastId);
        sessions[6].Bool(s.reported), sessions[7].Real(s.duration), sessions[8].Int(s.sessionNum);
        ++sessions.n;
    }
    for (const auto& [level, l] : d.levels) {
        funnel[0].Text(level), funnel[1].Int(l.starts), funnel[2].Int(l.completes), funnel[3].Int(l.fails);
        funnel[4].Real(l.durationSum), funnel[5].Int(l.durationN);
        ++funnel.n;
    }
    sessions.AddTo(players, kSessions);
    kinds.AddTo(shared, kKinds, {writer});
    funnel.AddTo(shared, kFunnel, {writer});
    if (d.repeats > 0) shared.push_back({kCounter, nullptr, {"repeats", std::to_string(d.repeats), writer}});
}

// The dashboard's summaries of a batch, gathered into a statement a table (Queries). The players'
// rows were read with the batch (`known`), or are read when asked while a schema is migrated.
class PgDashboard final : public DashboardSink {
public:
    PgDashboard(Connection& c, std::string writer, const std::map<UserKey, UserState>* known)
        : c_(c), writer_(std::move(writer)), known_(known) {}
    std::string error;

    /// The statements of the rows gathered so far, in the order every writer takes its locks in.
    /// `players`: the rows of the batch's own players; `shared`: rows other batches add to too.
    void Queries(std::vector<Query>& players, std::vector<Query>& shared) {
        users_.AddTo(players, kPutUsers);
        starters_.AddTo(shared, kStarters, {writer_});
        kinds_.AddTo(shared, kDayKinds, {writer_});
        events_.AddTo(shared, kDayEvents, {writer_});
        levels_.AddTo(shared, kDayLevels, {writer_});
        cohorts_.AddTo(shared, kCohorts, {writer_});
    }

    bool AddStarters(const std::vector<Starter>& starters) override {
        for (const Starter& s : starters) {
            starters_[0].Text(s.app), starters_[1].Text(s.level), starters_[2].Text(s.user), starters_[3].Int(s.day);
            ++starters_.n;
        }
        return true;
    }
    bool FindUsers(const std::vector<UserKey>& users, std::map<UserKey, UserState>& out) override {
        if (known_) {
            for (const UserKey& key : users)
                if (auto it = known_->find(key); it != known_->end()) out.insert(*it);
            return true;
        }
        ArrayText apps, ids;
        for (const auto& [app, user] : users)
            apps.Text(app), ids.Text(user);
        std::string a = apps.Take(), u = ids.Take();
        Result r = c_.Params(kStatements[kFindUsers].second, {a.c_str(), u.c_str()});
        if (!Ok(r)) {
            error = c_.Error();
            return false;
        }
        ReadUsers(r, out);
        return true;
    }
    bool PutUser(const std::string& app, const std::string& user, const UserState& st, int64_t firstMs,
                 int64_t lastMs, int64_t records) override {
        users_[0].Text(app), users_[1].Text(user), users_[2].Int(st.firstDay), users_[3].Bool(st.d1);
        users_[4].Bool(st.d7), users_[5].Int(firstMs), users_[6].Int(lastMs), users_[7].Int(records);
        ++users_.n;
        return true;
    }
    bool AddDayKind(const std::string& app, Day day, const std::string& kind, int64_t n) override {
        kinds_[0].Text(app), kinds_[1].Int(day), kinds_[2].Text(kind), kinds_[3].Int(n);
        ++kinds_.n;
        return true;
    }
    bool AddDayEvent(const std::string& app, Day day, const std::string& name, int64_t n) override {
        events_[0].Text(app), events_[1].Int(day), events_[2].Text(name), events_[3].Int(n);
        ++events_.n;
        return true;
    }
    bool AddDayLevel(const std::string& app, Day day, const LevelStats& l) override {
        levels_[0].Text(app), levels_[1].Int(day), levels_[2].Text(l.level), levels_[3].Int(l.players);
        levels_[4].Int(l.starts), levels_[5].Int(l.completes), levels_[6].Int(l.fails), levels_[7].Int(l.winTries);
        levels_[8].Int(l.winsWithTries), levels_[9].Real(l.durationSum), levels_[10].Int(l.durationN);
        ++levels_.n;
        return true;
    }
    bool AddCohort(const std::string& app, const Cohort& co) override {
        cohorts_[0].Text(app), cohorts_[1].Int(co.day), cohorts_[2].Int(co.users), cohorts_[3].Int(co.d1);
        cohorts_[4].Int(co.d7);
        ++cohorts_.n;
        return true;
    }

    /// The players' rows of a find_users result.
    static void ReadUsers(const Result& r, std::map<UserKey, UserState>& out) {
        for (int row = 0; row < PQntuples(r.get()); ++row)
            out[{TextAt(r, row, 0), TextAt(r, row, 1)}] =
                UserState{IntAt(r, row, 2), TextAt(r, row, 3) == "t", TextAt(r, row, 4) == "t"};
    }

private:
    Connection& c_;
    std::string writer_; // the writer whose rows of the shared summaries these are
    const std::map<UserKey, UserState>* known_;
    Rows starters_{4}, users_{8}, kinds_{4}, events_{4}, levels_{11}, cohorts_{5};
};

// The dashboard's summaries of the records a database held before it kept them, a part at a time.
bool BuildDashboard(Connection& c, std::string& why) {
    const std::string select = fmt::format("SELECT {} FROM records WHERE id > $1 ORDER BY id LIMIT 1000", kColumns);
    for (int64_t after = 0;;) {
        std::string from = std::to_string(after);
        Result r = c.Params(select.c_str(), {from.c_str()});
        if (!Ok(r)) {
            why = c.Error();
            return false;
        }
        std::vector<StoredRecord> part = RecordsOf(r);
        if (part.empty()) return true;
        std::vector<const StoredRecord*> fresh;
        for (StoredRecord& x : part) {
            x.facts = RecordFacts::Of(x.body);
            fresh.push_back(&x);
        }
        after = part.back().id;
        PgDashboard sink(c, "0", nullptr);
        if (!WriteDashboard(fresh, sink)) {
            why = sink.error;
            return false;
        }
        std::vector<Query> writes, shared;
        sink.Queries(writes, shared);
        writes.insert(writes.end(), std::make_move_iterator(shared.begin()), std::make_move_iterator(shared.end()));
        if (!AllOk(c.Pipeline(writes, false))) {
            why = c.Error();
            return false;
        }
    }
}

// How many writers commit batches side by side, each on a connection of its own.
constexpr size_t kWriters = 4;

class PostgresStore final : public BatchedStore {
public:
    static std::unique_ptr<Store> Open(const std::string& conninfo, std::string& error);
    ~PostgresStore() override {
        if (commit_) commit_->Stop();
    }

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
        : conninfo_(conninfo), reach_(std::make_shared<Reachability>()), reader_(conninfo, reach_) {
        for (size_t i = 0; i < kWriters; ++i)
            writers_.push_back(std::make_unique<Lane>(conninfo, reach_, i));
    }
    /// One writer: its connection and its rows of the shared summaries.
    struct Lane {
        Lane(const std::string& conninfo, std::shared_ptr<Reachability> reach, size_t index)
            : conn(conninfo, std::move(reach), true), id(std::to_string(index)) {}
        Connection conn;
        std::string id;
    };
    enum class Written { Ok, Lost, LostAtCommit, Retry, Refused };
    void Write(WriteOp& op) override { commit_->Run(op); }
    void WriteBatch(Lane& lane, std::vector<WriteOp*>& batch);
    Written WriteRecords(Lane& lane, std::vector<WriteOp*>& records);
    /// A read; throws StoreUnavailable when the server cannot be reached or the query fails.
    Result Read(const std::string& sql, const std::vector<std::string>& params = {});
    int64_t Counter(const char* name);

    std::string conninfo_;
    std::shared_ptr<Reachability> reach_;
    std::vector<std::unique_ptr<Lane>> writers_;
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
        return failed(fmt::format("its schema is version {}, newer than this program's {}; use a newer ringboard-backend",
                                  version, kSchemaVersion));
    for (int step = version; step < kSchemaVersion; ++step)
        if (!Ok(setup.Exec(kMigrations[step])))
            return failed(fmt::format("migrating to schema version {}: {}", step + 1, setup.Error()));
    // the dashboard's summaries, new in version 2, are built once the schema is the program's
    if (version < 2 && !BuildDashboard(setup, why))
        return failed(fmt::format("migrating to schema version 2: {}", why));
    if (version < kSchemaVersion) {
        std::string set =
            fmt::format("DELETE FROM ringboard_schema; INSERT INTO ringboard_schema VALUES ({})", kSchemaVersion);
        if (!Ok(setup.Exec(set.c_str()))) return failed(setup.Error());
    }
    if (!Ok(setup.Exec("COMMIT"))) return failed(setup.Error());
    if (!store->reader_.Ensure(why)) {
        error = fmt::format("cannot reach the store {}: {}", where, why);
        return nullptr;
    }
    for (auto& w : store->writers_)
        if (!w->conn.Ensure(why)) {
            error = fmt::format("cannot reach the store {}: {}", where, why);
            return nullptr;
        }
    // at most 256 records a batch: a batch holds a lock per player until it commits
    PostgresStore* s = store.get();
    store->commit_ = std::make_unique<GroupCommit>(
        [s](size_t writer, std::vector<WriteOp*>& b) { s->WriteBatch(*s->writers_[writer], b); }, 256, kWriters);
    return store;
}

void PostgresStore::WriteBatch(Lane& lane, std::vector<WriteOp*>& batch) {
    Connection& c = lane.conn;
    std::vector<WriteOp*> records, devices;
    for (WriteOp* op : batch)
        (op->type == WriteOp::Type::Record ? records : devices).push_back(op);
    // the looked-up fields as the table holds them, so that a record's key is the table's
    for (WriteOp* op : records) {
        StoredRecord& x = op->record;
        for (std::string* text : {&x.kind, &x.appId, &x.deviceId, &x.userId, &x.facts->level, &x.facts->type})
            *text = PgText(std::move(*text));
    }
    auto write = [&](std::vector<WriteOp*>& ops) {
        Written w = WriteRecords(lane, ops);
        // a deadlock or a serialization failure rolled the batch back: it is sent again
        for (int again = 0; again < 3 && w == Written::Retry; ++again)
            w = WriteRecords(lane, ops);
        return w;
    };
    if (!records.empty()) {
        Written w = write(records);
        if (w == Written::Lost) w = write(records); // nothing was committed: once more on a new connection
        if (w != Written::Ok)
            for (WriteOp* op : records)
                op->added = {};
        // The server refused something in the batch: each record alone, so that only the one it
        // will not take is refused.
        if (w == Written::Refused && records.size() > 1) {
            for (WriteOp* op : records) {
                std::vector<WriteOp*> one{op};
                Written alone = write(one);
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
        if (!c.Ensure(why)) continue;
        std::string now = std::to_string(op->nowMs), user = NewUserId();
        std::string app = PgText(op->appId), device = PgText(op->deviceId);
        Result r = c.Prepared(kDevice, {app.c_str(), device.c_str(), user.c_str(), now.c_str(), lane.id.c_str()});
        if (!Ok(r) || PQntuples(r.get()) != 1) {
            c.Lost();
            continue;
        }
        op->user = DeviceUser{TextAt(r, 0, 0), TextAt(r, 0, 1) == "t"};
    }
}

// A batch is two round trips: BEGIN, the records and the players' rows they need; then the
// summaries and COMMIT. It is answered after the commit.
PostgresStore::Written PostgresStore::WriteRecords(Lane& lane, std::vector<WriteOp*>& records) {
    Connection& c = lane.conn;
    std::string why;
    if (!c.Ensure(why)) return Written::Lost;
    // What a failed round trip means. Before COMMIT was sent, a connection that broke committed
    // nothing; after, whether the batch took is unknown, so nothing is answered as stored and it
    // is not sent again here (the senders' own retries are repeats, which is safe). No answer at
    // all is a passing fault.
    auto failed = [&](const std::vector<Result>& results, bool committing) {
        if (c.Lost()) return committing ? Written::LostAtCommit : Written::Lost;
        Result ignored = c.Exec("ROLLBACK");
        const PGresult* bad = FirstFailure(results);
        if (!bad) return Written::LostAtCommit;
        // a deadlock or a serialization failure (class 40) rolled back: the batch can be sent again
        const char* state = PQresultErrorField(bad, PG_DIAG_SQLSTATE);
        return state && std::string_view(state).starts_with("40") ? Written::Retry : Written::Refused;
    };

    // A record twice in the batch is sent once; the second is a repeat of the first.
    std::map<RecordKey, WriteOp*> first;
    int64_t twice = 0;
    for (WriteOp* op : records)
        if (!first.emplace(KeyOf(op->record), op).second) ++twice;
    Rows in(12);
    std::set<DashboardSink::UserKey> players;
    for (const auto& [key, op] : first) {
        const StoredRecord& x = op->record;
        const RecordFacts& f = *x.facts;
        in[0].Text(x.kind), in[1].Text(x.appId), in[2].Text(x.deviceId), in[3].Text(x.userId);
        in[4].Int(x.sessionId), in[5].Int(x.order), in[6].Int(x.creationDate), in[7].Int(x.receivedMs);
        if (x.kind == "progression" && f.hasLevel)
            in[8].Text(f.level);
        else
            in[8].Null();
        in[9].Text(x.signature), in[10].Text(x.body), in[11].Bool(x.body.find("\\u0000") == std::string::npos);
        ++in.n;
        if (!x.userId.empty()) players.insert({x.appId, x.userId});
    }
    Rows who(2);
    for (const auto& [app, user] : players) {
        who[0].Text(app), who[1].Text(user);
        ++who.n;
    }
    std::vector<Query> reads{{-1, "BEGIN", {}}};
    std::string apps = who[0].Take(), ids = who[1].Take();
    if (who.n) reads.push_back({kLockPlayers, nullptr, {apps, ids}});
    in.AddTo(reads, kIngest);
    if (who.n) reads.push_back({kFindUsers, nullptr, {apps, ids}});
    std::vector<Result> read = c.Pipeline(reads);
    if (!AllOk(read)) return failed(read, false);
    const Result& ins = read[who.n ? 2 : 1];
    std::map<RecordKey, int64_t> stored;
    for (int row = 0; row < PQntuples(ins.get()); ++row)
        stored[{TextAt(ins, row, 1), TextAt(ins, row, 2), TextAt(ins, row, 3), IntAt(ins, row, 4), IntAt(ins, row, 5)}] =
            IntAt(ins, row, 0);
    std::map<DashboardSink::UserKey, DashboardSink::UserState> known;
    if (who.n) PgDashboard::ReadUsers(read.back(), known);

    SummaryDelta delta;
    delta.repeats = twice + static_cast<int64_t>(first.size() - stored.size());
    std::vector<const StoredRecord*> fresh;
    for (const auto& [key, op] : first)
        if (auto it = stored.find(key); it != stored.end()) {
            delta.Add(op->record, it->second);
            fresh.push_back(&op->record);
        }
    PgDashboard dashboard(c, lane.id, &known);
    std::vector<Query> writes;
    std::vector<Query> shared;
    SummaryQueries(delta, lane.id, writes, shared);
    if (!WriteDashboard(fresh, dashboard)) return failed({}, false);
    dashboard.Queries(writes, shared);
    // the rows other writers update too go last, so that their locks are held the shortest
    writes.insert(writes.end(), std::make_move_iterator(shared.begin()), std::make_move_iterator(shared.end()));
    writes.push_back({-1, "COMMIT", {}});
    if (std::vector<Result> done = c.Pipeline(writes); !AllOk(done)) return failed(done, true);

    std::map<RecordKey, int64_t> held; // repeats: the row they repeat
    for (WriteOp* op : records) {
        RecordKey key = KeyOf(op->record);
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
            Result q =
                c.Prepared(kHeld, {x.appId.c_str(), x.kind.c_str(), x.deviceId.c_str(), ord.c_str(), date.c_str()});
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
    Result r = reader_.Cached(sql, values);
    if (!Ok(r)) {
        reader_.Lost();
        throw StoreUnavailable("the store cannot be read: " + reader_.Error());
    }
    return r;
}

std::optional<std::string> PostgresStore::KnownUser(const std::string& appId, const std::string& deviceId) {
    std::lock_guard lock(readMutex_);
    Result r = Read("SELECT user_id FROM devices WHERE app_id = $1 AND device_id = $2", {appId, deviceId});
    if (PQntuples(r.get()) == 0) return std::nullopt;
    return TextAt(r, 0, 0);
}

std::vector<StoredRecord> PostgresStore::Records(const std::string& kind, const std::string& userId, int limit) {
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
    return RecordsOf(Read(fmt::format("SELECT {} FROM records {} ORDER BY id DESC LIMIT $1", kColumns, where), params));
}

std::vector<StoredRecord> PostgresStore::AllRecords() {
    std::lock_guard lock(readMutex_);
    return RecordsOf(Read(fmt::format("SELECT {} FROM records ORDER BY id", kColumns)));
}

std::map<std::string, int64_t> PostgresStore::CountsByKind() {
    std::lock_guard lock(readMutex_);
    Result r = Read("SELECT kind, SUM(n) FROM kind_counts GROUP BY kind");
    std::map<std::string, int64_t> out;
    for (int row = 0; row < PQntuples(r.get()); ++row)
        out[TextAt(r, row, 0)] = IntAt(r, row, 1);
    return out;
}

int64_t PostgresStore::Counter(const char* name) {
    std::lock_guard lock(readMutex_);
    Result r = Read("SELECT COALESCE(SUM(value), 0) FROM counters WHERE name = $1", {name});
    return IntAt(r, 0, 0);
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
        "SELECT level, SUM(starts), SUM(completes), SUM(fails), "
        "CASE WHEN SUM(duration_n) > 0 THEN SUM(duration_sum) / SUM(duration_n) END "
        "FROM funnel GROUP BY level ORDER BY COALESCE(substring(level FROM '^\\s*([+-]?[0-9]{1,18})')::bigint, 0), level");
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
    Result r =
        Read("SELECT app_id, user_id, first_day, first_ms, last_ms, records FROM users "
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
