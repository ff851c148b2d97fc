// What the SDK records while the game runs (progression, fps monitoring, error reports, the game's
// analytics bridge) and how its queue keeps and sends it, against the headless device's table.
#include <gtest/gtest.h>

#include "SdkFixture.h"
#include "engine/io/Files.h"
#include "engine/schedule/Time.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/sdk/MonitoringSystem.h"
#include "game/sdk/OrvoBase.h"
#include "game/sdk/OrvoNetwork.h"
#include "game/sdk/ProgressionTracker.h"
#include "game/sdk/RequestQueueSystem.h"
#include "game/sdk/Utilities.h"
#include "game/sdk/bridge/OrvoController.h"

using namespace OrvoSDK;
using namespace sdktest;
using CV::Velk::Analytics::AnalyticsManager;
using CV::Velk::Analytics::EventParameters;
using DataModels::OrvoRequest;

namespace {

// Checks the records the SDK makes from game events and follows them through the request queue
// into the save file and on to the backend. Tests about a record's content leave the handshake
// unanswered, so the records stay in the queue and can be read there as JSON. Tests about sending
// answer the handshake first and then look at the device's requests or at the two queues. Player
// level, try counts and "already reported" marks are kept between calls, so the order of the
// events within a test decides what is recorded.
class RecordingTest : public SdkTest {
protected:
    /// The queued records of a kind, oldest first, as JSON.
    static std::vector<nlohmann::json> Queued(OrvoRequest::RequestType type) {
        // The result is a parsed copy, so records queued later do not show up in it and tests ask
        // again after new events. A record whose data is not valid JSON makes the parse throw.
        std::vector<nlohmann::json> out;
        for (const auto& r : RequestQueueSystem::requestQueue())
            if (r.requestType == type) out.push_back(nlohmann::json::parse(r.data));
        return out;
    }
    static std::vector<nlohmann::json> Progression() { return Queued(OrvoRequest::RequestType::PROGRESSION); }
    /// Game seconds at the fixed step.
    void Play(double seconds) { engine->RunFrames(static_cast<int>(seconds * 60.0 + 0.5)); }
    // The number goes into the body as the order, which keeps the requests distinguishable. The
    // try count and last try time default to 0, as for a request that was never sent; the back-off
    // test sets them.
    static OrvoRequest Request(int n, int32_t tryCount = 0, int64_t lastTryTS = 0) {
        OrvoRequest r;
        r.url = std::string(kBase) + "/data/event";
        r.data = "{\"user_id\":\"u\",\"order\":" + std::to_string(n) + "}";
        r.userId = "u";
        r.requestType = OrvoRequest::RequestType::EVENT;
        r.tryCount = tryCount;
        r.lastTryTS = lastTryTS;
        return r;
    }
};

TEST_F(RecordingTest, TheDuplicateFilterTryCountsAndDurations) {
    AddOrvo();
    Orvo::SendProgressionData(LevelEvent::Start);
    Play(1);
    // A repeated Start leaves no record and does not restart the timing either: the fail below
    // reports 1 + 2.5 = 3.5 s, counted from the first Start.
    Orvo::SendProgressionData(LevelEvent::Start); // ignored
    Play(2.5);
    Orvo::SendProgressionData(LevelEvent::Fail);
    Orvo::SendProgressionData(LevelEvent::Fail); // ignored: only a Start follows a Fail
    auto records = Progression();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]["type"], "start");
    EXPECT_EQ(records[0]["level"], "1");
    EXPECT_EQ(records[0]["level_try_count"], 1);
    EXPECT_EQ(records[1]["type"], "fail");
    EXPECT_EQ(records[1]["level_try_count"], 1);
    EXPECT_DOUBLE_EQ(records[1]["level_duration"].get<double>(), 3.5);
    EXPECT_EQ(engine::Prefs::GetInt("Orvo_Player_Game_Level_1_Try_Count"), 1);

    // a second try: the count rises; a complete reports level 1 and moves the player to 2
    Orvo::SendProgressionData(LevelEvent::Start);
    Play(3);
    Orvo::SendProgressionData(LevelEvent::Complete);
    records = Progression();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[2]["level_try_count"], 2);
    EXPECT_EQ(records[3]["type"], "complete");
    EXPECT_EQ(records[3]["level"], "1");
    // 3.0 and not 6.5, since an accepted Start begins a new duration. The first try's 3.5 s are
    // not carried over.
    EXPECT_DOUBLE_EQ(records[3]["level_duration"].get<double>(), 3.0);
    EXPECT_EQ(ProgressionTracker::GetPlayerLevel(), "2");
}

