/*
 * Forwards the SDK's calls to the platform bridge held in Sdk().bridge, which Init creates during
 * start-up, and keeps the identifiers fetched through it in that same state.
 */
#include "game/sdk/OrvoAndroidPlugin.h"

#include "engine/base/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "game/sdk/OrvoLogger.h"
#include "game/sdk/bridge/OrvoController.h"

namespace OrvoSDK {

void OrvoAndroidPlugin::Init() {
    try {
        engine::Component* host = Sdk().orvo.host.get();
        // Thrown to share the handler below with a failing create: either way the error is logged
        // and start-up goes on.
        if (!host) throw std::runtime_error("no SDK component to report to");
        orvoController() = OrvoController::create(host->gameObjectHandle());
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("(Orvo) the platform bridge could not be created: ") + e.what());
    }
}

std::string OrvoAndroidPlugin::IDFA() {
    BridgeState& bridge = Sdk().bridge;
    if (!bridge.controller) return {};
    // An empty text is not taken as a final answer: the bridge is asked again on each call until
    // it gives a non-empty one, which is then kept.
    if (bridge.idfa.empty()) bridge.idfa = bridge.controller->FetchAdId();
    OrvoLogger::Log("IDFA " + bridge.idfa);
    return bridge.idfa;
}

std::string OrvoAndroidPlugin::BuildNo() {
    BridgeState& bridge = Sdk().bridge;
    if (!bridge.controller) return {};
    // Kept in the same way as the advertising id, with empty meaning not known yet.
    if (bridge.buildNo.empty()) bridge.buildNo = bridge.controller->getBuildNumber();
    return bridge.buildNo;
}

void OrvoAndroidPlugin::ShowConsentPopUp(const std::string& title, const std::string& message,
                                         const std::string& tos, const std::string& pp, const std::string& ok) {
    if (const auto& controller = orvoController()) controller->ShowConsentPopUp(title, message, tos, pp, ok);
}

void OrvoAndroidPlugin::OpenWebPage(const std::string& url) {
    const auto& controller = orvoController();
    if (!controller) return;
    OrvoLogger::Log("Try Open Web Page");
    controller->OpenWebPage(url);
}

void OrvoAndroidPlugin::OrvoPost(DataModels::OrvoRequest request, const std::string& gameID, const std::string& auth) {
    if (const auto& controller = orvoController()) controller->OrvoPost(std::move(request), gameID, auth);
}

} // namespace OrvoSDK
