/*
 * Keeps typed settings as rows of an SQLite table, using prepared statements that one mutex
 * guards. Reads go through Lookup, which hands the value column to a reader for the wanted type;
 * writes go through Store or Run, and Begin and End wrap a group of them in one database
 * transaction. When the file refuses a write, Refused has MoveToMemory copy the rows into an
 * in-memory database, and the write is tried again there. Messages are built under the mutex but
 * logged, and listeners told, after it is released. Public calls that can change what a setting
 * reads as also move the settings revision.
 */
#include "engine/io/KeyValueStore.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/base/Log.h"
#include "engine/detail/KeyValueSqlite.h"
#include "engine/detail/SettingsRevision.h"

namespace engine {
namespace {


// The texts carry their article because they fill the first gap of "holds {} where {} is stored";
// KindName fills the second, as in "holds a text where an integer setting is stored".
const char* TypeName(int type) {
    switch (type) {
    case SQLITE_INTEGER: return "an integer";
    case SQLITE_FLOAT: return "a real number";
    case SQLITE_TEXT: return "a text";
    case SQLITE_BLOB: return "a blob";
    default: return "no value";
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
    // Checked while the value is still 64 bits wide: 2147483647 passes, while 4294967297 is
    // refused, where the bare cast would give 1.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        why = fmt::format("{}, beyond 32 bits", value);
        return std::nullopt;
    }
    return static_cast<int>(value);
}

// A NULL is a valid value here, unlike in ColumnInt and ColumnString, so a NaN survives being
// stored and read back.
std::optional<float> ColumnFloat(sqlite3_stmt* stmt, int column, std::string& why) {
    switch (int type = sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL: // SQLite stores a NaN as NULL.
        return std::numeric_limits<float>::quiet_NaN();
    // No range check is needed, since the largest 64-bit integer, about 9.2e18, is far below the
    // float limit of about 3.4e38.
    case SQLITE_INTEGER: return static_cast<float>(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT: {
        double value = sqlite3_column_double(stmt, column);
        // Only finite values can be out of range: 1e39 is refused, while a stored infinity passes
        // and becomes a float infinity.
        if (std::isfinite(value) && std::abs(value) > static_cast<double>(std::numeric_limits<float>::max())) {
            why = fmt::format("{}, beyond the float range", value);
            return std::nullopt;
        }
        return static_cast<float>(value);
    }
    default: why = TypeName(type); return std::nullopt;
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
    case KeyValueStore::Kind::Int: return "an integer setting";
    case KeyValueStore::Kind::Float: return "a float setting";
    case KeyValueStore::Kind::String: return "a text setting";
    }
    return "a setting";
}

void Changed() { detail::NoteSettingsChanged(); }
} // namespace

// Finalizes the statements before closing the connection they belong to. The pointers are set to
// null because the other methods test them to see whether a database is open, and because a second
// Close then does nothing.
void KeyValueStore::Impl::Close() {
    for (sqlite3_stmt** stmt : {&get, &set, &has, &del, &delAll, &keys}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    if (db) sqlite3_close_v2(db);
    db = nullptr;
}

// Releases whatever was opened so far and passes the error through, so a failing step can clean up
// and return in one statement.
OpenError KeyValueStore::Impl::Fail(OpenError e) {
    Close();
    return e;
}

// sqlite3_errmsg describes the connection's latest failed call, so call this right after the
// failure, with the mutex held and before another database call.
std::string KeyValueStore::Impl::Error(std::string_view what, std::string_view key) const {
    return fmt::format("Settings: could not {} \"{}\": {}", what, key, sqlite3_errmsg(db));
}

// Shared body of the three getters; `read` turns column 1 into a T or fills in why it cannot. A
// missing key and a key of another kind give `def` silently, while a value that does not fit and a
// failed read give `def` with a logged error.
template <class T, class Read> T KeyValueStore::Impl::Lookup(std::string_view key, Kind kind, T def, Read read) {
    std::string error;
    {
        std::lock_guard lock(mutex);
        if (!get) return def;
        StatementUse use(get);
        BindText(*use, 1, key);
        int rc = sqlite3_step(*use);
        if (rc == SQLITE_ROW) {
            // KindFromInt may give no kind at all, and an empty optional differs from every kind,
            // so a row with an unknown kind number also reads as `def`.
            if (KindFromInt(sqlite3_column_int64(*use, 0)) != kind) return def;
            std::string why;
            if (auto value = read(*use, 1, why)) return std::move(*value);
            error = fmt::format("Settings: \"{}\" holds {} where {} is stored; the default is used", key, why,
                                KindName(kind));
        } else if (rc == SQLITE_DONE) {
            return def;
        } else {
            error = Error("read", key);
        }
    }
    Log::Error(error);
    return def;
}

// Handles a failed write with the mutex held. True means the store now lives in memory and the
// caller should try again there; false means the write is lost, and an open group is marked as
// failed so that End rolls it back. `tell` asks the caller to raise OnNotSaving once the mutex is
// free.
bool KeyValueStore::Impl::Refused(std::string& error, bool& tell, std::string_view what, std::string_view key,
                                  const std::string& why) {
    error = fmt::format("Settings: could not {} \"{}\": {}", what, key, why);
    tell = !file.empty() && MarkNotSaving(why);
    if (tell) {
        // Built before the move, because MoveToMemory clears `file` and the line names it.
        toldLine = NotSavingLine();
        if (MoveToMemory()) {
            error += "; the settings are kept in memory for the rest of the run";
            return true;
        }
    }
    if (depth > 0) batchFailed = true;
    return false;
}

// Copies the committed rows out of the file, reopens the store in memory, puts the rows back and
// then replays the writes of the open group. The statements are new afterwards, so no caller may
// hold a StatementUse across this call. False means that the move did not happen.
bool KeyValueStore::Impl::MoveToMemory() {
    // SQLite can end a transaction by itself after some errors, so the connection is asked instead
    // of trusting `depth`. After the rollback the query sees only committed rows; the group's own
    // writes come from batchWrites.
    if (!sqlite3_get_autocommit(db)) Exec("ROLLBACK");
    std::vector<SalvagedRow> rows;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM kv", -1, &stmt, nullptr);
    // Each turn resets rc to SQLITE_OK to go on, so the loop leaves SQLITE_DONE only after a
    // complete read. If preparing or stepping fails, the function returns before Close and the
    // file stays open.
    while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        // The column value is valid only until the next step, so it is duplicated. The copy keeps
        // its SQLite type, so even a value that does not match its kind moves over unchanged.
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
    // The transaction starts after the committed rows are in and before the group is replayed. If
    // the file holds 5 and the group wrote 7, memory then reads 7, and a rollback in End still
    // brings back 5.
    if (depth > 0) {
        Exec("BEGIN IMMEDIATE");
        batchFailed = false;
    }
    // The order matters: set a, delete all, set b must leave b and not a.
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

// Remembers a write that succeeded inside a group, so MoveToMemory can repeat it if the file fails
// later. A store already in memory has nowhere further to move, so nothing is recorded for it. The
// caller holds the mutex.
void KeyValueStore::Impl::NoteBatchWrite(BatchWrite::What what, std::string_view key) {
    if (depth == 0 || file.empty()) return;
    BatchWrite w;
    w.what = what;
    w.row.key = std::string(key);
    if (what == BatchWrite::What::Set) {
        // Reads the row back instead of taking the caller's value, so the replay binds exactly
        // what SQLite stored, whatever its type.
        StatementUse use(get);
        BindText(*use, 1, key);
        if (sqlite3_step(*use) != SQLITE_ROW) return;
        w.row.kind = sqlite3_column_int64(*use, 0);
        w.row.value.reset(sqlite3_value_dup(sqlite3_column_value(*use, 1)));
    }
    batchWrites.push_back(std::move(w));
}

// Shared body of the setters; `bind` puts the value into the parameter it is given and may run
// twice, once for the file and once for memory.
template <class Bind> void KeyValueStore::Impl::Store(std::string_view key, Kind kind, Bind bind) {
    std::string error;
    bool tell = false;
    {
        std::lock_guard lock(mutex);
        if (!set) return;
        bool ok = false;
        // Runs at most twice: a second try follows only a successful move, which empties `file`,
        // and with an empty `file` Refused returns false.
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
                // Copied while the connection that failed is still open. Refused is called only
                // after `use` has gone out of scope, since the move finalizes the statement it
                // refers to.
                why = sqlite3_errmsg(db);
            }
            again = Refused(error, tell, "store", key, why);
        }
        if (ok) NoteBatchWrite(BatchWrite::What::Set, key);
    }
    // An error can be set even though the write succeeded, when the second try in memory went
    // through.
    if (!error.empty()) Reported(error, tell);
}

// Call it without the mutex: a listener may ask the store something, such as IsSaving, which locks
// it again.
void KeyValueStore::Impl::Reported(const std::string& error, bool tell) const {
    Log::Error(error);
    if (tell) OnNotSaving->Invoke(toldLine);
}

std::string KeyValueStore::Impl::NotSavingLine() const {
    return fmt::format("progress is not being saved (the settings file \"{}\" cannot be used: {})", file.string(),
                       notSaving);
}

void KeyValueStore::Impl::Begin() {
    std::string error;
    bool tell = false;
    {
        std::lock_guard lock(mutex);
        // The depth is counted even when no database is open, so that Begin and End stay paired.
        if (depth++ > 0 || !db) return;
        batchFailed = false;
        batchWrites.clear();
        // IMMEDIATE takes the write lock now, so a locked file shows up before the group's first
        // write. The result of Refused can be ignored: after a move, MoveToMemory has already
        // begun the transaction in memory, because depth is 1.
        if (Exec("BEGIN IMMEDIATE") != SQLITE_OK)
            (void)Refused(error, tell, "begin a batch of", "*", sqlite3_errmsg(db));
    }
    if (!error.empty()) Reported(error, tell);
}

void KeyValueStore::Impl::End(bool keep) {
    std::string error;
    bool tell = false;
    {
        std::lock_guard lock(mutex);
        // Only the call that brings the depth down to zero goes on to commit or roll back.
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
        // A failed COMMIT can leave the transaction open, and a group that is not kept still has
        // its own. After a move made here nothing is rolled back: depth is already 0, so the
        // replay ran without a transaction.
        if (!sqlite3_get_autocommit(db)) Exec("ROLLBACK");
        batchFailed = false;
        batchWrites.clear();
    }
    if (!error.empty()) Reported(error, tell);
}

// Shared body of the two deletes, with the same retry as Store. Without a key it works on all
// rows, and messages show "*" in place of the key.
void KeyValueStore::Impl::Run(sqlite3_stmt* Impl::*which, std::string_view what, std::optional<std::string_view> key) {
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

KeyValueStore::KeyValueStore(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) { Changed(); }


// The moved-from store is left with a null _impl, which the other calls use without a check, so it
// may only be destroyed or assigned to.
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

// The default is copied into a string because Lookup returns its T by value, and the result must
// not depend on the caller's view.
std::string KeyValueStore::GetString(std::string_view key, std::string_view def) const {
    return _impl->Lookup(key, Kind::String, std::string(def), ColumnString);
}

// The revision moves even if the write is then refused; that costs a CachedSetting at most one
// needless read.
void KeyValueStore::SetInt(std::string_view key, int value) {
    Changed();
    _impl->Store(key, Kind::Int, [value](sqlite3_stmt* s, int i) { sqlite3_bind_int(s, i, value); });
}

// Widening a float to double is exact, so ColumnFloat gives back the same float.
void KeyValueStore::SetFloat(std::string_view key, float value) {
    Changed();
    _impl->Store(key, Kind::Float,
                 [value](sqlite3_stmt* s, int i) { sqlite3_bind_double(s, i, static_cast<double>(value)); });
}

// The lambda holds only a view of the text, which is enough because Store finishes every bind
// before it returns.
void KeyValueStore::SetString(std::string_view key, std::string_view value) {
    Changed();
    _impl->Store(key, Kind::String, [value](sqlite3_stmt* s, int i) { BindText(s, i, value); });
}

// The kind plays no part: a key that holds a text is found here, although GetInt gives its default
// for it. A failed read is logged and counts as absent.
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

// A row that cannot be read is skipped and the listing goes on; if a step itself fails, the
// entries read so far are still returned. Errors are collected and logged after the mutex is
// released.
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
                errors.push_back(fmt::format("Settings: key \"{}\" holds an unknown kind; skipped", entry.key));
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
                errors.push_back(fmt::format("Settings: \"{}\" holds {} where {} is stored; skipped", entry.key,
                                             why, KindName(*kind)));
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
    // The counts are compared, not tested against zero: a group opened during unwinding starts at
    // 1 and is kept if it also ends at 1. Only a changed count means that an exception is ending
    // this group.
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

// The reference is to the live path, which becomes empty when the store moves to memory; copy it
// to keep the name.
const fs::path& KeyValueStore::File() const { return _impl->file; }

// Also true for a store that began on a file and has since moved to memory.
bool KeyValueStore::IsInMemory() const { return _impl->file.empty(); }

} // namespace engine