// A level resumed from its saved state after the process ended: its start goes on with the try
// being played (the count does not rise), says it was resumed, and its play time goes on.
TEST_F(RecordingTest, AResumedLevelGoesOnWithItsTryAndPlayTime) {
    AddOrvo();
    AnalyticsManager::LogLevelStartEvent(1);
    Play(4);
    // Both values are read before the reset, as a game would save them, because the tracker has
    // forgotten them afterwards.
    const int32_t tryCount = AnalyticsManager::LevelTryCount();
    const double duration = AnalyticsManager::LevelDuration();
    EXPECT_EQ(tryCount, 1);
    EXPECT_DOUBLE_EQ(duration, 4.0);
    // The process ends; the next one starts with nothing of the tracker's state.
    ProgressionTracker::Reset();
    // This second lies between the restart and the resume and must not count: 4 + 2.5 gives the
    // expected 6.5 s, where counting it would give 7.5.
    Play(1);
    AnalyticsManager::LogLevelResumeEvent(1, tryCount, duration);
    Play(2.5);
    AnalyticsManager::LogLevelFailEvent(1, {{"move_count", 3}});
    const auto records = Progression();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1]["type"], "start");
    EXPECT_EQ(records[1]["level_try_count"], 1) << "the same try, not a new one";
    EXPECT_NE(records[1]["custom_data"].get<std::string>().find("resumed"), std::string::npos) << records[1];
    EXPECT_EQ(records[2]["type"], "fail");
    EXPECT_EQ(records[2]["level_try_count"], 1);
    EXPECT_DOUBLE_EQ(records[2]["level_duration"].get<double>(), 6.5) << "4 s before the restart, 2.5 s after";
    // The stored count is still 1, so the resume did not raise it and the next real Start will be
    // try 2.
    EXPECT_EQ(engine::Prefs::GetInt("Orvo_Player_Game_Level_1_Try_Count"), 1);
    EXPECT_EQ(AnalyticsManager::Reports()[1].parameters.at(0).first, "resumed");
}

// A Fail needs a Start before it, so the first two calls leave nothing. The two rounds that follow
// run without a frame between them: all four events are recorded, but the level rises from 1 to 2
// and not to 3.
TEST_F(RecordingTest, AFailWithoutAStartSendsNothingAndTwoQuickCompletesRaiseTheLevelOnce) {
    AddOrvo();
    Orvo::SendProgressionData(LevelEvent::Fail);
    Orvo::SendProgressionData(LevelEvent::Fail);
    EXPECT_TRUE(Progression().empty());
    Play(3);
    Orvo::SendProgressionData(LevelEvent::Start);
    Orvo::SendProgressionData(LevelEvent::Complete);
    Orvo::SendProgressionData(LevelEvent::Start);
    Orvo::SendProgressionData(LevelEvent::Complete);
    EXPECT_EQ(Progression().size(), 4u);
    EXPECT_EQ(ProgressionTracker::GetPlayerLevel(), "2");
    // the game's own level number is stored first
    Orvo::SendProgressionData(LevelEvent::Start, "7", nullptr);
    EXPECT_EQ(Progression().back()["level"], "7");
    // Pause is not an event to send and is refused with an exception. The game marks a pause by
    // setting the tracker's last event directly, as the next test does.
    EXPECT_THROW(Orvo::SendProgressionData(LevelEvent::Pause), std::invalid_argument);
}

