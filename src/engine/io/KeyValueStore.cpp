#include "engine/io/KeyValueStore.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <sqlite3.h>

#include "engine/io/DataDir.h"
#include "engine/base/Log.h"
#include "engine/detail/SettingsRevision.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

// "RBKV" in the database header marks a file as ours; user_version is the schema version.
constexpr int kApplicationId = 0x52424b56;
constexpr int kSchemaVersion = 1;

// One transaction: a first start that dies half-way leaves an empty file, never a table without its
// marks (which would read as another program's database).
constexpr const char* kCreateSchema = R"sql(
BEGIN IMMEDIATE;
CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;
PRAGMA application_id = 1380076374;
PRAGMA user_version = 1;
COMMIT;
)sql";
static_assert(kApplicationId == 1380076374);

// How opening a file went: usable, or a file that is not (or no longer) a settings database and must
// be moved aside, or a file we could not use for another reason (busy, no permission, I/O), which is
// left alone so nothing stored is lost.
enum class OpenStatus { Ok, Corrupt, Unusable };

struct OpenError {
    OpenStatus status = OpenStatus::Ok;
    std::string reason;
    // Damage inside one of our own databases: its readable rows are worth saving.
    bool damaged = false;
};

struct ValueFree {
    void operator()(sqlite3_value* v) const { sqlite3_value_free(v); }
};

// One row read out of a damaged database, its value kept exactly as it was stored.
struct SalvagedRow {
    std::string key;
    long long kind = 0;
    std::unique_ptr<sqlite3_value, ValueFree> value;
};

struct Salvage {
    std::vector<SalvagedRow> rows;
    std::vector<std::string> lost;
};

OpenError FromSqlite(sqlite3* db, int rc, std::string_view step) {
    int primary = rc & 0xff;
    OpenStatus status =
        (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) ? OpenStatus::Corrupt : OpenStatus::Unusable;
    const char* message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return {status, fmt::format("{}: {}", step, message), primary == SQLITE_CORRUPT};
}

// Clears a statement's state and bindings when a call is done with it (bound texts are not copied).
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* stmt) : _stmt(stmt) {}
    ~StatementUse() {
        sqlite3_reset(_stmt);
        sqlite3_clear_bindings(_stmt);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;
    sqlite3_stmt* operator*() const { return _stmt; }

private:
    sqlite3_stmt* _stmt;
};

void BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    // A null pointer would bind SQL NULL; an empty text must stay an empty text.
    sqlite3_bind_text64(stmt, index, text.data() ? text.data() : "", text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    int size = sqlite3_column_bytes(stmt, column);
    return text ? std::string(text, static_cast<size_t>(size)) : std::string();
}

const char* TypeName(int type) {
    switch (type) {
    case SQLITE_INTEGER:
        return "an integer";
    case SQLITE_FLOAT:
        return "a real number";
    case SQLITE_TEXT:
        return "a text";
    case SQLITE_BLOB:
        return "a blob";
    default:
        return "no value";
    }
}

// The value column read as its kind. A value that does not fit (an integer beyond 32 bits, a real
// beyond the float range) or is of another type gives nothing and says why: it is never cut or
// converted.
std::optional<int> ColumnInt(sqlite3_stmt* stmt, int column, std::string& why) {
    int type = sqlite3_column_type(stmt, column);
    if (type != SQLITE_INTEGER) {
        why = TypeName(type);
        return std::nullopt;
    }
    long long value = sqlite3_column_int64(stmt, column);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        why = fmt::format("{}, beyond 32 bits", value);
        return std::nullopt;
    }
    return static_cast<int>(value);
}

