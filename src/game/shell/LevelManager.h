#pragma once
// Marks a level as started, completed or failed and keeps the stored level numbers: a completed
// level advances "CurrentLevel" (and "ReachedLevel" when the player was on the newest level); a
// failed one leaves both, so a retry loads the same level.
#include <optional>
#include <string>

#include "engine/EngineLocal.h"
#include "engine/base/Event.h"

namespace CV::Velk::SceneManagement {

class LevelManager {
public:
    static inline engine::EngineLocal<engine::Event<>> LevelStart;
    static inline engine::EngineLocal<engine::Event<>> LevelComplete;
    static inline engine::EngineLocal<engine::Event<>> LevelFail;
    /// Raised at the end of StartLevel, InitLevelComplete and InitLevelFail with "start",
    /// "complete" or "fail", when the stored numbers are what the step leaves them; for observers
    /// (the QA tools). The game subscribes nothing.
    static inline engine::EngineLocal<engine::Event<const std::string&>> Changed;
    /// From StartLevel to InitLevelComplete / InitLevelFail; not stored.
    static inline engine::EngineLocal<bool> IsLevelPlaying = false;

    /// Level-start report (with the stored ReachedLevel), LevelStart, playing.
    static void StartLevel();
    /// Not playing; LevelComplete; ReachedLevel = CurrentLevel + 1 when CurrentLevel ≥ ReachedLevel;
    /// CurrentLevel + 1. The score is not used.
    static void InitLevelComplete(std::optional<int> score = std::nullopt);
    /// Not playing; LevelFail. The stored numbers stay.
    static void InitLevelFail(std::optional<int> score = std::nullopt);
};


} // namespace CV::Velk::SceneManagement