// The test runs for 8 s in all and expects 3.0: the 5 s without focus are taken out. The mark has
// to be set before the focus is lost, and it also lets the later Fail pass the duplicate filter.
TEST_F(RecordingTest, AFocusLossPausesTheLevelsDuration) {
    AddOrvo();
    Orvo::SendProgressionData(LevelEvent::Start);
    Play(2);
    ProgressionTracker::LastPostedProgressionEvent = LevelEvent::Pause; // the game paused the level
    engine->SetFocus(false);
    Play(5); // in the background
    engine->SetFocus(true);
    Play(1);
    Orvo::SendProgressionData(LevelEvent::Fail); // passes: the last event was the pause
    ASSERT_EQ(Progression().size(), 1u) << "the start went to the file at the focus loss";
    EXPECT_EQ(Progression()[0]["type"], "fail");
    EXPECT_DOUBLE_EQ(Progression()[0]["level_duration"].get<double>(), 3.0) << "2 s before the pause, 1 s after";
}

TEST_F(RecordingTest, ALowFrameRateIsReportedOncePerPlayerLevel) {
    AddOrvo();
    device->SetStep(1.0 / 20.0); // 20 frames per second
    // Lets one frame pass at the new step, so that the sample taken right at the Start already
    // sees 20 frames per second.
    engine->Frame();
    Orvo::SendProgressionData(LevelEvent::Start);
    engine->RunFrames(100); // 5 s: samples at 0, 2 and 4 s
    EXPECT_EQ(MonitoringSystem::fpsRecords().size(), 3u);
    Orvo::SendProgressionData(LevelEvent::Fail);
    auto reports = Queued(OrvoRequest::RequestType::MONITORING);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0]["type"], "low_avg_fps");
    // The three samples are all 20, and so is their average. The log data is JSON text within the
    // record, so it is compared as a string, including the written "20.0".
    EXPECT_EQ(reports[0]["log_data"].get<std::string>(), "{\"fps\":20.0}");
    EXPECT_EQ(reports[0]["battery_level"], 100);
    // The mark carries the player level, which a Fail does not raise. The second round is
    // therefore still level 1 and finds the mark.
    EXPECT_EQ(engine::Prefs::GetInt("low_avg_fps_1_reported"), 1);
    // the same player level again: no second report
    Orvo::SendProgressionData(LevelEvent::Start);
    // 50 frames of 0.05 s are 2.5 s, long enough for new samples, so the missing second report is
    // due to the mark and not to a lack of data.
    engine->RunFrames(50);
    Orvo::SendProgressionData(LevelEvent::Fail);
    EXPECT_EQ(Queued(OrvoRequest::RequestType::MONITORING).size(), 1u);
    // a good rate is never reported
    device->SetStep(1.0 / 60.0);
    // Level 5 has no mark yet, so if nothing is reported here, the good frame rate is the reason.
    ProgressionTracker::SetPlayerLevel("5");
    Orvo::SendProgressionData(LevelEvent::Start);
    engine->RunFrames(300);
    Orvo::SendProgressionData(LevelEvent::Fail);
    EXPECT_EQ(Queued(OrvoRequest::RequestType::MONITORING).size(), 1u);
}

TEST_F(RecordingTest, NoSampleIsTakenWhileTheTimeScaleIsZero) {
    AddOrvo();
    engine->Frame(); // a frame of some length: the start's sample
    Orvo::SendProgressionData(LevelEvent::Start);
    engine::Time::SetTimeScale(0);
    // 600 frames are 10 s at the usual step. Sampling at 2 s intervals regardless of the time
    // scale would add records to the one taken at the Start.
    engine->RunFrames(600);
    EXPECT_EQ(MonitoringSystem::fpsRecords().size(), 1u);
    engine::Time::SetTimeScale(1);
}

