/*
 * Keeps the player's level and its try counts in the stored preferences, and measures how long a
 * level is played in game time. A level's clock runs from StartLevelDurationRecord to
 * StopLevelDurationRecord; HandlePausedTime notes when a pause begins and AddPausedDuration adds
 * its length, which is then taken off the total.
 */
#include "game/sdk/ProgressionTracker.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/Engine.h"
#include "engine/io/KeyValueStore.h"
#include "engine/schedule/Time.h"

namespace OrvoSDK {

namespace {
// For example, 0.25 becomes 2.5, rounds to 2 and gives 0.2, while 0.75 becomes 7.5 and gives 0.8.
double RoundTenth(double v) { return std::nearbyint(v * 10.0) / 10.0; } // ties to even
} // namespace

std::string ProgressionTracker::GetPlayerLevel() { return engine::Prefs::GetString(kPlayerLevelKey, "1"); }

// The level is part of the key, so each level keeps its own count and a level not yet tried reads
// as 0.
std::string ProgressionTracker::TryCountKey(const std::string& level) {
    return std::string(kPlayerLevelKey) + "_" + level + "_Try_Count";
}

int32_t ProgressionTracker::CurrentLevelTryCount() {
    return engine::Prefs::GetInt(TryCountKey(GetPlayerLevel()), 0);
}

void ProgressionTracker::SetPlayerLevel(const std::string& value) {
    engine::Prefs::SetString(kPlayerLevelKey, value);
}

void ProgressionTracker::IncrementLevelTryCount() {
    engine::Prefs::SetInt(TryCountKey(GetPlayerLevel()), CurrentLevelTryCount() + 1);
}

double ProgressionTracker::GameClock() {
    return engine::Engine::HasCurrent() ? engine::Time::timeAsDouble() : 0.0;
}

void ProgressionTracker::StartLevelDurationRecord() {
    // A repeated start is ignored, so the running level keeps its start time and pauses.
    if (IsLevelPlaying) return;
    IsLevelPlaying = true;
    LevelStartTime = GameClock();
    PausedLevelDuration = 0;
}

void ProgressionTracker::CalculateLevelDuration() {
    // Started at 10, paused for 20 and read at 75.5, this gives 45.5 seconds.
    CurrentLevelDuration = RoundTenth(GameClock() - LevelStartTime - PausedLevelDuration);
}

void ProgressionTracker::StopLevelDurationRecord() {
    IsLevelPlaying = false;
    // Must come before the two resets below, which clear the values it needs.
    CalculateLevelDuration();
    LevelStartTime = 0;
    PausedLevelDuration = 0;
}

void ProgressionTracker::HandlePausedTime() {
    if (!IsLevelPlaying) return;
    RecordPausedTime();
    CalculateLevelDuration();
}

void ProgressionTracker::RecordPausedTime() { PausedTime = GameClock(); }

void ProgressionTracker::AddPausedDuration() {
    if (PausedTime > 0) PausedLevelDuration += GameClock() - PausedTime;
}

void ProgressionTracker::IncrementPlayerLevel() {
    const float now = static_cast<float>(GameClock());
    // Calls within two seconds of the last accepted one are ignored. Reset sets that time to -100,
    // so a first call at clock 0 sees a gap of 100 and passes.
    if (now - LastLevelIncrementTime < 2.f) return;
    const std::string level = GetPlayerLevel();
    // lenient: blanks around the number and a sign are allowed, nothing after it
    const char* begin = level.c_str();
    char* end = nullptr;
    errno = 0;
    const long long n = std::strtoll(begin, &end, 10);
    while (end && (*end == ' ' || *end == '\t'))
        ++end;
    // "7" and " 7 " both become "8"; "7a", an empty text or a number out of range leaves the level
    // as it is. The INT64_MAX test keeps n + 1 from overflowing.
    if (end != begin && end && *end == '\0' && errno == 0 && n < INT64_MAX) SetPlayerLevel(std::to_string(n + 1));
    LastLevelIncrementTime = now;
}

void ProgressionTracker::Reset() {
    CurrentLevelDuration = 0;
    PausedLevelDuration = 0;
    PausedTime = 0;
    LastPostedProgressionEvent = LevelEvent::None;
    LastLevelIncrementTime = -100.f;
    LevelStartTime = 0;
    IsLevelPlaying = false;
}

} // namespace OrvoSDK
