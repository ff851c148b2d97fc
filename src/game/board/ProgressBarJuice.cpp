/*
 * Turns the events of a progress bar on the same object into short UI animations. Start subscribes
 * to the bar; counts and chains both end in Float, which builds a chip that fades and then
 * destroys itself, while a landing ring runs Pulse on the bar. Chips animate independently and may
 * overlap, but a new pulse replaces the running one. Reduced motion is read as each animation
 * starts, so a change of the setting affects only later ones.
 */
#include "game/board/ProgressBarJuice.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include <fmt/format.h>
#include <glm/common.hpp>

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "engine/world/Camera.h"
#include "game/board/LevelProgressBar.h"
#include "game/progress/ViewSettings.h"

namespace Main::Scripts::UI {

void ProgressBarJuice::Start() {
    auto* bar = GetComponent<LevelProgressBar>();
    if (!bar) return;
    _bar = engine::Handle<LevelProgressBar>(bar);
    // Taken once, before a pulse can tint the fill, because each pulse blends from this colour and
    // returns to it.
    if (auto* fill = bar->fillImage.get()) _fillColor = fill->color();
    bar->OnCounted.Add([this](int32_t count, glm::vec3 world) { Pop(count, world); }, this);
    bar->OnRingLanded.Add([this] { Pulse(); }, this);
    bar->OnChain.Add([this](int32_t chain, glm::vec3 world) { Combo(chain, world); }, this);
}

void ProgressBarJuice::OnDestroy() {
    // The listeners capture a raw this, so they must leave the bar before this component goes; the
    // handle covers a bar that was destroyed first.
    if (LevelProgressBar* bar = _bar.get()) {
        bar->OnCounted.RemoveAll(this);
        bar->OnRingLanded.RemoveAll(this);
        bar->OnChain.RemoveAll(this);
    }
}

void ProgressBarJuice::Pop(int32_t count, const glm::vec3& world) {
    const Floating chip{
        fmt::format("+{}", count), "BlastPop", {76.f, 44.f}, 28, 0.f, kPopDuration, {0.08f, 0.08f, 0.12f, 0.88f},
        {1.f, 0.95f, 0.55f, 1.f}};
    Float(chip, world);
}

void ProgressBarJuice::Combo(int32_t chain, const glm::vec3& world) {
    // over the blast's "+N", larger and warmer: the word a chain of blasts earns
    const Floating word{fmt::format("COMBO \u00D7{}", chain),
                        "ComboWord",
                        {200.f, 54.f},
                        32,
                        58.f,
                        kComboDuration,
                        {0.36f, 0.12f, 0.05f, 0.92f},
                        {1.f, 0.84f, 0.3f, 1.f}};
    Float(word, world);
}

void ProgressBarJuice::Float(const Floating& f, const glm::vec3& world) {
    engine::Camera* cam = engine::Camera::main();
    // Chips become siblings of the bar rather than its children, so the swell in Pulse does not
    // scale them.
    engine::Transform* canvas = transform().parent();
    if (!cam || !canvas) return;
    const bool still = shell::ViewSettings::ReduceMotion();

    // A dark chip with white text reads over the pale tiles and the rings alike.
    auto& chipGo = engine::UI::CreateElement(f.name, canvas);
    auto& rect = engine::RectTransform::Of(chipGo);
    rect.SetSizeDelta(f.size);
    const glm::vec3 screen = cam->WorldToScreenPoint(world + glm::vec3(0.f, 0.5f, 0.f));
    rect.SetScreenPosition({screen.x, screen.y});
    // The lift is added to the projected position, so it must follow it; the tween's start is read
    // after both, and the drift begins from the lifted place.
    rect.SetAnchoredPosition(rect.anchoredPosition() + glm::vec2(0.f, f.lift));
    auto& chip = chipGo.AddComponent<engine::Image>(f.name);
    const glm::vec4 chipColor = f.chipColor;
    chip.SetColor(chipColor);
    chip.SetCornerRadius(f.size.y * 0.5f);
    chip.SetRaycastTarget(false);
    auto& textGo = engine::UI::CreateElement("Amount", &chipGo.transform());
    auto& textRect = engine::RectTransform::Of(textGo);
    textRect.SetAnchors({0.f, 0.f}, {1.f, 1.f});
    textRect.SetSizeDelta({0.f, 0.f});
    auto& text = textGo.AddComponent<engine::Text>();
    text.SetText(f.text);
    text.SetFontSize(f.fontSize);
    text.SetBold(true);
    text.SetAlignment(engine::Text::Anchor::MiddleCenter);
    const glm::vec4 textColor = f.textColor;
    text.SetColor(textColor);
    text.SetRaycastTarget(false);

    ++_popsShown;
    engine::Handle<engine::GameObject> go(&chipGo);
    engine::Handle<engine::Image> chipHandle(&chip);
    engine::Handle<engine::Text> textHandle(&text);
    engine::Handle<ProgressBarJuice> self(this);
    const glm::vec2 start = rect.anchoredPosition();
    auto progress = std::make_shared<float>(0.f);
    engine::Tweens::To(
        chipGo.transform(), [progress] { return *progress; },
        [go, chipHandle, textHandle, progress, start, still, chipColor, textColor](float u) {
            *progress = u;
            engine::GameObject* g = go.get();
            if (!g) return;
            // Full strength until u = 0.55, then linear to zero: at u = 0.775 the factor is 0.5.
            const float fade = std::clamp((1.f - u) / 0.45f, 0.f, 1.f);
            if (chipHandle) chipHandle->SetColor({glm::vec3(chipColor), chipColor.w * fade});
            if (textHandle) textHandle->SetColor({glm::vec3(textColor), fade});
            if (still) return;
            // pops in with a small overshoot, then drifts up
            const float in = std::min(u / 0.18f, 1.f);
            // Grows from 0.6 to 1.2 at u = 0.18, then settles to 1 by u = 0.3; at u = 0.09 it is
            // 0.9.
            const float scale = in < 1.f ? 0.6f + 0.6f * in : 1.2f - 0.2f * std::min((u - 0.18f) / 0.12f, 1.f);
            g->transform().SetLocalScale(glm::vec3(scale, scale, 1.f));
            // The square root makes the rise quick at first: at u = 0.25 the chip is already 35 of
            // its 70 units up.
            engine::RectTransform::Of(*g).SetAnchoredPosition(start + glm::vec2(0.f, kPopRise * std::sqrt(u)));
        },
        1.f, f.seconds)
        .SetEase(engine::Ease::Linear)
        .OnComplete([go, self] {
            if (ProgressBarJuice* juice = self.get()) --juice->_popsShown;
            if (engine::GameObject* g = go.get()) engine::Destroy(g);
        });
}

void ProgressBarJuice::Pulse() {
    LevelProgressBar* bar = _bar.get();
    if (!bar) return;
    const bool still = shell::ViewSettings::ReduceMotion();
    engine::Handle<engine::Transform> t(&transform());
    engine::Handle<engine::Image> fill(bar->fillImage.get());
    const glm::vec4 base = _fillColor;
    // A pulse cut short leaves the bar partly swollen, so the scale is reset before the new one
    // starts. Chip tweens run on their own transforms and are not touched.
    engine::Tweens::Kill(transform());
    transform().SetLocalScale(glm::vec3(1.f));
    auto progress = std::make_shared<float>(0.f);
    engine::Tweens::To(
        transform(), [progress] { return *progress; },
        [t, fill, base, still, progress](float u) {
            *progress = u;
            // Half a sine wave: 0 at both ends and 1 at u = 0.5, where the scale peaks at 1.08.
            const float wave = std::sin(u * 3.1415927f);
            if (fill) fill->SetColor(glm::mix(base, glm::vec4(0.55f, 0.95f, 0.6f, 1.f), wave));
            if (!still && t) {
                const float s = 1.f + (kPulseScale - 1.f) * wave;
                t->SetLocalScale(glm::vec3(s, s, 1.f));
            }
        },
        1.f, kPulseDuration)
        .SetEase(engine::Ease::Linear)
        .OnComplete([t, fill, base] {
            // Rounded pi leaves the wave only close to zero at the end, so the resting values are
            // set exactly.
            if (t) t->SetLocalScale(glm::vec3(1.f));
            if (fill) fill->SetColor(base);
        });
}

} // namespace Main::Scripts::UI
