// The backend's connections under slow and many clients, on loopback: clients that trickle their
// headers hold no worker and are cut off at their deadline, an address keeps a bounded number of
// connections, kept-alive answers come at once, and a port another backend listens on is refused.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "BackendFixture.h"

namespace {

using namespace ringboard::backend;
using namespace backendtest;
using Clock = std::chrono::steady_clock;

/// A client on a raw socket: what it sends leaves as written, in one send each.
class RawClient {
public:
    /// Connects to 127.0.0.1:port from `from` (any address of 127.0.0.0/8 is this machine).
    RawClient(int port, const char* from = "127.0.0.1") {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays zero, so the system picks a free one. Binding before connect is what
        // makes the server see `from` as the peer and count the connection under that address.
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from, &local.sin_addr);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        // The system completes the handshake from the listen queue, so true means that something
        // listens on the port, not that the server has taken the connection yet. A test that needs
        // it taken waits for an answer.
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
        // Without this Nagle's algorithm could hold a small send back until the one before it is
        // acknowledged, and the tests that trickle lines or time answers would measure the
        // client's own delay.
        int yes = 1;
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    }
    ~RawClient() {
        if (fd_ >= 0) ::close(fd_);
    }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return connected_; }
    // True only when the system took the whole string in one call; a short count is a failure and
    // is not retried. MSG_NOSIGNAL turns a write to a connection the server has cut into a false
    // result, where SIGPIPE would end the whole test program.
    bool Send(const std::string& bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    /// Reads one answer (headers and a Content-Length body) within `timeout`; empty when none came.
    std::string ReadAnswer(std::chrono::milliseconds timeout) {
        // Set once for the whole answer, so pieces that keep arriving do not extend the wait.
        auto until = Clock::now() + timeout;
        for (;;) {
            size_t end = buffer_.find("\r\n\r\n");
            if (end != std::string::npos) {
                // Stays zero when the headers name no length, as in a 100 Continue; the answer
                // then ends at its blank line.
                size_t length = 0;
                // A match past `end` lies in the body and is ignored. 16 is the length of the
                // searched text, and stoul stops at the carriage return after the digits.
                if (size_t at = buffer_.find("Content-Length: "); at != std::string::npos && at < end)
                    length = std::stoul(buffer_.substr(at + 16));
                // The 4 counts the two line ends that close the headers. With `end` at 120 and a
                // length of 15, the answer is complete once 139 bytes are there; until then the
                // loop goes on reading.
                if (buffer_.size() >= end + 4 + length) {
                    std::string answer = buffer_.substr(0, end + 4 + length);
                    // What lies past the answer stays for the next call, which keeps successive
                    // answers on one connection apart.
                    buffer_.erase(0, answer.size());
                    return answer;
                }
            }
            int left =
                static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count());
            // Checked before poll, since a negative timeout there means to wait without end.
            if (left <= 0) return {};
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, left) <= 0) return {};
            char chunk[4096];
            ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) return {};
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }
    /// The bytes of the first receive within `timeout`.
    std::string ReadFirstChunk(std::chrono::milliseconds timeout) {
        // Goes straight to the socket and leaves buffer_ alone, so earlier answers must have been
        // read whole before. There is one receive and no loop, because a loop would hide whether
        // the bytes came together.
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return {};
        char chunk[65536];
        ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        return n > 0 ? std::string(chunk, static_cast<size_t>(n)) : std::string();
    }
    /// True when the server closed the connection within `timeout`.
    bool ClosedWithin(std::chrono::milliseconds timeout) {
        // Poll wakes for data as well as for a close, so the loop below takes what has arrived
        // until it meets the end of the stream. MSG_DONTWAIT keeps it from blocking past the
        // timeout.
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return false;
        char chunk[4096];
        for (;;) {
            ssize_t n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n == 0) return true;
            // An error such as a reset also counts as closed: the system may send one when a
            // server closes with bytes still unread. EAGAIN means the connection is open and has
            // nothing more to give.
            if (n < 0) return errno != EAGAIN;
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }
    const std::string& received() const { return buffer_; }

private:
    int fd_ = -1;
    bool connected_ = false;
    std::string buffer_;
};

