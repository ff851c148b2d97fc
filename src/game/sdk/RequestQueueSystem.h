#pragma once
// The request queue: one send per frame once the start-up handshake has succeeded, failed requests
// retried with a back-off, everything flushed at focus loss and saved to "ORVA_REQUEST_QUEUE" so the
// next focus gain (in this run or a later one) can try again.
#include <deque>
#include <vector>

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

    static inline std::deque<DataModels::OrvoRequest> requestQueue;
    static inline std::vector<DataModels::OrvoRequest> failedRequestQueue;
    static inline bool processQueues = true;

    static void AddToQueue(DataModels::OrvoRequest orvoRequest);
    static bool TryAddFailedRequest(DataModels::OrvoRequest orvoRequest);
    /// One pass: send one request (all of them when forced), then release the failed ones whose
    /// back-off has passed (they are sent by a later pass).
    static void ProcessQueues(bool force);
    static void ForceProcessQueue() { ProcessQueues(true); }
    static void SaveQueues();
    static void RebuildQueue();

    static void Reset();
};

} // namespace OrvoSDK
