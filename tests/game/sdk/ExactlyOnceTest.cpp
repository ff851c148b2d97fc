// Every record arrives once, and a hostile backend cannot make the SDK lose, repeat or bloat
// records: focus changes and quits never send twice what was delivered, a record is in the request
// file before it leaves the device, only a 2xx answer is delivery, an answer's texts that every
// record would copy are bounded, the back-off survives any stored time, and a request file that
// does not read whole keeps the requests that still read.
#include <limits>
#include <map>
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "SdkFixture.h"
#include "engine/io/Files.h"
#include "game/sdk/MonitoringSystem.h"
#include "game/sdk/OrvoBase.h"
#include "game/sdk/OrvoNetwork.h"
#include "game/sdk/ProgressionTracker.h"
#include "game/sdk/RequestQueueSystem.h"
#include "game/sdk/Utilities.h"
#include "game/sdk/bridge/OrvoController.h"

using namespace sdktest;
using namespace OrvoSDK;
using DataModels::OrvoRequest;

namespace {

// Compares two views of the same records: what the fake device was asked to send, and what the
// request file on disk holds. Records are matched by the "order" number in their JSON body, since
// several records share one address.
class ExactlyOnceTest : public SdkTest {
protected:
    /// How many times each record (by its order) reached the backend.
    std::map<int64_t, int> Deliveries(const std::string& ending = "/data/") const {
        // The address filter comes before the parse because only record bodies are expected to
        // carry an "order"; get would throw on a body without one. Each post counts, whatever its
        // answer was, so a retried record has a count above 1.
        std::map<int64_t, int> out;
        for (const auto& r : device->httpRequests)
            if (r.url.find(ending) != std::string::npos)
                ++out[nlohmann::json::parse(r.body)["order"].get<int64_t>()];
        return out;
    }
    // An absent file and a file with no readable request both give an empty list. Reading goes
    // through SalvageRequests, so a partly readable file still yields the requests that can be
    // read.
    std::vector<OrvoRequest> FileRequests() const {
        std::optional<std::string> text = engine::Files::ReadAllText(dir / RequestQueueSystem::QUEUE_DATA_FILE);
        if (!text) return {};
        return RequestQueueSystem::SalvageRequests(*text);
    }
    // The answers are registered before the SDK object is added, so they are in place when its
    // first calls go out. A failed ASSERT leaves only this helper, not the test that called it.
    void StartWithBackend() {
        AnswerHandshake();
        device->AddHttpAnswer("/new/v2/data/progression", Ok("{}"));
        AddOrvo();
        ASSERT_TRUE(RunUntilInit());
    }
    // Builds an event request as an earlier run would have left it in the file. The number n
    // becomes the record's order, which lets Deliveries tell stored requests apart, and lastTryTS
    // is the time its back-off is measured from.
    static OrvoRequest Stored(int n, int64_t lastTryTS) {
        OrvoRequest r;
        r.url = std::string(kBase) + "/data/event";
        r.data = "{\"user_id\":\"u\",\"order\":" + std::to_string(n) + "}";
        r.userId = "u";
        r.requestType = OrvoRequest::RequestType::EVENT;
        r.lastTryTS = lastTryTS;
        return r;
    }
};

TEST_F(ExactlyOnceTest, QuickFocusChangesNeverSendTwiceWhatWasDelivered) {
    int64_t clock = 1'700'000'000'000;
    // The lambda reads the local variable by reference, so adding to clock later in the test moves
    // the SDK's time without any waiting.
    Utilities::clockForTests = [&] { return clock; };
    StartWithBackend();
    for (int i = 0; i < 3; ++i) {
        Orvo::SendCustomEvent("tap_" + std::to_string(i), std::string("x"));
        // away and back within a second: the posts of the focus loss arrive meanwhile
        engine->SetFocus(false);
        engine->RunFrames(3);
        engine->SetFocus(true);
        // More than a second passes in each round, so a record wrongly kept as undelivered gets
        // the chance to be sent again in the frames that follow and would be counted twice.
        clock += 1100;
        engine->RunFrames(20);
    }
    // A minute is longer than the 32000 ms back-off expected further down, so a leftover retry
    // would come due here before the counting.
    clock += 60'000;
    engine->RunFrames(20);
    const auto deliveries = Deliveries();
    // The number of orders shows that nothing was lost; the loop after it shows that nothing was
    // repeated. Neither check is enough alone.
    EXPECT_EQ(deliveries.size(), 6u) << "three events and three sessions";
    for (const auto& [order, times] : deliveries)
        EXPECT_EQ(times, 1) << "order " << order;
}

TEST_F(ExactlyOnceTest, ARecordIsInTheFileBeforeItLeavesTheDevice) {
    device->AddHttpAnswer("/new/v2/user", Ok(UserAnswer()));
    device->AddHttpAnswer("/new/v2/open/init", Ok(InitAnswer()));
    device->AddHttpAnswer("/new/v2/open", Ok("{}"));
    AddOrvo();
    ASSERT_TRUE(RunUntilInit());
    std::vector<std::string> missing;
    // The responder runs while a request is being answered, so it sees the file as it is at the
    // moment of sending. Looking at the file after the frames would miss a record that was written
    // too late.
    device->SetHttpResponder([&](const engine::HttpRequest& request) {
        const int64_t order = nlohmann::json::parse(request.body)["order"].get<int64_t>();
        bool inFile = false;
        for (const OrvoRequest& r : FileRequests())
            inFile = inFile || nlohmann::json::parse(r.data)["order"] == order;
        if (!inFile) missing.push_back(request.url);
        return Ok("{}");
    });
    Orvo::SendCustomEvent("first", std::string("1"));
    engine->RunFrames(3);
    Orvo::SendCustomEvent("second", std::string("2"));
    Orvo::SendCustomEvent("third", std::string("3"));
    engine->SetFocus(false);
    engine->RunFrames(3);
    // Three events and the session from the focus loss. Without this count the check on missing
    // would also pass if nothing had been sent at all.
    EXPECT_EQ(Deliveries().size(), 4u);
    EXPECT_TRUE(missing.empty())
        << missing.size() << " sent before the file held them, first " << (missing.empty() ? "" : missing[0]);
}

TEST_F(ExactlyOnceTest, AQuitWaitsForTheAnswersSoTheNextStartSendsNothingAgain) {
    StartWithBackend();
    Orvo::SendCustomEvent("last_tap", std::string("x"));
    engine->Quit();
    EXPECT_TRUE(FileRequests().empty()) << "the answers came before the last write";
    EXPECT_EQ(Deliveries().size(), 2u) << "the event and the session";
    Restart();
    StartWithBackend();
    engine->RunFrames(30);
    // Counts the second run only: the two deliveries of the first run would show up here if
    // Restart kept the device's earlier requests.
    EXPECT_TRUE(Deliveries().empty()) << "nothing of the last run comes back";
}

TEST_F(ExactlyOnceTest, AQuitKeepsWhatFailedInItsWait) {
    // Only the session address fails. No event is sent in this test, so the session made by the
    // quit is the one record that can remain in the file.
    device->AddHttpAnswer("/new/v2/data/session", {engine::HttpResult::ProtocolError, 503, "", "HTTP/1.1 503"});
    AnswerHandshake();
    AddOrvo();
    ASSERT_TRUE(RunUntilInit());
    engine->Quit();
    const auto left = FileRequests();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].requestType, OrvoRequest::RequestType::SESSION);
}

