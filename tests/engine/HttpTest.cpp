/*
 * Tests HTTP posts made from engine routines, first against the device's answer table and then
 * against real servers on loopback. A Poster component awaits the transfer and stores the
 * response, while the test thread keeps running frames, since the answer reaches the routine only
 * through a frame. The servers run on their own threads and stop and join them in their
 * destructors. Results are told apart as success, protocol error when the server answers with a
 * failing status, and connection error when no usable answer arrives.
 */
#include "engine/net/Http.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "engine/schedule/Routine.h"

using namespace enginetest;
using engine::HttpRequest;
using engine::HttpResponse;
using engine::HttpResult;

namespace {

/// Posts once from a timed sequence and keeps what came back.
struct Poster : engine::Component {
    std::optional<HttpResponse> answer;
    int resumedInFrame = -1;
    // The request is taken by value so the coroutine frame owns it and it outlives the caller's
    // temporaries.
    engine::Routine Send(HttpRequest request) {
        engine::Task<HttpResponse> transfer = engine::Http::Post(std::move(request));
        co_await transfer;
        answer = transfer.Result();
        resumedInFrame = static_cast<int>(engine::Engine::Current().time().frameCount);
    }
};

/// A loopback server on a free port, stopped when it goes.
class LoopbackServer {
public:
    httplib::Server server;
    int port = 0;
    void Start() {
        server.set_keep_alive_max_count(1); // stop() does not wait for an idle kept-alive connection
        // Binding happens here, before the thread starts, so the port is already known when Url is
        // built.
        port = server.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server.listen_after_bind(); });
        // Waiting until the server runs keeps a test from posting, or the destructor from stopping
        // it, before it listens.
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        server.stop();
        // A server that was never started has no thread, and joining it would throw.
        if (thread_.joinable()) thread_.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

private:
    std::thread thread_;
};

class HttpTest : public EngineTest {
protected:
    Poster& MakePoster() { return engine::GameObject::Create("poster").AddComponent<Poster>(); }
    // Runs frames (real time passes for the worker) until the poster has its answer.
    bool RunUntilAnswered(Poster& p, double seconds = 10) {
        // The limit is wall-clock time, because a socket transfer takes real time however many
        // frames run. A server that never answers makes this return false instead of hanging the
        // test.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!p.answer && std::chrono::steady_clock::now() < deadline) {
            engine.Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return p.answer.has_value();
    }
};

TEST_F(HttpTest, TheAnswerTableAnswersOnALaterFrameAndRecordsTheRequest) {
    HttpResponse ok;
    ok.result = HttpResult::Success;
    ok.status = 200;
    ok.body = R"({"user_id":"u1"})";
    device.AddHttpAnswer("/user", ok);
    Poster& p = MakePoster();
    HttpRequest req{"https://backend.test/new/v2/user", "{}", {{"Content-Type", "application/json"}}};
    int startFrame = static_cast<int>(engine.time().frameCount);
    p.StartRoutine(p.Send(req));
    EXPECT_FALSE(p.answer); // never inside the call that started it
    EXPECT_EQ(engine::Http::InFlight(), 1);
    engine.RunFrames(3);
    ASSERT_TRUE(p.answer);
    EXPECT_EQ(p.answer->body, ok.body);
    EXPECT_GT(p.resumedInFrame, startFrame);
    EXPECT_EQ(engine::Http::InFlight(), 0);
    ASSERT_EQ(device.httpRequests.size(), 1u);
    EXPECT_EQ(device.httpRequests[0].headers.at(0).first, "Content-Type");
}

TEST_F(HttpTest, ARequestTheTableDoesNotKnowIsAConnectionError) {
    // The last argument limits the row to one answer, so the second post finds nothing left.
    device.AddHttpAnswer("/user", HttpResponse{HttpResult::Success, 200, "{}", ""}, 1);
    Poster& first = MakePoster();
    first.StartRoutine(first.Send({"https://backend.test/new/v2/user", "{}", {}}));
    Poster& second = MakePoster();
    second.StartRoutine(second.Send({"https://backend.test/new/v2/user", "{}", {}}));
    engine.RunFrames(3);
    ASSERT_TRUE(first.answer && second.answer);
    EXPECT_EQ(first.answer->result, HttpResult::Success);
    EXPECT_EQ(second.answer->result, HttpResult::ConnectionError); // the row answered once only
    EXPECT_NE(second.answer->error.find("no answer"), std::string::npos);
}

