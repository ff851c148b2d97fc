#pragma once
// The stored counts and unlock flags of the power-ups (integers in the stored settings, read and
// written at once): "HammerCount", "RefreshCount", "MoveSwapCount" (0 when absent) and
// "HammerUnlocked", "RefreshUnlocked", "MoveSwapUnlocked" (unlocked when not 0; written as 1).
// A type outside the enumeration throws std::out_of_range naming "powerUpType".
#include "game/powerups/PowerUpType.h"

namespace Main::Scripts::UI::PowerUpUIs {

class PowerUpPrefs {
public:
    static constexpr const char* kHammerCount = "HammerCount";
    static constexpr const char* kRefreshCount = "RefreshCount";
    static constexpr const char* kMoveSwapCount = "MoveSwapCount";
    static constexpr const char* kHammerUnlocked = "HammerUnlocked";
    static constexpr const char* kRefreshUnlocked = "RefreshUnlocked";
    static constexpr const char* kMoveSwapUnlocked = "MoveSwapUnlocked";

    static const char* CountKey(PowerUpType powerUpType);
    static const char* UnlockedKey(PowerUpType powerUpType);

    static bool GetPowerUpUnlocked(PowerUpType powerUpType);
    /// Stores 1.
    static void SetPowerUpUnlocked(PowerUpType powerUpType);
    static int GetPowerUpCount(PowerUpType powerUpType);
    static void SetPowerUpCount(PowerUpType powerUpType, int value);
    /// Reads the count and stores it plus one.
    static void IncreasePowerUpCount(PowerUpType powerUpType);
    /// Stores the count minus one (no floor: callers decrease only after a use).
    static void DecreasePowerUpCount(PowerUpType powerUpType);

    /// The three count keys read and written directly.
    static int HammerCount();
    static void SetHammerCount(int value);
    static int RefreshCount();
    static void SetRefreshCount(int value);
    static int MoveSwapCount();
    static void SetMoveSwapCount(int value);
};

} // namespace Main::Scripts::UI::PowerUpUIs
