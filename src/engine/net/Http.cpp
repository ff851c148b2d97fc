/*
 * Sends HTTP POST requests and completes a task for each answer on the main thread. Start offers
 * the request to the current engine's device first, then falls back to a libcurl worker thread
 * where the build has one, or to an immediate error where it does not. These routes share one
 * `deliver` function, which posts to the main thread, where Deliver lowers the in-flight count and
 * sets the result. The worker owns its transfers from Add until they finish or the worker stops,
 * and Http's destructor marks itself gone before joining it.
 */
#include "engine/net/Http.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#if RINGBOARD_HAS_CURL
#include <curl/curl.h>
#endif

#include "engine/base/Log.h"
#include "engine/device/Device.h"
#include "engine/schedule/MainThread.h"

namespace engine {

const char* ToString(HttpResult result) {
    switch (result) {
    case HttpResult::InProgress: return "InProgress";
    case HttpResult::Success: return "Success";
    case HttpResult::ConnectionError: return "ConnectionError";
    case HttpResult::ProtocolError: return "ProtocolError";
    case HttpResult::DataProcessingError: return "DataProcessingError";
    }
    return "Unknown";
}

#if RINGBOARD_HAS_CURL
namespace {

// libcurl's global setup has to come before its other calls, and call_once keeps it single when
// several workers are created in one process.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Rounds to the nearest millisecond: 0.0126 gives 12.6 + 0.5 = 13.1, cut to 13. Zero or a negative
// value gives 0, which libcurl reads as no overall limit, or as its default connect limit.
long Milliseconds(double seconds) { return seconds > 0 ? static_cast<long>(seconds * 1000.0 + 0.5) : 0; }

} // namespace

/// One transfer on the worker.
struct Transfer {
    HttpRequest request;
    std::function<void(HttpResponse)> done; // runs on the worker: posts to the main thread
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string answer;
    // Tells our own size abort from other write errors, as both reach Finish with the same code.
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

struct Http::Worker {
    // Guards `incoming` and `stop`, which other threads touch. The running transfers are local to
    // Run and need no lock.
    std::mutex mutex;
    std::deque<std::unique_ptr<Transfer>> incoming;
    bool stop = false;
    CURLM* multi = nullptr;
    std::thread thread;

    Worker() {
        GlobalInit();
        // Must exist before the thread starts, because Run uses it at once.
        multi = curl_multi_init();
        thread = std::thread([this] { Run(); });
    }
    ~Worker() {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        // Cuts short a poll that could otherwise wait up to a second. The handle may be cleaned up
        // only after the join, since the worker uses it until Run returns.
        curl_multi_wakeup(multi);
        thread.join();
        curl_multi_cleanup(multi);
    }

    void Add(std::unique_ptr<Transfer> t) {
        {
            std::lock_guard lock(mutex);
            incoming.push_back(std::move(t));
        }
        // Of the multi calls, waking is the one libcurl allows from another thread. A wakeup sent
        // while the worker is not polling makes its next poll return at once, so a transfer queued
        // just before the poll is not delayed.
        curl_multi_wakeup(multi);
    }

    static size_t Write(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t n = size * count;
        // Tested before appending, so the stored answer never exceeds the limit; a chunk that
        // would cross it is dropped whole.
        if (t->answer.size() + n > kMaxAnswerBytes) {
            t->tooLarge = true;
            return 0; // ends the transfer with a write error
        }
        t->answer.append(data, n);
        return n;
    }

