#include "ServerTransport.h"

// The backend's transport: requests reach a worker whole; slow clients wait in one polling thread.
//
// Index:
//   addresses, heads and short answers .... SocketAddress, ReadHead, ShortAnswer, NoteForRequestLog
//   one connection ........................ Connection, Receive, SendAll, Ready
//   the stream a worker reads ............. ConnectionStream, Flush, Fill
//   the polling thread .................... Intake, Add, Handshake, Step, Run
//   the server ............................ HttpTransport, BindExclusive, Shutdown, Serve

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ringboard::backend {

namespace {

using Clock = std::chrono::steady_clock;

thread_local Exchange* tExchange = nullptr;

/// The address and port of a socket's end, as `get` (getpeername or getsockname) names it; empty
/// when it cannot be read.
std::string SocketAddress(int fd, int& port, int (*get)(int, sockaddr*, socklen_t*)) {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    port = 0;
    if (get(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return {};
    char text[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET) {
        auto* a = reinterpret_cast<sockaddr_in*>(&addr);
        inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
        port = ntohs(a->sin_port);
    } else if (addr.ss_family == AF_INET6) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&addr);
        inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
        port = ntohs(a->sin6_port);
    }
    return text;
}

std::string PeerAddress(int fd, int& port) { return SocketAddress(fd, port, getpeername); }
std::string LocalAddress(int fd, int& port) { return SocketAddress(fd, port, getsockname); }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// What the head of a request says of its body.
struct Head {
    bool lengthKnown = true; // false: chunked, or a body announced by "Expect: 100-continue"
    size_t length = 0;
};

Head ReadHead(std::string_view head) {
    Head h;
    size_t lineStart = head.find("\r\n");
    while (lineStart != std::string_view::npos && lineStart + 2 < head.size()) {
        size_t from = lineStart + 2;
        size_t end = head.find("\r\n", from);
        std::string_view line = head.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
        lineStart = end;
        size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view name = line.substr(0, colon), value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
            value.remove_suffix(1);
        if (EqualsIgnoringCase(name, "Content-Length")) {
            // at most 12 digits (a length far beyond any limit); one that does not read is left
            // to the worker, which refuses it
            bool digits = !value.empty() && value.size() <= 12 &&
                          std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
            if (!digits) {
                h.lengthKnown = false;
                continue;
            }
            h.length = 0;
            for (char c : value)
                h.length = h.length * 10 + static_cast<size_t>(c - '0');
        } else if (EqualsIgnoringCase(name, "Transfer-Encoding") ||
                   (EqualsIgnoringCase(name, "Expect") && EqualsIgnoringCase(value, "100-continue"))) {
            h.lengthKnown = false;
        }
    }
    return h;
}

void SetNonBlocking(int fd) {
    int flags = fcntl(fd, F_GETFL, 0);
    if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

int MillisecondsUntil(Clock::time_point t) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now()).count();
    return static_cast<int>(std::clamp<int64_t>(ms, 0, 100)); // short slices: a stop is seen soon
}

std::string ShortAnswer(int status, const char* reason, const char* text) {
    std::string body = std::string(text) + "\n";
    return "HTTP/1.1 " + std::to_string(status) + " " + reason +
           "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

bool NoteForRequestLog(const std::string& line) {
    if (!tExchange) return false;
    if (!tExchange->note.empty()) tExchange->note += "; ";
    tExchange->note += line;
    return true;
}

// ---------------------------------------------------------------- one connection

struct HttpTransport::Connection {
    enum class Phase { Handshake, Idle, Head, Body };

    int fd = -1;
    SSL* ssl = nullptr;
    std::string address;
    int port = 0;
    Phase phase = Phase::Idle;
    Clock::time_point deadline;
    Clock::time_point firstByte;
    std::string in;         // received and not yet served
    size_t scanned = 0;     // bytes of `in` searched for the end of the headers
    size_t needed = 0;      // bytes of `in` that make the request whole
    bool wantWrite = false; // TLS waits for the socket to take bytes
    bool tooLarge = false;  // the body announced is beyond the limit
    int served = 0;
    std::function<void(Connection&)> onClose;

    ~Connection() {
        if (ssl) {
            SSL_shutdown(ssl);
            SSL_free(ssl);
        }
        if (fd >= 0) ::close(fd);
        if (onClose) onClose(*this);
    }

    // Receives what the socket holds now. False when the peer closed or failed.
    bool Receive() {
        char buffer[16 * 1024];
        for (;;) {
            if (ssl) {
                ERR_clear_error(); // SSL_get_error reads the thread's queue
                int n = SSL_read(ssl, buffer, sizeof buffer);
                if (n > 0) {
                    in.append(buffer, static_cast<size_t>(n));
                    continue;
                }
                int e = SSL_get_error(ssl, n);
                wantWrite = e == SSL_ERROR_WANT_WRITE;
                return e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE;
            }
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                in.append(buffer, static_cast<size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
    }

    // Writes all of `data` before `until`; false when it could not.
    bool SendAll(std::string_view data, Clock::time_point until, const std::atomic<bool>& stop) {
        while (!data.empty()) {
            ssize_t n;
            short waitFor = POLLOUT;
            if (ssl) {
                ERR_clear_error();
                int w = SSL_write(ssl, data.data(), static_cast<int>(std::min<size_t>(data.size(), 1 << 30)));
                if (w > 0)
                    n = w;
                else {
                    int e = SSL_get_error(ssl, w);
                    if (e == SSL_ERROR_WANT_READ)
                        waitFor = POLLIN;
                    else if (e != SSL_ERROR_WANT_WRITE)
                        return false;
                    n = -1;
                    errno = EAGAIN;
                }
            } else {
                n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
            }
            if (n > 0) {
                data.remove_prefix(static_cast<size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
            if (stop || Clock::now() >= until) return false;
            pollfd p{fd, waitFor, 0};
            ::poll(&p, 1, MillisecondsUntil(until));
        }
        return true;
    }

    // Advances the phase with what arrived. True when the request is whole (or whole enough for a
    // worker: its headers, when its body's length is not given).
    bool Ready(const TransportLimits& limits, Clock::time_point now) {
        if (in.empty()) return false;
        if (phase == Phase::Idle || phase == Phase::Handshake) {
            phase = Phase::Head;
            firstByte = now;
            deadline = now + std::chrono::milliseconds(limits.headerTimeoutMs);
            scanned = 0;
        }
        if (phase == Phase::Head) {
            size_t from = scanned >= 3 ? scanned - 3 : 0;
            size_t end = in.find("\r\n\r\n", from);
            if (end == std::string::npos) {
                scanned = in.size();
                return false;
            }
            size_t headerEnd = end + 4;
            Head head = ReadHead(std::string_view(in).substr(0, end + 2));
            if (!head.lengthKnown) return true;
            if (head.length > limits.maxBodyBytes) {
                tooLarge = true; // refused before a byte of it is taken
                return false;
            }
            needed = headerEnd + head.length;
            phase = Phase::Body;
            deadline = now + std::chrono::milliseconds(limits.bodyTimeoutMs);
        }
        return in.size() >= needed;
    }

    bool HeadTooLarge(const TransportLimits& limits) const {
        return phase == Phase::Head && in.size() > limits.maxHeaderBytes;
    }
};

// ---------------------------------------------------------------- the stream a worker reads

// Reads the request from what the connection received, then from its socket until the request's
// deadline; gathers the answer and sends it in one piece.
class HttpTransport::ConnectionStream : public httplib::Stream {
public:
    ConnectionStream(Connection& c, Clock::time_point deadline, const std::atomic<bool>& stop)
        : c_(c), deadline_(deadline), stop_(stop) {}

    bool is_readable() const override { return position_ < c_.in.size(); }
    bool is_writable() const override { return !failed_; }

    ssize_t read(char* ptr, size_t size) override {
        if (position_ >= c_.in.size() && !Fill()) return timedOut_ ? -1 : 0;
        size_t n = std::min(size, c_.in.size() - position_);
        std::memcpy(ptr, c_.in.data() + position_, n);
        position_ += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (failed_ || timedOut_) return -1;
        out_.append(ptr, size);
        if (out_.size() >= 64 * 1024 && !Flush()) return -1;
        return static_cast<ssize_t>(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = c_.address;
        port = c_.port;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override { ip = LocalAddress(c_.fd, port); }
    socket_t socket() const override { return c_.fd; }

    bool Flush() {
        if (out_.empty()) return !failed_;
        auto until = Clock::now() + std::chrono::seconds(30);
        if (!c_.SendAll(out_, until, stop_)) failed_ = true;
        out_.clear();
        return !failed_;
    }
    /// Puts `answer` in place of the one gathered so far (a request that ran out of time gets
    /// another).
    void Replace(std::string answer) { out_ = std::move(answer); }
    /// Drops what the request read from the connection's buffer: what is left is the next one.
    void Consume() {
        c_.in.erase(0, position_);
        position_ = 0;
    }
    bool timedOut() const { return timedOut_; }
    bool failed() const { return failed_; }

private:
    // Waits for more bytes of the request; false at its deadline, a stop, the peer's end or an error.
    bool Fill() {
        // an interim answer ("100 Continue") must leave before the body can come
        if (!Flush()) return false;
        for (;;) {
            size_t before = c_.in.size();
            if (!c_.Receive()) return c_.in.size() > before;
            if (c_.in.size() > before) return true;
            if (stop_) return false;
            if (Clock::now() >= deadline_) {
                timedOut_ = true;
                return false;
            }
            pollfd p{c_.fd, static_cast<short>(c_.wantWrite ? POLLOUT : POLLIN), 0};
            ::poll(&p, 1, MillisecondsUntil(deadline_));
        }
    }

    Connection& c_;
    Clock::time_point deadline_;
    const std::atomic<bool>& stop_;
    size_t position_ = 0;
    std::string out_;
    bool timedOut_ = false, failed_ = false;
};

// ---------------------------------------------------------------- the polling thread

class HttpTransport::Intake {
public:
    Intake(TransportLimits limits, std::function<void(std::unique_ptr<Connection>)> ready,
           std::function<void(const Connection&, int, const char*)> refused)
        : limits_(limits), ready_(std::move(ready)), refused_(std::move(refused)) {
        wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        thread_ = std::thread([this] { Run(); });
    }
    ~Intake() { Stop(); }

    void Stop() {
        {
            std::lock_guard lock(mutex_);
            if (stopped_) return;
            stopped_ = true;
        }
        Wake();
        if (thread_.joinable()) thread_.join();
        incoming_.clear();
        waiting_.clear();
        if (wake_ >= 0) ::close(wake_);
        wake_ = -1;
    }

    /// Takes a new or a served connection; closes it when the intake has stopped.
    void Add(std::unique_ptr<Connection> c) {
        {
            std::lock_guard lock(mutex_);
            if (stopped_) return; // the connection closes here
            incoming_.push_back(std::move(c));
        }
        Wake();
    }

private:
    void Wake() {
        uint64_t one = 1;
        if (wake_ >= 0) (void)!::write(wake_, &one, sizeof one);
    }

    // Steps a TLS handshake; false when it failed.
    static bool Handshake(Connection& c) {
        ERR_clear_error();
        int r = SSL_accept(c.ssl);
        if (r == 1) {
            c.phase = Connection::Phase::Idle;
            c.wantWrite = false;
            return true;
        }
        int e = SSL_get_error(c.ssl, r);
        c.wantWrite = e == SSL_ERROR_WANT_WRITE;
        return e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE;
    }

    // Reads, times out or hands on one connection; false when it is done with here (handed on or closed).
    bool Step(std::unique_ptr<Connection>& c, bool readable, Clock::time_point now) {
        if (readable) {
            if (c->phase == Connection::Phase::Handshake) {
                if (!Handshake(*c)) return false;
                if (c->phase == Connection::Phase::Handshake) return true;
            }
            if (!c->Receive()) {
                // the peer is done sending: serve what it sent if that is a whole request
                if (!c->in.empty() && c->Ready(limits_, now)) ready_(std::move(c));
                return false;
            }
        }
        if (c->Ready(limits_, now)) {
            ready_(std::move(c));
            return false;
        }
        // still no end of the headers (a body that came with them does not count)
        if (c->HeadTooLarge(limits_)) {
            c->SendAll(ShortAnswer(431, "Request Header Fields Too Large", "headers too large"),
                       now + std::chrono::seconds(1), stopFlag_);
            refused_(*c, 431, "headers too large");
            return false;
        }
        if (c->tooLarge) {
            c->SendAll(ShortAnswer(413, "Payload Too Large", "body too large"), now + std::chrono::seconds(1), stopFlag_);
            refused_(*c, 413, "body too large, refused before it was read");
            return false;
        }
        if (now >= c->deadline) {
            if (c->phase == Connection::Phase::Head || c->phase == Connection::Phase::Body) {
                c->SendAll(ShortAnswer(408, "Request Timeout", "request too slow"), now + std::chrono::seconds(1),
                           stopFlag_);
                refused_(*c, 408, c->phase == Connection::Phase::Head ? "headers too slow" : "body too slow");
            }
            return false;
        }
        return true;
    }

    void Run() {
        std::vector<pollfd> fds;
        for (;;) {
            std::vector<std::unique_ptr<Connection>> arrived;
            {
                std::lock_guard lock(mutex_);
                if (stopped_) {
                    stopFlag_ = true;
                    return;
                }
                arrived.swap(incoming_);
            }
            Clock::time_point now = Clock::now();
            for (auto& c : arrived) {
                // bytes a served connection already holds are the next request's
                if (Step(c, false, now)) waiting_.push_back(std::move(c));
            }
            fds.assign(1, pollfd{wake_, POLLIN, 0});
            Clock::time_point next = now + std::chrono::milliseconds(100);
            for (auto& c : waiting_) {
                fds.push_back({c->fd, static_cast<short>(c->wantWrite ? POLLOUT : POLLIN), 0});
                next = std::min(next, c->deadline);
            }
            ::poll(fds.data(), fds.size(), MillisecondsUntil(next));
            if (fds[0].revents) {
                uint64_t count;
                (void)!::read(wake_, &count, sizeof count);
            }
            now = Clock::now();
            std::vector<std::unique_ptr<Connection>> still;
            still.reserve(waiting_.size());
            for (size_t i = 0; i < waiting_.size(); ++i) {
                bool readable = fds[i + 1].revents != 0;
                if (Step(waiting_[i], readable, now)) still.push_back(std::move(waiting_[i]));
            }
            waiting_.swap(still);
        }
    }

    TransportLimits limits_;
    std::function<void(std::unique_ptr<Connection>)> ready_;
    std::function<void(const Connection&, int, const char*)> refused_;
    int wake_ = -1;
    std::mutex mutex_;
    bool stopped_ = false;
    std::atomic<bool> stopFlag_{false};
    std::vector<std::unique_ptr<Connection>> incoming_, waiting_;
    std::thread thread_;
};

// ---------------------------------------------------------------- the server

HttpTransport::HttpTransport(TransportLimits limits, SSL_CTX* tls) : limits_(limits), tls_(tls) {
    // httplib's own sockets option sets SO_REUSEPORT, with which a second server on the port
    // "listens" too and takes half of the requests; SO_REUSEADDR alone still allows a restart.
    set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    set_tcp_nodelay(true);
    // what the Keep-Alive header of each answer says
    set_keep_alive_max_count(static_cast<size_t>(std::max(1, limits_.maxRequestsPerConnection)));
    set_keep_alive_timeout(std::max(1, limits_.keepAliveMs / 1000));
    set_logger([](const httplib::Request& req, const httplib::Response& res) {
        if (!tExchange) return;
        tExchange->method = req.method;
        tExchange->path = req.path;
        tExchange->status = res.status;
    });
    workers_ = std::make_unique<httplib::ThreadPool>(static_cast<size_t>(std::max(1, limits_.workers)));
    intake_ = std::make_unique<Intake>(
        limits_,
        [this](std::unique_ptr<Connection> c) {
            auto* raw = c.release();
            workers_->enqueue([this, raw] { Serve(std::unique_ptr<Connection>(raw)); });
        },
        [this](const Connection& c, int status, const char* why) {
            if (!onExchange) return;
            Exchange e;
            e.method = "-";
            e.path = "-";
            e.status = status;
            e.note = "- " + std::to_string(status) + " " + why + " (from " + c.address + ")";
            e.milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - c.firstByte).count();
            onExchange(e);
        });
}

HttpTransport::~HttpTransport() {
    Shutdown();
    if (tls_) SSL_CTX_free(tls_);
}

bool HttpTransport::BindExclusive(const std::string& host, int port, int& boundPort, std::string& error) {
    errno = 0;
    boundPort = port == 0 ? bind_to_any_port(host) : (bind_to_port(host, port) ? port : -1);
    if (boundPort > 0) {
        // httplib listens with a backlog of 5: a burst of clients connecting at once overflowed it
        // and some waited for the kernel's retries. Listening again sets the backlog.
        ::listen(svr_sock_, SOMAXCONN);
        return true;
    }
    int e = errno;
    error = "cannot listen on " + host + " port " + std::to_string(port) +
            (e == EADDRINUSE ? ": the port is in use (another backend?)"
             : e             ? std::string(": ") + std::strerror(e)
                             : std::string());
    return false;
}

void HttpTransport::Shutdown() {
    if (shutDown_.exchange(true)) return;
    intake_->Stop();
    workers_->shutdown();
}

bool HttpTransport::process_and_close_socket(socket_t sock) {
    // on httplib's accepting side: count the address, then leave the connection to the intake
    auto c = std::make_unique<Connection>();
    c->fd = sock;
    c->address = PeerAddress(sock, c->port);
    int yes = 1;
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    SetNonBlocking(sock);
    c->deadline = Clock::now() + std::chrono::milliseconds(limits_.headerTimeoutMs);
    bool tooMany = false;
    {
        std::lock_guard lock(openMutex_);
        int& n = open_[c->address];
        if (n >= limits_.maxConnectionsPerAddress || shutDown_) {
            if (n == 0) open_.erase(c->address);
            std::string refusal = ShortAnswer(503, "Service Unavailable", "too many connections from your address");
            if (!tls_) (void)::send(sock, refusal.data(), refusal.size(), MSG_NOSIGNAL);
            tooMany = true;
        } else {
            ++n;
        }
    }
    if (tooMany) {
        if (onExchange) {
            Exchange e;
            e.method = e.path = "-";
            e.status = 503;
            e.note = "- 503 too many connections from " + c->address;
            onExchange(e);
        }
        return true; // c closes the socket
    }
    c->onClose = [this](Connection& closed) {
        std::lock_guard lock(openMutex_);
        auto it = open_.find(closed.address);
        if (it != open_.end() && --it->second <= 0) open_.erase(it);
    };
    if (tls_) {
        c->ssl = SSL_new(tls_);
        if (!c->ssl || SSL_set_fd(c->ssl, sock) != 1) return true;
        SSL_set_mode(c->ssl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
        c->phase = Connection::Phase::Handshake;
    }
    intake_->Add(std::move(c));
    return true;
}

void HttpTransport::Serve(std::unique_ptr<Connection> c) {
    ConnectionStream stream(*c, Clock::now() + std::chrono::milliseconds(limits_.bodyTimeoutMs), shutDown_);
    Exchange exchange;
    tExchange = &exchange;
    bool closeAfter = ++c->served >= limits_.maxRequestsPerConnection || shutDown_;
    bool closed = false;
    bool ok = process_request(stream, closeAfter, closed, [&](httplib::Request& req) {
        exchange.method = req.method;
        exchange.path = req.path;
    });
    tExchange = nullptr;
    if (stream.timedOut()) {
        // what the request had sent was not a request: tell the client why it is cut off
        stream.Replace(ShortAnswer(408, "Request Timeout", "request too slow"));
        exchange.status = 408;
        ok = false;
    }
    bool sent = stream.Flush();
    exchange.milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - c->firstByte).count();
    if (onExchange && (exchange.status || !exchange.method.empty())) {
        if (exchange.method.empty()) exchange.method = "-";
        if (exchange.path.empty()) exchange.path = "-";
        if (stream.timedOut())
            exchange.note = exchange.method + " " + exchange.path + " 408 body too slow (from " + c->address + ")";
        onExchange(exchange);
    }
    if (!ok || closed || !sent || closeAfter || stream.failed()) return; // c closes the socket
    stream.Consume();
    c->phase = Connection::Phase::Idle;
    c->needed = 0;
    c->scanned = 0;
    c->deadline = Clock::now() + std::chrono::milliseconds(limits_.keepAliveMs);
    intake_->Add(std::move(c));
}

} // namespace ringboard::backend
