// The start-up handshake, consent, sessions, counters and the stored configuration, against the
// headless device's answer table.
#include <gtest/gtest.h>

#include "SdkFixture.h"
#include "engine/base/Hmac.h"
#include "engine/io/Files.h"
#include "game/sdk/NetworkOfflinePrompt.h"
#include "game/sdk/OpenUrl.h"
#include "game/sdk/OrvoAndroidPlugin.h"
#include "game/sdk/OrvoBase.h"
#include "game/sdk/OrvoLogger.h"
#include "game/sdk/OrvoMediationHandler.h"
#include "game/sdk/OrvoNetwork.h"
#include "game/sdk/RemoteConfigs.h"
#include "game/sdk/RequestQueueSystem.h"
#include "game/sdk/SdkState.h"
#include "game/sdk/Utilities.h"
#include "game/sdk/bridge/OrvoController.h"

using namespace OrvoSDK;
using namespace sdktest;

namespace {

// Runs the SDK on a headless engine and checks what it leaves outside itself: HTTP requests,
// stored files, preferences, opened links and log lines. A test usually puts its answers on the
// device first, then adds the component, then runs frames until start-up ends, and reads the
// results last. The SDK's state is reached through static accessors but belongs to the running
// engine, so tests about a second run go through Restart, or through StopEngine and StartEngine.
// Files and preferences are what carries over between such runs.
class OrvoLifecycleTest : public SdkTest {};

// Searches depth first by name, starting with the root itself, so the first match in child order
// wins when names repeat. It gives null when the subtree has no such name, so callers assert the
// pointer before they use it.
engine::GameObject* Find(engine::GameObject& root, const std::string& name) {
    if (root.name() == name) return &root;
    for (int i = 0; i < root.transform().childCount(); ++i)
        if (auto* g = Find(root.transform().GetChild(i)->gameObject(), name)) return g;
    return nullptr;
}

// The recorded paths prove the order, and the bodies show why it matters: "/user" goes out with an
// empty user id, while "/open" already carries "user-7". The id is therefore learned between the
// two calls, and swapping them would send an open without a user.
TEST_F(OrvoLifecycleTest, TheHandshakeSendsUserInitAndOpenInOrderSignedWithTheSecret) {
    AnswerHandshake();
    AddOrvo();
    ASSERT_TRUE(RunUntilInit());
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/user", "/open/init", "/open"}));
    for (const auto& r : device->httpRequests) {
        // An assert and not an expect, because the lines below index the headers up to 2 and would
        // read past the end of a shorter list.
        ASSERT_EQ(r.headers.size(), 3u);
        EXPECT_EQ(r.headers[0], (std::pair<std::string, std::string>{"Content-Type", "application/json"}));
        EXPECT_EQ(r.headers[1].first, "x-authorization");
        // The signature is computed again here over the body as the device received it, so a body
        // changed after signing, even by a space, fails the comparison.
        EXPECT_EQ(r.headers[1].second, engine::Hmac::Sha256Hex(kSecret, r.body));
        EXPECT_EQ(r.headers[2], (std::pair<std::string, std::string>{"x-app-id", kAppId}));
        // The secret serves as the key of the HMAC and must not travel with the request itself.
        EXPECT_EQ(r.body.find(kSecret), std::string::npos);
    }
    // at(0) throws when no such request was made, so a missing call fails the test instead of
    // reading outside the vector.
    auto user = Bodies("/user").at(0);
    EXPECT_EQ(user["idfa"], "");   // the bridge comes after the user call
    EXPECT_EQ(user["build_no"], "");
    EXPECT_EQ(user["user_id"], "");
    EXPECT_EQ(user["session_num"], 0);
    auto init = Bodies("/open/init").at(0);
    EXPECT_EQ(init["is_first_open"], true);
    EXPECT_EQ(init["country_code"], "TR");
    EXPECT_EQ(init["build_no"], "1"); // the bridge exists now
    auto open = Bodies("/open").at(0);
    EXPECT_EQ(open["user_id"], "user-7");
    EXPECT_EQ(open["ab_test_id"], "ab-1");
    EXPECT_EQ(open["update_ab"], false);
    EXPECT_TRUE(OrvoNetwork::isOpenRequestSuccess());
    // the init answer is applied and stored
    EXPECT_EQ(RemoteConfigs::Get<int32_t>("level_frequency"), 7);
    // Reads the file and not the SDK's memory, since a later start without an answer has this file
    // to fall back on.
    auto stored = engine::Files::ReadAllText(dir / "ORVO_REMOTE_DATA");
    ASSERT_TRUE(stored);
    EXPECT_EQ(nlohmann::json::parse(*stored)["user_tag"], "tag-a");
    EXPECT_EQ(OrvoBase::CurrentSession().user_id, "user-7");
}

// The terms button opens the link but does not count as consent, so the dialog has to come back
// after it. Two presses on terms and one on OK give three showings and two opened links.
TEST_F(OrvoLifecycleTest, ConsentWithTermsTwiceThenOkOpensTwoLinksAndShowsTheDialogThreeTimes) {
    AnswerHandshake(UserAnswer("Your privacy"));
    AddOrvo(/*compliance=*/true);
    ASSERT_TRUE(engine->RunUntil(
        [] { return OrvoAndroidPlugin::orvoController() && OrvoAndroidPlugin::orvoController()->consentDialog(); }, 60));
    for (const char* choice : {"TermsButton", "TermsButton", "OkButton"}) {
        // The frames let the previous press take effect. The dialog is then fetched again from the
        // controller, so no pointer from an earlier showing is kept across passes.
        engine->RunFrames(2);
        auto* dialog = OrvoAndroidPlugin::orvoController()->consentDialog().get();
        ASSERT_TRUE(dialog);
        auto* title = Find(*dialog, "Title");
        ASSERT_TRUE(title);
        EXPECT_EQ(title->GetComponent<engine::Text>()->text(), "Your privacy");
        // The count stays at 1 on all three passes: "/user" has gone out, and neither opening the
        // terms nor showing the dialog again lets "/open/init" start.
        EXPECT_EQ(Paths().size(), 1u) << "init waits for the consent";
        auto* button = Find(*dialog, choice);
        ASSERT_TRUE(button);
        Click(*button);
    }
    ASSERT_TRUE(RunUntilInit());
    EXPECT_EQ(device->openedUrls, (std::vector<std::string>{"https://example.test/tos", "https://example.test/tos"}));
    EXPECT_EQ(OrvoAndroidPlugin::orvoController()->consentShown(), 3);
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/user", "/open/init", "/open"}));
    EXPECT_TRUE(Orvo::IsComplianceRequired());
}

// The header is the text "null", which counts as no dialog even though the component asks for
// compliance. All three requests go out without a button press, so start-up did not wait for one.
TEST_F(OrvoLifecycleTest, AHeaderOfNullSkipsTheDialog) {
    AnswerHandshake(UserAnswer("null"));
    AddOrvo(true);
    ASSERT_TRUE(RunUntilInit());
    EXPECT_FALSE(OrvoAndroidPlugin::orvoController()->consentDialog());
    EXPECT_EQ(Paths().size(), 3u);
}

// A failed user call ends the handshake early but not start-up: "/open/init" and "/open" are never
// requested, and initialisation still completes. The stored answer has to be on disk before the
// component is added, so that the value 11 can come from it.
TEST_F(OrvoLifecycleTest, AFailedUserCallFinishesStartUpOnTheStoredConfiguration) {
    engine::Files::WriteAllText(dir / "ORVO_REMOTE_DATA", InitAnswer("11"));
    device->AddHttpAnswer("/user", {engine::HttpResult::ProtocolError, 503, "busy", "HTTP/1.1 503"});
    int loaded = 0;
    // Counts the notifications, so that the check below tells one call from none and also from
    // two.
    RemoteConfigs::OnRemoteConfigLoaded() = [&] { ++loaded; };
    LogLines log;
    AddOrvo();
    ASSERT_TRUE(RunUntilInit());
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/user"}));
    EXPECT_EQ(RemoteConfigs::Get<int32_t>("level_frequency"), 11);
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(log.Contains("Request Result ProtocolError"));
    EXPECT_TRUE(log.Contains("Request Code 503"));
    EXPECT_FALSE(OrvoNetwork::isUserRequestSuccess());
    // nothing leaves the device in this run; the session goes to the queue file at focus loss
    engine->SetFocus(false);
    // These frames give a post the chance to leave after the focus loss. The path count staying at
    // 1, the failed user call, shows that none did.
    engine->RunFrames(3);
    EXPECT_EQ(Paths().size(), 1u);
    auto file = nlohmann::json::parse(*engine::Files::ReadAllText(dir / "ORVA_REQUEST_QUEUE"));
    ASSERT_EQ(file["queue"].size(), 1u);
    // The file keeps the kind of a request as a number, and the session is stored as 2. Files left
    // by an earlier run are read back by the next one, so these numbers must keep their meaning.
    EXPECT_EQ(file["queue"][0]["requestType"], 2);
}

// Done and success are separate flags. A 200 with an empty body sets the first and not the second,
// and start-up still finishes, so code that needs the user's data has to ask for success.
TEST_F(OrvoLifecycleTest, AnUnreadableOr200EmptyAnswerLeavesTheCallFailed) {
    device->AddHttpAnswer("/user", Ok(""));
    AddOrvo();
    ASSERT_TRUE(RunUntilInit());
    EXPECT_TRUE(OrvoNetwork::isUserRequestDone());
    EXPECT_FALSE(OrvoNetwork::isUserRequestSuccess());
}

TEST_F(OrvoLifecycleTest, FocusLossSendsTheSessionWithItsDurationRounded) {
    int64_t now = 1'700'000'000'000;
    // The lambda holds the local variable by reference, so adding to it later moves the SDK's
    // clock. It is installed before AddOrvo because the session takes its start time during
    // start-up.
    Utilities::clockForTests = [&] { return now; };
    AnswerHandshake();
    AddOrvo();
    ASSERT_TRUE(RunUntilInit());
    // 61'234 ms are 61.234 s, which the report rounds to one decimal, 61.2. The end time keeps the
    // full milliseconds.
    now += 61'234;
    engine->SetFocus(false);
    engine->RunFrames(3);
    auto sessions = Bodies("/data/session");
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0]["start_time"], 1'700'000'000'000);
    EXPECT_EQ(sessions[0]["session_id"], 1'700'000'000'000);
    EXPECT_EQ(sessions[0]["end_time"], 1'700'000'061'234);
    EXPECT_DOUBLE_EQ(sessions[0]["duration"].get<double>(), 61.2);
    EXPECT_EQ(sessions[0]["session_num"], 0);
    EXPECT_EQ(sessions[0]["order"], 1);
    EXPECT_EQ(sessions[0]["user_id"], "user-7");
    EXPECT_EQ(sessions[0]["build_no"], "1"); // refreshed when reported
    // the file written at focus loss kept the session while its post was on its way; once the
    // post has arrived the journal's next write leaves nothing
    RequestQueueSystem::persistIntervalSeconds() = 0;
    engine->Frame();
    EXPECT_EQ(*engine::Files::ReadAllText(dir / "ORVA_REQUEST_QUEUE"), "{\"queue\":[]}");
    // focus back: a new session with the next number
    engine->SetFocus(true);
    EXPECT_EQ(OrvoBase::CurrentSession().session_num, 1);
}

