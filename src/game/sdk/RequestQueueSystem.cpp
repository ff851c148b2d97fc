/*
 * Keeps unsent records in memory and in a file so that they can be posted in a later run. New
 * records enter requestQueue, ProcessQueues starts their posts, and failures wait in
 * failedRequestQueue until they are due to re-enter requestQueue. SaveQueues writes everything and
 * parks the records in saved_, which ProcessQueues does not send from; RebuildQueue brings them
 * back. changed_ marks what PersistIfDue still has to write.
 */
#include "game/sdk/RequestQueueSystem.h"

#include <algorithm>
#include <unordered_set>

#include <fmt/format.h>

#include "game/sdk/Orvo.h"
#include "game/sdk/OrvoLogger.h"
#include "game/sdk/OrvoNetwork.h"
#include "game/sdk/Utilities.h"
#include "game/sdk/bridge/OrvoController.h"

namespace OrvoSDK {
using DataModels::OrvoRequest;

void QueueData::ReadJson(const nlohmann::json& j) { DataModels::ReadRecords(j, "queue", queue); }
void QueueData::WriteJson(engine::json::RecordWriter& w) const { DataModels::WriteRecords(w, "queue", queue); }

// Posts already on their way are held by OrvoController and do not count towards the limit.
size_t RequestQueueSystem::KeptCount() { return saved_.size() + failedRequestQueue.size() + requestQueue.size(); }

void RequestQueueSystem::MakeRoom(size_t room) {
    // Compared before subtracting because size_t cannot go below zero. With a limit of 100, 100
    // records kept and room for 1 wanted, over is 1.
    size_t over = KeptCount() + room > kMaxKeptRequests ? KeptCount() + room - kMaxKeptRequests : 0;
    if (over == 0) return;
    // dropped_ is still 0 only at the first loss, so the warning appears once until Reset.
    if (dropped_ == 0)
        engine::Log::Warning(fmt::format("(Orvo) {} unsent records are kept: the oldest are dropped from now on",
                                         kMaxKeptRequests));
    dropped_ += over;
    // oldest first: what the last save wrote, then the failed list, then the waiting queue
    auto drop = [&over](auto& list) {
        // Each list gives what it can and passes the rest on: with over at 5, 3 saved and 10
        // failed records, all 3 saved and the 2 oldest failed ones go.
        const size_t n = std::min(over, list.size());
        list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(n));
        over -= n;
    };
    drop(saved_);
    drop(failedRequestQueue);
    drop(requestQueue);
    changed_ = true;
}

void RequestQueueSystem::AddToQueue(OrvoRequest orvoRequest) {
    OrvoLogger::Log("Add To Queue " + OrvoRequest::NameOf(orvoRequest.requestType));
    MakeRoom(1);
    // Must precede the move below, which would leave listeners with a moved-from request.
    Queued.Invoke(orvoRequest);
    requestQueue.push_back(std::move(orvoRequest));
    changed_ = true;
}

bool RequestQueueSystem::TryAddFailedRequest(OrvoRequest orvoRequest) {
    // A full list refuses the request, and the return value is how the caller learns that it was
    // not kept.
    if (static_cast<int>(failedRequestQueue.size()) >= MAX_FAILED_COUNT) {
        OrvoLogger::Log("Failed Queue size -> " + std::to_string(failedRequestQueue.size()));
        return false;
    }
    MakeRoom(1);
    failedRequestQueue.push_back(std::move(orvoRequest));
    changed_ = true;
    return true;
}

void RequestQueueSystem::ProcessQueues(bool force) {
    if (!Orvo::IsInit() || !OrvoNetwork::isOpenRequestSuccess || !(force || processQueues)) return;
    Orvo* orvo = Orvo::Instance();
    if (!orvo) return;
    while (!requestQueue.empty()) {
        OrvoRequest next = std::move(requestQueue.front());
        requestQueue.pop_front();
        changed_ = true;
        orvo->StartRoutine(OrvoNetwork::Post(std::move(next)));
        // An ordinary call starts at most one post; a forced one empties the queue.
        if (!force) break;
    }
    int64_t now = Utilities::Timestamp();
    // Runs backwards because erasing shifts only the entries behind i, which have been visited.
    // Released requests join requestQueue after the loop above, so they are posted by a later call
    // at the earliest.
    for (size_t i = failedRequestQueue.size(); i-- > 0;) {
        const OrvoRequest& r = failedRequestQueue[i];
        // The double remainder keeps the shift within 0 to 5 even for a negative count. A tryCount
        // of 0 waits 1000, 3 waits 8000, 5 waits 32000, and 6 starts again at 1000.
        auto backoff = static_cast<int32_t>(1000.0 * static_cast<double>(1 << (((r.tryCount % 6) + 6) % 6)));
        if (now - r.lastTryTS > backoff) {
            // A copy, because r refers into the list and the erase below invalidates it.
            OrvoRequest released = r;
            failedRequestQueue.erase(failedRequestQueue.begin() + static_cast<std::ptrdiff_t>(i));
            AddToQueue(std::move(released));
        }
    }
}

