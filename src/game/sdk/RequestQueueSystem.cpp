#include "game/sdk/RequestQueueSystem.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include <fmt/format.h>

#include "game/sdk/Orvo.h"
#include "game/sdk/OrvoLogger.h"
#include "game/sdk/OrvoNetwork.h"
#include "game/sdk/Utilities.h"
#include "game/sdk/bridge/OrvoController.h"

namespace OrvoSDK {
using DataModels::OrvoRequest;

size_t RequestQueueSystem::KeptCount() { return saved_.size() + failedRequestQueue.size() + requestQueue.size(); }

void RequestQueueSystem::MakeRoom(size_t room) {
    size_t over = KeptCount() + room > kMaxKeptRequests ? KeptCount() + room - kMaxKeptRequests : 0;
    if (over == 0) return;
    if (dropped_ == 0)
        engine::Log::Warning(fmt::format("(Orvo) {} unsent records are kept: the oldest are dropped from now on",
                                         kMaxKeptRequests));
    dropped_ += over;
    // oldest first: what the last save wrote, then the failed list, then the waiting queue
    auto drop = [&over](auto& list) {
        const size_t n = std::min(over, list.size());
        list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(n));
        over -= n;
    };
    drop(saved_);
    drop(failedRequestQueue);
    drop(requestQueue);
    changed_ = true;
}

void RequestQueueSystem::AddToQueue(OrvoRequest orvoRequest) { Enqueue(std::move(orvoRequest), true); }

void RequestQueueSystem::Enqueue(OrvoRequest orvoRequest, bool made) {
    OrvoLogger::Log("Add To Queue " + OrvoRequest::NameOf(orvoRequest.requestType));
    MakeRoom(1);
    Queued.Invoke(orvoRequest);
    if (made) unjournaled_.push_back(orvoRequest);
    requestQueue.push_back(std::move(orvoRequest));
    changed_ = true;
}

bool RequestQueueSystem::TryAddFailedRequest(OrvoRequest orvoRequest) {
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
    // nothing leaves the device before it is in the file
    if (!requestQueue.empty() && !unjournaled_.empty()) WriteNow();
    while (!requestQueue.empty()) {
        OrvoRequest next = std::move(requestQueue.front());
        requestQueue.pop_front();
        changed_ = true;
        orvo->StartRoutine(OrvoNetwork::Post(std::move(next)));
        if (!force) break;
    }
    int64_t now = Utilities::Timestamp();
    for (size_t i = failedRequestQueue.size(); i-- > 0;) {
        OrvoRequest& r = failedRequestQueue[i];
        // a last try in the future (the clock was set back) counts from now, so it is retried
        if (r.lastTryTS > now) r.lastTryTS = now;
        if (MillisecondsSince(r.lastTryTS, now) > BackOffMilliseconds(r.tryCount)) {
            OrvoRequest released = r;
            failedRequestQueue.erase(failedRequestQueue.begin() + static_cast<std::ptrdiff_t>(i));
            Enqueue(std::move(released), false);
        }
    }
}

int32_t RequestQueueSystem::BackOffMilliseconds(int32_t tryCount) {
    return 1000 * (1 << (((tryCount % 6) + 6) % 6));
}

int64_t RequestQueueSystem::MillisecondsSince(int64_t then, int64_t now) {
    if (then >= now) return 0;
    int64_t elapsed = 0;
    // a stored time far in the past (INT64_MIN) is long ago, not an overflow
    if (__builtin_sub_overflow(now, then, &elapsed)) return std::numeric_limits<int64_t>::max();
    return elapsed;
}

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
    std::vector<OrvoRequest> written = std::move(unjournaled_);
    unjournaled_.clear();
    for (const OrvoRequest& r : written) Journaled.Invoke(r);
}

void RequestQueueSystem::PersistIfDue() {
    if (!changed_ && unjournaled_.empty()) return;
    const auto now = std::chrono::steady_clock::now();
    if (unjournaled_.empty() && lastWrite_ &&
        now - *lastWrite_ < std::chrono::duration<double>(persistIntervalSeconds))
        return;
    WriteNow();
}

void RequestQueueSystem::WriteNow() {
    ReadFileOnce();
    Write(Pending(), false);
}