// Both stored counters hold the next number to hand out, not the last one used. The first run has
// session number 0 and leaves 1 in the store; the second run takes 1 and leaves 2.
TEST_F(OrvoLifecycleTest, TheCountersSurviveARestart) {
    AnswerHandshake();
    AddOrvo();
    ASSERT_TRUE(RunUntilInit());
    EXPECT_EQ(Bodies("/user").at(0)["order"], 2); // the session took 1
    engine->SetFocus(false);
    engine->RunFrames(2);
    // The value is read back instead of written as a literal, because it depends on how many
    // numbered records the first run made.
    int order = store.GetInt("ORVO_ORDER");
    EXPECT_EQ(store.GetInt("ORVO_SESSION_NUM"), 1);
    Restart();
    AnswerHandshake();
    AddOrvo();
    ASSERT_TRUE(RunUntilInit());
    EXPECT_EQ(OrvoBase::CurrentSession().session_num, 1);
    EXPECT_EQ(OrvoBase::CurrentSession().order, order);
    // The restarted session takes the stored number and the user call the one after it, just as
    // they took 1 and 2 in the first run. Index 0 is the second run's call, so the request list
    // began afresh with the restart.
    EXPECT_EQ(Bodies("/user").at(0)["order"], order + 1);
    EXPECT_EQ(store.GetInt("ORVO_SESSION_NUM"), 2);
}

