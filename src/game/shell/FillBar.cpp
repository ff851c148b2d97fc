/*
 * Animates an image's fill towards an amount measured against maxValue. SetupFillBar sets the
 * direction and range and resets the amount; later changes go through UpdateFillBar, which
 * replaces the running tween.
 */
#include "game/shell/FillBar.h"

#include <algorithm>

#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "engine/ui/UITweens.h"

namespace CV::Velk::UI {

void FillBar::Awake() {
    engine::Image* image = fillImage.get();
    if (!image) return;
    image->SetFillAmount(startFillAmount);
    engine::Material& m = image->material();
    m.SetColor(TopLeftColor, startColor);
    m.SetColor(BottomLeftColor, startColor);
    m.SetColor(TopRightColor, endColor);
    m.SetColor(BottomRightColor, endColor);
}

// Points a cloned bar at its own copy of the image, not the original's.
void FillBar::OnCloned(const engine::CloneMap& map) { fillImage = map.Remap(fillImage); }

void FillBar::SetupFillBar(float maxFill, bool isReverse) {
    startFillAmount = isReverse ? 1.f : 0.f;
    endFillAmount = isReverse ? 0.f : 1.f;
    maxValue = maxFill;
    if (auto* image = fillImage.get()) image->SetFillAmount(startFillAmount);
    currentAmount = 0.f;
}

void FillBar::ChangeFillBar(float value, float time) {
    currentAmount += value;
    UpdateFillBar(currentAmount, time);
}

void FillBar::SetFillBar(float value, float time) {
    currentAmount = value;
    UpdateFillBar(value, time);
}

void FillBar::Fill() {
    currentAmount = 1.f;
    UpdateFillBar(1.f, 1.f);
}

void FillBar::UpdateFillBar(float value, float time) {
    // Avoids a division by zero; the image stays as it is.
    if (maxValue == 0.f) return;
    engine::Image* image = fillImage.get();
    if (!image) return;
    const float target = value / maxValue;
    engine::Tweens::Complete(*image);
    // In reverse the fill runs from 1 to 0: 30 of 120 is 0.25, so it ends at 1 + (0 - 1) * 0.25 =
    // 0.75.
    const float end = startFillAmount + (endFillAmount - startFillAmount) * std::clamp(target, 0.f, 1.f);
    engine::Tween tween = engine::TweenFillAmount(*image, end, time);
    tween.SetEase(animationCurve);
    // Tests the unclamped share, so going past the maximum also reports completion.
    if (target >= 1.f) tween.OnComplete([this] { OnComplete.Invoke(); });
}

} // namespace CV::Velk::UI