std::optional<float> ColumnFloat(sqlite3_stmt* stmt, int column, std::string& why) {
    switch (int type = sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL: // SQLite stores a NaN as NULL.
        return std::numeric_limits<float>::quiet_NaN();
    case SQLITE_INTEGER:
        return static_cast<float>(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT: {
        double value = sqlite3_column_double(stmt, column);
        if (std::isfinite(value) &&
            std::abs(value) > static_cast<double>(std::numeric_limits<float>::max())) {
            why = fmt::format("{}, beyond the float range", value);
            return std::nullopt;
        }
        return static_cast<float>(value);
    }
    default:
        why = TypeName(type);
        return std::nullopt;
    }
}

std::optional<std::string> ColumnString(sqlite3_stmt* stmt, int column, std::string& why) {
    int type = sqlite3_column_type(stmt, column);
    if (type != SQLITE_TEXT) {
        why = TypeName(type);
        return std::nullopt;
    }
    return ColumnText(stmt, column);
}

const char* KindName(KeyValueStore::Kind kind) {
    switch (kind) {
    case KeyValueStore::Kind::Int:
        return "an integer setting";
    case KeyValueStore::Kind::Float:
        return "a float setting";
    case KeyValueStore::Kind::String:
        return "a text setting";
    }
    return "a setting";
}

std::optional<KeyValueStore::Kind> KindFromInt(long long value) {
    switch (value) {
    case 0:
        return KeyValueStore::Kind::Int;
    case 1:
        return KeyValueStore::Kind::Float;
    case 2:
        return KeyValueStore::Kind::String;
    default:
        return std::nullopt;
    }
}

fs::path WithSuffix(const fs::path& file, std::string_view suffix) {
    fs::path out = file;
    out += std::string(suffix);
    return out;
}
} // namespace

struct KeyValueStore::Impl {
    fs::path file; // empty in memory
    sqlite3* db = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* has = nullptr;
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* delAll = nullptr;
    sqlite3_stmt* keys = nullptr;
    mutable std::mutex mutex;
    Salvage salvage;          // rows read from a damaged file, until they are stored in the fresh one
    int depth = 0;            // open transactions
    bool batchFailed = false; // a write of the open transaction was refused: none of it is kept
    std::string notSaving;    // why the store is not saving; empty while it is
    std::string toldLine;     // the line for the player, made when the file refused a write
    // The writes of the open batch on the file, so that a batch the file gives up (SQLite rolls a
    // transaction back on an I/O error) can be done again in memory.
    struct BatchWrite {
        enum class What { Set, Delete, DeleteAll } what = What::Set;
        SalvagedRow row;
    };
    std::vector<BatchWrite> batchWrites;

    ~Impl() { Close(); }

    void Close() {
        for (sqlite3_stmt** stmt : {&get, &set, &has, &del, &delAll, &keys}) {
            sqlite3_finalize(*stmt);
            *stmt = nullptr;
        }
        if (db) sqlite3_close_v2(db);
        db = nullptr;
    }

