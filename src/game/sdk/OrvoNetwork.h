#pragma once
// The two transports: the direct one for the three start-up calls (user, init, open), whose
// answers the SDK waits for, and the queued one through the platform bridge. Each post is a
// sequence started on the SDK component.
#include "engine/Http.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Task.h"
#include "game/sdk/datamodels/BaseData.h"
#include "game/sdk/datamodels/OrvoRequest.h"
#include "game/sdk/datamodels/Responses.h"

namespace engine {
class GameObject;
}

namespace OrvoSDK {

class OrvoNetwork {
public:
    static inline bool isInitRequestDone = false;
    static inline bool isInitRequestSuccess = false;
    static inline bool isOpenRequestSuccess = false;
    static inline bool isOpenRequestProcessing = false;
    static inline bool isUserRequestDone = false;
    static inline bool isUserRequestSuccess = false;
    /// The offline prompt, once created.
    static inline engine::Handle<engine::GameObject> networkOfflinePrompt;
    /// Direct calls whose transfer has not finished.
    static inline int directCallsInFlight = 0;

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

    static void Reset();
};

} // namespace OrvoSDK