TEST_F(ExactlyOnceTest, ARedirectIsNoDeliveryAndIsSaidOnce) {
    int64_t clock = 1'700'000'000'000;
    Utilities::clockForTests = [&] { return clock; };
    // the first two event posts are answered with a redirect (never followed), later ones with 200
    device->AddHttpAnswer("/new/v2/data/event", {engine::HttpResult::Success, 302, "", ""}, 2);
    AnswerHandshake();
    AddOrvo();
    ASSERT_TRUE(RunUntilInit());
    LogLines log;
    Orvo::SendCustomEvent("one", std::string("1"));
    Orvo::SendCustomEvent("two", std::string("2"));
    engine->RunFrames(5);
    // Both posts came back as HttpResult::Success with status 302, so the transport result alone
    // must not take a record off the queue.
    EXPECT_EQ(RequestQueueSystem::failedRequestQueue().size(), 2u) << "kept for a retry, not dropped";
    // Two redirected posts, one log line: the message isn't repeated for each record.
    EXPECT_EQ(log.Count("which is no delivery"), 1);
    // the backend takes them once it answers 200, after their back-off
    clock += 2001;
    engine->RunFrames(5);
    EXPECT_TRUE(RequestQueueSystem::failedRequestQueue().empty());
    // This is the number of different orders, not of posts. Each of the two records was posted
    // once for the redirect and again for the 200, and still makes one entry.
    EXPECT_EQ(Deliveries("/data/event").size(), 2u);
}

