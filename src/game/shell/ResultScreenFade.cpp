/*
 * Ramps a CanvasGroup's alpha from zero on unscaled time, restarting on each enable.
 */
#include "game/shell/ResultScreenFade.h"

#include <algorithm>

#include "engine/schedule/Time.h"
#include "engine/ui/UI.h"

namespace shell {

void ResultScreenFade::OnEnable() {
    _elapsed = 0.f;
    Apply();
}

void ResultScreenFade::Update() {
    if (shown()) return;
    _elapsed += engine::Time::unscaledDeltaTime();
    Apply();
}

void ResultScreenFade::Apply() {
    auto* group = GetComponent<engine::CanvasGroup>();
    if (!group) group = &gameObject().AddComponent<engine::CanvasGroup>();
    // With the defaults, 0.75 s gives (0.75 - 0.6) / 0.3 = 0.5; a zero fade length steps at the
    // delay instead of dividing by zero.
    const float a = fadeSeconds > 0.f ? std::clamp((_elapsed - delay) / fadeSeconds, 0.f, 1.f)
                                      : (_elapsed >= delay ? 1.f : 0.f);
    group->SetAlpha(a);
    group->SetInteractable(a >= 1.f);
}

} // namespace shell
