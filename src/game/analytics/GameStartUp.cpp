/*
 * Spreads start-up over frames as a coroutine: Start launches Sequence, which waits, loads the
 * remote records and only then asks for the level scene, so the records are filled before that
 * request.
 */
#include "game/analytics/GameStartUp.h"

#include "engine/Log.h"
#include "engine/Time.h"
#include "game/analytics/RemoteManager.h"
#include "game/shell/GameManager.h"

namespace CV::Velk::Analytics {

void GameStartUp::Start() { StartRoutine(Sequence()); }

engine::Routine GameStartUp::Sequence() {
    // Counts down a copy, so the authored minimumWait is unchanged. At 0.5 s per frame, 2 s takes
    // four passes.
    float minimum = minimumWait;
    // The SDK's start-up has no handshake to wait for yet; the minimum wait alone holds the
    // splash screen.
    while (minimum > 0.f) {
        minimum -= engine::Time::deltaTime();
        co_await engine::NextFrame{};
    }
    if (engine::Handle<RemoteManager> remote = RemoteManager::Instance())
        remote->SetupRemote();
    else
        engine::Log::Error("GameStartUp: no RemoteManager in the start scene; the records keep their built-in values");
    co_await engine::NextFrame{};
    _finished = true;
    if (engine::Handle<SceneManagement::GameManager> manager = SceneManagement::GameManager::Instance())
        manager->LoadCurrentLevelScene(false);
    else
        engine::Log::Error("GameStartUp: no GameManager in the start scene; no level can be loaded");
}

} // namespace CV::Velk::Analytics
