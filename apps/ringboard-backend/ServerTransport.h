#pragma once
// How the backend's HTTP server meets its clients. A request reaches a worker thread only once it
// has arrived whole (headers and, when its length is given, its body): until then its connection
// waits in one polling thread, under a deadline for its headers and one for its body, so clients
// that send slowly hold no worker and cannot starve the others. Each address may keep a bounded
// number of connections open. An answer leaves in one send on a socket without Nagle's delay, and
// a connection is kept alive across many requests.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <httplib.h>

typedef struct ssl_ctx_st SSL_CTX;

namespace ringboard::backend {

struct TransportLimits {
    int headerTimeoutMs = 10000; // from a request's first byte to the end of its headers
    int bodyTimeoutMs = 30000;   // from the end of the headers to the end of the body
    int keepAliveMs = 5000;      // an idle kept-alive connection is closed after this
    int maxConnectionsPerAddress = 64;
    size_t maxHeaderBytes = 16 * 1024;
    size_t maxBodyBytes = 256 * 1024; // a longer body is not gathered: the worker refuses it unread
    int workers = 32;
    int maxRequestsPerConnection = 10000;
};

/// One answered request, as the request log shows it.
struct Exchange {
    std::string method, path;
    int status = 0;
    double milliseconds = 0; // from the request's first byte to the last byte of its answer
    std::string note;        // what the handler said of it (see NoteForRequestLog)
};

/// Adds a line to the log entry of the request the calling thread is serving; false (and nothing
/// kept) when the thread serves none.
bool NoteForRequestLog(const std::string& line);

/// An httplib server whose connections are served as the header says. Give it a TLS context to
/// speak HTTPS (it takes ownership).
class HttpTransport : public httplib::Server {
public:
    HttpTransport(TransportLimits limits, SSL_CTX* tls);
    ~HttpTransport() override;

    /// Called after each answer, on the worker that gave it.
    std::function<void(const Exchange&)> onExchange;
    /// Binds without SO_REUSEPORT, so that a port another process listens on is an error.
    bool BindExclusive(const std::string& host, int port, int& boundPort, std::string& error);
    /// Closes every connection and joins the polling thread and the workers; call after stop().
    void Shutdown();

private:
    struct Connection;
    class Intake;
    class ConnectionStream;

    bool process_and_close_socket(socket_t sock) override;
    void Serve(std::unique_ptr<Connection> c);

    TransportLimits limits_;
    SSL_CTX* tls_ = nullptr;
    std::unique_ptr<Intake> intake_;
    std::unique_ptr<httplib::ThreadPool> workers_;
    std::atomic<bool> shutDown_{false};
    std::mutex openMutex_;
    std::map<std::string, int> open_; // open connections by address
};

} // namespace ringboard::backend
