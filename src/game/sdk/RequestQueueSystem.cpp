#include "game/sdk/RequestQueueSystem.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include <fmt/format.h>

#include "engine/base/Log.h"
#include "engine/scene/Component.h"
#include "game/sdk/OrvoLogger.h"
#include "game/sdk/OrvoNetwork.h"
#include "game/sdk/Utilities.h"
#include "game/sdk/bridge/OrvoController.h"

namespace OrvoSDK {
using DataModels::OrvoRequest;

size_t RequestQueueSystem::KeptCount() {
    const QueueState& q = Sdk().queue;
    return q.saved.size() + q.failedRequestQueue.size() + q.requestQueue.size();
}

void RequestQueueSystem::MakeRoom(size_t room) {
    QueueState& q = Sdk().queue;
    size_t over = KeptCount() + room > kMaxKeptRequests ? KeptCount() + room - kMaxKeptRequests : 0;
    if (over == 0) return;
    if (q.dropped == 0)
        engine::Log::Warning(fmt::format("(Orvo) {} unsent records are kept: the oldest are dropped from now on",
                                         kMaxKeptRequests));
    q.dropped += over;
    // oldest first: what the last save wrote, then the failed list, then the waiting queue
    auto drop = [&over](auto& list) {
        const size_t n = std::min(over, list.size());
        list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(n));
        over -= n;
    };
    drop(q.saved);
    drop(q.failedRequestQueue);
    drop(q.requestQueue);
    q.changed = true;
}

void RequestQueueSystem::AddToQueue(OrvoRequest orvoRequest) { Enqueue(std::move(orvoRequest), true); }

void RequestQueueSystem::Enqueue(OrvoRequest orvoRequest, bool made) {
    OrvoLogger::Log("Add To Queue " + OrvoRequest::NameOf(orvoRequest.requestType));
    MakeRoom(1);
    QueueState& q = Sdk().queue;
    q.queued.Invoke(orvoRequest);
    if (made) q.unjournaled.push_back(orvoRequest);
    q.requestQueue.push_back(std::move(orvoRequest));
    q.changed = true;
}

bool RequestQueueSystem::TryAddFailedRequest(OrvoRequest orvoRequest) {
    QueueState& q = Sdk().queue;
    if (static_cast<int>(q.failedRequestQueue.size()) >= MAX_FAILED_COUNT) {
        OrvoLogger::Log("Failed Queue size -> " + std::to_string(q.failedRequestQueue.size()));
        return false;
    }
    MakeRoom(1);
    q.failedRequestQueue.push_back(std::move(orvoRequest));
    q.changed = true;
    return true;
}