TEST_F(RecordingTest, AnErrorIsReportedOncePerMessageAndPlayerLevelAndTheKeysAreBounded) {
    AddOrvo();
    // Errors reach the SDK by way of the engine's log, with no call to Orvo. The second, equal
    // message finds the key stored by the first and is dropped; warnings and plain lines are not
    // reported at all.
    engine::Log::Error("the board lost a ring");
    engine::Log::Error("the board lost a ring");
    engine::Log::Warning("only a warning");
    engine::Log::Info("only a line");
    auto reports = Queued(OrvoRequest::RequestType::MONITORING);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0]["type"], "error");
    EXPECT_EQ(reports[0]["log_data"].get<std::string>(),
              "{\"log_string\":\"the board lost a ring\",\"stack_trace\":\"\"}");
    EXPECT_TRUE(engine::Prefs::HasKey("error_the board lost a ring_1_reported"));
    // The player level is part of the key, so the same message counts as new on level 2 and makes
    // a second report.
    ProgressionTracker::SetPlayerLevel("2");
    engine::Log::Error("the board lost a ring");
    EXPECT_EQ(Queued(OrvoRequest::RequestType::MONITORING).size(), 2u);

    // a long message: the key is cut; many messages: the oldest keys go
    const std::string longMessage(5000, 'x');
    // "error__2_reported" is the key with an empty message, so the size must be those 17
    // characters plus the bound, however long the message is. A key that grew with its text would
    // fill the preferences.
    EXPECT_EQ(Orvo::ErrorReportKey("error", longMessage, "2").size(),
              std::string("error__2_reported").size() + Orvo::kMaxReportedMessageBytes);
    // The loop makes ten more messages than there may be keys, so the oldest have to go. With a
    // bound of 200 the last message is number 209; a smaller bound would never create that key,
    // and the literal below would need changing with it.
    for (size_t i = 0; i < Orvo::kMaxErrorReportKeys + 10; ++i)
        engine::Log::Error("message " + std::to_string(i));
    EXPECT_FALSE(engine::Prefs::HasKey("error_the board lost a ring_1_reported"));
    EXPECT_TRUE(engine::Prefs::HasKey("error_message 209_2_reported"));
    size_t reportKeys = 0;
    for (const auto& e : engine::Prefs::Keys())
        if (e.key.ends_with("_reported")) ++reportKeys;
    // The count is exactly the bound, not merely below it: old keys are removed one for one and
    // not cleared all together.
    EXPECT_EQ(reportKeys, Orvo::kMaxErrorReportKeys);
}

TEST_F(RecordingTest, TheBridgeTurnsParameterListsIntoCustomJsonByType) {
    AddOrvo();
    LogLines log;
    AnalyticsManager::LogLevelFailEvent(7, {{"total_goal_count", 100}, {"goal_count", 37}, {"move_count", 12}});
    auto records = Progression();
    ASSERT_EQ(records.size(), 0u) << "a fail without a start is dropped by the filter";
    AnalyticsManager::LogLevelStartEvent(7);
    AnalyticsManager::LogLevelFailEvent(7, {{"total_goal_count", 100}, {"goal_count", 37}, {"move_count", 12}});
    records = Progression();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1]["type"], "fail");
    EXPECT_EQ(records[1]["level"], "7");
    // Numbers are written as quoted strings, here in the order in which they were given.
    EXPECT_EQ(records[1]["custom_data"], "{\"total_goal_count\": \"100\",\"goal_count\": \"37\",\"move_count\": \"12\"}");

    AnalyticsManager::CustomEvent("hammer_clicked",
                                  EventParameters{{"speed", 1.5f},
                                                  {"level_no", 3},
                                                  {"list", CV::Velk::Analytics::ParameterList{"a"}},
                                                  {"kind", CV::Velk::Analytics::EnumName{"Hammer"}}});
    auto events = Queued(OrvoRequest::RequestType::EVENT);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["type"], "hammer_clicked");
    // With mixed types the order follows the type and not the list: speed was given first and
    // comes out last. The list parameter is left out with one log line, and the rest of the event
    // is still sent.
    EXPECT_EQ(events[0]["custom_data"], "{\"level_no\": \"3\",\"kind\": \"Hammer\",\"speed\": \"1.5\"}");
    EXPECT_EQ(log.Count("Parameter Type Is Not Supported"), 1);

    // The prompt event takes its custom data from this stored level, which is why "4" is expected
    // below although the call passes no number.
    engine::Prefs::SetInt("CurrentLevel", 4);
    AnalyticsManager::LogPromptOfferedEvent("shop");
    AnalyticsManager::LogPromptDeclinedEvent("shop");
    AnalyticsManager::CustomEvent("level_event", 9);
    // This call and the two after it add no record: the hammer event, the two prompts and the
    // level event already make up the four counted below.
    AnalyticsManager::LogStoreClickedEvent();
    AnalyticsManager::LogMoneyRewardedEvent();
    AnalyticsManager::LogRandomSkinUnlockEvent("tutorial_started", 0);
    events = Queued(OrvoRequest::RequestType::EVENT);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[1]["type"], "prompt_offered_shop");
    EXPECT_EQ(events[1]["custom_data"], "4");
    EXPECT_EQ(events[2]["type"], "prompt_decline_shop");
    EXPECT_EQ(events[3]["custom_data"], "9");
}

