/*
 * Carries the SDK through a run from one scene component. Init launches the StartUp routine, which
 * makes the user, init and open calls in turn and waits between them on flags in the shared Sdk()
 * state. Meanwhile the frame hooks sample the frame rate and pump the request queue, and the focus
 * hooks open and close sessions and save the queue. Bridge answers come in through OnMessage or
 * TakeFailedPost, which reopen the queue's gate or release a start-up that is waiting for consent.
 * The game's Send functions hand over to OrvoBase, which builds the records and queues them.
 */
#include "game/sdk/Orvo.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/base/Log.h"
#include "engine/io/JsonReader.h"
#include "engine/io/KeyValueStore.h"
#include "engine/net/Http.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/sdk/AdConfigs.h"
#include "game/sdk/MonitoringSystem.h"
#include "game/sdk/OrvoAndroidPlugin.h"
#include "game/sdk/OrvoBase.h"
#include "game/sdk/OrvoLogger.h"
#include "game/sdk/OrvoMediationHandler.h"
#include "game/sdk/OrvoNetwork.h"
#include "game/sdk/OrvoSettings.h"
#include "game/sdk/ProgressionTracker.h"
#include "game/sdk/RemoteConfigs.h"
#include "game/sdk/RequestQueueSystem.h"
#include "game/sdk/Utilities.h"
#include "game/sdk/bridge/OrvoController.h"

