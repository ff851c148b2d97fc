#pragma once
// HTTP POST: a raw body, headers in the order given, the answer buffered in memory. Transfers run
// on a worker thread that the engine owns (libcurl's multi interface) and is joined when the engine
// goes; each completion reaches the main thread through the main-thread queue and finishes the task
// that Post returned, so a waiting sequence or task resumes on the main thread. TLS certificates
// and host names are always verified. A device may answer requests itself (the headless device's
// answer table), in which case nothing goes to the network.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/schedule/Task.h"

namespace engine {

/// How a transfer ended.
enum class HttpResult {
    InProgress = 0,
    /// The answer arrived with a status below 400.
    Success = 1,
    /// No answer: the host could not be resolved or reached, TLS failed, or a time-out ran out.
    ConnectionError = 2,
    /// The server answered with status 400 or above.
    ProtocolError = 3,
    /// An answer arrived but could not be taken in (too large, broken encoding).
    DataProcessingError = 4,
};
const char* ToString(HttpResult result);

struct HttpRequest {
    std::string url;
    /// Sent as is, byte for byte.
    std::string body;
    /// Sent in this order.
    std::vector<std::pair<std::string, std::string>> headers;
    /// Seconds to establish the connection (TLS included), 0 for none.
    double connectTimeoutSeconds = 10;
    /// Seconds for the whole transfer, 0 for none.
    double timeoutSeconds = 30;
};

struct HttpResponse {
    HttpResult result = HttpResult::InProgress;
    /// The HTTP status, 0 when no answer arrived.
    long status = 0;
    std::string body;
    /// What went wrong, empty on success.
    std::string error;
};

class Http final : public EngineModule {
public:
    /// Largest answer taken in; a longer one ends as a data-processing error.
    static constexpr size_t kMaxAnswerBytes = 8u << 20;

    Http();
    ~Http() override;

    /// Starts a POST on the current engine. The task finishes on the main thread, never inside
    /// this call.
    static Task<HttpResponse> Post(HttpRequest request);
    Task<HttpResponse> Start(HttpRequest request);

    /// Transfers started and not yet delivered to the main thread.
    int inFlight() const { return inFlight_; }
    /// A quit waits for the transfers in flight (their answers may be what it writes down).
    bool HoldsQuit() const override { return inFlight_ > 0; }
    /// inFlight() of the current engine's module, 0 without one.
    static int InFlight();

private:
    struct Worker;
    void Deliver(const std::shared_ptr<TaskCompletionSource<HttpResponse>>& done, HttpResponse response);

    std::unique_ptr<Worker> worker_; // started on the first transfer that goes to the network
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    int inFlight_ = 0;
};

} // namespace engine
