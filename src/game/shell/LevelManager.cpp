#include "game/shell/LevelManager.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "engine/base/Log.h"
#include "engine/io/KeyValueStore.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/board/LevelResume.h"
#include "game/feedback/TapFeedback.h"
#include "game/progress/StoredKeys.h"

namespace CV::Velk::SceneManagement {

namespace {
// The tap ripples play only while no level is being played; they ask here (the current engine's flag).
const bool kRipplesAskWhetherALevelIsPlaying = [] {
    UI::TapFeedback::TapFeedbackController::levelPlaying = [] { return LevelManager::IsLevelPlaying.get(); };
    return true;
}();
} // namespace

void LevelManager::StartLevel() {
    // A level built from its saved state goes on with the same try.
    if (const auto resumed = Main::Scripts::Board::LevelResume::TakeResumedStart())
        Analytics::AnalyticsManager::LogLevelResumeEvent(shell::StoredKeys::ReachedLevel(), resumed->tryCount,
                                                         resumed->duration);
    else
        Analytics::AnalyticsManager::LogLevelStartEvent(shell::StoredKeys::ReachedLevel());
    LevelStart->Invoke();
    IsLevelPlaying = true;
    Changed->Invoke("start");
}

void LevelManager::InitLevelComplete(std::optional<int>) {
    IsLevelPlaying = false;
    const int current = shell::StoredKeys::CurrentLevel();
    LevelComplete->Invoke();
    // A stored level of 0 or less was played as level 1, so the next is 2; the last level number
    // is played again rather than wrapped to a negative one.
    int next = current < 1 ? 2 : current;
    if (current == std::numeric_limits<int>::max())
        engine::Log::Error(
            fmt::format("LevelManager: the level number cannot pass {}; that level is played again", current));
    else if (current >= 1)
        next = current + 1;
    {
        // Both numbers or neither: the caller may widen this to its own step (the level's prize).
        engine::KeyValueStore::Transaction advancing(engine::Prefs::Current());
        if (std::max(shell::StoredKeys::CurrentLevel(), 1) >= shell::StoredKeys::ReachedLevel())
            shell::StoredKeys::SetReachedLevel(next);
        shell::StoredKeys::SetCurrentLevel(next);
    }
    Changed->Invoke("complete");
}

void LevelManager::InitLevelFail(std::optional<int>) {
    IsLevelPlaying = false;
    LevelFail->Invoke();
    Changed->Invoke("fail");
}

} // namespace CV::Velk::SceneManagement