namespace OrvoSDK {
using namespace DataModels;

// Finding a component by search has a side effect: TakeCharge makes it the host and copies its
// settings into the shared state. Later calls then take the short way through the cached handle.
Orvo* Orvo::Instance() {
    OrvoState& state = Sdk().orvo;
    // the host is only ever an Orvo (TakeCharge)
    if (auto* cached = static_cast<Orvo*>(state.host.get()); cached && !cached->_duplicate) return cached;
    for (Orvo* o : engine::FindObjectsOfType<Orvo>()) {
        if (o->_duplicate) continue;
        o->TakeCharge();
        return o;
    }
    // A handle left from a component that is gone or marked duplicate is cleared, so that other
    // readers of host, such as OrvoAndroidPlugin::Init, see that there is none.
    state.host = {};
    return nullptr;
}

// The two settings are copied, not linked: changing isLogModeActive on the component later does
// not reach the shared state until charge is taken again.
void Orvo::TakeCharge() {
    OrvoState& state = Sdk().orvo;
    state.host = engine::Handle<engine::Component>(this);
    state.networkCheck = isNetworkCheckActive;
    state.logMode = isLogModeActive;
}

// ---------------------------------------------------------------- hooks

void Orvo::Awake() {
    // Components already marked are not counted, so two of them cannot both withdraw because of
    // each other. Once the first has marked itself, the second counts zero others and stays.
    int others = 0;
    for (Orvo* o : engine::FindObjectsOfType<Orvo>())
        if (o != this && !o->_duplicate) ++others;
    if (others > 0) {
        // one SDK component lives for the whole run; a later one leaves at the end of this frame
        _duplicate = true;
        // The object still exists until the frame ends, so its other hooks may run once more; the
        // flag set above is what makes them return early.
        engine::Destroy(&gameObject());
        return;
    }
    if (!gameObject().transform().parent()) gameObject().DontDestroyOnLoad();
    TakeCharge();
    OrvoBase::Environment = environment;
}

void Orvo::Start() {
    if (_duplicate) return;
    // With initManually set the game has to call Init itself. Until then records can still be
    // queued, with a warning.
    if (!initManually) Init();
}

void Orvo::OnEnable() {
    // A non-zero id means already subscribed. Without this check a second enable would add a
    // second subscriber, and the id of the first would be lost to OnDisable.
    if (_duplicate || _logSubscription) return;
    _logSubscription = engine::Log::Subscribe([](const std::string& text, const std::string& stack,
                                                 engine::LogKind kind) { HandleLog(text, stack, kind); });
}

void Orvo::OnDisable() {
    if (!_logSubscription) return;
    engine::Log::Unsubscribe(_logSubscription);
    _logSubscription = 0;
}

void Orvo::Update() {
    if (_duplicate) return;
    MonitoringSystem::RecordFPS();
}

void Orvo::LateUpdate() {
    if (_duplicate) return;
    // The queues are processed before the save is considered, so changes made by this frame's pass
    // can go into the same save.
    RequestQueueSystem::ProcessQueues(false);
    RequestQueueSystem::PersistIfDue();
}

// Gaining focus starts a new session and opens the queue's gate; losing it shuts the gate, closes
// the session and saves. The order within both halves matters.
void Orvo::OnApplicationFocus(bool hasFocus) {
    if (_duplicate) return;
    if (hasFocus) {
        OrvoLogger::Log("Focus Gained");
        OrvoBase::SetCurrentSession(SessionData::CreateSessionData());
        // A level resumes only if its last event was a pause. The paused time is added before
        // IsLevelPlaying goes up again; while that flag is down, HandleProgressionData makes no
        // complete or fail record.
        if (ProgressionTracker::LastPostedProgressionEvent == LevelEvent::Pause) {
            ProgressionTracker::AddPausedDuration();
            ProgressionTracker::IsLevelPlaying = true;
        }
        // The rebuild comes while the gate has not yet been opened here, so the next LateUpdate
        // pass works on the rebuilt queue.
        RequestQueueSystem::RebuildQueue();
        RequestQueueSystem::processQueues() = true;
        return;
    }
    RequestQueueSystem::processQueues() = false;
    ProgressionTracker::HandlePausedTime();
    // The closing session is queued before the forced pass and before SaveQueues, otherwise the
    // saved queues would lack it. If start-up has not finished, no session record is made and the
    // queues are just saved.
    if (IsInit()) {
        SendSessionData();
        RequestQueueSystem::ForceProcessQueue();
    }
    RequestQueueSystem::SaveQueues();
}

void Orvo::OnApplicationQuit() {
    if (_duplicate) return;
    // after the quit's wait: the answers that came leave the file, failures stay
    RequestQueueSystem::WriteNow();
}

// ---------------------------------------------------------------- start-up

void Orvo::Init() {
    OrvoState& state = Sdk().orvo;
    if (state.initStarted) return;
    // Raised before the application id is checked, so a failed attempt counts as well: supplying
    // the id afterwards and calling Init again does nothing.
    state.initStarted = true;
    if (OrvoBase::AppID().empty()) {
        state.abandoned = true;
        engine::Log::Error("(Orvo) APP ID empty");
        return;
    }
    StartRoutine(StartUp());
}

// Both outcomes lead to the same end. If the user call succeeds but the init call fails, for
// example, handshake turns false, the stored configuration is applied, and init is still set and
// OnInitialized still called.
engine::Routine Orvo::StartUp() {
    RemoteConfigs::TryGetLocalRemoteContainer();
    if (isNetworkCheckActive && !Utilities::IsConnected()) {
        OrvoNetwork::ShowNetworkOfflineDialog();
        // There is no time limit: offline, start-up stays here frame after frame, with initStarted
        // true and init false, until a connection appears.
        while (!Utilities::IsConnected())
            co_await engine::NextFrame{};
    }
    UserRequest();
    co_await engine::WaitUntil{[] { return Sdk().network.isUserRequestDone; }};
    // Created whether or not the user call succeeded, and before the consent dialog, because
    // ShowConsentPopUp does nothing without a controller and the wait for consent depends on its
    // callback.
    OrvoAndroidPlugin::Init();
    bool handshake = Sdk().network.isUserRequestSuccess && OrvoBase::StoredUserResponse().has_value();
    if (handshake) {
        // A copy kept by the routine, since it is used again after several waits during which the
        // stored answer could be replaced.
        UserResponse user = *OrvoBase::StoredUserResponse();
        if (isEnableCompliancePrompt && IsComplianceRequired(user)) {
            OrvoLogger::Log("Show Consent Dialog");
            OrvoBase::ShowConsentDialog(user.compliance_content);
            // Ended by OnConsentPopUpCallBack, on a callback other than "tos" or "pp". It too has
            // no time limit.
            co_await engine::WaitUntil{[this] { return isComplianceAccepted; }};
        }
        // Reached as well when no prompt was needed or prompting is switched off, not just after
        // an actual acceptance.
        OrvoMediationHandler::SendComplianceAcceptedCallbacks();
        InitRequest(user);
        co_await engine::WaitUntil{[] { return Sdk().network.isInitRequestDone; }};
        handshake = Sdk().network.isInitRequestSuccess && OrvoBase::StoredInitResponse().has_value();
        if (handshake) {
            co_await engine::NextFrame{};
            InitResponse init = *OrvoBase::StoredInitResponse();
            OrvoNetwork::SetupOpenResponse(init, user);
            OpenRequest(init, user);
            // Waits for the open call to end, not to succeed: a failed one leaves handshake true,
            // and start-up finishes all the same.
            co_await engine::WaitWhile{[] { return Sdk().network.isOpenRequestProcessing; }};
            co_await engine::NextFrame{};
            co_await engine::NextFrame{};
        }
    }
    if (!handshake) {
        // no backend this run: the last stored configuration, if any. Said once, plainly: the
        // details of the failed call are information lines.
        const std::string base = OrvoSettings::BaseUrl();
        engine::Log::Warning(base.empty() ? std::string("(Orvo) no analytics backend is set; the records are kept "
                                                        "for a later run")
                                          : "(Orvo) the analytics backend at " + base +
                                                " cannot be reached (--verbose shows why); the records are kept and sent at a "
                                                "later start");
        RemoteConfigs::SetRemoteConfigsFromLocal();
        co_await engine::NextFrame{};
    }
    // Set before the callback, so a game that sends its first event from OnInitialized is not
    // warned that the SDK isn't ready.
    Sdk().orvo.init = true;
    if (OnInitialized) OnInitialized();
}

// An unfinished start-up gives a warning but still returns true, so the caller goes on and its
// record is queued. A missing component is the one case that stops the call.
bool Orvo::CheckInit() {
    // a start-up given up for the run said so once ("APP ID empty"); its records are not warned of
    if (!IsInit() && !IsInitAbandoned()) engine::Log::Warning("Orvo SDK isn't init!");
    if (!Instance()) {
        engine::Log::Error("Orvo SDK: no \"Orvo\" object with the SDK component in the scene");
        return false;
    }
    return true;
}

// Does more than answer: a header that is neither empty nor the text "null" also raises
// complianceRequired, which the overload without arguments reads. The other outcomes leave that
// flag as it was.
bool Orvo::IsComplianceRequired(const std::optional<UserResponse>& userResponse) {
    if (!userResponse) return false;
    const std::string& header = userResponse->compliance_content.header;
    if (header.empty() || header == "null") return false;
    Sdk().orvo.complianceRequired = true;
    return true;
}

void Orvo::UserRequest() {
    BaseData data;
    SessionData& session = OrvoBase::CurrentSession();
    int64_t start = session.start_time;
    int64_t number = session.session_num;
    data.CreateBaseData(start);
    // Assigned after CreateBaseData, so the current session's own number stands whatever that call
    // has put there.
    data.session_num = number;
    StartRoutine(OrvoNetwork::PostWithUserResponse(std::move(data)));
}

void Orvo::InitRequest(const UserResponse& userResponse) {
    InitData data;
    data.is_first_open = userResponse.is_first_open;
    data.country_code = userResponse.country_code;
    // The pointer is null when no configuration is held; the init call then goes out without the
    // data of an earlier answer.
    if (const InitResponse* stored = RemoteConfigs::RemoteContainer()) data.SetResponseData(*stored, userResponse);
    data.CreateInitData(OrvoBase::CurrentSession().start_time);
    OrvoLogger::PrintInitRequest(data);
    StartRoutine(OrvoNetwork::PostWithInitResponse(std::move(data)));
}

void Orvo::OpenRequest(const InitResponse& initResponse, const UserResponse& userResponse) {
    // Raised here rather than left to the routine, so that StartUp's WaitWhile cannot find it down
    // and run past a call that has yet to begin.
    Sdk().network.isOpenRequestProcessing = true;
    OpenData data = OpenData::CreateOpenData(OrvoBase::CurrentSession().start_time, initResponse, userResponse);
    StartRoutine(OrvoNetwork::DirectPost(OrvoRequest(OrvoRequest::RequestType::OPEN, data)));
}

// Repeats the open call until it succeeds. A round lasts at least two real seconds and as long as
// the call is processing: a failure after 0.5 s is retried at about 2 s, one after 5 s at about 5
// s. While either stored answer is missing, the round sends nothing and looks again.
engine::Routine Orvo::OpenRequestLoop() {
    while (true) {
        const SessionState& answers = Sdk().session;
        if (answers.initResponse && answers.userResponse)
            OpenRequest(*answers.initResponse, *answers.userResponse);
        co_await engine::WaitForSecondsRealtime{2.f};
        co_await engine::WaitWhile{[] { return Sdk().network.isOpenRequestProcessing; }};
        if (Sdk().network.isOpenRequestSuccess) co_return;
    }
}

void Orvo::SendProcessQueue(OrvoRequest orvoRequest) { StartRoutine(OrvoNetwork::Post(std::move(orvoRequest))); }

void Orvo::SendSessionData() {
    // Works on the live session, not on a copy. It stays current with its end time filled in until
    // the next focus gain replaces it.
    SessionData& session = OrvoBase::CurrentSession();
    session.TrySetIdfaAndBuildNo();
    session.AssignEndTimeAndDuration(Utilities::Timestamp());
    RequestQueueSystem::AddToQueue(OrvoRequest(OrvoRequest::RequestType::SESSION, session));
}

// ---------------------------------------------------------------- bridge callbacks

void Orvo::SuccessResponse(const std::string& jsonResponse) {
    OrvoLogger::Log("Post Success");
    OrvoLogger::Log(jsonResponse);
    RequestQueueSystem::processQueues() = true;
}

void Orvo::FailedRequest(OrvoRequest failed) {
    OrvoLogger::Log("Post Error");
    // Opened on failure just as on success, so one failing post does not hold up the requests
    // queued behind it.
    RequestQueueSystem::processQueues() = true;
    RequestQueueSystem::TryAddFailedRequest(std::move(failed));
}

// Text that is not a JSON object cannot be turned back into a request, so nothing is offered to
// the failed list, but the gate is opened all the same.
void Orvo::FailedRequest(const std::string& jsonResponse) {
    if (auto j = engine::json::ParseObject(jsonResponse)) {
        FailedRequest(Utilities::ReadReported<OrvoRequest>(*j, "a failed request"));
        return;
    }
    OrvoLogger::Log("Post Error");
    RequestQueueSystem::processQueues() = true;
}

bool Orvo::TakeFailedPost(const OrvoRequest& failed) {
    if (_duplicate) return false;
    FailedRequest(failed);
    return true;
}

// Opening the terms or the privacy page is not an answer, so the dialog is shown again afterwards.
// Any text other than "tos" and "pp" counts as acceptance and lets StartUp go on.
void Orvo::OnConsentPopUpCallBack(const std::string& callbackNumber) {
    const std::optional<UserResponse>& user = OrvoBase::StoredUserResponse();
    const ComplianceContent content = user ? user->compliance_content : ComplianceContent{};
    if (callbackNumber == "tos") {
        OrvoAndroidPlugin::OpenWebPage(content.tos_url);
        OrvoBase::ShowConsentDialog(content);
    } else if (callbackNumber == "pp") {
        OrvoAndroidPlugin::OpenWebPage(content.pp_url);
        OrvoBase::ShowConsentDialog(content);
    } else {
        isComplianceAccepted = true;
    }
}

void Orvo::SetConsentStatus(const std::string& status) {
    OrvoBase::ConsentStatus() = status;
    if (OnSetConsentStatus) OnSetConsentStatus(IDFAUtilities::GetType(status));
    // Raised after the callback: inside the first OnSetConsentStatus call, IsConsentSet() is still
    // false, though the status text is already stored.
    Sdk().orvo.consentSet = true;
}

void Orvo::ShowAlertCallBack() {
    if (OnShowAlertCallBack) OnShowAlertCallBack();
}

void Orvo::UserCallbackAction(const std::string& userAction) {
    // Nothing is to be done once the connection is back, because StartUp checks for it each frame
    // by itself.
    if (userAction == "RETRY_CONNECTION" && !Utilities::IsConnected()) OrvoNetwork::ShowNetworkOfflineDialog();
}

// Names are matched exactly, case included. False means the message was not taken, either for an
// unknown name or because this component is a duplicate.
bool Orvo::OnMessage(std::string_view method, const std::string& argument) {
    if (_duplicate) return false;
    if (method == "SuccessResponse")
        SuccessResponse(argument);
    else if (method == "FailedRequest")
        FailedRequest(argument);
    else if (method == "OnConsentPopUpCallBack")
        OnConsentPopUpCallBack(argument);
    else if (method == "SetConsentStatus")
        SetConsentStatus(argument);
    else if (method == "ShowAlertCallBack")
        ShowAlertCallBack();
    else
        return false;
    return true;
}

engine::GameObject& Orvo::OrvoInstantiate(const engine::GameObject& original, engine::Transform* parent) {
    return engine::GameObject::Instantiate(original, parent);
}

void Orvo::SendCustomEvent(const std::string& type, const CustomData& customData) {
    if (!CheckInit()) return;
    OrvoBase::Event(type, customData);
}

void Orvo::SendCustomEvent(const std::string& type, const std::string& jsonData) {
    if (!CheckInit()) return;
    OrvoBase::Event(type, jsonData);
}

void Orvo::SendProgressionData(LevelEvent eventType, const CustomData* customData) {
    if (!CheckInit()) return;
    OrvoLogger::Log(std::string(ToString(eventType)) + " Type Progression Data");
    OrvoBase::HandleProgressionData(eventType, customData);
    // Runs even if the record was dropped as a repeat: a second Start in a row queues nothing but
    // does restart the frame-rate check.
    OrvoBase::HandleMonitoringData(eventType);
}

void Orvo::SendProgressionData(LevelEvent eventType, const std::string& customProgressionLevel,
                               const CustomData* customData) {
    if (!CheckInit()) return;
    OrvoLogger::Log(std::string(ToString(eventType)) + " Type Progression Data");
    OrvoLogger::Log(customProgressionLevel + " Name Progression Data");
    // Stored before the event is judged, so the new level stays even if the duplicate filter then
    // drops the event.
    ProgressionTracker::SetPlayerLevel(customProgressionLevel);
    OrvoBase::HandleProgressionData(eventType, customData);
    OrvoBase::HandleMonitoringData(eventType);
}

void Orvo::SendTransactionEvent(const std::string& type, int64_t amount, int64_t final_amount,
                                const std::string& source) {
    if (!CheckInit()) return;
    OrvoBase::Transaction(type, amount, final_amount, source);
}

void Orvo::SendMmpEvent(const std::string& mmpUserId) { OrvoBase::MmpEvent(mmpUserId); }

// Kind "error", message "Disk full" and level "3" give "error_Disk full_3_reported". Messages that
// agree in their first 120 bytes share a key at the same level, and so count as one error.
std::string Orvo::ErrorReportKey(const std::string& kind, const std::string& message, const std::string& level) {
    std::string part = message.substr(0, std::min(message.size(), kMaxReportedMessageBytes));
    // never cut inside a UTF-8 sequence
    if (part.size() < message.size())
        while (!part.empty() && (static_cast<unsigned char>(message[part.size()]) & 0xC0) == 0x80)
            part.pop_back();
    return kind + "_" + part + "_" + level + "_reported";
}

void Orvo::HandleLog(const std::string& logString, const std::string& stackTrace, engine::LogKind type) {
    if (type != engine::LogKind::Error && type != engine::LogKind::Exception) return;
    // a report made while reporting (a failing store, say) is not reported again
    static thread_local bool reporting = false;
    if (reporting || !engine::Engine::HasCurrent()) return;
    reporting = true;
    const std::string kind = type == engine::LogKind::Error ? "error" : "exception";
    const std::string key = ErrorReportKey(kind, logString, ProgressionTracker::GetPlayerLevel());
    // The key serves as the mark of an error already reported, and it is stored, so the same error
    // stays quiet in later runs too.
    if (!engine::Prefs::HasKey(key)) {
        LogData data;
        data.log_string = logString;
        data.stack_trace = stackTrace;
        OrvoBase::MonitoringData(kind, ToJsonText(data));
        // the keys are bounded: the oldest is forgotten once kMaxErrorReportKeys are kept
        std::vector<std::string> keys;
        // A list that cannot be parsed or is no array counts as empty, and entries that are not
        // texts are skipped; the list written back below replaces it.
        const std::optional<nlohmann::json> stored =
            engine::json::TryParse(engine::Prefs::GetString(kErrorReportKeysKey, "[]"));
        if (stored && stored->is_array())
            for (const auto& k : *stored)
                if (k.is_string()) keys.push_back(k.get<std::string>());
        keys.push_back(key);
        // With 200 keys stored, a new one makes 201, so the front one goes, from the list and from
        // the store. Deleting just the list entry would leave a mark that could never be
        // forgotten.
        while (keys.size() > kMaxErrorReportKeys) {
            engine::Prefs::DeleteKey(keys.front());
            keys.erase(keys.begin());
        }
        // Two entries with two tasks: the mark answers HasKey, and the list remembers the order in
        // which marks are to be forgotten.
        engine::Prefs::SetInt(key, 1);
        engine::Prefs::SetString(kErrorReportKeysKey, nlohmann::json(keys).dump());
    }
    reporting = false;
}

// Collects the reasons that hold and joins them with commas, as in "2 transfers in flight, a
// start-up call is in flight". An abandoned start-up is not one of them, since it would never come
// to rest.
std::string Orvo::NetworkBusyReason() {
    std::string why;
    auto add = [&why](const std::string& s) { why += (why.empty() ? "" : ", ") + s; };
    if (IsInitStarted() && !IsInit() && !IsInitAbandoned()) add("the SDK's start-up is under way");
    if (int n = engine::Engine::HasCurrent() ? engine::Http::InFlight() : 0; n > 0)
        add(std::to_string(n) + " transfers in flight");
    const SdkState& sdk = Sdk();
    if (sdk.network.directCallsInFlight > 0) add("a start-up call is in flight");
    if (int n = OrvoController::PendingPosts(); n > 0) add(std::to_string(n) + " queued posts await their answer");
    // Waiting requests count just when the queue could send them: start-up finished, open call
    // successful, gate open. In a run without a backend the kept records therefore do not make the
    // SDK look busy.
    if (IsInit() && sdk.network.isOpenRequestSuccess && sdk.queue.processQueues && !sdk.queue.requestQueue.empty())
        add(std::to_string(sdk.queue.requestQueue.size()) + " requests wait to be sent");
    return why;
}

// The fresh state has no host, so the next Instance() call searches the scene and takes the
// settings over again. Fields of the component itself, such as isComplianceAccepted, are not
// touched.
void ResetSdkState() {
    if (engine::Engine::HasCurrent()) Sdk() = SdkState{};
    ResetSdkProcessState();
    ProgressionTracker::Reset();
    OrvoSettings::Reset();
    Utilities::clockForTests = nullptr;
}

} // namespace OrvoSDK