// The signature is the keyed hash of exactly these body bytes, so a body changed afterwards no
// longer matches it. No Connection header is set, and HTTP/1.1 then keeps the connection open by
// default, which the tests with several posts rely on.
std::string SignedPost(const std::string& path, const std::string& body) {
    return "POST /new/v2" + path +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nx-app-id: " + kApp +
           "\r\nx-authorization: " + engine::Hmac::Sha256Hex(kSecret, body) +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

int StatusOf(const std::string& answer) { return answer.size() > 12 ? std::atoi(answer.c_str() + 9) : 0; }

TEST_F(BackendTest, ClientsThatTrickleTheirHeadersDoNotStopAnotherClientsRecord) {
    // default deadlines: the slow clients are still sending when the record is answered
    StartServer();
    std::vector<std::unique_ptr<RawClient>> slow;
    // Each connection sends a request line and no blank line, so the server has forty requests
    // whose headers are unfinished at the same time.
    for (int i = 0; i < 40; ++i) {
        slow.push_back(std::make_unique<RawClient>(server->port()));
        ASSERT_TRUE(slow.back()->connected());
        ASSERT_TRUE(slow.back()->Send("POST /new/v2/data/event HTTP/1.1\r\n"));
    }
    std::atomic<bool> done{false};
    // One line goes to each client about every second. The pause is cut into slices of 100 ms that
    // look at `done`, so the join below does not wait a full second.
    std::thread trickle([&] {
        for (int line = 0; !done; ++line) {
            for (auto& c : slow)
                c->Send("x-line-" + std::to_string(line) + ": 1\r\n");
            for (int i = 0; i < 10 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // every slow client has sent a line or two

    // the other client is on the same address, so no per-address cap can be what lets it through
    RawClient good(server->port());
    auto started = Clock::now();
    ASSERT_TRUE(good.Send(SignedPost("/data/event", KindBody("/data/event", "u-1", 1, {{"type", "tap"}}).dump())));
    std::string answer = good.ReadAnswer(std::chrono::seconds(5));
    auto took = Clock::now() - started;
    done = true;
    trickle.join();
    EXPECT_EQ(StatusOf(answer), 200) << answer;
    EXPECT_LT(took, std::chrono::milliseconds(1000));
    EXPECT_EQ(server->store().Records("event", "", 5).size(), 1u);
}

TEST_F(BackendTest, ARequestThatMissesItsHeaderOrBodyDeadlineIsCutOffWith408) {
    auto o = DefaultOptions();
    // Shorter than the 600 ms of trickling below, so the deadline passes while header lines are
    // still being sent.
    o.headerTimeoutMs = 400;
    o.bodyTimeoutMs = 400;
    o.quiet = false;
    StartServer(o);
    ::testing::internal::CaptureStderr();
    // Four ways to be late: headers without an end, a body ten bytes short, no byte at all, and a
    // chunked body. The chunked one sends its announced five bytes but neither the line end after
    // them nor the closing zero chunk.
    RawClient headers(server->port()), body(server->port()), silent(server->port()), chunks(server->port());
    // a body in chunks is read by a worker, under the same deadline
    ASSERT_TRUE(
        chunks.Send("POST /new/v2/data/event HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n{\"a\":"));
    ASSERT_TRUE(headers.Send("POST /new/v2/data/event HTTP/1.1\r\nHost: x\r\n"));
    const std::string record = KindBody("/data/event", "u-1", 1, {{"type", "tap"}}).dump();
    std::string post = SignedPost("/data/event", record);
    ASSERT_TRUE(body.Send(post.substr(0, post.size() - 10))); // the body's last bytes never come
    auto started = Clock::now();
    // still trickling: each line within the deadline does not extend it
    for (int i = 0; i < 6; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // The result is not checked: the deadline falls around the fourth line, and later ones may
        // meet a connection already closed.
        headers.Send("x-more: " + std::to_string(i) + "\r\n");
    }
    std::string cut = headers.ReadAnswer(std::chrono::seconds(3));
    EXPECT_EQ(StatusOf(cut), 408) << cut;
    EXPECT_TRUE(headers.ClosedWithin(std::chrono::seconds(2)));
    std::string cutBody = body.ReadAnswer(std::chrono::seconds(3));
    EXPECT_EQ(StatusOf(cutBody), 408) << cutBody;
    EXPECT_TRUE(silent.ClosedWithin(std::chrono::seconds(3))); // never sent a byte: closed without a word
    std::string cutChunks = chunks.ReadAnswer(std::chrono::seconds(3));
    EXPECT_EQ(StatusOf(cutChunks), 408) << cutChunks;
    EXPECT_TRUE(chunks.ClosedWithin(std::chrono::seconds(2)));
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(3));
    EXPECT_TRUE(server->store().Records("event", "", 5).empty());
    server->Stop();
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(log, ::testing::HasSubstr("- 408 headers too slow (from 127.0.0.1)"));
    EXPECT_THAT(log, ::testing::HasSubstr("- 408 body too slow (from 127.0.0.1)"));
}

TEST_F(BackendTest, ABodyAnnouncedBeyondTheLimitIsRefusedBeforeItArrives) {
    StartServer();
    RawClient c(server->port());
    auto started = Clock::now();
    // Ten billion does not fit 32 bits, where it would wrap to 1410065408. Only five bytes of the
    // body are sent, so the 413 can come from the headers alone.
    ASSERT_TRUE(c.Send("POST /new/v2/data/event HTTP/1.1\r\nHost: x\r\nContent-Length: 10000000000\r\n\r\n{\"a\":"));
    std::string answer = c.ReadAnswer(std::chrono::seconds(5));
    EXPECT_EQ(StatusOf(answer), 413) << answer;
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(2));
    EXPECT_TRUE(c.ClosedWithin(std::chrono::seconds(2)));
}

TEST_F(BackendTest, HeadersBeyondTheirLimitAre431AndALargeBodyWithThemIsNot) {
    StartServer();
    RawClient large(server->port());
    const std::string body = KindBody("/data/event", "u-1", 1, {{"custom_data", std::string(100000, 'x')}}).dump();
    const std::string post = SignedPost("/data/event", body);
    // Twenty bytes end inside the path, at `POST /new/v2/data/ev`. The pause after them lets them
    // be received alone, so the next receive can hold header bytes and body together; a limit that
    // counted everything received as headers would refuse this valid post.
    ASSERT_TRUE(large.Send(post.substr(0, 20))); // a first piece of the headers
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(large.Send(post.substr(20))); // the rest of them and 100 KB of body at once
    EXPECT_EQ(StatusOf(large.ReadAnswer(std::chrono::seconds(5))), 200);

    RawClient endless(server->port());
    // About 20 KB of one header line with no end. The 431 has to come while the headers are still
    // incomplete, as the blank line never follows.
    ASSERT_TRUE(endless.Send("GET / HTTP/1.1\r\nx-long: " + std::string(20000, 'y')));
    std::string refused = endless.ReadAnswer(std::chrono::seconds(5));
    EXPECT_EQ(StatusOf(refused), 431) << refused;
    EXPECT_TRUE(endless.ClosedWithin(std::chrono::seconds(2)));
}

TEST_F(BackendTest, BodiesAfterAContinueOrInChunksAreReadWhole) {
    StartServer();
    const std::string body = KindBody("/data/event", "u-1", 1, {{"type", "tap"}}).dump();
    const std::string head = std::string("POST /new/v2/data/event HTTP/1.1\r\nHost: x\r\nx-app-id: ") + kApp +
                             "\r\nx-authorization: " + engine::Hmac::Sha256Hex(kSecret, body) + "\r\n";
    RawClient c(server->port());
    // The body is held back until the interim answer is read; ReadAnswer returns that 100 as an
    // answer of its own.
    ASSERT_TRUE(c.Send(head + "Expect: 100-continue\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n"));
    std::string interim = c.ReadAnswer(std::chrono::seconds(5));
    EXPECT_EQ(StatusOf(interim), 100) << interim;
    ASSERT_TRUE(c.Send(body));
    EXPECT_EQ(StatusOf(c.ReadAnswer(std::chrono::seconds(5))), 200);

    // in chunks, on the same connection, the last one a moment later
    const std::string second = KindBody("/data/event", "u-1", 2, {{"type", "tap"}}).dump();
    // The signature covers the body without its chunk framing, so the server has to join the
    // chunks before it checks.
    const std::string head2 = std::string("POST /new/v2/data/event HTTP/1.1\r\nHost: x\r\nx-app-id: ") + kApp +
                              "\r\nx-authorization: " + engine::Hmac::Sha256Hex(kSecret, second) + "\r\n";
    // Chunk sizes are written in hexadecimal. A body of 101 bytes is split into 50 and 51,
    // announced as 32 and 33.
    auto hex = [](size_t n) {
        char b[32];
        std::snprintf(b, sizeof b, "%zx", n);
        return std::string(b);
    };
    size_t half = second.size() / 2;
    ASSERT_TRUE(
        c.Send(head2 + "Transfer-Encoding: chunked\r\n\r\n" + hex(half) + "\r\n" + second.substr(0, half) + "\r\n"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(c.Send(hex(second.size() - half) + "\r\n" + second.substr(half) + "\r\n0\r\n\r\n"));
    EXPECT_EQ(StatusOf(c.ReadAnswer(std::chrono::seconds(5))), 200);
    EXPECT_EQ(server->store().Records("event", "", 5).size(), 2u);
}

TEST_F(BackendTest, AnAddressKeepsABoundedNumberOfConnectionsAndOthersAreServed) {
    auto o = DefaultOptions();
    o.maxConnectionsPerAddress = 4;
    StartServer(o);
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<RawClient>(server->port(), "127.0.0.2"));
        ASSERT_TRUE(held.back()->Send("GET /api/summary HTTP/1.1\r\nHost: x\r\n\r\n"));
        // Only an answered request shows that the server has taken the connection, so all four
        // places are in use before the fifth client comes.
        ASSERT_EQ(StatusOf(held.back()->ReadAnswer(std::chrono::seconds(5))), 200); // open and counted
    }
    // Sends nothing, so the 503 is given for the connection itself and not for a request.
    RawClient fifth(server->port(), "127.0.0.2");
    std::string refused = fifth.ReadAnswer(std::chrono::seconds(5));
    EXPECT_EQ(StatusOf(refused), 503) << refused;
    EXPECT_NE(refused.find("too many connections"), std::string::npos);

    RawClient other(server->port(), "127.0.0.1");
    ASSERT_TRUE(other.Send(SignedPost("/data/event", KindBody("/data/event", "u-1", 1, {{"type", "tap"}}).dump())));
    EXPECT_EQ(StatusOf(other.ReadAnswer(std::chrono::seconds(5))), 200);

    held.pop_back(); // a closed connection frees its place
    // The server learns of the close in its own time, so the test retries. Up to 50 refusals are
    // borne, 20 ms apart, about a second of pauses; the 51st fails. Each refused client closes at
    // the end of its turn.
    for (int attempt = 0;; ++attempt) {
        RawClient again(server->port(), "127.0.0.2");
        ASSERT_TRUE(again.Send("GET /api/summary HTTP/1.1\r\nHost: x\r\n\r\n"));
        int status = StatusOf(again.ReadAnswer(std::chrono::seconds(5)));
        if (status == 200) break;
        ASSERT_LT(attempt, 50) << "the place was never freed";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

TEST_F(BackendTest, PostsOverOneKeptAliveConnectionAreAnsweredAtOnce) {
    StartServer();
    RawClient c(server->port());
    std::vector<double> ms;
    for (int i = 1; i <= 60; ++i) {
        auto started = Clock::now();
        ASSERT_TRUE(c.Send(SignedPost("/data/event", KindBody("/data/event", "u-1", i, {{"type", "tap"}}).dump())));
        std::string answer = c.ReadAnswer(std::chrono::seconds(5));
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
        ASSERT_EQ(StatusOf(answer), 200) << "post " << i << ": " << answer;
        ASSERT_EQ(answer.find("Connection: close"), std::string::npos) << "post " << i;
    }
    // With 60 times sorted, index 60 / 4 = 15 is the sixteenth quickest, so up to 44 slow answers
    // leave the check unharmed.
    std::sort(ms.begin(), ms.end());
    // Nagle's delay against the client's delayed acknowledgement held every answer about 40 ms; the
    // sanitised build answers in well under a millisecond or two. The quickest quarter is read, so
    // that a busy machine's slow commits do not hide the difference.
    EXPECT_LT(ms[ms.size() / 4], 20.0);
    EXPECT_EQ(server->store().Records("event", "", 100).size(), 60u);
}

TEST_F(BackendTest, TheAnswerLeavesInOneSendWithItsHeaders) {
    StartServer();
    RawClient c(server->port());
    ASSERT_TRUE(c.Send(SignedPost("/data/event", KindBody("/data/event", "u-1", 1, {{"type", "tap"}}).dump())));
    ASSERT_EQ(StatusOf(c.ReadAnswer(std::chrono::seconds(5))), 200);
    // the first bytes to arrive of the next answer already hold all of it: the body did not wait
    // behind the headers for an acknowledgement
    ASSERT_TRUE(c.Send(SignedPost("/data/event", KindBody("/data/event", "u-1", 2, {{"type", "tap"}}).dump())));
    std::string first = c.ReadFirstChunk(std::chrono::seconds(5));
    EXPECT_EQ(StatusOf(first), 200) << first;
    EXPECT_NE(first.find("{\"status\":\"ok\"}"), std::string::npos) << first;
}

TEST_F(BackendTest, APortAnotherBackendListensOnIsRefused) {
    StartServer();
    auto o = DefaultOptions();
    o.port = server->port();
    // A database of its own, so that the port is what the two servers contend for.
    o.db = (dir / "second.sqlite3").string();
    std::string error;
    auto second = Server::Create(o, error);
    ASSERT_TRUE(second) << error;
    EXPECT_FALSE(second->Start(error));
    EXPECT_NE(error.find("in use"), std::string::npos) << error;
    // the first one still takes every request
    for (int i = 1; i <= 10; ++i)
        ASSERT_EQ(Post("/data/event", KindBody("/data/event", "u", i, {{"type", "t"}}).dump())->status, 200);
    // Two listeners sharing a port could have connections divided between them, and some of these
    // ten would then be absent from the first store.
    EXPECT_EQ(server->store().Records("event", "", 20).size(), 10u);
}

TEST_F(BackendTest, EachRequestIsOneLogLineWithItsTimeAndDuration) {
    auto o = DefaultOptions();
    o.quiet = false;
    StartServer(o);
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(Post("/data/event", KindBody("/data/event", "u-1", 1, {{"type", "tap"}}).dump())->status, 200);
    ASSERT_EQ(Post("/data/event", "{}", "wrong")->status, 401);
    ASSERT_EQ(Client().Get("/api/summary")->status, 200);
    server->Stop(); // every line is out
    std::string log = ::testing::internal::GetCapturedStderr();
    // POSIX extended expressions
    const std::string time = "ringboard-backend: [0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}[.][0-9]{3}Z ";
    // Brackets make a parenthesis or dot literal. The newline is part of the pattern, so the
    // duration has to end the line, as in ` (0.42 ms)`.
    const std::string took = " [(][0-9]+[.][0-9]{2} ms[)]\n";
    EXPECT_THAT(log, ::testing::ContainsRegex(
                         time + "POST /new/v2/data/event app=test-app 200 stored #1 [(]user u-1, order 1[)]" + took));
    EXPECT_THAT(log, ::testing::ContainsRegex(time + "POST /new/v2/data/event app=test-app 401 bad signature" + took));
    EXPECT_THAT(log, ::testing::ContainsRegex(time + "GET /api/summary 200" + took));
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3) << log;
}

TEST_F(BackendTest, ASettingsFileThatDoesNotReadOrLeavesLevelsWithoutRowsIsSaidInTheConsole) {
    auto o = DefaultOptions();
    o.configs = (dir / "remote.json").string();
    WriteFile(o.configs, R"([{"key":"level_remote","value":{"LevelDataList":[{"BlastAmountToBeat":20}]}}])");
    ::testing::internal::CaptureStderr();
    // Started after the capture begins, unlike in the other tests that read the log, because the
    // warning is written during the start.
    StartServer(o);
    std::string atStart = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(atStart, ::testing::HasSubstr("remote settings " + o.configs + ": level_remote has 1 rows"));
    EXPECT_THAT(atStart, ::testing::HasSubstr("cannot be played"));
    EXPECT_THAT(server->StatusPageHtml(), ::testing::HasSubstr("level_remote has 1 rows"));
    EXPECT_THAT(server->ApiSettings()["warning"].get<std::string>(), ::testing::HasSubstr("cannot be played"));

    ::testing::internal::CaptureStderr();
    WriteFile(o.configs, R"([{"key":"level_remote"}])");
    for (int i = 0; i < 3; ++i)
        server->StatusPageHtml(); // each read: said once, not each time
    std::string broken = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(broken, ::testing::HasSubstr("remote settings " + o.configs + ": "));
    EXPECT_THAT(broken, ::testing::HasSubstr("has no \"value\""));
    EXPECT_EQ(std::count(broken.begin(), broken.end(), '\n'), 1) << broken;
    EXPECT_THAT(server->StatusPageHtml(), ::testing::HasSubstr("has no &quot;value&quot;"));
}

// A self-signed certificate for 127.0.0.1 and its key, as PEM files.
bool MakeCertificate(const std::filesystem::path& cert, const std::filesystem::path& key) {
    EVP_PKEY* pkey = EVP_EC_gen("P-256");
    X509* x = X509_new();
    if (!pkey || !x) return false;
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
    // Valid from a minute ago, so a small difference in clocks does not make it not yet valid, and
    // until an hour from now.
    X509_gmtime_adj(X509_getm_notBefore(x), -60);
    X509_gmtime_adj(X509_getm_notAfter(x), 3600);
    X509_set_pubkey(x, pkey);
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // The issuer is the certificate's own subject, which makes it self-signed. `name` belongs to
    // `x` and is not freed apart.
    X509_set_issuer_name(x, name);
    bool ok = X509_sign(x, pkey, EVP_sha256()) > 0;
    FILE* c = std::fopen(cert.c_str(), "w");
    FILE* k = std::fopen(key.c_str(), "w");
    // The file pointers are tested before they are used. No cipher is given, so the key is written
    // unencrypted and reading it needs no passphrase.
    ok = ok && c && k && PEM_write_X509(c, x) == 1 &&
         PEM_write_PrivateKey(k, pkey, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    if (c) std::fclose(c);
    if (k) std::fclose(k);
    X509_free(x);
    EVP_PKEY_free(pkey);
    return ok;
}

TEST_F(BackendTest, HttpsIsServedUnderTheSameDeadlines) {
    auto o = DefaultOptions();
    o.cert = (dir / "cert.pem").string();
    o.key = (dir / "key.pem").string();
    ASSERT_TRUE(MakeCertificate(o.cert, o.key));
    o.headerTimeoutMs = 400;
    StartServer(o);
    EXPECT_EQ(server->BaseUrl().rfind("https://127.0.0.1:", 0), 0u);

    httplib::SSLClient tls("127.0.0.1", server->port());
    tls.enable_server_certificate_verification(false); // the test's own certificate
    tls.set_keep_alive(true);
    for (int i = 1; i <= 3; ++i) {
        const std::string body = KindBody("/data/event", "u-1", i, {{"type", "tap"}}).dump();
        auto r = tls.Post("/new/v2/data/event",
                          {{"x-app-id", kApp}, {"x-authorization", engine::Hmac::Sha256Hex(kSecret, body)}}, body,
                          "application/json");
        ASSERT_TRUE(r) << httplib::to_string(r.error());
        EXPECT_EQ(r->status, 200);
    }
    EXPECT_EQ(server->store().Records("event", "", 5).size(), 3u);

    // a connection that never begins its handshake is closed at the header deadline
    RawClient silent(server->port());
    auto started = Clock::now();
    EXPECT_TRUE(silent.ClosedWithin(std::chrono::seconds(3)));
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(2));
    // and one that sends plain http gets nothing stored
    RawClient plain(server->port());
    plain.Send(SignedPost("/data/event", KindBody("/data/event", "u-1", 9, {{"type", "tap"}}).dump()));
    EXPECT_TRUE(plain.ClosedWithin(std::chrono::seconds(3)));
    EXPECT_EQ(server->store().Records("event", "", 5).size(), 3u);
}

#ifdef RINGBOARD_BACKEND_PROGRAM
TEST_F(BackendTest, TheProgramExitsWith1OnABusyPort) {
    StartServer();
    // The paths are quoted for the shell, and the two output streams go to separate files so the
    // error text can be read back alone.
    std::string command = "RINGBOARD_BACKEND_APPS=a:b '" + std::string(RINGBOARD_BACKEND_PROGRAM) + "' --port " +
                          std::to_string(server->port()) + " --db '" + (dir / "second.sqlite3").string() + "' >'" +
                          (dir / "out.txt").string() + "' 2>'" + (dir / "err.txt").string() + "'";
    int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code; a program ended by a signal fails here
    // and is not read as a code.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream err(dir / "err.txt");
    std::string text((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("in use"), std::string::npos) << text;
}
#endif

} // namespace
