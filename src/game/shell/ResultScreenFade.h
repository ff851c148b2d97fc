#pragma once
// Fades a result screen in when it is shown: it waits a moment (so the last blast and the ring's
// flight into the bar stay in view), then fades in, and takes taps only once fully shown.
#include "engine/scene/Component.h"

namespace shell {

class ResultScreenFade : public engine::Component {
public:
    ResultScreenFade() = default;
    ResultScreenFade(const ResultScreenFade& other)
        : engine::Component(other), delay(other.delay), fadeSeconds(other.fadeSeconds) {}

    /// Unscaled seconds before the fade starts, and the fade's length.
    float delay = 0.6f;
    float fadeSeconds = 0.3f;

    /// Fully shown: its buttons take taps.
    bool shown() const { return _elapsed >= delay + fadeSeconds; }

protected:
    void OnEnable() override;
    void Update() override;

private:
    void Apply();
    float _elapsed = 0.f;
};

} // namespace shell
