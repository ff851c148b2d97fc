#include "game/sdk/OrvoBase.h"

#include "engine/KeyValueStore.h"
#include "game/sdk/OrvoAndroidPlugin.h"
#include "game/sdk/OrvoSettings.h"
#include "game/sdk/RequestQueueSystem.h"
#include "game/sdk/Utilities.h"

namespace OrvoSDK {
using namespace DataModels;

const std::string& OrvoBase::AppID() { return OrvoSettings::AppID(); }
const std::string& OrvoBase::AppSecret() { return OrvoSettings::AppSecret(); }

SessionData& OrvoBase::CurrentSession() {
    if (!currentSession_) currentSession_ = SessionData::CreateSessionData();
    return *currentSession_;
}

int64_t OrvoBase::Order() {
    int value = engine::Prefs::GetInt(kOrderKey, 1);
    engine::Prefs::SetInt(kOrderKey, value + 1);
    return value;
}

int64_t OrvoBase::SessionNumber() {
    int value = engine::Prefs::GetInt(kSessionNumberKey, 0);
    engine::Prefs::SetInt(kSessionNumberKey, value + 1);
    return value;
}

void OrvoBase::ShowConsentDialog(const ComplianceContent& c) {
    OrvoAndroidPlugin::ShowConsentPopUp(c.header, c.content, c.tos_text, c.pp_text, c.ok_text);
}

void OrvoBase::Event(const std::string& type, const CustomData& customData) {
    EventData data = EventData::CreateEventData();
    data.type = type;
    data.custom_data = Utilities::BuildCustomJson(customData);
    RequestQueueSystem::AddToQueue(OrvoRequest(OrvoRequest::RequestType::EVENT, data));
}

void OrvoBase::Event(const std::string& type, const std::string& jsonData) {
    EventData data = EventData::CreateEventData();
    data.type = type;
    data.custom_data = jsonData;
    RequestQueueSystem::AddToQueue(OrvoRequest(OrvoRequest::RequestType::EVENT, data));
}

void OrvoBase::Reset() {
    Environment = OrvoEnvironment::Development;
    ConsentStatus = "NotDetermined";
    _InitResponse.reset();
    _UserResponse.reset();
    currentSession_.reset();
}

} // namespace OrvoSDK