TEST_F(ExactlyOnceTest, AnOpenCallAnsweredWithARedirectSendsNothing) {
    device->AddHttpAnswer("/new/v2/user", Ok(UserAnswer()));
    device->AddHttpAnswer("/new/v2/open/init", Ok(InitAnswer()));
    device->AddHttpAnswer("/new/v2/open", {engine::HttpResult::Success, 307, "", ""});
    AddOrvo();
    // Initialisation still finishes when the open call fails; the failure shows only in the flag
    // checked next.
    ASSERT_TRUE(RunUntilInit());
    EXPECT_FALSE(OrvoNetwork::isOpenRequestSuccess());
}

TEST_F(ExactlyOnceTest, AnAnswerWithATextLongerThanARecordTakesIsAFailedCall) {
    // The limit is inclusive: a user_id of exactly kMaxCopiedTextBytes passes and one byte more
    // fails. Where the user answer is refused, initOk is false too although the init answer itself
    // is good, so the init call can't succeed without the user call. The 4u << 20 text is 4194304
    // bytes.
    struct Case {
        std::string user, init;
        bool userOk, initOk;
    } cases[] = {
        {UserAnswer(), InitAnswer(), true, true},
        {nlohmann::json{{"user_id", std::string(OrvoNetwork::kMaxCopiedTextBytes, 'u')}}.dump(), InitAnswer(), true, true},
        {nlohmann::json{{"user_id", std::string(OrvoNetwork::kMaxCopiedTextBytes + 1, 'u')}}.dump(), InitAnswer(),
         false, false},
        {nlohmann::json{{"user_id", "u"}, {"country_code", std::string(4u << 20, 'c')}}.dump(), InitAnswer(), false, false},
        {UserAnswer(), nlohmann::json{{"user_tag", std::string(1000, 't')}}.dump(), true, false},
        {UserAnswer(), nlohmann::json{{"ab_test_id", std::string(1000, 'a')}}.dump(), true, false},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh process state, otherwise the success flags and session texts of
        // the case before could satisfy the checks.
        Restart();
        AnswerHandshake(c.user, c.init);
        LogLines log;
        AddOrvo();
        ASSERT_TRUE(RunUntilInit());
        EXPECT_EQ(OrvoNetwork::isUserRequestSuccess(), c.userOk) << c.user.substr(0, 40);
        EXPECT_EQ(OrvoNetwork::isInitRequestSuccess(), c.initOk) << c.init.substr(0, 40);
        EXPECT_EQ(log.Contains("answer is refused"), !(c.userOk && c.initOk));
        // whatever was refused never reaches a record
        EXPECT_LE(OrvoBase::CurrentSession().user_id.size(), OrvoNetwork::kMaxCopiedTextBytes);
        EXPECT_LE(OrvoBase::CurrentSession().user_tag.size(), OrvoNetwork::kMaxCopiedTextBytes);
    }
}

TEST_F(ExactlyOnceTest, AStoredAnswerWithAnOversizedTextIsNotUsed) {
    nlohmann::json stored = nlohmann::json::parse(InitAnswer("11"));
    stored["user_tag"] = std::string(5000, 't');
    engine::Files::WriteAllText(dir / "ORVO_REMOTE_DATA", stored.dump());
    // The user call fails, so no fresh answer can replace the stored one. A null container then
    // means that the stored answer was turned down for its 5000-byte tag.
    device->AddHttpAnswer("/user", {engine::HttpResult::ConnectionError, 0, "", "Could not connect"});
    AddOrvo();
    ASSERT_TRUE(RunUntilInit());
    EXPECT_EQ(RemoteConfigs::RemoteContainer(), nullptr);
}