void RequestQueueSystem::ProcessQueues(bool force) {
    SdkState& sdk = Sdk();
    QueueState& q = sdk.queue;
    if (!sdk.orvo.init || !sdk.network.isOpenRequestSuccess || !(force || q.processQueues)) return;
    engine::Component* host = sdk.orvo.host.get();
    if (!host) return;
    // nothing leaves the device before it is in the file
    if (!q.requestQueue.empty() && !q.unjournaled.empty()) WriteNow();
    while (!q.requestQueue.empty()) {
        OrvoRequest next = std::move(q.requestQueue.front());
        q.requestQueue.pop_front();
        q.changed = true;
        host->StartRoutine(OrvoNetwork::Post(std::move(next)));
        if (!force) break;
    }
    int64_t now = Utilities::Timestamp();
    for (size_t i = q.failedRequestQueue.size(); i-- > 0;) {
        OrvoRequest& r = q.failedRequestQueue[i];
        // a last try in the future (the clock was set back) counts from now, so it is retried
        if (r.lastTryTS > now) r.lastTryTS = now;
        if (MillisecondsSince(r.lastTryTS, now) > BackOffMilliseconds(r.tryCount)) {
            OrvoRequest released = r;
            q.failedRequestQueue.erase(q.failedRequestQueue.begin() + static_cast<std::ptrdiff_t>(i));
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
    const QueueState& q = Sdk().queue;
    std::vector<OrvoRequest> out = q.saved;
    out.insert(out.end(), q.failedRequestQueue.begin(), q.failedRequestQueue.end());
    for (OrvoRequest& r : OrvoController::PendingRequests())
        out.push_back(std::move(r));
    out.insert(out.end(), q.requestQueue.begin(), q.requestQueue.end());
    return out;
}

void RequestQueueSystem::Write(const std::vector<OrvoRequest>& list, bool log) {
    QueueData data;
    data.queue = list;
    std::string text = ToJsonText(data);
    Utilities::SaveToFile(QUEUE_DATA_FILE, text);
    if (log) OrvoLogger::Log("QUEUE -> " + text);
    QueueState& q = Sdk().queue;
    q.changed = false;
    q.lastWrite = std::chrono::steady_clock::now();
    std::vector<OrvoRequest> written = std::move(q.unjournaled);
    q.unjournaled.clear();
    for (const OrvoRequest& r : written)
        q.journaled.Invoke(r);
}

void RequestQueueSystem::PersistIfDue() {
    const QueueState& q = Sdk().queue;
    if (!q.changed && q.unjournaled.empty()) return;
    const auto now = std::chrono::steady_clock::now();
    if (q.unjournaled.empty() && q.lastWrite &&
        now - *q.lastWrite < std::chrono::duration<double>(q.persistIntervalSeconds))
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
                if (c == '\\')
                    ++i;
                else if (c == '"')
                    inString = false;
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
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{') {
            if (depth <= 1 && close[i] != std::string_view::npos) {
                std::optional<nlohmann::json> j = engine::json::ParseObject(text.substr(i, close[i] - i + 1));
                bool used = false;
                if (j && j->contains("queue") && (*j)["queue"].is_array()) {
                    for (const nlohmann::json& e : (*j)["queue"])
                        take(e);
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
    QueueState& q = Sdk().queue;
    if (q.fileRead) return;
    q.fileRead = true;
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
    q.saved.insert(q.saved.begin(), std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
    MakeRoom(0);
    // records made before the first read of a run are written from now on
    q.changed = true;
}

void RequestQueueSystem::SaveQueues() {
    ReadFileOnce();
    QueueState& q = Sdk().queue;
    while (!q.requestQueue.empty()) {
        q.failedRequestQueue.push_back(std::move(q.requestQueue.front()));
        q.requestQueue.pop_front();
    }
    // the posts still on their way are written too: if the process ends before they arrive, the
    // next run sends them again
    Write(Pending(), true);
    q.saved.insert(q.saved.end(), q.failedRequestQueue.begin(), q.failedRequestQueue.end());
    q.failedRequestQueue.clear();
}

void RequestQueueSystem::RebuildQueue() {
    // The file is read once per SDK; later in the run, memory knows better than the file what
    // is still unanswered (the file may hold posts delivered since it was written).
    ReadFileOnce();
    QueueState& q = Sdk().queue;
    // What is still on its way (an unanswered post, a request in the queue) is not taken twice; a
    // failure reported after the last save is kept.
    std::unordered_set<std::string> taken;
    for (const OrvoRequest& r : OrvoController::PendingRequests())
        taken.insert(r.data);
    for (const OrvoRequest& r : q.requestQueue)
        taken.insert(r.data);
    std::vector<OrvoRequest> rebuilt;
    for (OrvoRequest& r : q.saved)
        if (taken.insert(r.data).second) rebuilt.push_back(std::move(r));
    for (OrvoRequest& r : q.failedRequestQueue)
        if (taken.insert(r.data).second) rebuilt.push_back(std::move(r));
    q.failedRequestQueue = std::move(rebuilt);
    q.saved.clear();
    for (auto& r : q.failedRequestQueue) {
        r.ReCreateUrl();
        r.tryCount = 0;
    }
}

} // namespace OrvoSDK
