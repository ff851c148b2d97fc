#include "game/sdk/RequestQueueSystem.h"

#include "game/sdk/Orvo.h"
#include "game/sdk/OrvoLogger.h"
#include "game/sdk/OrvoNetwork.h"
#include "game/sdk/Utilities.h"

namespace OrvoSDK {
using DataModels::OrvoRequest;

void QueueData::ReadJson(const nlohmann::json& j) { DataModels::ReadRecords(j, "queue", queue); }
void QueueData::WriteJson(engine::json::RecordWriter& w) const { DataModels::WriteRecords(w, "queue", queue); }

void RequestQueueSystem::AddToQueue(OrvoRequest orvoRequest) {
    OrvoLogger::Log("Add To Queue " + OrvoRequest::NameOf(orvoRequest.requestType));
    requestQueue.push_back(std::move(orvoRequest));
}

bool RequestQueueSystem::TryAddFailedRequest(OrvoRequest orvoRequest) {
    if (static_cast<int>(failedRequestQueue.size()) >= MAX_FAILED_COUNT) {
        OrvoLogger::Log("Failed Queue size -> " + std::to_string(failedRequestQueue.size()));
        return false;
    }
    failedRequestQueue.push_back(std::move(orvoRequest));
    return true;
}

void RequestQueueSystem::ProcessQueues(bool force) {
    if (!Orvo::IsInit() || !OrvoNetwork::isOpenRequestSuccess || !(force || processQueues)) return;
    Orvo* orvo = Orvo::Instance();
    if (!orvo) return;
    while (!requestQueue.empty()) {
        OrvoRequest next = std::move(requestQueue.front());
        requestQueue.pop_front();
        orvo->StartRoutine(OrvoNetwork::Post(std::move(next)));
        if (!force) break;
    }
    int64_t now = Utilities::Timestamp();
    for (size_t i = failedRequestQueue.size(); i-- > 0;) {
        const OrvoRequest& r = failedRequestQueue[i];
        auto backoff = static_cast<int32_t>(1000.0 * static_cast<double>(1 << (((r.tryCount % 6) + 6) % 6)));
        if (now - r.lastTryTS > backoff) {
            OrvoRequest released = r;
            failedRequestQueue.erase(failedRequestQueue.begin() + static_cast<std::ptrdiff_t>(i));
            AddToQueue(std::move(released));
        }
    }
}

void RequestQueueSystem::SaveQueues() {
    while (!requestQueue.empty()) {
        failedRequestQueue.push_back(std::move(requestQueue.front()));
        requestQueue.pop_front();
    }
    QueueData data;
    data.queue = failedRequestQueue;
    std::string text = ToJsonText(data);
    Utilities::SaveToFile(QUEUE_DATA_FILE, text);
    OrvoLogger::Log("QUEUE -> " + text);
    failedRequestQueue.clear();
}

void RequestQueueSystem::RebuildQueue() {
    if (!Utilities::IsFileExists(QUEUE_DATA_FILE)) return;
    std::optional<QueueData> data;
    if (!Utilities::TryJsonConvertByFileName(QUEUE_DATA_FILE, data) || !data) return;
    failedRequestQueue = data->queue;
    for (auto& r : failedRequestQueue) {
        r.ReCreateUrl();
        r.tryCount = 0;
    }
}

void RequestQueueSystem::Reset() {
    requestQueue.clear();
    failedRequestQueue.clear();
    processQueues = true;
}

} // namespace OrvoSDK
