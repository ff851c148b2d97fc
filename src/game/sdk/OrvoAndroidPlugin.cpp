#include "game/sdk/OrvoAndroidPlugin.h"

#include "engine/scene/GameObject.h"
#include "engine/base/Log.h"
#include "game/sdk/Orvo.h"
#include "game/sdk/OrvoLogger.h"
#include "game/sdk/bridge/OrvoController.h"

namespace OrvoSDK {

std::shared_ptr<OrvoController> OrvoAndroidPlugin::orvoController;

void OrvoAndroidPlugin::Init() {
    try {
        Orvo* orvo = Orvo::Instance();
        if (!orvo) throw std::runtime_error("no SDK component to report to");
        orvoController = OrvoController::create(orvo->gameObjectHandle());
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("(Orvo) the platform bridge could not be created: ") + e.what());
    }
}

std::string OrvoAndroidPlugin::IDFA() {
    if (!orvoController) return {};
    if (idfa.empty()) idfa = orvoController->FetchAdId();
    OrvoLogger::Log("IDFA " + idfa);
    return idfa;
}

std::string OrvoAndroidPlugin::BuildNo() {
    if (!orvoController) return {};
    if (buildNo.empty()) buildNo = orvoController->getBuildNumber();
    return buildNo;
}

void OrvoAndroidPlugin::ShowConsentPopUp(const std::string& title, const std::string& message, const std::string& tos,
                                         const std::string& pp, const std::string& ok) {
    if (orvoController) orvoController->ShowConsentPopUp(title, message, tos, pp, ok);
}

void OrvoAndroidPlugin::OpenWebPage(const std::string& url) {
    if (!orvoController) return;
    OrvoLogger::Log("Try Open Web Page");
    orvoController->OpenWebPage(url);
}

void OrvoAndroidPlugin::OrvoPost(const std::string& url, const std::string& body, const std::string& gameID,
                                 const std::string& auth, int32_t tryCount, int64_t lastTryTS) {
    if (orvoController) orvoController->OrvoPost(url, body, gameID, auth, tryCount, lastTryTS);
}

void OrvoAndroidPlugin::Reset() {
    orvoController.reset();
    idfa.clear();
    buildNo.clear();
}

} // namespace OrvoSDK