    OpenError Open(const fs::path& target, bool inMemory) {
        const char* name = inMemory ? ":memory:" : target.c_str();
        int rc = sqlite3_open_v2(name, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) return Fail(rc, "open");
        sqlite3_extended_result_codes(db, 1);
        // Another process of the game holding the lock for a moment is not a reason to give up.
        sqlite3_busy_timeout(db, 2000);
        if (OpenError e = Validate(); e.status != OpenStatus::Ok) {
            if (e.damaged) ReadReadableRows();
            // Closing must not write the log into a damaged file: it is moved aside as it is.
            if (e.status == OpenStatus::Corrupt)
                sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            return Fail(e);
        }
        if (!inMemory) {
            // WAL with synchronous=NORMAL: each write is its own committed transaction without an fsync
            // per write; a committed write survives the process dying.
            if (int prc = Exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"); prc != SQLITE_OK)
                return Fail(prc, "journal mode");
        }
        struct {
            sqlite3_stmt** stmt;
            const char* sql;
        } statements[] = {
            {&get, "SELECT kind, value FROM kv WHERE key = ?1"},
            {&set, "INSERT INTO kv (key, kind, value) VALUES (?1, ?2, ?3) "
                   "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value"},
            {&has, "SELECT 1 FROM kv WHERE key = ?1"},
            {&del, "DELETE FROM kv WHERE key = ?1"},
            {&delAll, "DELETE FROM kv"},
            {&keys, "SELECT key, kind, value FROM kv ORDER BY key"},
        };
        for (auto& s : statements) {
            int prc = sqlite3_prepare_v3(db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr);
            if (prc != SQLITE_OK) return Fail(prc, "prepare");
        }
        return {};
    }

    // Reads every row of a damaged table that can still be read into `salvage`: in key order up to the
    // first unreadable page, then backwards from the last key down to the damage.
    void ReadReadableRows() {
        salvage = {};
        auto scan = [&](const char* sql, const std::string* stopAt, std::string& error) {
            sqlite3_stmt* stmt = nullptr;
            int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
            std::string last;
            while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                std::string key = ColumnText(stmt, 0);
                if (stopAt && key <= *stopAt) {
                    rc = SQLITE_DONE;
                    break;
                }
                last = key;
                long long kind = sqlite3_column_int64(stmt, 1);
                if (!KindFromInt(kind)) {
                    salvage.lost.push_back(fmt::format("\"{}\" (unknown kind {})", key, kind));
                    continue;
                }
                salvage.rows.push_back({std::move(key), kind,
                                        std::unique_ptr<sqlite3_value, ValueFree>(
                                            sqlite3_value_dup(sqlite3_column_value(stmt, 2)))});
                rc = SQLITE_OK;
            }
            if (rc != SQLITE_DONE) error = sqlite3_errmsg(db);
            sqlite3_finalize(stmt);
            return last;
        };
        std::string error;
        const std::string lastForward = scan("SELECT key, kind, value FROM kv ORDER BY key", nullptr, error);
        if (error.empty()) return;
        const size_t forward = salvage.rows.size();
        std::string backError;
        const std::string firstBackward = scan("SELECT key, kind, value FROM kv ORDER BY key DESC",
                                               forward > 0 ? &lastForward : nullptr, backError);
        const bool backward = salvage.rows.size() > forward;
        if (!forward && !backward) {
            salvage.lost.push_back(fmt::format("every row ({})", error));
            return;
        }
        salvage.lost.push_back(fmt::format(
            "the rows {} {} ({})", forward ? fmt::format("after \"{}\"", lastForward) : "from the first key",
            backward ? fmt::format("before \"{}\"", firstBackward) : "to the end", error));
    }

    // Stores the salvaged rows in one transaction and says what was recovered and what was lost.
    void RestoreSalvage(const fs::path& from) {
        if (salvage.rows.empty() && salvage.lost.empty()) return;
        std::vector<std::string> keys;
        int restored = 0;
        Exec("BEGIN IMMEDIATE");
        for (const SalvagedRow& row : salvage.rows) {
            StatementUse use(set);
            BindText(*use, 1, row.key);
            sqlite3_bind_int64(*use, 2, row.kind);
            sqlite3_bind_value(*use, 3, row.value.get());
            if (sqlite3_step(*use) != SQLITE_DONE) {
                salvage.lost.push_back(
                    fmt::format("\"{}\" (could not be stored: {})", row.key, sqlite3_errmsg(db)));
                continue;
            }
            keys.push_back(fmt::format("\"{}\"", row.key));
            ++restored;
        }
        if (Exec("COMMIT") != SQLITE_OK) {
            salvage.lost.push_back(fmt::format("all of it (could not be stored: {})", sqlite3_errmsg(db)));
            if (!sqlite3_get_autocommit(db)) Exec("ROLLBACK");
            restored = 0;
            keys.clear();
        }
        std::sort(keys.begin(), keys.end());
        Log::Warning(
            fmt::format("Settings: recovered {} keys from the damaged database \"{}\" ({}); lost: {}",
                        restored, from.string(), fmt::join(keys, ", "),
                        salvage.lost.empty() ? std::string("nothing")
                                             : fmt::format("{}", fmt::join(salvage.lost, "; "))));
        salvage = {};
    }