TEST_F(OrvoLifecycleTest, ACorruptStoredAnswerGivesTheDefaultsAndAJsonConvertErrorEvent) {
    engine::Files::WriteAllText(dir / "ORVO_REMOTE_DATA", "{\"configs\": [ broken");
    // The user call has to fail as well, so that the broken file is the one possible source of
    // settings and no fresh answer hides the parse error.
    device->AddHttpAnswer("/user", {engine::HttpResult::ConnectionError, 0, "", "Could not connect"});
    AddOrvo();
    ASSERT_TRUE(RunUntilInit());
    EXPECT_EQ(RemoteConfigs::RemoteContainer(), nullptr);
    EXPECT_FALSE(RemoteConfigs::HasConfigs());
    EXPECT_EQ(RemoteConfigs::GetWithDefaultValue<int32_t>("level_frequency", 3), 3);
    // With no successful user call the event cannot leave, so it is still in the queue and can be
    // read there.
    ASSERT_EQ(RequestQueueSystem::requestQueue().size(), 1u);
    auto event = nlohmann::json::parse(RequestQueueSystem::requestQueue().front().data);
    EXPECT_EQ(event["type"], "json_convert_error");
    // The custom data is JSON text inside a JSON string, so it is searched as text. Just its
    // beginning is compared, which leaves the parser free in how it words the details.
    EXPECT_NE(event["custom_data"].get<std::string>().find("{\"error\": \"JSON parse error"), std::string::npos);
}

