#pragma once
// The settings button that switches vibration, sound and music together.
#include "engine/scene/Component.h"
#include "engine/ui/Button.h"

namespace feedback {

class SoundHaptic : public engine::Component {
public:
    /// Flips the three switches to the opposite of the vibration switch.
    void ClickedSoundHaptic();
    /// Writes VibrationState, IsSoundEnabled and IsMusicEnabled to `set`, in that order; then, when
    /// switching on by a click (not at start), plays RigidImpact.
    void SetValues(bool set, bool fromStart);

protected:
    /// Takes the button on its own object and makes its click flip the switches; then writes the
    /// stored vibration state to all three switches.
    void Start() override;
    void OnDestroy() override;

private:
    engine::Handle<engine::Button> _button;
};

} // namespace feedback
