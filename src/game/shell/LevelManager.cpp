/*
 * Takes a level through start, completion and failure, raising the step's own event first and
 * Changed last, when the playing flag and the stored numbers are settled.
 */
#include "game/shell/LevelManager.h"

#include "engine/KeyValueStore.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/shell/StoredKeys.h"

namespace CV::Velk::SceneManagement {

void LevelManager::StartLevel() {
    Analytics::AnalyticsManager::LogLevelStartEvent(shell::StoredKeys::ReachedLevel());
    LevelStart.Invoke();
    IsLevelPlaying = true;
    Changed.Invoke("start");
}

void LevelManager::InitLevelComplete(std::optional<int>) {
    IsLevelPlaying = false;
    const int current = shell::StoredKeys::CurrentLevel();
    // Raised before the numbers advance, so listeners still read the finished level as
    // CurrentLevel.
    LevelComplete.Invoke();
    {
        // Both numbers or neither: the caller may widen this to its own step (the level's prize).
        engine::KeyValueStore::Transaction advancing(engine::Prefs::Current());
        // Replaying an older level moves only CurrentLevel: 3 with 7 reached becomes 4 and 7,
        // while 7 with 7 reached becomes 8 and 8.
        if (shell::StoredKeys::CurrentLevel() >= shell::StoredKeys::ReachedLevel())
            shell::StoredKeys::SetReachedLevel(current + 1);
        shell::StoredKeys::SetCurrentLevel(current + 1);
    }
    Changed.Invoke("complete");
}

void LevelManager::InitLevelFail(std::optional<int>) {
    IsLevelPlaying = false;
    LevelFail.Invoke();
    Changed.Invoke("fail");
}

} // namespace CV::Velk::SceneManagement