TEST_F(RecordingTest, TheOtherRecordBuilders) {
    AddOrvo();
    Orvo::SendTransactionEvent("coins", 50, 250, "level_prize");
    DataModels::CustomData rev;
    rev.AddObject("value", 0.25);
    // The two arguments take different routes: the revenue object is turned into JSON text with
    // its number quoted, while the custom data is already text and arrives unchanged.
    OrvoBase::AdImpressionEvent(&rev, std::string("{\"network\":\"none\"}"));
    Orvo::SendMmpEvent("mmp-1");
    auto t = Queued(OrvoRequest::RequestType::TRANSACTION);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0]["amount"], 50);
    EXPECT_EQ(t[0]["final_amount"], 250);
    EXPECT_EQ(t[0]["source"], "level_prize");
    auto r = Queued(OrvoRequest::RequestType::REVENUE);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]["type"], "ad_impression");
    EXPECT_EQ(r[0]["rev_data"], "{\"value\": \"0.25\"}");
    EXPECT_EQ(r[0]["custom_data"], "{\"network\":\"none\"}");
    auto m = Queued(OrvoRequest::RequestType::MMP);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0]["mmp_user_id"], "mmp-1");
}

TEST_F(RecordingTest, OneRequestPerFrameAForcedPassSendsAllAndTheFailedListIsBounded) {
    AnswerHandshake();
    AddOrvo();
    ASSERT_TRUE(RunUntilInit());
    engine->Frame();
    // Taken after start-up, so the handshake's own requests do not count towards the 13 expected
    // at the end.
    const size_t before = device->httpRequests.size();
    for (int i = 0; i < 3; ++i)
        RequestQueueSystem::AddToQueue(Request(i));
    // A normal frame sends a single request: the queue goes from 3 to 2 here and from 2 to 1 in
    // the next frame.
    engine->Frame();
    EXPECT_EQ(RequestQueueSystem::requestQueue().size(), 2u);
    engine->Frame();
    EXPECT_EQ(RequestQueueSystem::requestQueue().size(), 1u);
    for (int i = 0; i < 10; ++i)
        RequestQueueSystem::AddToQueue(Request(10 + i));
    // Posts from the frames before may still be on their way, so the forced pass is measured as a
    // difference. One request was left and ten were added, which makes 11.
    const int pending = OrvoController::PendingPosts();
    RequestQueueSystem::ForceProcessQueue();
    EXPECT_TRUE(RequestQueueSystem::requestQueue().empty());
    EXPECT_EQ(OrvoController::PendingPosts(), pending + 11) << "all in the same pass";
    engine->RunFrames(3);
    // 3 requests and then 10 more give 13, so the forced pass neither lost a request nor sent one
    // twice.
    EXPECT_EQ(device->httpRequests.size(), before + 13);

    LogLines log;
    // The list takes 100 requests and refuses the next by returning false, so a caller has to look
    // at the result. No frame runs in between that could release one and make room.
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(RequestQueueSystem::TryAddFailedRequest(Request(100 + i, 1, 0)));
    EXPECT_FALSE(RequestQueueSystem::TryAddFailedRequest(Request(300)));
    EXPECT_TRUE(log.Contains("Failed Queue size -> 100"));
}