std::vector<OrvoRequest> RequestQueueSystem::SalvageRequests(std::string_view text) {
    // Where each brace that opens at depth 0 or 1 closes, strings and their escapes respected
    // (a request's body is a string, so its own braces never count).
    std::vector<size_t> close(text.size(), std::string_view::npos);
    {
        std::vector<size_t> open;
        bool inString = false;
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (inString) {
                if (c == '\\') ++i;
                else if (c == '"') inString = false;
            } else if (c == '"') {
                inString = true;
            } else if (c == '{') {
                open.push_back(i);
            } else if (c == '}' && !open.empty()) {
                close[open.back()] = i;
                open.pop_back();
            }
        }
    }
    std::vector<OrvoRequest> out;
    auto take = [&out](const nlohmann::json& j) {
        if (!j.is_object() || !j.contains("data") || !j["data"].is_string()) return false;
        OrvoRequest r;
        r.ReadJson(j);
        if (r.data.empty()) return false;
        out.push_back(std::move(r));
        return true;
    };
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{') {
            if (depth <= 1 && close[i] != std::string_view::npos) {
                std::optional<nlohmann::json> j = engine::json::ParseObject(text.substr(i, close[i] - i + 1));
                bool used = false;
                if (j && j->contains("queue") && (*j)["queue"].is_array()) {
                    for (const nlohmann::json& e : (*j)["queue"]) take(e);
                    used = true;
                } else if (j) {
                    used = take(*j);
                }
                if (used) {
                    i = close[i];
                    continue;
                }
            }
            ++depth;
        } else if (c == '}' && depth > 0) {
            --depth;
        }
    }
    return out;
}

void RequestQueueSystem::ReadFileOnce() {
    if (fileRead_) return;
    fileRead_ = true;
    std::vector<OrvoRequest> list;
    if (Utilities::IsFileExists(QUEUE_DATA_FILE)) {
        std::optional<QueueData> data;
        if (Utilities::TryJsonConvertByFileName(QUEUE_DATA_FILE, data) && data) {
            list = std::move(data->queue);
        } else if (std::optional<std::string> text = Utilities::ReadFromFile(QUEUE_DATA_FILE)) {
            // a file that does not read whole (cut short, a broken byte): every request in it that
            // still reads is kept; the whole file was copied aside first
            list = SalvageRequests(*text);
            engine::Log::Warning(fmt::format("(Orvo) the stored file {} does not read whole: {} requests read from it "
                                             "are kept",
                                             QUEUE_DATA_FILE, list.size()));
        }
    }
    saved_.insert(saved_.begin(), std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
    MakeRoom(0);
    // records made before the first read of a run are written from now on
    changed_ = true;
}

void RequestQueueSystem::SaveQueues() {
    ReadFileOnce();
    while (!requestQueue.empty()) {
        failedRequestQueue.push_back(std::move(requestQueue.front()));
        requestQueue.pop_front();
    }
    // the posts still on their way are written too: if the process ends before they arrive, the
    // next run sends them again
    Write(Pending(), true);
    saved_.insert(saved_.end(), failedRequestQueue.begin(), failedRequestQueue.end());
    failedRequestQueue.clear();
}

void RequestQueueSystem::RebuildQueue() {
    // The file is read once per process; later in the run, memory knows better than the file what
    // is still unanswered (the file may hold posts delivered since it was written).
    ReadFileOnce();
    // What is still on its way (an unanswered post, a request in the queue) is not taken twice; a
    // failure reported after the last save is kept.
    std::unordered_set<std::string> taken;
    for (const OrvoRequest& r : OrvoController::PendingRequests()) taken.insert(r.data);
    for (const OrvoRequest& r : requestQueue) taken.insert(r.data);
    std::vector<OrvoRequest> rebuilt;
    for (OrvoRequest& r : saved_)
        if (taken.insert(r.data).second) rebuilt.push_back(std::move(r));
    for (OrvoRequest& r : failedRequestQueue)
        if (taken.insert(r.data).second) rebuilt.push_back(std::move(r));
    failedRequestQueue = std::move(rebuilt);
    saved_.clear();
    for (auto& r : failedRequestQueue) {
        r.ReCreateUrl();
        r.tryCount = 0;
    }
}

void RequestQueueSystem::Reset() {
    requestQueue.clear();
    failedRequestQueue.clear();
    saved_.clear();
    processQueues = true;
    changed_ = false;
    fileRead_ = false;
    unjournaled_.clear();
    dropped_ = 0;
    lastWrite_.reset();
    persistIntervalSeconds = kPersistIntervalSeconds;
}

} // namespace OrvoSDK