TEST_F(OrvoLifecycleTest, WithoutAnAppIdStartUpIsAbandonedWithOneError) {
    ::unsetenv("RINGBOARD_SDK_APP_ID");
    OrvoSettings::Reset();
    // The base URL is put back after the reset, so a missing URL cannot be what stops start-up
    // here.
    OrvoSettings::SetBaseUrl(kBase);
    AnswerHandshake();
    LogLines log;
    auto& orvo = AddOrvo();
    engine->RunFrames(10);
    // A second Init by hand neither tries again nor logs again: the error count stays at 1. The
    // started flag remains set while the initialised flag stays false, which is how an abandoned
    // start-up can be told from one not begun.
    orvo.Init();
    engine->RunFrames(10);
    EXPECT_EQ(log.Count("(Orvo) APP ID empty"), 1);
    EXPECT_TRUE(Orvo::IsInitStarted());
    EXPECT_FALSE(Orvo::IsInit());
    EXPECT_TRUE(device->httpRequests.empty());
}

TEST_F(OrvoLifecycleTest, InitManuallyWaitsForTheCallAndFocusChangesStillSaveTheQueue) {
    AnswerHandshake();
    auto& go = engine::GameObject::Create("Orvo");
    Orvo prototype;
    // The flag is set on a prototype handed to AddComponent, so it is already in place when the
    // component starts. Setting it afterwards could come too late to hold start-up back.
    prototype.initManually = true;
    go.AddComponent<Orvo>(prototype);
    engine->SetFocus(true);
    engine->RunFrames(10);
    EXPECT_FALSE(Orvo::IsInitStarted());
    engine->SetFocus(false);
    engine->RunFrames(2);
    EXPECT_TRUE(device->httpRequests.empty());
    // Saving the queue does not depend on start-up: the file is there although Init was never
    // called.
    EXPECT_TRUE(engine::Files::Exists(dir / "ORVA_REQUEST_QUEUE"));
}

TEST_F(OrvoLifecycleTest, ASecondOrvoRemovesItselfAndTheFirstKeepsRunning) {
    AnswerHandshake();
    auto& first = AddOrvo();
    ASSERT_TRUE(RunUntilInit());
    engine::GameObject& second = engine::GameObject::Create("Orvo (2)");
    second.AddComponent<Orvo>();
    // The handle turns false once the object is gone, whereas the plain reference must not be used
    // after the removal. The two frames that follow give the removal time to happen.
    engine::Handle<engine::GameObject> secondHandle(&second);
    engine->RunFrames(2);
    EXPECT_FALSE(secondHandle);
    EXPECT_EQ(Orvo::Instance(), &first);
    // Still the three requests of the first component, so the second one started no handshake
    // before it went.
    EXPECT_EQ(Paths().size(), 3u);
}

