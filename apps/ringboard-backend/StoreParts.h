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

#include "Store.h"

namespace ringboard::backend {

/// One write waiting for its batch: a record to add, or a device whose user id is to be created.
struct WriteOp {
    enum class Type { Record, Device } type = Type::Record;
    StoredRecord record; // Record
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

/// One writer thread: Run hands an operation over and returns when the batch that held it has been
/// written (or has failed). The operations that wait while a batch is written form the next batch.
class GroupCommit {
public:
    /// Writes a batch as one transaction and sets every operation's result.
    using WriteBatch = std::function<void(std::vector<WriteOp*>&)>;
    GroupCommit(WriteBatch write, size_t mostPerBatch);
    ~GroupCommit();
    void Run(WriteOp& op);
    /// Writes what waits, then ends the thread; later operations fail as unavailable.
    void Stop();
    Store::WriterFigures Figures() const { return {batches_.load(), writes_.load()}; }

private:
    void Loop();
    WriteBatch write_;
    size_t most_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<WriteOp*> waiting_;
    bool stopping_ = false;
    std::atomic<int64_t> batches_{0}, writes_{0};
    std::thread thread_;
};

std::unique_ptr<Store> OpenSqliteStore(const std::string& path, std::string& error);
std::unique_ptr<Store> OpenPostgresStore(const std::string& conninfo, std::string& error);

/// `text` with every occurrence of the location's password replaced by "***".
std::string Scrubbed(std::string text, const std::string& location);

} // namespace ringboard::backend
