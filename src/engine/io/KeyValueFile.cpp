#include "engine/detail/KeyValueSqlite.h"

// The settings file: opening it, checking that it is ours and whole, moving a damaged or foreign
// file aside and carrying every row that still reads into the fresh one.
#include <mutex>
#include <system_error>

#include <fmt/ranges.h>

#include "engine/base/Log.h"
#include "engine/detail/SettingsRevision.h"

namespace engine {
namespace {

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


fs::path WithSuffix(const fs::path& file, std::string_view suffix) {
    fs::path out = file;
    out += std::string(suffix);
    return out;
}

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

void Changed() { detail::NoteSettingsChanged(); }
} // namespace

OpenError KeyValueStore::Impl::Open(const fs::path& target, bool inMemory) {
    // SQLite counts its memory under one lock for the whole process, which the stores of engines on
    // several threads would all wait on; the count is not used. Set before SQLite starts.
    static std::once_flag configured;
    std::call_once(configured, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
    const char* name = inMemory ? ":memory:" : target.c_str();
    int rc = sqlite3_open_v2(name, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return Fail(rc, "open");
    sqlite3_extended_result_codes(db, 1);
    // Another process of the game holding the lock for a moment is not a reason to give up.
    sqlite3_busy_timeout(db, 2000);
    if (OpenError e = Validate(); e.status != OpenStatus::Ok) {
        if (e.damaged) ReadReadableRows();
        // Closing must not write the log into a damaged file: it is moved aside as it is.
        if (e.status == OpenStatus::Corrupt) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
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

void KeyValueStore::Impl::ReadReadableRows() {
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
            salvage.rows.push_back(
                {std::move(key), kind,
                 std::unique_ptr<sqlite3_value, ValueFree>(sqlite3_value_dup(sqlite3_column_value(stmt, 2)))});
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
    const std::string firstBackward =
        scan("SELECT key, kind, value FROM kv ORDER BY key DESC", forward > 0 ? &lastForward : nullptr, backError);
    const bool backward = salvage.rows.size() > forward;
    if (!forward && !backward) {
        salvage.lost.push_back(fmt::format("every row ({})", error));
        return;
    }
    salvage.lost.push_back(fmt::format("the rows {} {} ({})",
                                       forward ? fmt::format("after \"{}\"", lastForward) : "from the first key",
                                       backward ? fmt::format("before \"{}\"", firstBackward) : "to the end", error));
}

void KeyValueStore::Impl::RestoreSalvage(const fs::path& from) {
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
            salvage.lost.push_back(fmt::format("\"{}\" (could not be stored: {})", row.key, sqlite3_errmsg(db)));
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
    Log::Warning(fmt::format("Settings: recovered {} keys from the damaged database \"{}\" ({}); lost: {}",
                             restored, from.string(), fmt::join(keys, ", "),
                             salvage.lost.empty() ? std::string("nothing")
                                                  : fmt::format("{}", fmt::join(salvage.lost, "; "))));
    salvage = {};
}

OpenError KeyValueStore::Impl::Validate() {
    std::string check;
    if (int rc = QueryRow("PRAGMA quick_check(1)", [&](sqlite3_stmt* s) { check = ColumnText(s, 0); }); rc != SQLITE_OK)
        return FromSqlite(db, rc, "integrity check");
    if (check != "ok") return {OpenStatus::Corrupt, fmt::format("integrity check: {}", check), true};

    long long objects = 0, applicationId = 0, version = 0;
    auto readInt = [](long long& out) { return [&out](sqlite3_stmt* s) { out = sqlite3_column_int64(s, 0); }; };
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
    int rc = sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('kv') ORDER BY cid", -1, &stmt, nullptr);
    while (rc == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        columns.push_back(ColumnText(stmt, 0));
    sqlite3_finalize(stmt);
    if (rc != SQLITE_OK) return FromSqlite(db, rc, "read schema");
    if (columns != std::vector<std::string>{"key", "kind", "value"})
        return {OpenStatus::Corrupt, "wrong schema (no kv table of key, kind, value)"};
    return {};
}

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
                Log::Error(fmt::format("Settings database \"{}\" could not be created ({}); settings are kept "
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
    OnNotSaving->Invoke(line);
}

KeyValueStore KeyValueStore::InMemory() {
    auto impl = std::make_unique<Impl>();
    if (OpenError e = impl->Open({}, true); e.status != OpenStatus::Ok)
        Log::Error(fmt::format("Settings: could not open an in-memory store: {}", e.reason));
    return KeyValueStore(std::move(impl));
}

} // namespace engine