// Gathers what a save must contain, including saved_ and the posts on their way, since each write
// replaces the file's content and would otherwise lose them.
std::vector<OrvoRequest> RequestQueueSystem::Pending() {
    std::vector<OrvoRequest> out = saved_;
    out.insert(out.end(), failedRequestQueue.begin(), failedRequestQueue.end());
    for (OrvoRequest& r : OrvoController::PendingRequests()) out.push_back(std::move(r));
    out.insert(out.end(), requestQueue.begin(), requestQueue.end());
    return out;
}

void RequestQueueSystem::Write(const std::vector<OrvoRequest>& list, bool log) {
    QueueData data;
    data.queue = list;
    std::string text = ToJsonText(data);
    Utilities::SaveToFile(QUEUE_DATA_FILE, text);
    if (log) OrvoLogger::Log("QUEUE -> " + text);
    changed_ = false;
    lastWrite_ = std::chrono::steady_clock::now();
}

void RequestQueueSystem::PersistIfDue() {
    // Until RebuildQueue has read the file, a write would overwrite the records left by the
    // previous run.
    if (!changed_ || !fileRead_) return;
    const auto now = std::chrono::steady_clock::now();
    // With no write so far lastWrite_ is empty and the first one happens at once. The steady clock
    // keeps the interval independent of changes to the system time.
    if (lastWrite_ && now - *lastWrite_ < std::chrono::duration<double>(persistIntervalSeconds)) return;
    Write(Pending(), false);
}

void RequestQueueSystem::SaveQueues() {
    while (!requestQueue.empty()) {
        // Goes straight into the list, past the MAX_FAILED_COUNT test, so that no waiting request
        // is refused during a save.
        failedRequestQueue.push_back(std::move(requestQueue.front()));
        requestQueue.pop_front();
    }
    // the posts still on their way are written too: if the process ends before they arrive, the
    // next run sends them again
    Write(Pending(), true);
    // Parked here, the records stay part of later writes but are not posted until RebuildQueue
    // takes them back.
    saved_.insert(saved_.end(), failedRequestQueue.begin(), failedRequestQueue.end());
    failedRequestQueue.clear();
}

void RequestQueueSystem::RebuildQueue() {
    const bool firstRead = !fileRead_;
    fileRead_ = true;
    std::vector<OrvoRequest> list;
    if (Utilities::IsFileExists(QUEUE_DATA_FILE)) {
        std::optional<QueueData> data;
        if (Utilities::TryJsonConvertByFileName(QUEUE_DATA_FILE, data) && data) list = std::move(data->queue);
    }
    // What the file holds that is still on its way (an unanswered post, a request in the queue)
    // is not taken twice; a failure reported after the last save, not yet written, is kept.
    std::unordered_set<std::string> taken;
    // Records are matched by their data text, and the first copy seen wins. With A on its way, A
    // and B in the file, B in saved_ and C failed, the rebuilt list is B, C.
    for (const OrvoRequest& r : OrvoController::PendingRequests()) taken.insert(r.data);
    for (const OrvoRequest& r : requestQueue) taken.insert(r.data);
    std::vector<OrvoRequest> rebuilt;
    for (OrvoRequest& r : list)
        if (taken.insert(r.data).second) rebuilt.push_back(std::move(r));
    for (const OrvoRequest& r : saved_)
        if (taken.insert(r.data).second) rebuilt.push_back(r);
    for (OrvoRequest& r : failedRequestQueue)
        if (taken.insert(r.data).second) rebuilt.push_back(std::move(r));
    failedRequestQueue = std::move(rebuilt);
    saved_.clear();
    // Asks for no extra room; it only trims the merged lists to the limit.
    MakeRoom(0);
    for (auto& r : failedRequestQueue) {
        r.ReCreateUrl();
        // Returns to the shortest wait, 1000, still counted from the unchanged lastTryTS.
        r.tryCount = 0;
    }
    // records made before the first read of a run are written from now on
    if (firstRead) changed_ = true;
}

// Clears the memory state and leaves the file alone. With fileRead_ false again, PersistIfDue
// cannot overwrite that file before the next RebuildQueue.
void RequestQueueSystem::Reset() {
    requestQueue.clear();
    failedRequestQueue.clear();
    saved_.clear();
    processQueues = true;
    changed_ = false;
    fileRead_ = false;
    dropped_ = 0;
    lastWrite_.reset();
    persistIntervalSeconds = kPersistIntervalSeconds;
}

} // namespace OrvoSDK
