/*
 * Runs the SDK's backend calls as engine routines. The user and init calls go out through
 * SendWebRequest, are judged by ReadCallAnswer and end up in OrvoBase's stored answers; the open
 * call uses the same transport, but only its delivery counts. Queued records take Post, which
 * fills in a missing user id, can wait for a connection, signs the body and hands it to the
 * platform plugin. Progress is shared through the flags in Sdk().network, which other code reads
 * to see how far start-up has come.
 */
#include "game/sdk/OrvoNetwork.h"

#include <limits>
#include <string_view>

#include <fmt/format.h>

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/schedule/Time.h"
#include "game/sdk/NetworkOfflinePrompt.h"
#include "game/sdk/OrvoAndroidPlugin.h"
#include "game/sdk/OrvoBase.h"
#include "game/sdk/OrvoLogger.h"
#include "game/sdk/OrvoSettings.h"
#include "game/sdk/RemoteConfigs.h"
#include "game/sdk/RequestQueueSystem.h"
#include "game/sdk/Utilities.h"
#include "game/sdk/bridge/OrvoController.h"

namespace OrvoSDK {
using namespace DataModels;
using engine::HttpResponse;
using engine::HttpResult;

namespace {

// Only these three results count as transport failures with an error text worth logging;
// ReadCallAnswer tests for Success separately, so any other result is refused as well.
bool Failed(HttpResult r) {
    return r == HttpResult::ConnectionError || r == HttpResult::ProtocolError || r == HttpResult::DataProcessingError;
}

void LogResult(const HttpResponse& r) {
    OrvoLogger::Log(std::string("Request Result ") + engine::ToString(r.result));
    OrvoLogger::Log("Request Code " + std::to_string(r.status));
}

// Reads an answer record; none for an empty or unreadable body.
template <class T> std::optional<T> ReadAnswer(const std::string& body) {
    std::optional<nlohmann::json> j = engine::json::ParseObject(body);
    if (!j) return std::nullopt;
    return Utilities::ReadReported<T>(*j, "an answer of the backend");
}

} // namespace

namespace {
// Checks in list order and stops at the first text over the limit. Sizes are bytes, not
// characters: 256 bytes pass, while a user_tag of 257 gives "user_tag (257 bytes)". An empty
// result means that all fit.
std::string Oversized(std::initializer_list<std::pair<const char*, const std::string*>> texts) {
    for (const auto& [name, text] : texts)
        if (text->size() > OrvoNetwork::kMaxCopiedTextBytes)
            return fmt::format("{} ({} bytes)", name, text->size());
    return {};
}
} // namespace

std::string OrvoNetwork::OversizedText(const UserResponse& a) {
    return Oversized({{"user_id", &a.user_id}, {"country_code", &a.country_code}});
}

std::string OrvoNetwork::OversizedText(const InitResponse& a) {
    return Oversized({{"user_tag", &a.user_tag}, {"ab_test_id", &a.ab_test_id}});
}

// The checks run from the outside in: transfer, status, JSON, text sizes. Each failure returns
// none, so callers need only one test. The raw body is logged only after the size check, which
// keeps an answer refused for its size from being written out in full here.
template <class T>
std::optional<T> OrvoNetwork::ReadCallAnswer(const HttpResponse& r, std::string_view call, std::string_view success) {
    LogResult(r);
    if (Failed(r.result)) {
        OrvoLogger::Log(r.error);
        return std::nullopt;
    }
    if (r.result != HttpResult::Success || r.status != 200) {
        OrvoLogger::Log("Request Code " + std::to_string(r.status));
        return std::nullopt;
    }
    std::optional<T> answer = ReadAnswer<T>(r.body);
    if (!answer) {
        OrvoLogger::Log(fmt::format("(Orvo) the {} answer could not be read", call));
        return std::nullopt;
    }
    if (std::string over = OversizedText(*answer); !over.empty()) {
        // every record would carry it: refused whole, as a call that failed
        engine::Log::Warning(fmt::format("(Orvo) the {} answer is refused: its {} is longer than the {} bytes a "
                                         "record takes",
                                         call, over, kMaxCopiedTextBytes));
        return std::nullopt;
    }
    OrvoLogger::Log("(Orvo Raw) " + r.body);
    OrvoLogger::Log(success);
    return answer;
}

// The template's body lives in this source file, so other files can link only against the types
// instantiated here. A further answer type needs its own line and an OversizedText overload.
template std::optional<UserResponse> OrvoNetwork::ReadCallAnswer<UserResponse>(const HttpResponse&,
                                                                               std::string_view, std::string_view);
template std::optional<InitResponse> OrvoNetwork::ReadCallAnswer<InitResponse>(const HttpResponse&,
                                                                               std::string_view, std::string_view);

void OrvoNetwork::StampUserId(OrvoRequest& request, const std::string& userId) {
    // the body's own field, as the record writer wrote it: the first "user_id":"" outside any text
    // (inside a text its quotes would be escaped)
    static constexpr std::string_view kEmpty = "\"user_id\":\"\"";
    const size_t at = request.data.find(kEmpty);
    // Without an empty user_id field in the body nothing changes, not even request.userId, so the
    // body and the request never disagree through this method.
    if (at == std::string::npos) return;
    engine::json::RecordWriter w;
    w.Field("user_id", userId);
    std::string field = w.Str(); // {"user_id":"..."}
    // Cuts the outer braces off the one-field record, so {"user_id":"abc"} becomes "user_id":"abc"
    // and fits in place of the empty field. Going through the writer keeps the id's escaping the
    // same as in the rest of the body.
    field = field.substr(1, field.size() - 2);
    request.data.replace(at, kEmpty.size(), field);
    request.userId = userId;
}

engine::Task<HttpResponse> OrvoNetwork::SendWebRequest(const OrvoRequest& orvoRequest) {
    if (orvoRequest.requestType == OrvoRequest::RequestType::OPEN)
        OrvoLogger::Log("OPEN Request: " + orvoRequest.data);
    else
        OrvoLogger::Log("(Orvo) Request Data: " + orvoRequest.data);
    // Hands back a task that is already complete, so callers take their usual failure path. This
    // leaves before the in-flight count and the real-time hold are touched, because no
    // continuation would undo them.
    if (orvoRequest.url.empty()) {
        engine::TaskCompletionSource<HttpResponse> done;
        HttpResponse r;
        r.result = HttpResult::ConnectionError;
        r.error = "no backend URL is set (--backend or RINGBOARD_SDK_BASE_URL)";
        done.SetResult(r);
        return done.GetTask();
    }
    engine::HttpRequest request;
    request.url = orvoRequest.url;
    request.body = orvoRequest.data;
    // The signature covers exactly the text sent as the body, so any change to the data has to
    // happen before this point.
    request.headers = {
        {"Content-Type", "application/json"},
        {"x-authorization", Utilities::SignString(orvoRequest.data, OrvoBase::AppSecret())},
        {"x-app-id", OrvoBase::AppID()},
    };
    request.connectTimeoutSeconds = OrvoSettings::ConnectTimeoutSeconds();
    request.timeoutSeconds = OrvoSettings::RequestTimeoutSeconds();
    // The count and the real-time hold are taken together and given back together in the
    // continuation below, whatever the result. A new early return between here and there would
    // leave both standing.
    ++Sdk().network.directCallsInFlight;
    // The start-up bounds its wait in game time; on a fixed-step device game time would otherwise
    // run far ahead of the transfer. Held to real time until the answer is in.
    engine::Time::HoldToRealTime();
    engine::Task<HttpResponse> transfer = engine::Http::Post(std::move(request));
    transfer.ContinueWith([] {
        --Sdk().network.directCallsInFlight;
        engine::Time::ReleaseRealTime();
    });
    return transfer;
}

// The record is taken by value because the routine outlives the call that starts it. A failed call
// leaves the stored answer as it was.
engine::Routine OrvoNetwork::PostWithUserResponse(BaseData data) {
    OrvoRequest request(OrvoRequest::RequestType::USER, data);
    engine::Task<HttpResponse> transfer = SendWebRequest(request);
    co_await transfer;
    std::optional<UserResponse> answer = ReadCallAnswer<UserResponse>(transfer.Result(), "user", "User Request Success");
    if (answer) {
        OrvoBase::StoredUserResponse() = *answer;
        OrvoLogger::PrintUserResponse(*answer);
        Sdk().network.isUserRequestSuccess = true;
    }
    // Set on failure too, and last: code that waits for done can then read the success flag and
    // the stored answer in their final state.
    Sdk().network.isUserRequestDone = true;
    OrvoLogger::Log("Init Request Complete");
}

// Follows the same steps as the user call, with the answer stored before the success flag and the
// done flag set whatever the outcome.
engine::Routine OrvoNetwork::PostWithInitResponse(InitData data) {
    OrvoRequest request(OrvoRequest::RequestType::INIT, data);
    engine::Task<HttpResponse> transfer = SendWebRequest(request);
    co_await transfer;
    std::optional<InitResponse> answer = ReadCallAnswer<InitResponse>(transfer.Result(), "init", "Init Request Success");
    if (answer) {
        OrvoBase::StoredInitResponse() = *answer;
        OrvoLogger::PrintInitResponse(*answer);
        Sdk().network.isInitRequestSuccess = true;
    }
    Sdk().network.isInitRequestDone = true;
    OrvoLogger::Log("Init Request Complete");
}

engine::Routine OrvoNetwork::DirectPost(OrvoRequest orvoRequest) {
    Sdk().network.isOpenRequestProcessing = true;
    // The count stops at the int32 maximum, since going past it would be signed overflow, which is
    // undefined.
    if (orvoRequest.tryCount < std::numeric_limits<int32_t>::max()) orvoRequest.tryCount += 1;
    orvoRequest.lastTryTS = Utilities::Timestamp();
    engine::Task<HttpResponse> transfer = SendWebRequest(orvoRequest);
    co_await transfer;
    HttpResponse r = transfer.Result();
    LogResult(r);
    // only a 2xx answer is an open session on the backend (a redirect is not followed)
    NetworkState& network = Sdk().network;
    // Written before the processing flag is cleared, so whoever sees processing end finds the
    // outcome of this attempt and not of the one before.
    network.isOpenRequestSuccess = OrvoController::Delivered(r);
    OrvoLogger::Log("(Orvo) Open Status Code: " + std::to_string(r.status));
    network.isOpenRequestProcessing = false;
    co_await engine::NextFrame{};
}

// Takes its own copy of the request, so the new try count, time stamp and user id belong to this
// attempt's copy and travel with it to the plugin.
engine::Routine OrvoNetwork::Post(OrvoRequest orvoRequest) {
    int64_t now = Utilities::Timestamp();
    OrvoLogger::Log(fmt::format("{} - {} -> {}", orvoRequest.tryCount,
                                RequestQueueSystem::MillisecondsSince(orvoRequest.lastTryTS, now), orvoRequest.url));
    if (orvoRequest.tryCount < std::numeric_limits<int32_t>::max()) orvoRequest.tryCount += 1;
    orvoRequest.lastTryTS = now;
    // A record made before the user answer arrived (offline, or in an earlier run whose handshake
    // failed) carries no user id. Nothing is sent before the open call has succeeded, so the user
    // answer is known by now: the record takes its user id instead of being lost.
    if (const std::optional<UserResponse>& user = OrvoBase::StoredUserResponse();
        orvoRequest.userId.empty() && user && !user->user_id.empty())
        StampUserId(orvoRequest, user->user_id);
    // A record that still has no user id ends here and is not handed to the plugin.
    if (orvoRequest.userId.empty()) co_return;
    // Applies only with a host whose network check is on. The connection is then polled once per
    // frame with no time limit, so the record stays in this routine until the device is online.
    if (const OrvoState& sdk = Sdk().orvo; sdk.host && sdk.networkCheck && !Utilities::IsConnected()) {
        ShowNetworkOfflineDialog();
        while (!Utilities::IsConnected())
            co_await engine::NextFrame{};
    }
    // Signed after StampUserId, which may have changed the body, and kept in a local because the
    // next statement moves the request away.
    const std::string signature = Utilities::SignString(orvoRequest.data, OrvoBase::AppSecret());
    OrvoAndroidPlugin::OrvoPost(std::move(orvoRequest), OrvoBase::AppID(), signature);
    co_await engine::NextFrame{};
}

// CurrentSession creates a session on first read, so one need not be open beforehand. Both answers
// must be at hand, as they are taken by reference and not as optionals.
void OrvoNetwork::SetupOpenResponse(const InitResponse& initResponse, const UserResponse& userResponse) {
    OrvoBase::CurrentSession().SetResponseData(initResponse, userResponse);
    RemoteConfigs::TrySetLocalRemoteContainer(initResponse);
    RemoteConfigs::SetRemoteConfigs(initResponse);
}

void OrvoNetwork::ShowNetworkOfflineDialog() {
    SdkState& sdk = Sdk();
    // One prompt is kept and shown again; another is created only when the handle yields no
    // object.
    if (engine::GameObject* prompt = sdk.network.networkOfflinePrompt.get()) {
        prompt->SetActive(true);
        return;
    }
    engine::Component* host = sdk.orvo.host.get();
    // The prompt is attached to the host's transform, so without a host none is created and the
    // caller simply goes on waiting.
    if (!host) return;
    engine::GameObject* prompt = NetworkOfflinePrompt::Create(host->transform());
    if (prompt) sdk.network.networkOfflinePrompt = engine::Handle<engine::GameObject>(prompt);
}

} // namespace OrvoSDK
