#pragma once
// The SDK's level bookkeeping: the stored player level, the try counts per level text (stored, never
// reset), the duration of the level being played (game clock, pauses taken off) and the duplicate
// filter's last accepted progression event.
#include <cstdint>
#include <string>

#include "engine/EngineLocal.h"
#include "game/sdk/datamodels/LevelEvent.h"

namespace OrvoSDK {

class ProgressionTracker {
public:
    static constexpr const char* kPlayerLevelKey = "Orvo_Player_Game_Level";

    static inline engine::EngineLocal<double> CurrentLevelDuration = 0;
    static inline engine::EngineLocal<double> PausedLevelDuration = 0;
    static inline engine::EngineLocal<double> PausedTime = 0;
    static inline engine::EngineLocal<LevelEvent> LastPostedProgressionEvent = LevelEvent::None;
    static inline engine::EngineLocal<float> LastLevelIncrementTime = -100.f;
    static inline engine::EngineLocal<double> LevelStartTime = 0;
    static inline engine::EngineLocal<bool> IsLevelPlaying = false;

    /// The stored player level text, "1" if absent.
    static std::string GetPlayerLevel();
    /// "Orvo_Player_Game_Level_" + level + "_Try_Count".
    static std::string TryCountKey(const std::string& level);
    /// The stored try count of the current player level, 0 if absent.
    static int32_t CurrentLevelTryCount();

    static void SetPlayerLevel(const std::string& value);
    static void IncrementLevelTryCount();
    static void StartLevelDurationRecord();
    static void StopLevelDurationRecord();
    static void CalculateLevelDuration();
    /// Focus lost: the pause begins, the duration so far is computed.
    static void HandlePausedTime();
    static void RecordPausedTime();
    /// Focus gained after a pause: the paused span is taken off the level's duration.
    static void AddPausedDuration();
    /// The stored player level plus one, at most once per 2 s of game clock; an unparsable level
    /// stays as it is.
    static void IncrementPlayerLevel();

    /// The game clock: scaled game time in seconds since the game started.
    static double GameClock();

    static void Reset();
};

} // namespace OrvoSDK
