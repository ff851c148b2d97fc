/*
 * Keeps the shell's levels, flags and prompt counters as integers in the stored settings, with the
 * default for an absent key given at each read. Flags go through one reader and writer pair,
 * except that the vibration switch is read through its own cached setting.
 */
#include "game/progress/StoredKeys.h"

#include "engine/io/KeyValueStore.h"
#include "game/framework/Helper.h"

namespace {
using engine::Prefs;

// An absent key reads as 1, so a flag never written is on; any stored value other than 1, such as
// 2, is off.
bool ReadFlag(const char* key) { return Prefs::GetInt(key, 1) == 1; }
void WriteFlag(const char* key, bool on) { Prefs::SetInt(key, on ? 1 : 0); }
} // namespace

int StoredKeys::CurrentLevel() { return Prefs::GetInt(kCurrentLevel, 1); }
void StoredKeys::SetCurrentLevel(int value) {
    Helper::Log("-----> CurrentLevel Set : ", value);
    Prefs::SetInt(kCurrentLevel, value);
}

int StoredKeys::ReachedLevel() { return Prefs::GetInt(kReachedLevel, 1); }
void StoredKeys::SetReachedLevel(int value) {
    Helper::Log("-----> ReachedLevel Set : ", value);
    Prefs::SetInt(kReachedLevel, value);
}

int StoredKeys::CurrentLeague() { return Prefs::GetInt(kCurrentLeague, 0); }
void StoredKeys::SetCurrentLeague(int value) {
    Helper::Log("-----> CurrentLeague Set : ", value);
    Prefs::SetInt(kCurrentLeague, value);
}

// Read at every vibration: through a cache that reads the store again only after a change of the
// settings.
bool StoredKeys::VibrationState() {
    static engine::CachedSetting setting(kVibrationState, 1);
    return setting.Get() == 1;
}
void StoredKeys::SetVibrationState(bool on) {
    WriteFlag(kVibrationState, on);
    // Runs after the store, so a listener that reads the switch finds it on. Writing true when it
    // was already true raises the event again.
    if (on) VibrationSwitchedOn.Invoke();
}

bool StoredKeys::GainInitialPrize() { return ReadFlag(kGainInitialPrize); }
void StoredKeys::SetGainInitialPrize(bool on) { WriteFlag(kGainInitialPrize, on); }

std::string StoredKeys::PromptKey(std::string_view promptID) {
    return std::string(kPromptShownCountPrefix) + std::string(promptID);
}

int StoredKeys::GetPromptShownCount(std::string_view promptID) { return Prefs::GetInt(PromptKey(promptID), 0); }
void StoredKeys::IncreasePromptShownCount(std::string_view promptID) {
    std::string key = PromptKey(promptID);
    // With nothing stored, the first call reads 0 and stores 1.
    Prefs::SetInt(key, Prefs::GetInt(key, 0) + 1);
}
