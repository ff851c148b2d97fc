#pragma once
// Stored key-value settings: integers, floats and texts by key, kept in an SQLite file in the data
// directory. Every write is committed at once, so nothing is lost if the process dies; the writes of
// one Transaction are committed together, so a process that dies leaves all of them or none.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/EngineLocal.h"
#include "engine/base/Event.h"

namespace engine {

class KeyValueStore {
public:
    enum class Kind { Int = 0, Float = 1, String = 2 };

    /// One stored setting, for snapshots and debugging.
    struct Entry {
        std::string key;
        Kind kind = Kind::Int;
        std::variant<int, float, std::string> value;
        /// The value as text: an integer, the shortest text of the float that reads back the same, or the
        /// text.
        std::string Text() const;
    };

    /// Opens (or creates) the database file. A corrupt or foreign file is moved aside to
    /// `<file>.corrupt-<n>` and a fresh store is used; every row of a damaged store that can still be
    /// read is first copied into the fresh one (a warning names what was recovered and what was
    /// lost). If no file can be used at all, the store lives in memory for this run and is not
    /// saving. Both are logged as errors.
    explicit KeyValueStore(std::filesystem::path file);
    /// A store that lives in memory only (tests).
    static KeyValueStore InMemory();

    KeyValueStore(KeyValueStore&&) noexcept;
    KeyValueStore& operator=(KeyValueStore&&) noexcept;
    ~KeyValueStore();

    /// Reading a missing key, or a key that holds another kind, gives `def`. A stored value that its
    /// kind cannot hold (an integer beyond 32 bits, a real beyond the float range, a value of another
    /// type written by hand) is a logged error and gives `def` as well: it is never cut or wrapped.
    int GetInt(std::string_view key, int def = 0) const;
    float GetFloat(std::string_view key, float def = 0.f) const;
    std::string GetString(std::string_view key, std::string_view def = {}) const;

    /// A key holds one value of one kind: setting it replaces whatever it held.
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    /// Every setting, sorted by key (byte order); a value that cannot be read as its kind is left out
    /// with a logged error.
    std::vector<Entry> Keys() const;

    /// Groups writes: those made while a Transaction of the store is open reach the file together
    /// when the outermost one ends, and a process that dies before leaves none of them. Reads see
    /// the group's writes at once. If the group ends by an exception, none of it is kept. If the
    /// file refuses a write of it, the store moves to memory (see IsSaving) and the group goes on
    /// there whole; a write refused in memory keeps none of the group. Main thread only: writes of
    /// other threads would join it.
    class Transaction {
    public:
        explicit Transaction(KeyValueStore& store);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

    private:
        KeyValueStore& _store;
        int _exceptions;
    };

    /// False once the settings cannot be kept: the file could not be used, or a write to it was
    /// refused (read-only, locked, disk full). The store then lives in memory for the rest of the
    /// run, with everything it held and the refused write, so the run goes on as played; the file
    /// keeps its last saved state.
    bool IsSaving() const;
    /// Why the store is not saving; empty while it is.
    std::string NotSavingReason() const;
    /// Raised once per store, the first time it stops saving, with a line for the player ("progress
    /// is not being saved: ..."). The game shows it; the tools print it.
    static inline EngineLocal<Event<std::string>> OnNotSaving;

    /// Goes up with every change that may alter what a setting reads as: a write or delete in any
    /// store, a group of writes ended (kept or undone), a store opened, moved or closed, another store
    /// put in use. Never 0.
    static uint64_t Revision();

    /// The database file; empty when the store lives in memory.
    const std::filesystem::path& File() const;
    bool IsInMemory() const;

private:
    struct Impl;
    explicit KeyValueStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> _impl;
};

const char* ToString(KeyValueStore::Kind kind);

/// An integer setting of the store in use, read again only once KeyValueStore::Revision() has
/// moved: for switches that are read at every sound or vibration. Each engine keeps its own.
class CachedSetting {
public:
    /// `key` must outlive the cache (a literal).
    CachedSetting(std::string_view key, int def) : key_(key), def_(def) {}
    int Get();

private:
    std::string_view key_;
    int def_;
    // what the current engine's store held
    struct Read {
        uint64_t revision = 0;
        int value = 0;
    };
    EngineLocal<Read> read_;
};

/// The game's stored settings: static calls routed to the current store. Main thread only: Use()
/// may close the default store under a reference from Current().
class Prefs {
public:
    /// Routes every call to `store` (not owned). nullptr goes back to the default store,
    /// DataDir::Join("settings.sqlite3"), opened on first use (and reopened after each reset, so it
    /// follows a changed data directory).
    static void Use(KeyValueStore* store);
    static KeyValueStore& Current();

    static int GetInt(std::string_view key, int def = 0);
    static float GetFloat(std::string_view key, float def = 0.f);
    static std::string GetString(std::string_view key, std::string_view def = {});
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static std::vector<KeyValueStore::Entry> Keys();
};

} // namespace engine
