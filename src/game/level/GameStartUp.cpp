/*
 * Takes the game from its start scene to a level in one routine spread over frames. The stages run
 * strictly in turn: SDK, minimum wait, remote records, user journey, level scene. A missing
 * singleton does not stop it: that stage is skipped and the routine goes on to its end.
 */
#include "game/level/GameStartUp.h"

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/schedule/Time.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/analytics/RemoteManager.h"
#include "game/analytics/UserJourneyReporter.h"
#include "game/sdk/Orvo.h"
#include "game/shell/GameManager.h"
#include "game/shell/GameSettings.h"

namespace CV::Velk::Analytics {

void GameStartUp::Awake() {
    AnalyticsManager::OnComponentCreated();
    if (!gameObject().transform().parent()) gameObject().DontDestroyOnLoad();
}

void GameStartUp::Start() { StartRoutine(Sequence()); }

engine::Routine GameStartUp::Sequence() {
    // Local countdowns, so the configured fields keep their values.
    float minimum = minimumWait;
    float remaining = timeOut;
    const bool hasSdk = OrvoSDK::Orvo::Instance() != nullptr;
    if (OrvoSDK::Orvo* orvo = OrvoSDK::Orvo::Instance()) {
        // The component's field only: records carry the environment the component copied when it
        // was created.
        std::shared_ptr<GameSettingsSO> settings = GameSettings::GameSettingsSo();
        // Without a settings record the SDK is set to Production.
        const bool debug = settings && settings->IsDebugBuild();
        orvo->environment = debug ? OrvoSDK::OrvoEnvironment::Development : OrvoSDK::OrvoEnvironment::Production;
        orvo->Init();
    } else {
        engine::Log::Error("GameStartUp: no SDK object in the start scene; the game plays on its defaults");
    }
    // A start-up given up for the run (no application id) would never finish: no wait for it.
    while (hasSdk && !OrvoSDK::Orvo::IsInit() && !OrvoSDK::Orvo::IsInitAbandoned()) {
        // Both countdowns run together: if the SDK takes 1.5 s of a 2 s minimum, only the last 0.5
        // s is waited below.
        remaining -= engine::Time::deltaTime();
        minimum -= engine::Time::deltaTime();
        if (remaining < 0.f) {
            _timedOut = true;
            engine::Log::Warning("GameStartUp: the SDK's start-up did not finish in time; the game goes on");
            break;
        }
        co_await engine::NextFrame{};
    }
    // After a long SDK start-up the minimum is already used up and this loop is skipped.
    while (minimum > 0.f) {
        minimum -= engine::Time::deltaTime();
        co_await engine::NextFrame{};
    }
    if (engine::Handle<RemoteManager> remote = RemoteManager::Instance())
        remote->SetupRemote();
    else
        engine::Log::Error("GameStartUp: no RemoteManager in the start scene; the records keep their built-in values");
    co_await engine::NextFrame{};
    if (engine::Handle<UserJourneyReporter> journey = UserJourneyReporter::Instance()) journey->Setup();
    // Set before the load is requested, so it is also true when no GameManager is found.
    _finished = true;
    if (engine::Handle<SceneManagement::GameManager> manager = SceneManagement::GameManager::Instance())
        manager->LoadCurrentLevelScene(false);
    else
        engine::Log::Error("GameStartUp: no GameManager in the start scene; no level can be loaded");
}

} // namespace CV::Velk::Analytics
