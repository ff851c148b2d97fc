/*
 * Stores two display switches as 1 or 0, and each setter raises Changed only after its write, so a
 * listener reading the switch back gets the new value.
 */
#include "game/progress/ViewSettings.h"

#include "engine/io/KeyValueStore.h"

namespace shell {

bool ViewSettings::ColorBlindMode() { return engine::Prefs::GetInt(kColorBlindMode, 0) == 1; }

void ViewSettings::SetColorBlindMode(bool on) {
    engine::Prefs::SetInt(kColorBlindMode, on ? 1 : 0);
    Changed->Invoke();
}

bool ViewSettings::ReduceMotion() { return engine::Prefs::GetInt(kReduceMotion, 0) == 1; }

void ViewSettings::SetReduceMotion(bool on) {
    engine::Prefs::SetInt(kReduceMotion, on ? 1 : 0);
    Changed->Invoke();
}

} // namespace shell
