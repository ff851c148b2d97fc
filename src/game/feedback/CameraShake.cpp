#include "game/feedback/CameraShake.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/schedule/Time.h"
#include "game/framework/BetterWaitForSeconds.h"
#include "game/progress/ViewSettings.h"

namespace CV::Velk::Utilities {

void CameraShake::Awake() {
    engine::CameraNoise* noise = GetComponent<engine::CameraNoise>();
    if (!noise) {
        // a shake needs the camera's noise; a camera authored without one gets the default
        engine::Log::Warning("CameraShake on '" + gameObject().name() + "': no CameraNoise, adding one");
        noise = &gameObject().AddComponent<engine::CameraNoise>();
    }
    perlin = engine::Handle<engine::CameraNoise>(noise);
    noise->amplitudeGain = 0.f;
}

void CameraShake::OnDisable() {
    shakeTimer = 0.f;
    if (engine::CameraNoise* noise = perlin.get()) noise->amplitudeGain = 0.f;
    if (shakeSequence) StopRoutine(shakeSequence);
    shakeSequence = {};
}

void CameraShake::Shake(float intensity, float duration, bool isSmooth) {
    // A switched-off shaker cannot run the sequence that would bring the gains back to rest, so it
    // does not shake at all: the camera stays on its spot, also once the shaker is on again.
    if (!isActiveAndEnabled()) return;
    // Reduced motion: the shake runs its time and completes as usual, without moving the camera.
    if (shell::ViewSettings::ReduceMotion()) intensity = 0.f;
    if (engine::CameraNoise* noise = perlin.get()) noise->amplitudeGain = intensity;
    startingIntensity = intensity;
    shakeTimer = duration;
    shakeTimerTotal = duration;
    if (shakeSequence) StopRoutine(shakeSequence);
    shakeSequence = StartRoutine(ShakeSequence(isSmooth));
}

void CameraShake::Shake(float intensity, float frequency, float duration, bool isSmooth) {
    if (!isActiveAndEnabled()) return;
    if (engine::CameraNoise* noise = perlin.get()) noise->frequencyGain = frequency;
    Shake(intensity, duration, isSmooth);
}

engine::Routine CameraShake::ShakeSequence(bool isSmooth) {
    while (true) {
        // Looked up again on each pass, because the noise may be destroyed during the wait.
        engine::CameraNoise* noise = perlin.get();
        if (shakeTimer <= 0.f) {
            if (noise) {
                noise->amplitudeGain = 0.f;
                noise->frequencyGain = 1.f;
            }
            // Cleared before the event, so a listener sees isShaking() as false and can start a
            // new shake without stopping the routine that is calling it.
            shakeSequence = {};
            OnComplete.Invoke();
            co_return;
        }
        shakeTimer -= engine::Time::deltaTime();
        if (isSmooth || shakeTimer <= 0.f) {
            // With 1 s in total and 0.25 s left, t is 0.75 and the gain a quarter of
            // startingIntensity. A shake that is not smooth gets here only when its time is up,
            // where t is 1 and the gain 0.
            float t = shakeTimerTotal > 0.f ? std::clamp(1.f - shakeTimer / shakeTimerTotal, 0.f, 1.f) : 1.f;
            if (noise) noise->amplitudeGain = startingIntensity * (1.f - t);
        }
        auto wait = BetterWaitForSeconds::Wait(engine::Time::deltaTime());
        co_await wait;
    }
}

} // namespace CV::Velk::Utilities
