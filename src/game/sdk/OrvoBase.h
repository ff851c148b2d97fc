#pragma once
// The SDK's process-wide state: identity, environment, consent, the last answers of the backend,
// the open session and the two stored counters.
#include <cstdint>
#include <optional>
#include <string>

#include "game/sdk/datamodels/BaseData.h"
#include "game/sdk/datamodels/CustomData.h"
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
    static inline std::string ConsentStatus = "NotDetermined";
    static inline std::optional<DataModels::InitResponse> _InitResponse;
    static inline std::optional<DataModels::UserResponse> _UserResponse;

    /// The open session, created on first read.
    static DataModels::SessionData& CurrentSession();
    static void SetCurrentSession(DataModels::SessionData session) { currentSession_ = std::move(session); }
    static bool HasCurrentSession() { return currentSession_.has_value(); }

    /// The stored "ORVO_ORDER" (1 if absent); stores it plus one.
    static int64_t Order();
    /// The stored "ORVO_SESSION_NUM" (0 if absent); stores it plus one.
    static int64_t SessionNumber();

    /// Passes the dialog's texts to the bridge's consent dialog.
    static void ShowConsentDialog(const DataModels::ComplianceContent& complianceContent);

    /// A custom event (EVENT) with the custom JSON of the parameters, or with the text unchanged.
    static void Event(const std::string& type, const DataModels::CustomData& customData);
    static void Event(const std::string& type, const std::string& jsonData);

    /// Forgets the process-wide state (tests, a restart in the same process).
    static void Reset();

private:
    static inline std::optional<DataModels::SessionData> currentSession_;
};

} // namespace OrvoSDK