TEST_F(ExactlyOnceTest, StoredLastTriesInTheFutureOrFarInThePastAreRetried) {
    const int64_t now = 1'700'000'000'000;
    int64_t clock = now;
    Utilities::clockForTests = [&] { return clock; };
    // Three extremes: one day ahead of the clock, the smallest and the largest 64-bit time. Only
    // the smallest lies in the past.
    QueueData data;
    data.queue = {Stored(1, now + 86'400'000), Stored(2, std::numeric_limits<int64_t>::min()),
                  Stored(3, std::numeric_limits<int64_t>::max())};
    engine::Files::WriteAllText(dir / RequestQueueSystem::QUEUE_DATA_FILE, ToJsonText(data));
    StartWithBackend();
    // the clock set back: the stored times lie ahead; each counts from now (1 s for a restored one)
    engine->RunFrames(5);
    EXPECT_EQ(Deliveries("/data/event").size(), 1u) << "the one from long ago goes at once";
    // One millisecond beyond the second that a restored request waits, so the two with future
    // times become due together and bring the count from 1 to 3.
    clock += 1001;
    engine->RunFrames(5);
    EXPECT_EQ(Deliveries("/data/event").size(), 3u);
    // A try count below zero gives a 32 s wait instead of a nonsense shift or a negative delay.
    EXPECT_EQ(RequestQueueSystem::BackOffMilliseconds(-1), 32000);
    // The true difference, now minus the smallest int64_t, is larger than int64_t can hold, and a
    // plain subtraction would overflow, which is undefined for signed numbers. The result stops at
    // the maximum instead.
    EXPECT_EQ(RequestQueueSystem::MillisecondsSince(std::numeric_limits<int64_t>::min(), now),
              std::numeric_limits<int64_t>::max());
}

TEST_F(ExactlyOnceTest, ARequestFileThatDoesNotReadWholeKeepsTheRequestsThatStillRead) {
    QueueData data;
    for (int i = 1; i <= 4; ++i)
        data.queue.push_back(Stored(i, 0));
    const std::string whole = ToJsonText(data);
    // cut inside the fourth request, as a broken write would leave it
    const std::string cut = whole.substr(0, whole.rfind("{\"url\"") + 30);
    engine::Files::WriteAllText(dir / RequestQueueSystem::QUEUE_DATA_FILE, cut);
    LogLines log;
    StartWithBackend();
    engine->RunFrames(10);
    EXPECT_EQ(Deliveries("/data/event").size(), 3u);
    EXPECT_TRUE(log.Contains("3 requests read from it are kept"));
    // Besides keeping the three requests, the SDK leaves a file under this second name.
    EXPECT_TRUE(engine::Files::Exists(dir / "ORVA_REQUEST_QUEUE.unreadable"));

    // broken in the middle, with requests on both sides; trailing garbage after a whole file
    const std::string middle =
        whole.substr(0, whole.find("{\"url\"", 20)) + "\x01garbage" + whole.substr(whole.rfind("{\"url\""));
    // The search from offset 20 passes over the start of the first request, so the text holds
    // request 1, the garbage and request 4. Reading must pick up again after the broken part to
    // find both.
    EXPECT_EQ(RequestQueueSystem::SalvageRequests(middle).size(), 2u);
    EXPECT_EQ(RequestQueueSystem::SalvageRequests(whole + "}}]").size(), 4u);
    EXPECT_TRUE(RequestQueueSystem::SalvageRequests("{{{{{{").empty());
}

TEST_F(ExactlyOnceTest, AZeroLengthFrameIsNoFrameRateSample) {
    AddOrvo();
    // A rate is one divided by the frame length, so a frame of length 0 has no usable rate and
    // must leave no record.
    device->SetStep(0); // the level starts on a frame of no length
    engine->Frame();
    Orvo::SendProgressionData(LevelEvent::Start);
    EXPECT_TRUE(MonitoringSystem::fpsRecords().empty());
    device->SetStep(1.0 / 60.0);
    // 60 frames of 1/60 s make one second. The later run of 50 frames at 1/20 s makes 2.5 s, which
    // is long enough for a sample.
    engine->RunFrames(60); // shorter than a sampling period
    Orvo::SendProgressionData(LevelEvent::Fail);
    for (const auto& r : RequestQueueSystem::Pending())
        EXPECT_EQ(r.data.find("low_avg_fps"), std::string::npos) << r.data;
    // The key marks a level as reported. Had the zero-length frame set it, the real low rate
    // measured below could be held back.
    EXPECT_FALSE(engine::Prefs::HasKey(MonitoringSystem::ReportedKey("1")));
    // a real low rate at the same level is still reported
    device->SetStep(1.0 / 20.0);
    engine->Frame();
    Orvo::SendProgressionData(LevelEvent::Start);
    engine->RunFrames(50);
    Orvo::SendProgressionData(LevelEvent::Fail);
    // The fps object is JSON text inside a JSON string, so its quotes are escaped in the request
    // data and the search has to include the backslashes. Frames of 1/20 s give the 20.0.
    int reports = 0;
    for (const auto& r : RequestQueueSystem::Pending())
        reports += r.data.find("{\\\"fps\\\":20.0}") != std::string::npos;
    EXPECT_EQ(reports, 1);
}

} // namespace