    void Begin(Transfer& t) {
        t.easy = curl_easy_init();
        CURL* e = t.easy;
        curl_easy_setopt(e, CURLOPT_URL, t.request.url.c_str());
        // curl_easy_setopt is variadic and reads a long here, hence the L suffix on the numbers.
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.request.body.data());
        // The size is given explicitly so that a body may contain zero bytes. libcurl does not
        // copy the body, which is why the request lives in the Transfer.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.request.body.size()));
        for (auto& [name, value] : t.request.headers)
            t.headers = curl_slist_append(t.headers, (name + ": " + value).c_str());
        // no "Expect: 100-continue" round trip for larger bodies
        t.headers = curl_slist_append(t.headers, "Expect:");
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
        // A URL with another scheme fails the transfer and is reported as ConnectionError.
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        // Checks the certificate chain; the 2 on the next line also requires the certificate to
        // match the host name in the URL.
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        // Keeps libcurl from using signals for timeouts, which do not suit a process with several
        // threads.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        // A POST goes on a connection of its own. libcurl sends a request again by itself when a
        // reused connection closes before any answer, but the server may have read and acted on
        // the first one: whether to send again is the caller's decision, never the transport's.
        curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(t.request.connectTimeoutSeconds));
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, Milliseconds(t.request.timeoutSeconds));
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Worker::Write);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
        // Run reads this pointer back to get from a finished handle to its Transfer.
        curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
        curl_multi_add_handle(multi, e);
    }

    // An answer that arrived whole is judged by status: 404 gives ProtocolError with the body
    // kept, while 302 counts as Success because redirects are not followed. A failed transfer
    // returns no body, even if part of one had arrived.
    static HttpResponse Finish(Transfer& t, CURLcode code) {
        HttpResponse r;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
        if (code == CURLE_OK) {
            r.body = std::move(t.answer);
            if (r.status >= 400) {
                r.result = HttpResult::ProtocolError;
                r.error = "HTTP/1.1 " + std::to_string(r.status);
            } else {
                r.result = HttpResult::Success;
            }
            return r;
        }
        std::string text = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(code);
        // Has to be tested before the write error code, because the size abort arrives as that
        // same code and would lose its clearer message.
        if (t.tooLarge) {
            r.result = HttpResult::DataProcessingError;
            r.error = "answer larger than " + std::to_string(kMaxAnswerBytes) + " bytes";
        } else if (code == CURLE_WRITE_ERROR || code == CURLE_BAD_CONTENT_ENCODING) {
            r.result = HttpResult::DataProcessingError;
            r.error = text;
        } else {
            r.result = HttpResult::ConnectionError;
            r.error = text;
        }
        return r;
    }

    // Call only after the handle has left the multi handle; the header list must last as long as
    // the transfer can use it.
    static void Release(Transfer& t) {
        curl_slist_free_all(t.headers);
        curl_easy_cleanup(t.easy);
    }

    // Each round takes in new transfers, lets libcurl do what it can without blocking, hands out
    // finished answers and then sleeps until there is activity, a wakeup or one second has passed.
    void Run() {
        std::vector<std::unique_ptr<Transfer>> running;
        for (;;) {
            {
                std::lock_guard lock(mutex);
                if (stop) break;
                while (!incoming.empty()) {
                    running.push_back(std::move(incoming.front()));
                    incoming.pop_front();
                    Begin(*running.back());
                }
            }
            int still = 0;
            curl_multi_perform(multi, &still);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                Transfer* t = nullptr;
                curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
                // Copied now because removing the handle on the next line invalidates msg.
                CURLcode code = msg->data.result;
                curl_multi_remove_handle(multi, msg->easy_handle);
                HttpResponse response = Finish(*t, code);
                t->done(std::move(response));
                Release(*t);
                // Destroys the Transfer, so this comes last; the response already owns its data.
                std::erase_if(running, [t](const std::unique_ptr<Transfer>& p) { return p.get() == t; });
            }
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        // the engine is going: transfers still running are dropped unanswered
        for (auto& t : running) {
            curl_multi_remove_handle(multi, t->easy);
            Release(*t);
        }
        // Transfers still queued never reached Begin and have no libcurl handles to release, so
        // clearing the queue is enough.
        std::lock_guard lock(mutex);
        incoming.clear();
    }
};

#else
// Without libcurl every transfer goes through the device's own transport (Device::SendHttp).
struct Http::Worker {};
#endif

Http::Http() = default;

// The flag is cleared before the join, so completions the worker posts while it is stopping find
// it false and do not touch this object.
Http::~Http() {
    *alive_ = false;
    worker_.reset(); // joins the worker
}

void Http::Deliver(const std::shared_ptr<TaskCompletionSource<HttpResponse>>& done, HttpResponse response) {
    // Lowered before the result is set, so code that the result sets going no longer counts this
    // transfer.
    --inFlight_;
    done->SetResult(std::move(response));
}

Task<HttpResponse> Http::Start(HttpRequest request) {
    auto done = std::make_shared<TaskCompletionSource<HttpResponse>>();
    Task<HttpResponse> task = done->GetTask();
    ++inFlight_;
    // A weak pointer lets the posted completion test whether this Http still exists before using
    // `this`.
    std::weak_ptr<bool> alive = alive_;
    // the answer comes back on a worker thread, which has no engine of its own
    const uint64_t generation = MainThread::Generation();
    auto deliver = [this, alive, done, generation](HttpResponse response) {
        MainThread::Post(generation, [this, alive, done, response = std::move(response)]() mutable {
            // a completion of an engine that has gone is dropped
            if (auto a = alive.lock(); a && *a) Deliver(done, std::move(response));
        });
    };
    HttpResponse answer;
    if (Engine::HasCurrent() && Engine::Current().device().AnswerHttp(request, answer)) {
        // An answer the device has ready takes the same route through MainThread::Post as one from
        // the network.
        deliver(std::move(answer));
        return task;
    }
    // On true the device takes over the duty to call `deliver`, once. On false it must not call
    // it, because the request goes on to the next route and would be completed twice.
    if (Engine::HasCurrent() && Engine::Current().device().SendHttp(request, deliver)) return task;
#if RINGBOARD_HAS_CURL
    // The thread is created with the first transfer that needs it, so a device that handles its
    // own requests never starts one.
    if (!worker_) worker_ = std::make_unique<Worker>();
    auto t = std::make_unique<Transfer>();
    t->request = std::move(request);
    t->done = std::move(deliver);
    worker_->Add(std::move(t));
#else
    HttpResponse none;
    none.result = HttpResult::ConnectionError;
    none.error = "this platform has no HTTP transport";
    deliver(std::move(none));
#endif
    return task;
}

// Needs a current engine and does not check for one, unlike InFlight, which returns 0 without an
// engine or without an Http module.
Task<HttpResponse> Http::Post(HttpRequest request) {
    return Engine::Current().Module<Http>().Start(std::move(request));
}

int Http::InFlight() {
    if (!Engine::HasCurrent()) return 0;
    Http* http = Engine::Current().FindModule<Http>();
    return http ? http->inFlight() : 0;
}

} // namespace engine
