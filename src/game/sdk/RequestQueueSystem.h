#pragma once
// The request queue: one send per frame once the start-up handshake has succeeded, failed requests
// retried with a back-off, everything flushed at focus loss and saved to "ORVA_REQUEST_QUEUE" so the
// next focus gain (in this run or a later one) can try again.
//
// Between focus losses the file is also kept up to date as a journal: every request not known to
// have arrived (failed, handed to the bridge and unanswered, waiting in the queue, or saved and not
// yet restored) is written, atomically, at the end of the frame in which the set changed, at most
// once per kPersistIntervalSeconds of real time. A process that dies loses at most the records of
// that last interval.
#include <chrono>
#include <deque>
#include <optional>
#include <vector>

#include "engine/Event.h"
#include "game/sdk/datamodels/OrvoRequest.h"

namespace OrvoSDK {

struct QueueData {
    std::vector<DataModels::OrvoRequest> queue;
    void ReadJson(const nlohmann::json& j);
    void WriteJson(engine::json::RecordWriter& w) const;
};

class RequestQueueSystem {
public:
    static constexpr const char* QUEUE_DATA_FILE = "ORVA_REQUEST_QUEUE";
    static constexpr int MAX_FAILED_COUNT = 100;
    /// The most unsent requests kept in all (waiting, failed, saved and not yet restored): a device
    /// that never reaches the backend keeps its latest records, not every record it ever made.
    static constexpr size_t kMaxKeptRequests = 1000;
    /// The longest a change waits to reach the file, in real seconds.
    static constexpr double kPersistIntervalSeconds = 1.0;
    /// The interval in effect (tests shorten it).
    static inline double persistIntervalSeconds = kPersistIntervalSeconds;

    static inline std::deque<DataModels::OrvoRequest> requestQueue;
    static inline std::vector<DataModels::OrvoRequest> failedRequestQueue;
    static inline bool processQueues = true;

    /// A request was queued (QA trace).
    static inline engine::Event<const DataModels::OrvoRequest&> Queued;
    /// The bridge answered a queued post: the request and the HTTP status (0: no answer).
    static inline engine::Event<const DataModels::OrvoRequest&, long> Sent;

    static void AddToQueue(DataModels::OrvoRequest orvoRequest);
    static bool TryAddFailedRequest(DataModels::OrvoRequest orvoRequest);
    /// One pass: send one request (all of them when forced), then release the failed ones whose
    /// back-off has passed (they are sent by a later pass).
    static void ProcessQueues(bool force);
    static void ForceProcessQueue() { ProcessQueues(true); }
    static void SaveQueues();
    static void RebuildQueue();

    /// Something the journal holds changed.
    static void MarkChanged() { changed_ = true; }
    /// Writes the journal when it changed and the last write is kPersistIntervalSeconds old; not
    /// before this run's first RebuildQueue has read what the last run left.
    static void PersistIfDue();
    /// Every request the journal holds, in the order a save would write them.
    static std::vector<DataModels::OrvoRequest> Pending();

    static void Reset();
    /// Requests dropped this run because kMaxKeptRequests were already kept.
    static size_t DroppedCount() { return dropped_; }

private:
    static size_t KeptCount();
    /// Drops the oldest kept requests until `room` more fit under kMaxKeptRequests.
    static void MakeRoom(size_t room);
    static void Write(const std::vector<DataModels::OrvoRequest>& list, bool log);

    // requests written at the last focus loss and not read back yet (they live in the file only)
    static inline std::vector<DataModels::OrvoRequest> saved_;
    static inline bool changed_ = false;
    static inline bool fileRead_ = false;
    static inline size_t dropped_ = 0;
    static inline std::optional<std::chrono::steady_clock::time_point> lastWrite_;
};

} // namespace OrvoSDK
