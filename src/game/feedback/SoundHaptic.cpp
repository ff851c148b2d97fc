/*
 * Turns a button into one shared switch for vibration, sound and music, with the stored vibration
 * state as the value that is read and flipped.
 */
#include "game/feedback/SoundHaptic.h"

#include "engine/scene/GameObject.h"
#include "game/feedback/AudioManager.h"
#include "game/feedback/HapticManager.h"
#include "game/progress/StoredKeys.h"

namespace feedback {

void SoundHaptic::Start() {
    _button = GetComponent<engine::Button>();
    if (engine::Button* button = _button.get()) {
        // The listener holds a handle, so a click after this component is gone does nothing.
        engine::Handle<SoundHaptic> self(this);
        button->onClick.Add(
            [self] {
                if (SoundHaptic* s = self.get()) s->ClickedSoundHaptic();
            },
            this);
    }
    // Brings sound and music in line with the stored state; fromStart leaves out the RigidImpact.
    SetValues(shell::StoredKeys::VibrationState(), true);
}

void SoundHaptic::OnDestroy() {
    if (engine::Button* button = _button.get()) button->onClick.RemoveAll(this);
}

void SoundHaptic::ClickedSoundHaptic() { SetValues(!shell::StoredKeys::VibrationState(), false); }

void SoundHaptic::SetValues(bool set, bool fromStart) {
    shell::StoredKeys::SetVibrationState(set);
    AudioManager::SetIsSoundEnabled(set);
    AudioManager::SetIsMusicEnabled(set);
    if (set && !fromStart) HapticManager::Haptic(CV::Velk::Haptic::HapticType::RigidImpact);
}

} // namespace feedback
