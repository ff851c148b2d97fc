#include "game/feedback/HapticManager.h"

#include <stdexcept>
#include <string>

#include "engine/Engine.h"
#include "engine/device/Haptics.h"
#include "engine/scene/GameObject.h"
#include "engine/schedule/Time.h"
#include "game/progress/StoredKeys.h"

namespace feedback {
using CV::Velk::Haptic::HapticType;

namespace {
// Android phones render only a few of the presets well; the rest all feel like a rigid tap there.
HapticType AndroidType(HapticType type) {
    switch (type) {
    case HapticType::Selection:
    case HapticType::LightImpact: return type;
    default: return HapticType::RigidImpact;
    }
}
// Switching vibration on is felt at once: the stored switch's event plays MediumImpact. Listened
// to for the whole process, from its static start, as the call it stands for was static: whether a
// manager object exists changes nothing (only the lock that a manager's step releases applies).
const engine::Subscription kVibrationSwitchedOnHaptic =
    shell::StoredKeys::VibrationSwitchedOn.Add([] { HapticManager::Haptic(HapticType::MediumImpact); });

} // namespace

void HapticManager::Haptic(HapticType hapticType) {
    int value = static_cast<int>(hapticType);
    if (value < 0 || value > static_cast<int>(HapticType::None))
        throw std::out_of_range("hapticType: " + std::to_string(value) + " is not a HapticType");
    if (!shell::StoredKeys::VibrationState()) return;
    if (isContinuousHapticContinue_ || isLocked_) return;
    isLocked_ = true;
    if (engine::Engine::HasCurrent() && engine::Engine::Current().device().IsAndroid())
        hapticType = AndroidType(hapticType);
    if (hapticType == HapticType::None) return; // no preset: nothing to feel
    engine::Haptics::Play(static_cast<int>(hapticType));
}

void HapticManager::StartContinuousHaptic(float seconds) {
    isContinuousHapticContinue_ = true;
    continuousDurationTime_ = seconds;
}

void HapticManager::ResetState() {
    isLocked_ = false;
    isContinuousHapticContinue_ = false;
    continuousDurationTime_ = 1.f;
}

void HapticManager::Awake() { gameObject().DontDestroyOnLoad(); }

void HapticManager::OnEnable() { engine::Haptics::Initialize(); }

// Real frame time, so the lock also runs out while the game is paused (time scale 0).
void HapticManager::Update() {
    float step = engine::Time::unscaledDeltaTime();
    if (isLocked_) {
        currentTime_ += step;
        if (currentTime_ >= maxTime) {
            currentTime_ = 0.f;
            isLocked_ = false;
        }
    }
    if (isContinuousHapticContinue_) {
        continuousDurationTime_ -= step;
        if (continuousDurationTime_ <= 0.f) isContinuousHapticContinue_ = false;
    }
}

} // namespace feedback
