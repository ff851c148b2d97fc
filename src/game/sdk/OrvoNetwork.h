#pragma once
// The two transports: the direct one for the three start-up calls (user, init, open), whose
// answers the SDK waits for, and the queued one through the platform bridge. Each post is a
// sequence started on the SDK component.
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/Object.h"
#include "engine/net/Http.h"
#include "engine/schedule/Routine.h"
#include "engine/schedule/Task.h"
#include "game/sdk/SdkState.h"
#include "game/sdk/datamodels/BaseData.h"
#include "game/sdk/datamodels/OrvoRequest.h"
#include "game/sdk/datamodels/Responses.h"

namespace engine {
class GameObject;
}

namespace OrvoSDK {

class OrvoNetwork {
public:
    // How far the start-up calls have come (the current engine's SDK state).
    static bool isInitRequestDone() { return Sdk().network.isInitRequestDone; }
    static bool isInitRequestSuccess() { return Sdk().network.isInitRequestSuccess; }
    static bool isOpenRequestSuccess() { return Sdk().network.isOpenRequestSuccess; }
    static bool isOpenRequestProcessing() { return Sdk().network.isOpenRequestProcessing; }
    static bool isUserRequestDone() { return Sdk().network.isUserRequestDone; }
    static bool isUserRequestSuccess() { return Sdk().network.isUserRequestSuccess; }
    /// The offline prompt, once created.
    static engine::Handle<engine::GameObject> networkOfflinePrompt() { return Sdk().network.networkOfflinePrompt; }

    /// The longest text the SDK takes from an answer into every record it makes (a user id, a
    /// country code, an A/B test id, a user tag are short); an answer with a longer one is
    /// refused as a failed call.
    static constexpr size_t kMaxCopiedTextBytes = 256;
    /// The first text of an answer that records would copy and that exceeds kMaxCopiedTextBytes,
    /// named with its size ("user_id (4194304 bytes)"); empty when every one fits.
    static std::string OversizedText(const DataModels::UserResponse& answer);
    static std::string OversizedText(const DataModels::InitResponse& answer);
    /// The answer of a user or init call as the call takes it: none when the transfer failed, the
    /// status was not 200, the body does not read as the answer or holds an oversized text (each
    /// logged). `call` is "user" or "init", `success` the call's success line.
    template <class T>
    static std::optional<T> ReadCallAnswer(const engine::HttpResponse& r, std::string_view call,
                                           std::string_view success);

    static engine::Routine PostWithUserResponse(DataModels::BaseData data);
    static engine::Routine PostWithInitResponse(DataModels::InitData data);
    static engine::Routine DirectPost(DataModels::OrvoRequest orvoRequest);
    static engine::Routine Post(DataModels::OrvoRequest orvoRequest);
    /// Builds and starts a direct POST: the body, the signature and the application id in the
    /// headers, the direct calls' time-outs. No base URL set: a connection error at once.
    static engine::Task<engine::HttpResponse> SendWebRequest(const DataModels::OrvoRequest& orvoRequest);
    static void SetupOpenResponse(const DataModels::InitResponse& initResponse,
                                  const DataModels::UserResponse& userResponse);
    static void ShowNetworkOfflineDialog();
    /// Writes the user id into a request's body whose user_id is empty, and into the request.
    static void StampUserId(DataModels::OrvoRequest& request, const std::string& userId);
};

} // namespace OrvoSDK
