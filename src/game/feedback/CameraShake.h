#pragma once
// Shakes a virtual camera through its noise: the amplitude gain jumps to the shake's intensity and
// fades linearly to 0 over the shake (smooth), or holds until the shake's time is up (not smooth);
// then the gains go back to rest (amplitude 0, frequency 1) and OnComplete is raised.
#include "engine/base/Event.h"
#include "engine/scene/Component.h"
#include "engine/world/VirtualCamera.h"

namespace CV::Velk::Utilities {

class CameraShake : public engine::Component {
public:
    CameraShake() = default;
    CameraShake(const CameraShake& other) : engine::Component(other) {}

    engine::Handle<engine::CameraNoise> perlin;
    float startingIntensity = 0.f;
    float shakeTimer = 0.f;
    float shakeTimerTotal = 0.f;
    /// Raised when a shake has run out.
    engine::Event<> OnComplete;

    void Shake(float intensity, float duration, bool isSmooth = true);
    /// Sets the frequency gain first.
    void Shake(float intensity, float frequency, float duration, bool isSmooth = true);

    bool isShaking() const { return static_cast<bool>(shakeSequence); }

protected:
    void Awake() override;
    void OnDisable() override;

private:
    engine::Routine ShakeSequence(bool isSmooth);
    engine::RoutineHandle shakeSequence;
};

} // namespace CV::Velk::Utilities
