#pragma once
// The SDK's scene component: owns every SDK sequence, runs the start-up handshake (user call,
// consent, init call, open call), opens a session whenever the application gains focus and reports
// it when focus is lost, and takes the platform bridge's callbacks (by-name messages).
#include <functional>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Routine.h"
#include "game/sdk/datamodels/CustomData.h"
#include "game/sdk/datamodels/IDFAStatus.h"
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
    static bool IsInitStarted() { return initStarted_; }
    static bool IsInit() { return init_; }
    static inline bool isConsentSet = false;
    static inline bool isComplianceRequired = false;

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
    void FailedRequest(const std::string& jsonResponse);
    void OnConsentPopUpCallBack(const std::string& callbackNumber);
    void SetConsentStatus(const std::string& status);
    void ShowAlertCallBack();
    void UserCallbackAction(const std::string& userAction);
    bool OnMessage(std::string_view method, const std::string& argument) override;

    static engine::GameObject& OrvoInstantiate(const engine::GameObject& original, engine::Transform* parent);

    /// A custom event with the custom JSON of its parameters, or with a text as it is (guarded).
    static void SendCustomEvent(const std::string& type, const DataModels::CustomData& customData);
    static void SendCustomEvent(const std::string& type, const std::string& jsonData);

    /// Forgets the process-wide start-up state (tests, a restart in the same process).
    static void ResetStatics();

protected:
    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnApplicationFocus(bool hasFocus) override;

private:
    engine::Routine StartUp();

    bool _duplicate = false;
    bool isComplianceAccepted = false;
    static inline bool initStarted_ = false;
    static inline bool init_ = false;
    static inline engine::Handle<Orvo> instance_;
};

/// Resets every piece of the SDK's process-wide state: flags, answers, session, queues, bridge,
/// settings and stored remote configuration in memory (not the files or the stored counters).
void ResetSdkState();

} // namespace OrvoSDK
