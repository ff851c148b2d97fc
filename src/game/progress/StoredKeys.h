#pragma once
// The stored keys the game shell shares: level numbers, the vibration switch, the starting-prize
// flag and the offer-prompt counters. Every member reads or writes the stored settings at once;
// nothing is cached, so a value written by one part is seen by the next reader in the same frame.
#include <string>
#include <string_view>

#include "engine/base/Event.h"

class StoredKeys {
public:
    static constexpr const char* kCurrentLevel = "CurrentLevel";
    static constexpr const char* kReachedLevel = "ReachedLevel";
    static constexpr const char* kCurrentLeague = "CurrentLeague";
    static constexpr const char* kVibrationState = "VibrationState";
    static constexpr const char* kGainInitialPrize = "GainInitialPrize";
    static constexpr const char* kPromptShownCountPrefix = "prompt_shown_count_";
    /// The upgrade cards' bought levels: "UpgradeIndex_" + the upgrade's name (progress, like money).
    static constexpr const char* kUpgradeIndexPrefix = "UpgradeIndex_";

    /// Number of the level to play, 1-based (1 when nothing is stored).
    static int CurrentLevel();
    /// Logs "-----> CurrentLevel Set :  <value>", then stores.
    static void SetCurrentLevel(int value);
    /// Highest level unlocked (1 when nothing is stored).
    static int ReachedLevel();
    /// Logs "-----> ReachedLevel Set :  <value>", then stores.
    static void SetReachedLevel(int value);
    /// League number (0 when nothing is stored).
    static int CurrentLeague();
    /// Logs "-----> CurrentLeague Set :  <value>", then stores.
    static void SetCurrentLeague(int value);

    /// The vibration switch: on exactly when the stored value is 1 (1 when nothing is stored).
    static bool VibrationState();
    /// Stores 1 or 0; switching on then raises VibrationSwitchedOn (the haptics play MediumImpact
    /// on it, so the switch is felt at once).
    static void SetVibrationState(bool on);
    /// Raised by every write of VibrationState = true, after the store. The haptics listen for the
    /// whole process (feedback/HapticManager.cpp, from its static start), with or without a haptic
    /// manager object: constinit, so it exists before any listener is added, and nothing
    /// clears it.
    static constinit inline engine::Event<> VibrationSwitchedOn;

    /// The starting money is still to be paid: on exactly when the stored value is 1 (1 when nothing
    /// is stored).
    static bool GainInitialPrize();
    static void SetGainInitialPrize(bool on);

    /// How often the offer prompt was shown: "prompt_shown_count_" + promptID (0 when absent).
    static int GetPromptShownCount(std::string_view promptID);
    static void IncreasePromptShownCount(std::string_view promptID);

private:
    static std::string PromptKey(std::string_view promptID);
};

// The shell's code reaches it as shell::StoredKeys as well.
namespace shell {
using ::StoredKeys;
} // namespace shell
