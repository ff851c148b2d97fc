#pragma once
// Vibration feedback. Haptic(type) plays a preset through the engine's haptics while the stored
// vibration switch is on, at most one every maxTime (0.05 s) of real time: a request during the
// lock, or while a continuous haptic runs, is dropped, not queued. The lock is released only by a
// HapticManager's per-frame step, so one must live (its object survives scene loads). Switching
// vibration on (StoredKeys::VibrationSwitchedOn) plays MediumImpact, with or without a manager.
#include "engine/scene/Component.h"
#include "game/feedback/HapticType.h"
#include "engine/base/ProcessState.h"

namespace feedback {

class HapticManager : public engine::Component {
public:
    /// Length of the lock in seconds.
    float maxTime = 0.05f;

    /// Plays a haptic, see above. On Android every type but Selection and LightImpact plays the
    /// RigidImpact preset; elsewhere None plays nothing (it still takes the lock). A value outside
    /// the enumeration throws std::out_of_range naming hapticType.
    static void Haptic(CV::Velk::Haptic::HapticType hapticType);

    /// A haptic played less than maxTime ago.
    static bool IsLocked() { return isLocked_; }
    /// A continuous haptic is running: it blocks every other haptic until its time has run out.
    static bool IsContinuousHapticContinue() { return isContinuousHapticContinue_; }
    /// Seconds left of the continuous haptic (not reset when it ends).
    static float ContinuousDurationTime() { return continuousDurationTime_; }
    /// Marks a continuous haptic of `seconds` as running (the pattern itself is the caller's).
    static void StartContinuousHaptic(float seconds);
    /// Back to the state of a fresh start: unlocked, no continuous haptic, 1 s of continuous time.
    static void ResetState();

    /// Real time counted since the lock was set.
    float currentTime() const { return currentTime_; }

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    float currentTime_ = 0.f;

    static inline bool isLocked_ = false;
    static inline bool isContinuousHapticContinue_ = false;
    static inline float continuousDurationTime_ = 1.f;
};

inline const engine::ProcessReset kHapticReset{"haptic manager", [] { HapticManager::ResetState(); }};

} // namespace feedback
