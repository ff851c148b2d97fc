#pragma once
// The SDK's identity, environment, consent, the last answers of the backend, the open session (in
// the current engine's SDK state) and the two stored counters.
#include <cstdint>
#include <optional>
#include <string>

#include "game/sdk/SdkState.h"
#include "game/sdk/datamodels/BaseData.h"
#include "game/sdk/datamodels/CustomData.h"
#include "game/sdk/datamodels/LevelEvent.h"
#include "game/sdk/datamodels/OrvoEnvironment.h"
#include "game/sdk/datamodels/Responses.h"

namespace OrvoSDK {

class OrvoBase {
public:
    static constexpr const char* orvoSdkVersion = "v0.2.0";
    static constexpr const char* orvoApiVersion = "v2";
    static constexpr const char* ORVO_REMOTE_DATA_STR = "ORVO_REMOTE_DATA";
    static constexpr const char* kOrderKey = "ORVO_ORDER";
    static constexpr const char* kSessionNumberKey = "ORVO_SESSION_NUM";

    /// From the deployment settings (OrvoSettings).
    static const std::string& AppID();
    static const std::string& AppSecret();

    /// The environment of every record (the records' own variable, initially Development).
    static inline OrvoEnvironment& Environment = DataModels::recordEnvironment;
    /// "NotDetermined" until the bridge reports one.
    static std::string& ConsentStatus() { return Sdk().session.consentStatus; }
    /// The last init and user answers of the backend, once they came.
    static std::optional<DataModels::InitResponse>& StoredInitResponse() { return Sdk().session.initResponse; }
    static std::optional<DataModels::UserResponse>& StoredUserResponse() { return Sdk().session.userResponse; }

    /// The open session, created on first read.
    static DataModels::SessionData& CurrentSession();
    static void SetCurrentSession(DataModels::SessionData session) {
        Sdk().session.currentSession = std::move(session);
    }
    static bool HasCurrentSession() { return Sdk().session.currentSession.has_value(); }

    /// The stored "ORVO_ORDER" (1 if absent); stores it plus one.
    static int64_t Order();
    /// The stored "ORVO_SESSION_NUM" (0 if absent); stores it plus one.
    static int64_t SessionNumber();

    /// Passes the dialog's texts to the bridge's consent dialog.
    static void ShowConsentDialog(const DataModels::ComplianceContent& complianceContent);

    /// A custom event (EVENT) with the custom JSON of the parameters, or with the text unchanged.
    static void Event(const std::string& type, const DataModels::CustomData& customData);
    static void Event(const std::string& type, const std::string& jsonData);
    /// A currency transaction (TRANSACTION); no warning before start-up has finished.
    static void Transaction(const std::string& type, int64_t amount, int64_t final_amount, const std::string& source);
    /// Revenue (REVENUE): rev_data the custom JSON of the figures, custom_data custom JSON or text.
    static void RevenueEvent(const std::string& type, const DataModels::CustomData* revData,
                             const DataModels::CustomData* customData);
    static void RevenueEvent(const std::string& type, const DataModels::CustomData* revData,
                             const std::string& customData);
    /// Revenue of type "ad_impression".
    static void AdImpressionEvent(const DataModels::CustomData* revData, const DataModels::CustomData* customData);
    static void AdImpressionEvent(const DataModels::CustomData* revData, const std::string& customData);
    /// A monitoring record (MONITORING) with a text payload.
    static void MonitoringData(const std::string& type, const std::string& jsonData);
    static void MonitoringData(const std::string& type, const DataModels::CustomData* customData);
    /// The attribution partner's user id (MMP).
    static void MmpEvent(const std::string& mmpUserId);
    /// The duplicate filter, the level's bookkeeping and the PROGRESSION record.
    static void HandleProgressionData(LevelEvent eventType, const DataModels::CustomData* customData);
    /// Starts or ends the level's frame-rate sampling.
    static void HandleMonitoringData(LevelEvent eventType);
};

} // namespace OrvoSDK