    OpenError Fail(int rc, std::string_view step) { return Fail(FromSqlite(db, rc, step)); }
    OpenError Fail(OpenError e) {
        Close();
        return e;
    }

    int Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

    // Runs a one-row query; the row is handed to `read`.
    template <class Read> int QueryRow(const char* sql, Read read) {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(stmt);
            if (rc == SQLITE_ROW) {
                read(stmt);
                rc = SQLITE_OK;
            }
        }
        sqlite3_finalize(stmt);
        return rc;
    }

    OpenError Validate() {
        std::string check;
        if (int rc = QueryRow("PRAGMA quick_check(1)", [&](sqlite3_stmt* s) { check = ColumnText(s, 0); });
            rc != SQLITE_OK)
            return FromSqlite(db, rc, "integrity check");
        if (check != "ok") return {OpenStatus::Corrupt, fmt::format("integrity check: {}", check), true};

        long long objects = 0, applicationId = 0, version = 0;
        auto readInt = [](long long& out) {
            return [&out](sqlite3_stmt* s) { out = sqlite3_column_int64(s, 0); };
        };
        if (int rc = QueryRow("SELECT count(*) FROM sqlite_master", readInt(objects)); rc != SQLITE_OK)
            return FromSqlite(db, rc, "read schema");
        if (int rc = QueryRow("PRAGMA application_id", readInt(applicationId)); rc != SQLITE_OK)
            return FromSqlite(db, rc, "read schema");
        if (int rc = QueryRow("PRAGMA user_version", readInt(version)); rc != SQLITE_OK)
            return FromSqlite(db, rc, "read schema");

        if (objects == 0 && applicationId == 0 && version == 0) {
            if (int rc = Exec(kCreateSchema); rc != SQLITE_OK) {
                OpenError e = FromSqlite(db, rc, "create schema");
                if (!sqlite3_get_autocommit(db)) Exec("ROLLBACK");
                return e;
            }
            return {};
        }
        if (applicationId != kApplicationId)
            return {OpenStatus::Corrupt, "not a settings database (foreign application id)"};
        if (version != kSchemaVersion)
            return {OpenStatus::Corrupt, fmt::format("unknown settings schema version {}", version)};

        std::vector<std::string> columns;
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('kv') ORDER BY cid", -1, &stmt,
                                    nullptr);
        while (rc == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            columns.push_back(ColumnText(stmt, 0));
        sqlite3_finalize(stmt);
        if (rc != SQLITE_OK) return FromSqlite(db, rc, "read schema");
        if (columns != std::vector<std::string>{"key", "kind", "value"})
            return {OpenStatus::Corrupt, "wrong schema (no kv table of key, kind, value)"};
        return {};
    }

    std::string Error(std::string_view what, std::string_view key) const {
        return fmt::format("Settings: could not {} \"{}\": {}", what, key, sqlite3_errmsg(db));
    }

    // The calls below return errors rather than log them under the lock: log subscribers may store
    // settings themselves.

    // Looks a key up; `read` gets the value column when the stored kind is `kind`. A key of another
    // kind reads as the default; a value that its kind's reader refuses is an error.
    template <class T, class Read> T Lookup(std::string_view key, Kind kind, T def, Read read) {
        std::string error;
        {
            std::lock_guard lock(mutex);
            if (!get) return def;
            StatementUse use(get);
            BindText(*use, 1, key);
            int rc = sqlite3_step(*use);
            if (rc == SQLITE_ROW) {
                if (KindFromInt(sqlite3_column_int64(*use, 0)) != kind) return def;
                std::string why;
                if (auto value = read(*use, 1, why)) return std::move(*value);
                error = fmt::format("Settings: \"{}\" holds {} where {} is stored; the default is used", key,
                                    why, KindName(kind));
            } else if (rc == SQLITE_DONE) {
                return def;
            } else {
                error = Error("read", key);
            }
        }
        Log::Error(error);
        return def;
    }

    // Marks the store as not saving; true the first time, when the player is to be told.
    bool MarkNotSaving(std::string reason) {
        if (!notSaving.empty()) return false;
        notSaving = std::move(reason);
        return true;
    }

    // A write inside a transaction that SQLite already gave up (a refused write can roll it back)
    // would otherwise commit on its own.
    bool BatchBroken() const { return depth > 0 && (batchFailed || sqlite3_get_autocommit(db)); }

    // Records a refused write (under the lock): the error to log, and whether to tell the player.
    // The first refusal of the file moves the store to memory with what it holds; true then, and
    // the write is to be done again there.
    bool Refused(std::string& error, bool& tell, std::string_view what, std::string_view key, const std::string& why) {
        error = fmt::format("Settings: could not {} \"{}\": {}", what, key, why);
        tell = !file.empty() && MarkNotSaving(why);
        if (tell) {
            toldLine = NotSavingLine();
            if (MoveToMemory()) {
                error += "; the settings are kept in memory for the rest of the run";
                return true;
            }
        }
        if (depth > 0) batchFailed = true;
        return false;
    }

    // After the file refused a write the run goes on in memory, so what the player did in the run
    // is not forgotten; the file keeps its last saved state. Memory gets the rows the file holds
    // without the open batch, then the batch is opened there again and its noted writes are done
    // (the file may already have rolled it back: SQLite does so on an I/O error), so a batch that
    // later ends by an exception still keeps none of it. False when the rows cannot be read: the
    // store stays on its file.
    bool MoveToMemory() {
        if (!sqlite3_get_autocommit(db)) Exec("ROLLBACK");
        std::vector<SalvagedRow> rows;
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM kv", -1, &stmt, nullptr);
        while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            rows.push_back({ColumnText(stmt, 0), sqlite3_column_int64(stmt, 1),
                            std::unique_ptr<sqlite3_value, ValueFree>(sqlite3_value_dup(sqlite3_column_value(stmt, 2)))});
            rc = SQLITE_OK;
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) return false;
        const fs::path from = file;
        Close();
        if (Open({}, true).status != OpenStatus::Ok) {
            // memory refused too: back to the file, as it was
            if (Open(from, false).status != OpenStatus::Ok) Open({}, true);
            return false;
        }
        for (const SalvagedRow& row : rows) {
            StatementUse use(set);
            BindText(*use, 1, row.key);
            sqlite3_bind_int64(*use, 2, row.kind);
            sqlite3_bind_value(*use, 3, row.value.get());
            (void)sqlite3_step(*use);
        }
        file.clear();
        if (depth > 0) {
            Exec("BEGIN IMMEDIATE");
            batchFailed = false;
        }
        for (const BatchWrite& w : batchWrites) {
            if (w.what == BatchWrite::What::DeleteAll) {
                StatementUse use(delAll);
                (void)sqlite3_step(*use);
            } else if (w.what == BatchWrite::What::Delete) {
                StatementUse use(del);
                BindText(*use, 1, w.row.key);
                (void)sqlite3_step(*use);
            } else {
                StatementUse use(set);
                BindText(*use, 1, w.row.key);
                sqlite3_bind_int64(*use, 2, w.row.kind);
                sqlite3_bind_value(*use, 3, w.row.value.get());
                (void)sqlite3_step(*use);
            }
        }
        batchWrites.clear();
        return true;
    }

    // Notes a write of a batch on the file (under the lock): what the key holds now.
    void NoteBatchWrite(BatchWrite::What what, std::string_view key) {
        if (depth == 0 || file.empty()) return;
        BatchWrite w;
        w.what = what;
        w.row.key = std::string(key);
        if (what == BatchWrite::What::Set) {
            StatementUse use(get);
            BindText(*use, 1, key);
            if (sqlite3_step(*use) != SQLITE_ROW) return;
            w.row.kind = sqlite3_column_int64(*use, 0);
            w.row.value.reset(sqlite3_value_dup(sqlite3_column_value(*use, 1)));
        }
        batchWrites.push_back(std::move(w));
    }

    template <class Bind> void Store(std::string_view key, Kind kind, Bind bind) {
        std::string error;
        bool tell = false;
        {
            std::lock_guard lock(mutex);
            if (!set) return;
            bool ok = false;
            for (bool again = true; again;) {
                again = false;
                if (BatchBroken()) {
                    batchFailed = true;
                    break;
                }
                std::string why;
                {
                    StatementUse use(set);
                    BindText(*use, 1, key);
                    sqlite3_bind_int(*use, 2, static_cast<int>(kind));
                    bind(*use, 3);
                    if (sqlite3_step(*use) == SQLITE_DONE) {
                        ok = true;
                        break;
                    }
                    why = sqlite3_errmsg(db);
                }
                again = Refused(error, tell, "store", key, why);
            }
            if (ok) NoteBatchWrite(BatchWrite::What::Set, key);
        }
        if (!error.empty()) Reported(error, tell);
    }

    void Reported(const std::string& error, bool tell) const {
        Log::Error(error);
        if (tell) OnNotSaving.Invoke(toldLine);
    }

    std::string NotSavingLine() const {
        return fmt::format("progress is not being saved (the settings file \"{}\" cannot be used: {})",
                           file.string(), notSaving);
    }

    void Begin() {
        std::string error;
        bool tell = false;
        {
            std::lock_guard lock(mutex);
            if (depth++ > 0 || !db) return;
            batchFailed = false;
            batchWrites.clear();
            if (Exec("BEGIN IMMEDIATE") != SQLITE_OK) (void)Refused(error, tell, "begin a batch of", "*", sqlite3_errmsg(db));
        }
        if (!error.empty()) Reported(error, tell);
    }

    void End(bool keep) {
        std::string error;
        bool tell = false;
        {
            std::lock_guard lock(mutex);
            if (depth == 0 || --depth > 0 || !db) return;
            if (keep && !batchFailed && !sqlite3_get_autocommit(db)) {
                if (Exec("COMMIT") == SQLITE_OK) {
                    batchWrites.clear();
                    return;
                }
                // moved to memory: the batch came along whole and is kept there
                if (Refused(error, tell, "commit a batch of", "*", sqlite3_errmsg(db))) batchFailed = false;
            } else if (keep && batchFailed) {
                error = "Settings: a write of a batch was refused; none of the batch is kept";
            }
            if (!sqlite3_get_autocommit(db)) Exec("ROLLBACK");
            batchFailed = false;
            batchWrites.clear();
        }
        if (!error.empty()) Reported(error, tell);
    }

    // Runs a statement that returns no rows, with the key bound first when given.
    void Run(sqlite3_stmt* Impl::*which, std::string_view what, std::optional<std::string_view> key) {
        std::string error;
        bool tell = false;
        {
            std::lock_guard lock(mutex);
            if (!(this->*which)) return;
            bool ok = false;
            for (bool again = true; again;) {
                again = false;
                if (BatchBroken()) {
                    batchFailed = true;
                    break;
                }
                std::string why;
                {
                    // the statement of the store in use now: a move to memory makes new ones
                    StatementUse use(this->*which);
                    if (key) BindText(*use, 1, *key);
                    if (sqlite3_step(*use) == SQLITE_DONE) {
                        ok = true;
                        break;
                    }
                    why = sqlite3_errmsg(db);
                }
                again = Refused(error, tell, what, key.value_or("*"), why);
            }
            if (ok) NoteBatchWrite(key ? BatchWrite::What::Delete : BatchWrite::What::DeleteAll, key.value_or(""));
        }
        if (!error.empty()) Reported(error, tell);
    }
};

