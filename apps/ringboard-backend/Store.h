#pragma once
// The backend's store: one SQLite file in WAL mode. Every accepted record is one row (kind, app,
// device, user, session, order, creation date, received time, signature and the body as sent), and
// each device's user id is a row too, so a restart loses nothing. A record is kept once: a repeat
// (same app, kind, device, order and creation date) is taken as a success, counted and not stored
// again. Safe to use from the server's threads.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace ringboard::backend {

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

class Store {
public:
    /// Opens or creates the store; null and the reason when it cannot.
    static std::unique_ptr<Store> Open(const std::string& path, std::string& error);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    struct Added {
        int64_t id = 0;      // the record's row: new, or the one it repeats; 0 when the write failed
        bool repeat = false; // the store held this record already and kept it as it was
    };
    /// Appends a record unless the store holds it already (a repeat, which is counted).
    Added Add(const StoredRecord& record);
    /// How many repeats were answered without being stored again, ever.
    int64_t Repeats();

    struct DeviceUser {
        std::string userId;
        bool firstOpen = false; // the device was unknown until this call
    };
    /// The stable user id of a device of an application, created on first sight.
    DeviceUser UserForDevice(const std::string& appId, const std::string& deviceId, int64_t nowMs);
    /// The user id of a known device, if any.
    std::optional<std::string> KnownUser(const std::string& appId, const std::string& deviceId);

    /// Records newest first: of one kind (empty: all), of one user (empty: all), at most `limit`.
    std::vector<StoredRecord> Records(const std::string& kind, const std::string& userId, int limit);
    /// Records oldest first (by row id).
    std::vector<StoredRecord> AllRecords();
    std::map<std::string, int64_t> CountsByKind();
    int64_t DeviceCount();
    /// Sessions by the newest record, newest first.
    std::vector<SessionRow> Sessions(int limit);
    /// Progression per level, in level order.
    std::vector<LevelFunnel> Funnel();

private:
    explicit Store(sqlite3* db) : db_(db) {}
    sqlite3* db_ = nullptr;
    std::mutex mutex_;
};

} // namespace ringboard::backend