TEST_F(RecordingTest, AFailedRequestIsReleasedAfterItsBackOffAndSentByALaterPass) {
    int64_t now = 1'700'000'000'000;
    Utilities::clockForTests = [&] { return now; };
    AnswerHandshake();
    AddOrvo();
    ASSERT_TRUE(RunUntilInit());
    engine->Frame();
    // Stops the sending done by the frames, so the list changes in the explicit passes alone.
    // Those still work with the flag off.
    RequestQueueSystem::processQueues() = false;
    // After three tries the wait is 8 s, counted from the last try. At exactly 8'000 ms the
    // request stays, and at 8'001 ms it is released.
    RequestQueueSystem::TryAddFailedRequest(Request(1, 3, now));
    now += 8'000; // not strictly more than 8 s
    RequestQueueSystem::ProcessQueues(true);
    EXPECT_EQ(RequestQueueSystem::failedRequestQueue().size(), 1u);
    now += 1;
    RequestQueueSystem::ProcessQueues(true);
    EXPECT_TRUE(RequestQueueSystem::failedRequestQueue().empty());
    EXPECT_EQ(RequestQueueSystem::requestQueue().size(), 1u) << "released, not sent by the pass that released it";
    // A further pass is needed, because a released request goes back into the normal queue first.
    // Code that expects it to be sent at once would be one pass early.
    RequestQueueSystem::ProcessQueues(true);
    EXPECT_TRUE(RequestQueueSystem::requestQueue().empty());
}

TEST_F(RecordingTest, OneHundredFiftyRecordsMadeOfflineAreSavedWholeAndSentByTheNextRun) {
    device->AddHttpAnswer("/user", {engine::HttpResult::ConnectionError, 0, "", "Could not connect"});
    AddOrvo();
    ASSERT_TRUE(RunUntilInit());
    for (int i = 0; i < 150; ++i)
        Orvo::SendCustomEvent("offline_" + std::to_string(i), std::to_string(i));
    engine->SetFocus(false);
    std::optional<QueueData> file;
    // The file is read straight after the focus loss with no frame between, so it must be written
    // within that call.
    ASSERT_TRUE(Utilities::TryJsonConvertByFileName(RequestQueueSystem::QUEUE_DATA_FILE, file));
    ASSERT_EQ(file->queue.size(), 151u) << "150 events and the session";
    EXPECT_TRUE(file->queue[0].userId.empty()) << "made before any user answer";

    Restart();
    AnswerHandshake();
    AddOrvo();
    ASSERT_TRUE(RunUntilInit());
    // At one request per frame the 151 saved ones need at least 151 frames, beside those that wait
    // to be released. 320 leaves room for both.
    engine->RunFrames(320);
    auto events = Bodies("/data/event");
    ASSERT_EQ(events.size(), 150u);
    // A set of the types rules out that one event went twice while another was lost, which the
    // plain count of 150 would not notice.
    std::set<std::string> types;
    for (const auto& e : events) {
        // The saved records had no user id, so it is filled in when they are sent. The signature
        // checked at the end covers the changed body and cannot have been made earlier.
        EXPECT_EQ(e["user_id"], "user-7") << "takes this run's user id";
        types.insert(e["type"].get<std::string>());
    }
    EXPECT_EQ(types.size(), 150u);
    EXPECT_EQ(OrvoController::PendingPosts(), 0);
    // each body is signed as sent
    for (const auto& r : device->httpRequests)
        if (r.url.ends_with("/data/event")) EXPECT_EQ(r.headers[1].second, Utilities::SignString(r.body, kSecret));
}