namespace {
// Renames a file that is not a usable settings database to the first free `<file>.corrupt-<n>`, with
// its journal files, so that nothing in it is lost. Returns the new name, or empty on failure.
fs::path MoveAside(const fs::path& file, std::string& failure) {
    std::error_code ec;
    for (int n = 1; n < 10000; ++n) {
        fs::path aside = WithSuffix(file, fmt::format(".corrupt-{}", n));
        if (fs::exists(aside, ec) || fs::exists(WithSuffix(aside, "-wal"), ec)) continue;
        fs::rename(file, aside, ec);
        if (ec) {
            failure = ec.message();
            return {};
        }
        for (const char* sidecar : {"-wal", "-journal"}) {
            fs::path from = WithSuffix(file, sidecar);
            if (fs::exists(from, ec)) fs::rename(from, WithSuffix(aside, sidecar), ec);
        }
        // The shared-memory index holds nothing of its own; it is rebuilt from the log.
        fs::remove(WithSuffix(file, "-shm"), ec);
        return aside;
    }
    failure = "no free name";
    return {};
}
} // namespace

namespace {
void Changed() { detail::NoteSettingsChanged(); }
} // namespace

KeyValueStore::KeyValueStore(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) { Changed(); }

KeyValueStore::KeyValueStore(fs::path file) : _impl(std::make_unique<Impl>()) {
    struct Opened {
        ~Opened() { Changed(); } // also after a recovery copied rows into a fresh store
    } opened;
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);

    OpenError e = _impl->Open(file, false);
    if (e.status == OpenStatus::Corrupt) {
        std::string failure;
        fs::path aside = MoveAside(file, failure);
        if (aside.empty()) {
            Log::Error(fmt::format("Settings database \"{}\" is unreadable ({}) and could not be moved aside "
                                   "({}); settings are kept in memory for this run",
                                   file.string(), e.reason, failure));
        } else {
            Log::Error(fmt::format("Settings database \"{}\" is unreadable ({}); moved it to \"{}\" and "
                                   "started a fresh one",
                                   file.string(), e.reason, aside.string()));
            e = _impl->Open(file, false);
            if (e.status != OpenStatus::Ok)
                Log::Error(
                    fmt::format("Settings database \"{}\" could not be created ({}); settings are kept "
                                "in memory for this run",
                                file.string(), e.reason));
        }
    } else if (e.status == OpenStatus::Unusable) {
        Log::Error(fmt::format("Settings database \"{}\" cannot be used ({}); it is left as it is and "
                               "settings are kept in memory for this run",
                               file.string(), e.reason));
    }
    if (e.status == OpenStatus::Ok) {
        _impl->RestoreSalvage(file);
        _impl->file = std::move(file);
        return;
    }
    if (OpenError m = _impl->Open({}, true); m.status != OpenStatus::Ok)
        Log::Error(fmt::format("Settings: could not open an in-memory store: {}", m.reason));
    else
        _impl->RestoreSalvage(file);
    // The store lives in memory for this run, but the file keeps its name in the line for the player.
    _impl->file = file;
    _impl->MarkNotSaving(e.reason);
    std::string line = _impl->NotSavingLine();
    _impl->file.clear();
    OnNotSaving.Invoke(line);
}

