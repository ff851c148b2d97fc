#pragma once
// What the two stores share: the group-commit writer, the summaries a batch adds to, and the
// constructors of each store.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

#include "Store.h"

namespace ringboard::backend {

/// One write waiting for its batch: a record to add, or a device whose user id is to be created.
struct WriteOp {
    enum class Type { Record, Device } type = Type::Record;
    StoredRecord record;         // Record
    std::string appId, deviceId; // Device
    int64_t nowMs = 0;
    // results, set by the writer before `done`
    Store::Added added;
    std::optional<Store::DeviceUser> user;
    std::promise<void> done;
};

/// The key that makes two records the same record.
using RecordKey = std::tuple<std::string, std::string, std::string, int64_t, int64_t>;
inline RecordKey KeyOf(const StoredRecord& r) { return {r.appId, r.kind, r.deviceId, r.order, r.creationDate}; }

/// What one batch adds to the summaries the page reads.
struct SummaryDelta {
    struct Session {
        int64_t records = 0, firstMs = 0, lastMs = 0, lastId = 0, sessionNum = -1;
        bool reported = false;
        std::optional<double> duration;
    };
    struct Level {
        int64_t starts = 0, completes = 0, fails = 0, durationN = 0;
        double durationSum = 0;
    };
    std::map<std::string, int64_t> kinds;
    std::map<std::pair<std::string, int64_t>, Session> sessions; // by user, session
    std::map<std::string, Level> levels;
    int64_t repeats = 0, devices = 0;

    /// A record newly stored as row `id` (its facts read).
    void Add(const StoredRecord& r, int64_t id);
};

/// Where a store keeps the dashboard's summaries, inside the transaction of the batch whose records
/// they summarise. Each call is false when the database failed. A call takes every row of its kind
/// in the batch at once, so that a store can send them in one statement.
class DashboardSink {
public:
    struct UserState {
        Day firstDay = 0;
        bool d1 = false, d7 = false;
    };
    using UserKey = std::pair<std::string, std::string>; // app, user
    /// A player's first start of a level in the batch (the day of the earliest).
    struct Starter {
        std::string app, level, user;
        Day day = 0;
    };
    virtual ~DashboardSink() = default;
    /// Marks that the players started the levels; each start not marked before counts as a player
    /// of that level on its day.
    virtual bool AddStarters(const std::vector<Starter>& starters) = 0;
    /// The known state of those of the players that have a row.
    virtual bool FindUsers(const std::vector<UserKey>& users, std::map<UserKey, UserState>& out) = 0;
    /// Creates the player's row, or merges into it: the flags are or-ed, the times widened, the
    /// records added; an existing first day stays.
    virtual bool PutUser(const std::string& app, const std::string& user, const UserState& state, int64_t firstMs,
                         int64_t lastMs, int64_t records) = 0;
    virtual bool AddDayKind(const std::string& app, Day day, const std::string& kind, int64_t n) = 0;
    virtual bool AddDayEvent(const std::string& app, Day day, const std::string& name, int64_t n) = 0;
    virtual bool AddDayLevel(const std::string& app, Day day, const LevelStats& add) = 0;
    virtual bool AddCohort(const std::string& app, const Cohort& add) = 0;
};

/// Adds newly stored records (their facts read) to the dashboard's summaries.
bool WriteDashboard(const std::vector<const StoredRecord*>& fresh, DashboardSink& sink);

/// Writer threads sharing one queue: Run hands an operation over and returns when the batch that
/// held it has been written (or has failed). A writer that is free takes everything that waits
/// (up to `mostPerBatch`) as its next batch, so that what arrives while the others write waits for
/// no batch but its own.
class GroupCommit {
public:
    /// Writes a batch as one transaction on writer `writer` (0 … writers-1) and sets every
    /// operation's result.
    using WriteBatch = std::function<void(size_t writer, std::vector<WriteOp*>&)>;
    GroupCommit(WriteBatch write, size_t mostPerBatch, size_t writers = 1);
    ~GroupCommit();
    void Run(WriteOp& op);
    /// Writes what waits, then ends the threads; later operations fail as unavailable.
    void Stop();
    Store::WriterFigures Figures() const { return {batches_.load(), writes_.load()}; }

private:
    void Loop(size_t writer);
    WriteBatch write_;
    size_t most_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<WriteOp*> waiting_;
    bool stopping_ = false;
    std::atomic<int64_t> batches_{0}, writes_{0};
    std::vector<std::thread> threads_;
};

/// A store whose writes go through group commits: what both stores' Add and UserForDevice share.
class BatchedStore : public Store {
public:
    Added Add(StoredRecord record) final;
    DeviceUser UserForDevice(const std::string& appId, const std::string& deviceId, int64_t nowMs) final;

protected:
    /// Hands the write to the writers; returns once its batch was written or failed.
    virtual void Write(WriteOp& op) = 0;
};

std::unique_ptr<Store> OpenSqliteStore(const std::string& path, std::string& error);
std::unique_ptr<Store> OpenPostgresStore(const std::string& conninfo, std::string& error);

/// `text` with every occurrence of the location's password replaced by "***".
std::string Scrubbed(std::string text, const std::string& location);

} // namespace ringboard::backend
