#pragma once
// The SDK's state: everything its static facades (Orvo, OrvoBase, OrvoNetwork, RequestQueueSystem,
// RemoteConfigs, the bridge, the monitoring and the ad pacing) read and change between two calls.
// It lives in a module of the current engine, so a new engine is a fresh SDK and two engines in
// one process (each on its own thread) have two. Plain data: the rules stay with the facades, and
// this header knows nothing of them, so every helper can read it without the SDK's component.
//
// Left process-wide, on purpose: the deployment settings (OrvoSettings: application id, secret,
// base URL, time-outs), which a program sets once for its whole run, before any engine exists;
// the test clock (Utilities::clockForTests), which stands for the one wall clock; and the
// environment stamped on a new record (DataModels::recordEnvironment), a wire-record default.
// ProgressionTracker's level bookkeeping is still static; it moves with the game's statics.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/base/Event.h"
#include "engine/base/Object.h"
#include "game/sdk/datamodels/BaseData.h"
#include "game/sdk/datamodels/OrvoRequest.h"
#include "game/sdk/datamodels/RemoteConfigData.h"
#include "game/sdk/datamodels/Responses.h"

namespace engine {
class Component;
class GameObject;
} // namespace engine

namespace OrvoSDK {

class OrvoController;

/// What the helpers read of the SDK component (`Orvo`): how far its start-up has come and the
/// settings of the component in charge.
struct OrvoState {
    bool initStarted = false;
    bool init = false;
    /// Start-up was begun and given up for the run (no application id): it will never finish.
    bool abandoned = false;
    bool consentSet = false;
    bool complianceRequired = false;
    /// The component in charge: the SDK's sequences run on it, the bridge answers its object, the
    /// offline prompt hangs below it. Empty while there is none (or once it is destroyed).
    engine::Handle<engine::Component> host;
    /// Its settings `isNetworkCheckActive` and `isLogModeActive`, taken when it came in charge.
    bool networkCheck = false;
    bool logMode = false;
};

/// The backend's last answers, the consent status and the open session (OrvoBase).
struct SessionState {
    std::string consentStatus = "NotDetermined";
    std::optional<DataModels::InitResponse> initResponse;
    std::optional<DataModels::UserResponse> userResponse;
    std::optional<DataModels::SessionData> currentSession;
};

/// The start-up calls (OrvoNetwork).
struct NetworkState {
    bool isInitRequestDone = false;
    bool isInitRequestSuccess = false;
    bool isOpenRequestSuccess = false;
    bool isOpenRequestProcessing = false;
    bool isUserRequestDone = false;
    bool isUserRequestSuccess = false;
    /// The offline prompt, once created.
    engine::Handle<engine::GameObject> networkOfflinePrompt;
    /// Direct calls whose transfer has not finished.
    int directCallsInFlight = 0;
};

/// The platform bridge (OrvoAndroidPlugin, OrvoController) and the posts it has not answered.
struct BridgeState {
    std::shared_ptr<OrvoController> controller;
    std::string idfa;
    std::string buildNo;
    struct PendingPost {
        uint64_t id = 0;
        DataModels::OrvoRequest request;
    };
    /// Posts whose callback has not been delivered yet, oldest first.
    std::vector<PendingPost> pending;
    uint64_t lastPostId = 0;
    /// An answer outside 2xx was said to be no delivery.
    bool saidNotDelivered = false;
};

/// The request queue and its journal (RequestQueueSystem).
struct QueueState {
    static constexpr double kPersistIntervalSeconds = 1.0;

    std::deque<DataModels::OrvoRequest> requestQueue;
    std::vector<DataModels::OrvoRequest> failedRequestQueue;
    bool processQueues = true;
    double persistIntervalSeconds = kPersistIntervalSeconds;
    engine::Event<const DataModels::OrvoRequest&> queued;
    engine::Event<const DataModels::OrvoRequest&> journaled;
    engine::Event<const DataModels::OrvoRequest&, long> sent;

    /// Requests written at the last focus loss and not read back yet (they live in the file only).
    std::vector<DataModels::OrvoRequest> saved;
    bool changed = false;
    bool fileRead = false;
    /// Records made and not written yet.
    std::vector<DataModels::OrvoRequest> unjournaled;
    size_t dropped = 0;
    std::optional<std::chrono::steady_clock::time_point> lastWrite;
};

/// The remote settings in effect and the stored init answer (RemoteConfigs).
struct RemoteState {
    std::vector<DataModels::RemoteConfigData> remoteConfigData;
    std::optional<DataModels::InitResponse> container;
    std::function<void()> onRemoteConfigLoaded;
};

/// The frame-rate sampling of the level being played (MonitoringSystem).
struct MonitoringState {
    bool isRecordFPSOn = false;
    float nextFpsRecordTime = 0.f;
    std::vector<double> fpsRecords;
};

/// The ad pacing values (AdConfigs) and the social SDK's hooks (OrvoMediationHandler).
struct AdState {
    DataModels::AdConfigData adConfigData;
    DataModels::InterstitialLogic interLogic;
    std::vector<DataModels::NetworkId> networkIds;
    std::function<void()> onAdConfigLoaded;
    std::function<bool()> isSocialSdkInitialized;
    std::function<void(bool)> setAdvertiserTracking;
    std::function<void(bool)> setAdvertiserIdCollection;
};

struct SdkState {
    OrvoState orvo;
    SessionState session;
    NetworkState network;
    BridgeState bridge;
    QueueState queue;
    RemoteState remote;
    MonitoringState monitoring;
    AdState ads;
};

/// The engine module that holds an engine's SDK.
class SdkModule : public engine::EngineModule {
public:
    SdkState state;
};

/// The SDK of the current engine. Without an engine (a tool or test that reads remote settings or
/// records on its own) the one outside every engine, which ResetSdkState clears.
SdkState& Sdk();
/// Forgets the SDK outside every engine, sets the environment of new records back to Development
/// and lets the SDK's clock follow the wall clock again (a test's clock is set aside): what a test
/// or a tool that ran without an engine leaves behind. State inside an engine goes with the engine.
void ResetSdkProcessState();

} // namespace OrvoSDK
