/*
 * Maps a power-up type to its stored integer keys and reads or writes the counts and unlock flags
 * through engine::Prefs, keeping no copy in memory. Using one up also leaves a note with
 * LevelResume, and a hook installed at program start lets LevelResume hand such a use back by
 * raising the same count.
 */
#include "game/powerups/PowerUpPrefs.h"

#include "engine/io/KeyValueStore.h"
#include "game/board/LevelResume.h"

namespace Main::Scripts::UI::PowerUpUIs {

const char* PowerUpPrefs::CountKey(PowerUpType powerUpType) {
    switch (CheckedPowerUpType(powerUpType)) {
    case PowerUpType::Hammer: return kHammerCount;
    case PowerUpType::Refresh: return kRefreshCount;
    case PowerUpType::MoveSwap: return kMoveSwapCount;
    }
    // Not reached, since CheckedPowerUpType throws for an unknown type before the switch; it only
    // gives every path a return value.
    return kHammerCount;
}

const char* PowerUpPrefs::UnlockedKey(PowerUpType powerUpType) {
    switch (CheckedPowerUpType(powerUpType)) {
    case PowerUpType::Hammer: return kHammerUnlocked;
    case PowerUpType::Refresh: return kRefreshUnlocked;
    case PowerUpType::MoveSwap: return kMoveSwapUnlocked;
    }
    return kHammerUnlocked;
}

bool PowerUpPrefs::GetPowerUpUnlocked(PowerUpType powerUpType) {
    return engine::Prefs::GetInt(UnlockedKey(powerUpType), 0) != 0;
}

void PowerUpPrefs::SetPowerUpUnlocked(PowerUpType powerUpType) {
    engine::Prefs::SetInt(UnlockedKey(powerUpType), 1);
}

int PowerUpPrefs::GetPowerUpCount(PowerUpType powerUpType) {
    return engine::Prefs::GetInt(CountKey(powerUpType), 0);
}

void PowerUpPrefs::SetPowerUpCount(PowerUpType powerUpType, int value) {
    engine::Prefs::SetInt(CountKey(powerUpType), value);
}

void PowerUpPrefs::IncreasePowerUpCount(PowerUpType powerUpType) {
    SetPowerUpCount(powerUpType, GetPowerUpCount(powerUpType) + 1);
}

void PowerUpPrefs::DecreasePowerUpCount(PowerUpType powerUpType) {
    // A use is charged as it acts; until the board it changed is saved, the level's saved state
    // notes it in the same transaction, so that resuming the older board gives it back.
    engine::KeyValueStore::Transaction charging(engine::Prefs::Current());
    // The count and the note must stay inside the scope of the transaction: a count of 3 stored as
    // 2 without its note could not be given back on resuming, and a note without the charge would
    // give away a free use.
    SetPowerUpCount(powerUpType, GetPowerUpCount(powerUpType) - 1);
    Board::LevelResume::NoteChargedUse(static_cast<int32_t>(powerUpType));
}

namespace {
// Resuming a saved board gives back the uses charged after it.
[[maybe_unused]] const bool kGivesBackUses = [] {
    Board::LevelResume::giveBackUse = [](int32_t type) {
        // The type arrives as a plain number, so the range is tested before the cast: 3 or -1
        // yields false and changes nothing, where the count functions would throw.
        if (type < 0 || type > static_cast<int32_t>(PowerUpType::MoveSwap)) return false;
        PowerUpPrefs::IncreasePowerUpCount(static_cast<PowerUpType>(type));
        return true;
    };
    return true;
}();
} // namespace

// These use the same stored values as the functions that take a type, but with a fixed key and so
// without the type check.
int PowerUpPrefs::HammerCount() { return engine::Prefs::GetInt(kHammerCount, 0); }
void PowerUpPrefs::SetHammerCount(int value) { engine::Prefs::SetInt(kHammerCount, value); }
int PowerUpPrefs::RefreshCount() { return engine::Prefs::GetInt(kRefreshCount, 0); }
void PowerUpPrefs::SetRefreshCount(int value) { engine::Prefs::SetInt(kRefreshCount, value); }
int PowerUpPrefs::MoveSwapCount() { return engine::Prefs::GetInt(kMoveSwapCount, 0); }
void PowerUpPrefs::SetMoveSwapCount(int value) { engine::Prefs::SetInt(kMoveSwapCount, value); }

} // namespace Main::Scripts::UI::PowerUpUIs