TEST_F(HttpTest, PostsToARealServerWithTheBodyAndTheHeadersInOrder) {
    LoopbackServer s;
    std::string gotBody, gotType;
    std::vector<std::string> headerOrder;
    s.server.Post("/echo", [&](const httplib::Request& req, httplib::Response& res) {
        gotBody = req.body;
        gotType = req.get_header_value("Content-Type");
        for (const char* h : {"x-authorization", "x-app-id"})
            headerOrder.push_back(req.get_header_value(h));
        res.set_content("pong", "text/plain");
    });
    s.server.Post("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("nope", "text/plain");
    });
    s.Start();

    Poster& p = MakePoster();
    std::string body = "{\"text\":\"Grüße\"}";
    p.StartRoutine(p.Send(
        {s.Url("/echo"), body, {{"Content-Type", "application/json"}, {"x-authorization", "sig"}, {"x-app-id", "app"}}}));
    ASSERT_TRUE(RunUntilAnswered(p));
    EXPECT_EQ(p.answer->result, HttpResult::Success);
    EXPECT_EQ(p.answer->status, 200);
    EXPECT_EQ(p.answer->body, "pong");
    EXPECT_EQ(gotBody, body); // raw bytes, no byte-order mark
    EXPECT_EQ(gotType, "application/json");
    EXPECT_EQ(headerOrder, (std::vector<std::string>{"sig", "app"}));

    Poster& q = MakePoster();
    // A 404 is still an answer: the status and body come through, but the result is a protocol
    // error.
    q.StartRoutine(q.Send({s.Url("/missing"), "{}", {}}));
    ASSERT_TRUE(RunUntilAnswered(q));
    EXPECT_EQ(q.answer->result, HttpResult::ProtocolError);
    EXPECT_EQ(q.answer->status, 404);
    EXPECT_EQ(q.answer->body, "nope");
}