KeyValueStore KeyValueStore::InMemory() {
    auto impl = std::make_unique<Impl>();
    if (OpenError e = impl->Open({}, true); e.status != OpenStatus::Ok)
        Log::Error(fmt::format("Settings: could not open an in-memory store: {}", e.reason));
    return KeyValueStore(std::move(impl));
}

KeyValueStore::KeyValueStore(KeyValueStore&& o) noexcept : _impl(std::move(o._impl)) { Changed(); }
KeyValueStore& KeyValueStore::operator=(KeyValueStore&& o) noexcept {
    _impl = std::move(o._impl);
    Changed();
    return *this;
}
KeyValueStore::~KeyValueStore() { Changed(); }

int KeyValueStore::GetInt(std::string_view key, int def) const {
    return _impl->Lookup(key, Kind::Int, def, ColumnInt);
}

float KeyValueStore::GetFloat(std::string_view key, float def) const {
    return _impl->Lookup(key, Kind::Float, def, ColumnFloat);
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view def) const {
    return _impl->Lookup(key, Kind::String, std::string(def), ColumnString);
}

void KeyValueStore::SetInt(std::string_view key, int value) {
    Changed();
    _impl->Store(key, Kind::Int, [value](sqlite3_stmt* s, int i) { sqlite3_bind_int(s, i, value); });
}