// CheckInit answers whether a component exists, not whether start-up has finished. Without one it
// is false and the event is dropped; directly after AddOrvo, before a single frame, it is true and
// the event is queued.
TEST_F(OrvoLifecycleTest, CheckInitWarnsBeforeStartUpAndFailsWithoutAComponent) {
    LogLines log;
    EXPECT_FALSE(Orvo::CheckInit());
    EXPECT_TRUE(log.Contains("Orvo SDK isn't init!"));
    Orvo::SendCustomEvent("x", std::string("{}"));
    EXPECT_TRUE(RequestQueueSystem::requestQueue().empty());
    AnswerHandshake();
    AddOrvo();
    EXPECT_TRUE(Orvo::CheckInit()); // warns, but the record is still built
    Orvo::SendCustomEvent("x", std::string("{}"));
    EXPECT_EQ(RequestQueueSystem::requestQueue().size(), 1u);
}

TEST_F(OrvoLifecycleTest, OfflineTheStartUpShowsThePromptAndWaitsForTheNetwork) {
    AnswerHandshake();
    device->SetNetworkReachable(false);
    auto& orvo = AddOrvo(false, /*networkCheck=*/true);
    engine->RunFrames(10);
    EXPECT_TRUE(device->httpRequests.empty());
    engine::GameObject* prompt = OrvoNetwork::networkOfflinePrompt().get();
    ASSERT_TRUE(prompt);
    EXPECT_TRUE(prompt->activeInHierarchy());
    EXPECT_EQ(prompt->transform().parent(), &orvo.transform());
    auto* retry = Find(*prompt, "RetryButton");
    ASSERT_TRUE(retry);
    Click(*retry); // still offline: hidden, then shown again
    EXPECT_TRUE(prompt->activeInHierarchy());
    // No second press follows: once the network is reachable, start-up goes on by itself and sends
    // all three requests.
    device->SetNetworkReachable(true);
    ASSERT_TRUE(RunUntilInit());
    EXPECT_EQ(Paths().size(), 3u);
}

// Sent through the queue, the record comes back with one try counted and a time stamp. Handed
// straight to the bridge, as in the next test, both values come back as they went in, so the
// sending side sets them and not the bridge.
TEST_F(OrvoLifecycleTest, TheBridgeReportsAFailedPostWithTheWholeRequest) {
    device->AddHttpAnswer("/data/event", {engine::HttpResult::ProtocolError, 500, "", "HTTP/1.1 500"});
    AnswerHandshake(); // the first row that fits answers: the event fails
    AddOrvo();
    ASSERT_TRUE(RunUntilInit());
    Orvo::SendCustomEvent("hammer_clicked", DataModels::CustomData{});
    engine->RunFrames(5);
    ASSERT_EQ(RequestQueueSystem::failedRequestQueue().size(), 1u);
    const auto& failed = RequestQueueSystem::failedRequestQueue()[0];
    EXPECT_EQ(failed.requestType, DataModels::OrvoRequest::RequestType::EVENT);
    EXPECT_EQ(failed.userId, "user-7");
    EXPECT_EQ(failed.tryCount, 1);
    EXPECT_GT(failed.lastTryTS, 0);
    EXPECT_EQ(OrvoController::PendingPosts(), 0);
}