TEST_F(RecordingTest, ADeviceThatNeverReachesTheBackendKeepsOnlyItsLatestRecords) {
    device->AddHttpAnswer("/user", {engine::HttpResult::ConnectionError, 0, "", "Could not connect"});
    AddOrvo();
    ASSERT_TRUE(RunUntilInit());
    const size_t cap = RequestQueueSystem::kMaxKeptRequests;
    LogLines log;
    // two focus cycles, so saved, restored and waiting requests all count towards the bound
    for (size_t i = 0; i < cap / 2; ++i)
        Orvo::SendCustomEvent("early_" + std::to_string(i), "x");
    engine->SetFocus(false);
    // The focus gain reads the saved requests back in. If they were counted apart from the new
    // ones, the total below could pass the bound.
    engine->SetFocus(true);
    engine->Frame();
    // Half the bound is already waiting, so adding a full bound of new records goes over it and
    // older ones have to be dropped.
    for (size_t i = 0; i < cap; ++i)
        Orvo::SendCustomEvent("late_" + std::to_string(i), "x");
    EXPECT_EQ(RequestQueueSystem::Pending().size(), cap);
    EXPECT_GT(RequestQueueSystem::DroppedCount(), 0u);
    // The log is collected from before the first record, and many records are dropped, so a count
    // of 1 shows that the message is not repeated.
    EXPECT_EQ(log.Count("unsent records are kept"), 1) << "said once, not per record";

    engine->SetFocus(false);
    std::optional<QueueData> file;
    ASSERT_TRUE(Utilities::TryJsonConvertByFileName(RequestQueueSystem::QUEUE_DATA_FILE, file));
    // The lines below index from this size, so a shorter file has to stop the test here. The
    // session is last, which puts the newest event at cap - 2.
    ASSERT_EQ(file->queue.size(), cap);
    // the newest records stay: the last one made is the last in the file, the first early ones are gone
    const auto body = [&](size_t i) { return nlohmann::json::parse(file->queue[i].data); };
    EXPECT_EQ(body(cap - 2)["type"], "late_" + std::to_string(cap - 1)) << "then the session";
    for (size_t i = 0; i < cap; ++i)
        EXPECT_NE(body(i).value("type", ""), "early_0");
}

TEST_F(RecordingTest, TheFileFollowsTheQueueBetweenFocusLossesWithinASecond) {
    device->AddHttpAnswer("/user", {engine::HttpResult::ConnectionError, 0, "", "Could not connect"});
    AddOrvo();
    ASSERT_TRUE(RunUntilInit());
    // An interval of 0 makes the journal write at the very next frame, so the test does not have
    // to wait.
    RequestQueueSystem::persistIntervalSeconds() = 0;
    Orvo::SendCustomEvent("kept", std::string("1"));
    engine->Frame();
    std::optional<QueueData> file;
    ASSERT_TRUE(Utilities::TryJsonConvertByFileName(RequestQueueSystem::QUEUE_DATA_FILE, file));
    ASSERT_EQ(file->queue.size(), 1u);
    // a focus gain does not take twice what is still in the queue
    engine->SetFocus(false);
    engine->SetFocus(true);
    // The record is looked for in both lists, since a restored request goes to the failed list
    // while an unsent one stays in the normal queue. A count of 2 would mean that it is sent
    // twice.
    int kept = 0;
    for (const auto& r : RequestQueueSystem::failedRequestQueue())
        kept += r.data.find("\"kept\"") != std::string::npos;
    for (const auto& r : RequestQueueSystem::requestQueue())
        kept += r.data.find("\"kept\"") != std::string::npos;
    EXPECT_EQ(kept, 1);
}

TEST_F(RecordingTest, RestoredRequestsGoToTheCurrentBaseUrl) {
    QueueData data;
    OrvoRequest old = Request(1);
    old.url = "https://old.test/new/v2/data/event";
    data.queue.push_back(old);
    // The file has to exist before the component is added, because adding it is what reads the
    // file.
    engine::Files::WriteAllText(dir / RequestQueueSystem::QUEUE_DATA_FILE, ToJsonText(data));
    AnswerHandshake();
    AddOrvo();
    // A restored request waits in the failed list and not in the normal queue, and it is there
    // before any frame has run.
    ASSERT_EQ(RequestQueueSystem::failedRequestQueue().size(), 1u);
    // The host and its path prefix are replaced while the endpoint stays the same. Records saved
    // under an earlier base URL would otherwise keep going to the old address.
    EXPECT_EQ(RequestQueueSystem::failedRequestQueue()[0].url, std::string(kBase) + "/data/event");
    ASSERT_TRUE(RunUntilInit());
    engine->RunFrames(5);
    // With a try count and a last try time of 0 there is no wait left, so a few frames are enough
    // to release and send it, exactly once.
    EXPECT_EQ(Bodies("/data/event").size(), 1u);
}

} // namespace