void KeyValueStore::SetFloat(std::string_view key, float value) {
    Changed();
    _impl->Store(key, Kind::Float,
                 [value](sqlite3_stmt* s, int i) { sqlite3_bind_double(s, i, static_cast<double>(value)); });
}

void KeyValueStore::SetString(std::string_view key, std::string_view value) {
    Changed();
    _impl->Store(key, Kind::String, [value](sqlite3_stmt* s, int i) { BindText(s, i, value); });
}

bool KeyValueStore::HasKey(std::string_view key) const {
    std::string error;
    {
        std::lock_guard lock(_impl->mutex);
        if (!_impl->has) return false;
        StatementUse use(_impl->has);
        BindText(*use, 1, key);
        int rc = sqlite3_step(*use);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        error = _impl->Error("read", key);
    }
    Log::Error(error);
    return false;
}

void KeyValueStore::DeleteKey(std::string_view key) {
    Changed();
    _impl->Run(&Impl::del, "delete", key);
}

void KeyValueStore::DeleteAll() {
    Changed();
    _impl->Run(&Impl::delAll, "delete", std::nullopt);
}

std::vector<KeyValueStore::Entry> KeyValueStore::Keys() const {
    std::vector<Entry> out;
    std::vector<std::string> errors;
    {
        std::lock_guard lock(_impl->mutex);
        if (!_impl->keys) return out;
        StatementUse use(_impl->keys);
        int rc;
        while ((rc = sqlite3_step(*use)) == SQLITE_ROW) {
            Entry entry;
            entry.key = ColumnText(*use, 0);
            std::optional<Kind> kind = KindFromInt(sqlite3_column_int64(*use, 1));
            if (!kind) {
                errors.push_back(
                    fmt::format("Settings: key \"{}\" holds an unknown kind; skipped", entry.key));
                continue;
            }
            entry.kind = *kind;
            std::string why;
            bool read = false;
            switch (*kind) {
            case Kind::Int:
                if (auto v = ColumnInt(*use, 2, why)) entry.value = *v, read = true;
                break;
            case Kind::Float:
                if (auto v = ColumnFloat(*use, 2, why)) entry.value = *v, read = true;
                break;
            case Kind::String:
                if (auto v = ColumnString(*use, 2, why)) entry.value = std::move(*v), read = true;
                break;
            }
            if (!read) {
                errors.push_back(fmt::format("Settings: \"{}\" holds {} where {} is stored; skipped",
                                             entry.key, why, KindName(*kind)));
                continue;
            }
            out.push_back(std::move(entry));
        }
        if (rc != SQLITE_DONE) errors.push_back(_impl->Error("list", "*"));
    }
    for (const auto& e : errors)
        Log::Error(e);
    return out;
}

KeyValueStore::Transaction::Transaction(KeyValueStore& store)
    : _store(store), _exceptions(std::uncaught_exceptions()) {
    _store._impl->Begin();
}

KeyValueStore::Transaction::~Transaction() {
    _store._impl->End(std::uncaught_exceptions() == _exceptions);
    Changed(); // an undone group takes its writes back
}

bool KeyValueStore::IsSaving() const {
    std::lock_guard lock(_impl->mutex);
    return _impl->notSaving.empty();
}

std::string KeyValueStore::NotSavingReason() const {
    std::lock_guard lock(_impl->mutex);
    return _impl->notSaving;
}

const fs::path& KeyValueStore::File() const {
    return _impl->file;
}

bool KeyValueStore::IsInMemory() const {
    return _impl->file.empty();
}

} // namespace engine
