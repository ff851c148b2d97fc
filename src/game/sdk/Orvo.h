#pragma once
// The SDK's scene component: owns every SDK sequence, runs the start-up handshake (user call,
// consent, init call, open call), opens a session whenever the application gains focus and reports
// it when focus is lost, and takes the platform bridge's callbacks (by-name messages).
#include <functional>
#include <optional>
#include <string>

#include "engine/base/Log.h"
#include "engine/scene/Component.h"
#include "engine/schedule/Routine.h"
#include "game/sdk/SdkState.h"
#include "game/sdk/datamodels/CustomData.h"
#include "game/sdk/datamodels/IDFAStatus.h"
#include "game/sdk/datamodels/LevelEvent.h"
#include "game/sdk/datamodels/OrvoEnvironment.h"
#include "game/sdk/datamodels/OrvoRequest.h"
#include "game/sdk/datamodels/Responses.h"

namespace OrvoSDK {

class Orvo : public engine::Component {
public:
    // settings
    bool initManually = false;
    bool isEnableCompliancePrompt = false;
    bool isLogModeActive = true;
    bool isNetworkCheckActive = false;
    OrvoEnvironment environment = OrvoEnvironment::Development;

    std::function<void()> OnShowAlertCallBack;
    std::function<void(IDFAStatus)> OnSetConsentStatus;
    std::function<void()> OnInitialized;

    /// The component; if none is cached, the first one found among the loaded scenes' objects.
    static Orvo* Instance();
    static bool IsInitStarted() { return Sdk().orvo.initStarted; }
    static bool IsInit() { return Sdk().orvo.init; }
    /// Start-up was begun and given up for the run (no application id): it will never finish.
    static bool IsInitAbandoned() { return Sdk().orvo.abandoned; }
    /// The bridge has reported a consent status.
    static bool IsConsentSet() { return Sdk().orvo.consentSet; }
    /// The user answer asked for the consent dialog.
    static bool IsComplianceRequired() { return Sdk().orvo.complianceRequired; }

    /// Start-up entry: once per run; abandoned (for the run) without an application id.
    void Init();
    /// Warns when start-up has not finished; false (an error) when no SDK component exists.
    static bool CheckInit();
    static bool IsComplianceRequired(const std::optional<DataModels::UserResponse>& userResponse);

    void UserRequest();
    void InitRequest(const DataModels::UserResponse& userResponse);
    void OpenRequest(const DataModels::InitResponse& initResponse, const DataModels::UserResponse& userResponse);
    engine::Routine OpenRequestLoop();
    void SendProcessQueue(DataModels::OrvoRequest orvoRequest);
    /// Closes the current session now and queues it.
    void SendSessionData();

    // bridge callbacks
    void SuccessResponse(const std::string& jsonResponse);
    /// A failed post as the bridge reports it: the request itself (its kind, user and attempts as
    /// it was sent), offered to the failed list.
    void FailedRequest(DataModels::OrvoRequest failed);
    /// The same from a bridge that reports by name: the request's JSON form, read first.
    void FailedRequest(const std::string& jsonResponse);
    /// Takes a bridge's failure report unless this is a duplicate component (which takes no
    /// callbacks); whether it was taken.
    bool TakeFailedPost(const DataModels::OrvoRequest& failed);
    void OnConsentPopUpCallBack(const std::string& callbackNumber);
    void SetConsentStatus(const std::string& status);
    void ShowAlertCallBack();
    void UserCallbackAction(const std::string& userAction);
    bool OnMessage(std::string_view method, const std::string& argument) override;

    static engine::GameObject& OrvoInstantiate(const engine::GameObject& original, engine::Transform* parent);

    /// A custom event with the custom JSON of its parameters, or with a text as it is (guarded).
    static void SendCustomEvent(const std::string& type, const DataModels::CustomData& customData);
    static void SendCustomEvent(const std::string& type, const std::string& jsonData);
    /// Level progression (guarded): the record, then the frame-rate monitoring step.
    static void SendProgressionData(LevelEvent eventType, const DataModels::CustomData* customData = nullptr);
    /// The same with the game's own level number, stored as the player level first.
    static void SendProgressionData(LevelEvent eventType, const std::string& customProgressionLevel,
                                    const DataModels::CustomData* customData);
    static void SendTransactionEvent(const std::string& type, int64_t amount, int64_t final_amount,
                                     const std::string& source);
    /// Not guarded.
    static void SendMmpEvent(const std::string& mmpUserId);

    /// Subscriber of the engine's log stream: errors and exceptions reported once per message and
    /// player level.
    static void HandleLog(const std::string& logString, const std::string& stackTrace, engine::LogKind type);
    /// The stored key of one error report. The message part is cut at kMaxReportedMessageBytes.
    static std::string ErrorReportKey(const std::string& kind, const std::string& message, const std::string& level);
    static constexpr size_t kMaxReportedMessageBytes = 120;
    /// The most error-report keys kept; the oldest is forgotten (and may be reported again).
    static constexpr size_t kMaxErrorReportKeys = 200;
    /// The stored list of error-report keys, oldest first (a JSON array of texts).
    static constexpr const char* kErrorReportKeysKey = "ORVO_ERROR_REPORT_KEYS";

    /// Why the SDK's network work is not at rest yet (start-up under way, a transfer in flight, a
    /// queued post awaiting its callback, a request the queue would send now); empty at rest.
    static std::string NetworkBusyReason();

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void LateUpdate() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationQuit() override;

private:
    engine::Routine StartUp();

    bool _duplicate = false;
    int _logSubscription = 0;
    bool isComplianceAccepted = false;

    /// This component becomes the SDK's: its sequences host, its settings in the SDK's state.
    void TakeCharge();
};

/// Forgets the SDK's state in memory (not the files or the stored counters): the current engine's
/// when one runs (a new engine starts with a fresh one anyway), the one outside every engine, the
/// deployment settings (application id, secret, base URL, time-outs) and the test clock.
void ResetSdkState();

} // namespace OrvoSDK