// The bridge hands back the very request it was given: its kind and user are not read again from
// the URL or the body. A request made before a base URL was set has no URL; it keeps its kind, so
// the next start sends it to its own endpoint.
TEST_F(OrvoLifecycleTest, AFailedPostComesBackAsTheRequestItWasGiven) {
    // This row fits just the second case. The request with the empty URL has to fail without any
    // prepared answer.
    device->AddHttpAnswer("/data/session", {engine::HttpResult::ProtocolError, 500, "", "HTTP/1.1 500"});
    auto& go = engine::GameObject::Create("Orvo");
    Orvo prototype;
    // Manual start keeps the handshake away, so the posts made below are the only ones and the
    // pending count can be compared with 0.
    prototype.initManually = true;
    go.AddComponent<Orvo>(prototype);
    auto bridge = OrvoController::create(engine::Handle<engine::GameObject>(&go));
    struct Case {
        const char* url;
        DataModels::OrvoRequest::RequestType type;
    };
    // The cases are built to contradict a lookup. A kind derived from the second URL would be a
    // session and not a transaction, and the body names "someone-else" while the request belongs
    // to "user-7".
    const Case cases[] = {
        {"", DataModels::OrvoRequest::RequestType::EVENT},
        {"https://backend.test/new/v2/data/session", DataModels::OrvoRequest::RequestType::TRANSACTION},
    };
    for (const Case& c : cases) {
        // Without clearing, the wait below would end at once on the previous case's entry, and
        // index 0 would be that old request.
        RequestQueueSystem::failedRequestQueue().clear();
        DataModels::OrvoRequest request;
        request.url = c.url;
        request.requestType = c.type;
        request.data = R"({"user_id":"someone-else","type":"x"})";
        request.userId = "user-7";
        request.tryCount = 2;
        request.lastTryTS = 12345;
        bridge->OrvoPost(request, kAppId, "signature");
        ASSERT_TRUE(engine->RunUntil([] { return !RequestQueueSystem::failedRequestQueue().empty(); }, 10)) << c.url;
        const DataModels::OrvoRequest& failed = RequestQueueSystem::failedRequestQueue()[0];
        EXPECT_EQ(failed.requestType, c.type) << c.url;
        EXPECT_EQ(failed.userId, "user-7") << c.url;
        EXPECT_EQ(failed.url, c.url);
        EXPECT_EQ(failed.data, request.data);
        EXPECT_EQ(failed.tryCount, 2);
        EXPECT_EQ(failed.lastTryTS, 12345);
        EXPECT_EQ(OrvoController::PendingPosts(), 0);
    }
}

TEST_F(OrvoLifecycleTest, MediationHooksAndLinksAndConsentStatus) {
    bool tracking = false, collection = false;
    OrvoMediationHandler::SendComplianceAcceptedCallbacks(); // no social SDK: nothing
    OrvoMediationHandler::isSocialSdkInitialized() = [] { return true; };
    OrvoMediationHandler::setAdvertiserTracking() = [&](bool on) { tracking = on; };
    OrvoMediationHandler::setAdvertiserIdCollection() = [&](bool on) { collection = on; };
    OrvoMediationHandler::SendComplianceAcceptedCallbacks();
    EXPECT_TRUE(tracking && collection);

    auto& go = engine::GameObject::Create("Link");
    auto& link = go.AddComponent<OpenUrl>();
    link.link = "https://ringboard.test/help";
    link.OpenLink();
    EXPECT_EQ(device->openedUrls.back(), "https://ringboard.test/help");

    auto& orvo = AddOrvo();
    // The starting value differs from the expected one, so Denied can only come from the callback.
    IDFAStatus seen = IDFAStatus::NotDetermined;
    orvo.OnSetConsentStatus = [&](IDFAStatus s) { seen = s; };
    // The status arrives as a message by method name with a text argument. The text is kept as it
    // came and also mapped to the enum for the callback; text that matches no status maps to
    // NotDetermined.
    orvo.gameObject().SendMessage("SetConsentStatus", "Denied");
    EXPECT_EQ(seen, IDFAStatus::Denied);
    EXPECT_EQ(OrvoBase::ConsentStatus(), "Denied");
    EXPECT_TRUE(Orvo::IsConsentSet());
    EXPECT_EQ(IDFAUtilities::GetType("whatever"), IDFAStatus::NotDetermined);
}

