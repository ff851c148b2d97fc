#pragma once
// The wrapper of the platform bridge. Every operation does nothing (or gives the empty text) until
// Init has created the bridge.
#include <cstdint>
#include <memory>
#include <string>

#include "game/sdk/SdkState.h"
#include "game/sdk/datamodels/OrvoRequest.h"

namespace OrvoSDK {

class OrvoController;

class OrvoAndroidPlugin {
public:
    /// Creates the bridge, reporting back to the SDK component's object; a failure is logged.
    static void Init();
    /// The advertising id, fetched once it is known; logged.
    static std::string IDFA();
    static std::string BuildNo();
    static void ShowConsentPopUp(const std::string& title, const std::string& message, const std::string& tos,
                                 const std::string& pp, const std::string& ok);
    static void OpenWebPage(const std::string& url);
    /// A queued post of the request (its URL, body and attempts), with the application id and the
    /// body's signature.
    static void OrvoPost(DataModels::OrvoRequest request, const std::string& gameID, const std::string& auth);

    /// The bridge of the current engine's SDK, once created.
    static std::shared_ptr<OrvoController>& orvoController() { return Sdk().bridge.controller; }
};

} // namespace OrvoSDK
