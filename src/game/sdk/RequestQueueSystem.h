#pragma once
// The request queue: one send per frame once the start-up handshake has succeeded, failed requests
// retried with a back-off, everything flushed at focus loss and saved to "ORVA_REQUEST_QUEUE" so the
// next focus gain (in this run or a later one) can try again.
//
// The file is also a journal, written whole and atomically (temporary file, then rename), so a kill
// leaves either the last version or the one before. It holds every request not known to have
// arrived: failed, handed to the bridge and unanswered, waiting in the queue, saved at a focus loss
// and not restored yet. The rule that keeps every record arriving once:
// - a record is in the file before it can leave the device: a pass that would send writes the file
//   first when records were made since the last write, and every frame that made one writes it;
// - an answered post (success or failure) leaves the file at the next write: at the latest
//   kPersistIntervalSeconds later, at once at a focus loss, and at a quit after the answers that
//   came in the quit's short wait (Engine::Quit);
// - the file is read once per SDK (each engine has its own), before anything else touches it; a
//   focus gain later in the run restores from memory what the focus loss saved and has not been answered since, so it
//   never brings back what this run delivered.
// A kill can still leave a delivered post in the file (answered in the last interval, or in flight):
// the next run sends it again and the backend answers a record it holds as a success.
#include <chrono>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/base/Event.h"
#include "game/sdk/SdkState.h"
#include "game/sdk/datamodels/OrvoRequest.h"

namespace OrvoSDK {

struct QueueData {
    std::vector<DataModels::OrvoRequest> queue;
    template <class Self, class Visit> static void Fields(Self& self, Visit& visit) { visit("queue", self.queue); }
    void ReadJson(const nlohmann::json& j) { DataModels::ReadFields(*this, j); }
    void WriteJson(engine::json::RecordWriter& w) const { DataModels::WriteFields(*this, w); }
};

class RequestQueueSystem {
public:
    static constexpr const char* QUEUE_DATA_FILE = "ORVA_REQUEST_QUEUE";
    static constexpr int MAX_FAILED_COUNT = 100;
    /// The most unsent requests kept in all (waiting, failed, saved and not yet restored): a device
    /// that never reaches the backend keeps its latest records, not every record it ever made.
    static constexpr size_t kMaxKeptRequests = 1000;
    /// The longest a change waits to reach the file, in real seconds.
    static constexpr double kPersistIntervalSeconds = QueueState::kPersistIntervalSeconds;

    // The queue of the current engine's SDK (SdkState.h).
    /// The interval in effect (tests shorten it).
    static double& persistIntervalSeconds() { return Sdk().queue.persistIntervalSeconds; }
    static std::deque<DataModels::OrvoRequest>& requestQueue() { return Sdk().queue.requestQueue; }
    static std::vector<DataModels::OrvoRequest>& failedRequestQueue() { return Sdk().queue.failedRequestQueue; }
    static bool& processQueues() { return Sdk().queue.processQueues; }

    /// A request was queued (QA trace).
    static engine::Event<const DataModels::OrvoRequest&>& Queued() { return Sdk().queue.queued; }
    /// A record this run made has reached the file (QA trace: from here on no kill loses it).
    static engine::Event<const DataModels::OrvoRequest&>& Journaled() { return Sdk().queue.journaled; }
    /// The bridge answered a queued post: the request and the HTTP status (0: no answer).
    static engine::Event<const DataModels::OrvoRequest&, long>& Sent() { return Sdk().queue.sent; }

    /// A record made now: queued, and written to the file before it can be sent.
    static void AddToQueue(DataModels::OrvoRequest orvoRequest);
    static bool TryAddFailedRequest(DataModels::OrvoRequest orvoRequest);
    /// One pass: send one request (all of them when forced), then release the failed ones whose
    /// back-off has passed (they are sent by a later pass).
    static void ProcessQueues(bool force);
    static void ForceProcessQueue() { ProcessQueues(true); }
    static void SaveQueues();
    /// 1000 × 2^(tryCount mod 6) milliseconds (a negative count counts as its positive residue).
    static int32_t BackOffMilliseconds(int32_t tryCount);
    /// now − then in milliseconds: 0 for a time in the future, the largest value for one so far
    /// back that the difference does not fit.
    static int64_t MillisecondsSince(int64_t then, int64_t now);
    static void RebuildQueue();

    /// Something the journal holds changed.
    static void MarkChanged() { Sdk().queue.changed = true; }
    /// Writes the journal when a record was made since the last write, or when it changed and the
    /// last write is persistIntervalSeconds old.
    static void PersistIfDue();
    /// Writes the journal as it stands (a quit, after the answers it waited for).
    static void WriteNow();
    /// Every request the journal holds, in the order a save would write them.
    static std::vector<DataModels::OrvoRequest> Pending();

    /// The requests that still read in the text of a request file that does not read whole: every
    /// object that reads as a request (it has a body), and every request of a "queue" list that
    /// reads, at the top of the text or one level down.
    static std::vector<DataModels::OrvoRequest> SalvageRequests(std::string_view text);

    /// Requests dropped this run because kMaxKeptRequests were already kept.
    static size_t DroppedCount() { return Sdk().queue.dropped; }

private:
    static size_t KeptCount();
    /// Drops the oldest kept requests until `room` more fit under kMaxKeptRequests.
    static void MakeRoom(size_t room);
    static void Write(const std::vector<DataModels::OrvoRequest>& list, bool log);
    static void Enqueue(DataModels::OrvoRequest orvoRequest, bool made);
    /// Once per SDK (engine), before the file is first written or restored: what the last run
    /// left (every request that reads, also from a file that does not read whole) goes before the
    /// saved requests.
    static void ReadFileOnce();
};

} // namespace OrvoSDK