// The lines pass through four phases: no component, one with the log mode off, that one destroyed,
// and one with the mode on. Ordinary lines appear in the last phase alone, while the warning gets
// through with the mode off.
TEST_F(OrvoLifecycleTest, TheLoggerWritesOnlyWhileTheLogModeIsOnButWarningsAlways) {
    LogLines log;
    OrvoLogger::Log("before any component");
    // the log mode is the setting of the component in charge
    auto& quiet = engine::GameObject::Create("Orvo");
    Orvo prototype;
    prototype.initManually = true;
    prototype.isLogModeActive = false;
    quiet.AddComponent<Orvo>(prototype);
    OrvoLogger::Log("quiet line");
    OrvoLogger::LogWarning("loud line");
    engine::Destroy(&quiet);
    // The frame completes the destruction, so the next line is logged with no component in charge.
    engine->Frame();
    OrvoLogger::Log("line without a component");
    prototype.isLogModeActive = true;
    engine::GameObject::Create("Orvo").AddComponent<Orvo>(prototype);
    OrvoLogger::Log("spoken line");
    EXPECT_FALSE(log.Contains("before any component"));
    EXPECT_FALSE(log.Contains("quiet line"));
    EXPECT_FALSE(log.Contains("line without a component"));
    EXPECT_TRUE(log.Contains("spoken line"));
    ASSERT_TRUE(log.Contains("loud line"));
    // The SDK's warning reaches the engine's log as an error. Code that reacts to engine errors
    // will therefore see SDK warnings too.
    for (auto& [kind, text] : log.lines)
        if (text == "loud line") EXPECT_EQ(kind, engine::LogKind::Error);
}

} // namespace

namespace {

// The SDK's state belongs to its engine: the next engine starts a fresh SDK without any reset,
// and reads from the files what the last one left.
TEST_F(OrvoLifecycleTest, ANewEngineIsAFreshSdkWithoutAnyReset) {
    AnswerHandshake();
    AddOrvo();
    ASSERT_TRUE(RunUntilInit());
    ASSERT_TRUE(OrvoNetwork::isOpenRequestSuccess());
    ASSERT_TRUE(RemoteConfigs::HasConfigs());
    ASSERT_TRUE(OrvoAndroidPlugin::orvoController());
    // With processing off, the event stays in the queue and reaches the file instead of being
    // sent. The new engine has the flag on again, which shows that this switch is part of the
    // state that starts fresh.
    RequestQueueSystem::processQueues() = false;
    Orvo::SendCustomEvent("left_behind", std::string("{}"));
    ASSERT_EQ(RequestQueueSystem::requestQueue().size(), 1u);
    engine->Frame(); // the record reaches the file

    StopEngine();
    StartEngine(); // no ResetSdkState, no process reset
    EXPECT_FALSE(Orvo::IsInitStarted());
    EXPECT_FALSE(Orvo::IsInit());
    EXPECT_EQ(Orvo::Instance(), nullptr);
    EXPECT_FALSE(OrvoNetwork::isUserRequestDone());
    EXPECT_FALSE(OrvoNetwork::isOpenRequestSuccess());
    EXPECT_FALSE(RemoteConfigs::HasConfigs());
    EXPECT_FALSE(OrvoAndroidPlugin::orvoController());
    // Still empty although the file holds the event: the stored queue is read when a component is
    // added, not when the engine starts.
    EXPECT_TRUE(RequestQueueSystem::requestQueue().empty());
    EXPECT_TRUE(RequestQueueSystem::processQueues());
    EXPECT_EQ(OrvoController::PendingPosts(), 0);

    AnswerHandshake();
    AddOrvo();
    ASSERT_TRUE(RunUntilInit());
    engine->RunFrames(5);
    ASSERT_EQ(Bodies("/data/event").size(), 1u) << "the new SDK sends what the last one kept";
    EXPECT_EQ(Bodies("/data/event")[0]["type"], "left_behind");
}

// Without an engine the SDK's state is one of its own: a tool that reads remote settings runs no
// engine; an engine never sees it, and the process reset forgets it.
TEST_F(OrvoLifecycleTest, TheStateOutsideEnginesIsNoEnginesAndItsResetForgetsIt) {
    StopEngine();
    RemoteConfigs::SetRemoteConfigData({{"outside", "1"}});
    StartEngine();
    EXPECT_FALSE(RemoteConfigs::HasConfigs());
    RemoteConfigs::SetRemoteConfigData({{"inside", "2"}});
    StopEngine();
    // With the engine stopped, the lookup falls back to the state outside engines, where "outside"
    // was kept all along. "inside" went away with the engine it was set in.
    ASSERT_NE(RemoteConfigs::Find("outside"), nullptr);
    EXPECT_EQ(RemoteConfigs::Find("inside"), nullptr);
    OrvoSDK::ResetSdkProcessState();
    EXPECT_FALSE(RemoteConfigs::HasConfigs());
    // The test began with a running engine, so it hands one back to the fixture.
    StartEngine();
}

} // namespace