TEST_F(HttpTest, ARefusedConnectionAndASilentServerEndAsConnectionErrors) {
    // A server is bound to a free port and then destroyed, to obtain a port number that nothing
    // listens on.
    int closedPort = 0;
    {
        LoopbackServer gone;
        gone.Start();
        closedPort = gone.port;
    }
    Poster& refused = MakePoster();
    refused.StartRoutine(refused.Send({"http://127.0.0.1:" + std::to_string(closedPort) + "/x", "{}", {}}));
    ASSERT_TRUE(RunUntilAnswered(refused));
    EXPECT_EQ(refused.answer->result, HttpResult::ConnectionError);
    EXPECT_EQ(refused.answer->status, 0);
    EXPECT_FALSE(refused.answer->error.empty());

    std::atomic<bool> release{false}; // outlives the server, whose handler reads it
    LoopbackServer slow;
    slow.server.Post("/slow", [&](const httplib::Request&, httplib::Response& res) {
        // The handler stalls for up to 300 × 10 ms = 3 s, well past the 0.3 s timeout of the
        // request, and gives up early once release is set.
        for (int i = 0; i < 300 && !release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        res.set_content("late", "text/plain");
    });
    slow.Start();
    Poster& p = MakePoster();
    HttpRequest req{slow.Url("/slow"), "{}", {}};
    req.timeoutSeconds = 0.3;
    p.StartRoutine(p.Send(req));
    ASSERT_TRUE(RunUntilAnswered(p));
    // Lets the handler return now, so that the server's destructor need not wait out the rest of
    // the stall.
    release = true;
    EXPECT_EQ(p.answer->result, HttpResult::ConnectionError);
    // Leaving out the first letter matches both spellings, Timed and timed.
    EXPECT_NE(p.answer->error.find("imed out"), std::string::npos) << p.answer->error;
}

TEST_F(HttpTest, HttpsWithoutAValidCertificateIsRefused) {
    // a plain-text server spoken to over TLS: the handshake fails, nothing is accepted unverified
    LoopbackServer s;
    s.server.Post("/x", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    s.Start();
    Poster& p = MakePoster();
    p.StartRoutine(p.Send({"https://127.0.0.1:" + std::to_string(s.port) + "/x", "{}", {}}));
    ASSERT_TRUE(RunUntilAnswered(p));
    EXPECT_EQ(p.answer->result, HttpResult::ConnectionError);
}

TEST(HttpEngineTest, AnEngineThatGoesWithATransferInFlightJoinsItsWorker) {
    engine::Log::SetConsole(false);
    std::atomic<bool> release{false}; // outlives the server, whose handler reads it
    LoopbackServer slow;
    slow.server.Post("/slow", [&](const httplib::Request&, httplib::Response& res) {
        // Holds the answer for up to 5 s, so the transfer is still open when the first engine is
        // destroyed.
        for (int i = 0; i < 500 && !release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        res.set_content("late", "text/plain");
    });
    slow.Start();
    {
        devices::HeadlessDevice device;
        engine::Engine e(device);
        // The returned task is dropped and nobody awaits it; the transfer still counts as in
        // flight.
        engine::Http::Post({slow.Url("/slow"), "{}", {}});
        e.RunFrames(2);
        EXPECT_EQ(engine::Http::InFlight(), 1);
    } // the worker is joined here; the transfer is dropped unanswered
    release = true;
    {
        devices::HeadlessDevice device;
        engine::Engine e(device);
        e.RunFrames(2); // nothing of the old engine arrives here
        EXPECT_EQ(engine::Http::InFlight(), 0);
    }
    engine::Log::SetConsole(true);
}

} // namespace

namespace {

// A plain-socket HTTP server on loopback: answers every request 200 on a kept-alive connection,
// except the request numbered `closeOn` (counted from 1 over all connections), which it reads
// whole and then closes the connection without answering. It keeps every body it read.
class ClosingServer {
public:
    explicit ClosingServer(int closeOn) : closeOn_(closeOn) {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listen_, 8);
        // The port in the address was zero, so the kernel chose a free one; getsockname reads it
        // back.
        socklen_t len = sizeof a;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~ClosingServer() {
        // The order matters: stop_ ends the accept loop, the first shutdown wakes a blocked
        // accept, and shutting the connections wakes their recv calls. Only then can join return.
        // The lock is released before the join because Serve takes the same mutex at its end.
        stop_ = true;
        ::shutdown(listen_, SHUT_RDWR);
        {
            std::lock_guard lock(mutex_);
            for (int c : open_)
                ::shutdown(c, SHUT_RDWR); // a kept-alive connection waits in recv
        }
        thread_.join();
        ::close(listen_);
    }
    std::vector<std::string> Bodies() {
        // Returns a copy made under the lock, since connection threads may still be appending.
        std::lock_guard lock(mutex_);
        return bodies_;
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/data"; }
    int port = 0;

private:
    void Serve() {
        std::vector<std::thread> connections;
        while (!stop_) {
            int c = ::accept(listen_, nullptr, nullptr);
            if (c < 0) break;
            {
                // Recorded before its thread starts, so the destructor can find and wake it.
                std::lock_guard lock(mutex_);
                open_.push_back(c);
            }
            connections.emplace_back([this, c] { Connection(c); });
        }
        // The descriptors are closed only after every connection thread has ended, so none of them
        // can touch a closed or reused number.
        for (auto& t : connections)
            t.join();
        std::lock_guard lock(mutex_);
        for (int c : open_)
            ::close(c);
    }
    void Connection(int c) {
        // Carries bytes over from one request to the next, because one recv may deliver the end of
        // one and the start of another.
        std::string in;
        char buffer[4096];
        for (;;) {
            size_t head = in.find("\r\n\r\n");
            while (head == std::string::npos) {
                ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
                if (n <= 0) return;
                in.append(buffer, static_cast<size_t>(n));
                head = in.find("\r\n\r\n");
            }
            size_t length = 0;
            // The header name is 16 characters long with its colon and space. Requiring at < head
            // keeps the same text inside a body from counting; without the header the length stays
            // 0.
            if (size_t at = in.find("Content-Length: "); at != std::string::npos && at < head)
                length = std::stoul(in.substr(at + 16));
            // The blank line takes 4 bytes, so a body of "one" needs head + 4 + 3 bytes before it
            // is complete.
            while (in.size() < head + 4 + length) {
                ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
                if (n <= 0) return;
                in.append(buffer, static_cast<size_t>(n));
            }
            int number;
            {
                // Storing and numbering under one lock gives each request a distinct number across
                // all connections.
                std::lock_guard lock(mutex_);
                bodies_.push_back(in.substr(head + 4, length));
                number = static_cast<int>(bodies_.size());
            }
            in.erase(0, head + 4 + length);
            // Shutdown ends the conversation while leaving the descriptor open for Serve to close.
            if (number == closeOn_) return (void)::shutdown(c, SHUT_RDWR); // read, stored, never answered
            const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: keep-alive\r\n\r\nok";
            ::send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
        }
    }
    int closeOn_;
    int listen_ = -1;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::string> bodies_;
    std::vector<int> open_;
    std::thread thread_;
};

} // namespace

// A server that reads a POST and closes the connection without an answer may well have acted on
// it: the transport reports the failure and never sends the body again on its own.
TEST_F(HttpTest, APostIsNeverSentTwiceByTheTransportWhenTheServerClosesWithoutAnAnswer) {
    // Request 1 is answered and request 2 is dropped after its body was stored. A resend would
    // arrive as request 3 and add a second "two" to the bodies.
    ClosingServer s(2);
    Poster& first = MakePoster();
    first.StartRoutine(first.Send({s.Url(), "one", {}}));
    ASSERT_TRUE(RunUntilAnswered(first));
    EXPECT_EQ(first.answer->result, HttpResult::Success);
    Poster& second = MakePoster();
    second.StartRoutine(second.Send({s.Url(), "two", {}}));
    ASSERT_TRUE(RunUntilAnswered(second));
    EXPECT_EQ(second.answer->result, HttpResult::ConnectionError) << second.answer->status;
    EXPECT_EQ(s.Bodies(), (std::vector<std::string>{"one", "two"}));
}
