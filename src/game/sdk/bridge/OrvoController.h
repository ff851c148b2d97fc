#pragma once
// The platform bridge on the desktop and headless devices, with the calls and callbacks the SDK
// expects of it. It reports back to the SDK component on the callback object, on the main thread:
// for each queued post exactly one of SuccessResponse (a by-name message with the answer text) and
// FailedRequest (with the request itself); OnConsentPopUpCallBack with "tos", "pp" or "ok" (by name)
// for the consent dialog.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/sdk/SdkState.h"
#include "game/sdk/datamodels/OrvoRequest.h"

#include "engine/base/Object.h"
#include "engine/net/Http.h"

namespace engine {
class GameObject;
}

namespace OrvoSDK {

class OrvoController {
public:
    /// The bridge, reporting to `callbackTarget`.
    static std::shared_ptr<OrvoController> create(engine::Handle<engine::GameObject> callbackTarget);

    /// A desktop has no advertising id: empty.
    std::string FetchAdId() const { return {}; }
    /// The Android build number of "GameConfigs".
    std::string getBuildNumber() const;
    /// Our consent dialog: title, message, the terms and privacy links and OK. Each choice closes
    /// it and reports "tos", "pp" or "ok".
    void ShowConsentPopUp(const std::string& title, const std::string& message, const std::string& tos,
                          const std::string& pp, const std::string& ok);
    /// The device's URL opener.
    void OpenWebPage(const std::string& url);
    /// A POST of the request's body to its URL with the three headers of the direct calls and the
    /// bridge's own time-outs. A 2xx status answers SuccessResponse with the answer text; anything
    /// else (a redirect, no URL at all) hands the request itself, as it was given, to the SDK
    /// component's FailedRequest.
    void OrvoPost(DataModels::OrvoRequest request, const std::string& gameID, const std::string& auth);

    /// Only an answer with a 2xx status says that the backend took a record.
    static bool Delivered(const engine::HttpResponse& response);
    /// Logs, once per SDK, that an answer outside 2xx was taken as a failure.
    static void NoteNotDelivered(long status);

    /// Posts whose callback has not been delivered yet (across every bridge of the current engine's SDK).
    static int PendingPosts();
    /// The requests of those posts (as a failure would report them), oldest first.
    static std::vector<DataModels::OrvoRequest> PendingRequests();
    /// How many times the consent dialog has been shown.
    int consentShown() const { return consentShown_; }
    /// The dialog now on screen, if any.
    engine::Handle<engine::GameObject> consentDialog() const { return dialog_; }

private:
    engine::Handle<engine::GameObject> target_;
    engine::Handle<engine::GameObject> dialog_;
    int consentShown_ = 0;
};

} // namespace OrvoSDK
