#pragma once
// The SQLite settings store's insides, shared by the store's operations (io/KeyValueStore.cpp) and the
// handling of its file (io/KeyValueFile.cpp: open, check, quarantine, salvage).
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <sqlite3.h>

#include "engine/io/KeyValueStore.h"

namespace engine {
namespace detail {
namespace fs = std::filesystem;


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

inline OpenError FromSqlite(sqlite3* db, int rc, std::string_view step) {
    int primary = rc & 0xff;
    OpenStatus status = (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) ? OpenStatus::Corrupt
                                                                                : OpenStatus::Unusable;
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

inline void BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    // A null pointer would bind SQL NULL; an empty text must stay an empty text.
    sqlite3_bind_text64(stmt, index, text.data() ? text.data() : "", text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

inline std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    int size = sqlite3_column_bytes(stmt, column);
    return text ? std::string(text, static_cast<size_t>(size)) : std::string();
}

inline std::optional<KeyValueStore::Kind> KindFromInt(long long value) {
    switch (value) {
    case 0: return KeyValueStore::Kind::Int;
    case 1: return KeyValueStore::Kind::Float;
    case 2: return KeyValueStore::Kind::String;
    default: return std::nullopt;
    }
}

} // namespace detail

using namespace detail;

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

    void Close();

    OpenError Open(const fs::path& target, bool inMemory);

    // Reads every row of a damaged table that can still be read into `salvage`: in key order up to the
    // first unreadable page, then backwards from the last key down to the damage.
    void ReadReadableRows();

    // Stores the salvaged rows in one transaction and says what was recovered and what was lost.
    void RestoreSalvage(const fs::path& from);

    OpenError Fail(int rc, std::string_view step) { return Fail(FromSqlite(db, rc, step)); }

    OpenError Fail(OpenError e);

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

    OpenError Validate();

    std::string Error(std::string_view what, std::string_view key) const;

    // Looks a key up; `read` gets the value column when the stored kind is `kind`. A key of another
    // kind reads as the default; a value that its kind's reader refuses is an error.
    template <class T, class Read> T Lookup(std::string_view key, Kind kind, T def, Read read);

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
    bool Refused(std::string& error, bool& tell, std::string_view what, std::string_view key, const std::string& why);

    // After the file refused a write the run goes on in memory, so what the player did in the run
    // is not forgotten; the file keeps its last saved state. Memory gets the rows the file holds
    // without the open batch, then the batch is opened there again and its noted writes are done
    // (the file may already have rolled it back: SQLite does so on an I/O error), so a batch that
    // later ends by an exception still keeps none of it. False when the rows cannot be read: the
    // store stays on its file.
    bool MoveToMemory();

    // Notes a write of a batch on the file (under the lock): what the key holds now.
    void NoteBatchWrite(BatchWrite::What what, std::string_view key);

    template <class Bind> void Store(std::string_view key, Kind kind, Bind bind);

    void Reported(const std::string& error, bool tell) const;

    std::string NotSavingLine() const;

    void Begin();

    void End(bool keep);

    // Runs a statement that returns no rows, with the key bound first when given.
    void Run(sqlite3_stmt* Impl::*which, std::string_view what, std::optional<std::string_view> key);
};

} // namespace engine
