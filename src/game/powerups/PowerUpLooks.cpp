/*
 * Turns the hammer's active flag, taps on holders and the refresh event into looks on the board
 * and the tray. LateUpdate eases _dim towards 1 or 0, tints the tiles by it and tilts the holders
 * that can be hit, with _dim also scaling the tilt. The tap and action listeners added in Start
 * trigger the one-shot looks, the hammer swing and the tray pop. Both capture this, so OnDestroy
 * has to take them off again.
 */
#include "game/powerups/PowerUpLooks.h"

#include <cmath>
#include <memory>

#include <glm/vec3.hpp>

#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/schedule/Time.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "engine/world/Camera.h"
#include "game/board/DragInput.h"
#include "game/board/DragSlot.h"
#include "game/board/FTileVisual.h"
#include "game/board/FTileVisualManager.h"
#include "game/board/RingHolder.h"
#include "game/board/TapInput.h"
#include "game/framework/ParticlePooler.h"
#include "game/powerups/HammerUI.h"
#include "game/powerups/PowerUpEvents.h"
#include "game/progress/ViewSettings.h"

namespace Main::Scripts::UI::PowerUpUIs {

namespace {
constexpr float kDimRate = 10.f;      // per second, towards the target dim
constexpr float kWobbleDegrees = 4.f; // each way
constexpr float kWobbleSpeed = 9.f;   // radians per second
} // namespace

void PowerUpLooks::Start() {
    // Looked up once; without a HammerUI the board never dims, while the tray pop still works.
    _hammer = engine::Handle<HammerUI>(engine::FindObjectOfType<HammerUI>());
    if (auto* tap = engine::FindObjectOfType<Input::TapInput>())
        _tapListener = tap->FingerTappedRingHolder.Add(
            [this](RingHolders::RingHolder& holder) {
                const HammerUI* hammer = _hammer.get();
                if (hammer && hammer->IsPowerUpActive && !holder.MarkedToGetDestroyed) Swing(holder);
            },
            this);
    _actionListener = PowerUpEvents::Action->Add(
        [this](PowerUpType type, const std::string& action) {
            if (type == PowerUpType::Refresh && action == "used") PopInTray();
        },
        this);
}

void PowerUpLooks::OnDestroy() {
    // Listeners are removed by owner, not by the stored ids. The tap input is looked up again
    // because it may already be gone.
    if (auto* tap = engine::FindObjectOfType<Input::TapInput>()) tap->FingerTappedRingHolder.RemoveAll(this);
    PowerUpEvents::Action->RemoveAll(this);
}

void PowerUpLooks::LateUpdate() {
    const HammerUI* hammer = _hammer.get();
    const bool active = hammer && hammer->IsPowerUpActive;
    const float before = _dim;
    const float goal = active ? 1.f : 0.f;
    // The exponential step keeps the fade equally long at any frame rate: at 60 frames per second
    // it covers about 15% of the remaining gap per frame. The 0.01 snap below ends it, as the step
    // alone only creeps closer.
    const float rate = 1.f - std::exp(-kDimRate * engine::Time::unscaledDeltaTime());
    _dim = std::abs(goal - _dim) < 0.01f ? goal : _dim + (goal - _dim) * rate;
    _clock += engine::Time::unscaledDeltaTime();

    // Also true on the one frame where _dim lands on 0, so that EndHover runs once per tile; after
    // that the tiles are left alone until the hammer is active again.
    if (_dim != before || _dim > 0.f)
        if (auto* tiles = engine::FindObjectOfType<Grid::FTileVisualManager>())
            for (const auto& v : tiles->fTileVisuals) {
                Grid::FTileVisual* tile = v.get();
                if (!tile) continue;
                if (_dim <= 0.f) {
                    tile->EndHover();
                    continue;
                }
                // Starting from the normal colour each frame keeps the dim from building up. At
                // _dim 0.5 the factor is 1 - 0.45 * 0.5 = 0.775; alpha is unchanged.
                const glm::vec4 normal = tile->NormalColor();
                const float k = 1.f - (1.f - kDimmedShare) * _dim;
                tile->SetColor({normal.x * k, normal.y * k, normal.z * k, normal.w});
            }

    // the holders a hammer can hit: on the board, not already marked
    for (auto& model : _wobbling)
        if (engine::GameObject* m = model.get()) m->transform().SetLocalEulerAngles(glm::vec3(0.f));
    // The list is rebuilt each frame after its models are set upright, so neither a holder that
    // was just marked nor the end of hammer mode leaves a model tilted.
    _wobbling.clear();
    if (!active || shell::ViewSettings::ReduceMotion()) return;
    int i = 0;
    for (RingHolders::RingHolder* holder : engine::FindObjectsOfType<RingHolders::RingHolder>()) {
        if (!holder->IsPlaced() || holder->MarkedToGetDestroyed) continue;
        engine::Transform* model = holder->transform().Find("Model");
        if (!model) continue;
        const float phase = 1.3f * static_cast<float>(i++);
        model->SetLocalEulerAngles({0.f, 0.f, kWobbleDegrees * _dim * std::sin(_clock * kWobbleSpeed + phase)});
        _wobbling.emplace_back(&model->gameObject());
    }
}

void PowerUpLooks::Swing(RingHolders::RingHolder& target) {
    if (shell::ViewSettings::ReduceMotion()) return;
    const HammerUI* hammer = _hammer.get();
    engine::Camera* cam = engine::Camera::main();
    engine::Transform* icon = hammer ? hammer->transform().Find("Icon") : nullptr;
    if (!cam || !icon) return;
    // the button's hammer, large, on the banners' canvas, over the hit holder
    engine::Transform* banners = nullptr;
    // Climbs from the button until an ancestor has a child named PowerUpBanners; without one there
    // is no swing.
    for (engine::Transform* t = hammer->transform().parent(); t && !banners; t = t->parent())
        banners = t->Find("PowerUpBanners");
    if (!banners) return;
    engine::GameObject& swing = engine::GameObject::Instantiate(icon->gameObject(), banners);
    swing.SetName("HammerSwing");
    const glm::vec3 at = cam->WorldToScreenPoint(target.transform().position() + glm::vec3(0.f, 0.4f, 0.f));
    swing.transform().SetPosition({at.x, at.y, 0.f});
    swing.transform().SetLocalScale(glm::vec3(2.2f, 2.2f, 1.f));
    engine::Handle<engine::Transform> t(&swing.transform());
    engine::Handle<engine::GameObject> go(&swing);
    auto progress = std::make_shared<float>(0.f);
    // raised back, then down onto the holder, a little past it, and gone
    engine::Tweens::To(
        swing.transform(), [progress] { return *progress; },
        [t, progress](float u) {
            *progress = u;
            if (!t) return;
            // The fall takes the first 70% of the time (about 0.24 s) and speeds up by squaring:
            // 70 degrees at the start, 45 halfway, -30 at the end. The rest holds that angle while
            // the scale shrinks from 2.2 to 1.32.
            const float down = u < 0.7f ? u / 0.7f : 1.f;
            t->SetLocalEulerAngles({0.f, 0.f, 70.f - 100.f * down * down});
            const float s = 2.2f * (u < 0.7f ? 1.f : 1.f - (u - 0.7f) / 0.3f * 0.4f);
            t->SetLocalScale(glm::vec3(s, s, 1.f));
        },
        1.f, kSwingSeconds)
        .SetEase(engine::Ease::Linear)
        .SetUpdate(true)
        .OnComplete([go] {
            if (engine::GameObject* g = go.get()) engine::Destroy(g);
        });
}

// Works on whatever the slots hold when the "used" action arrives. A slot without a ring holder
// still gets its puff.
void PowerUpLooks::PopInTray() {
    const auto* drag = engine::FindObjectOfType<Input::DragInput>();
    if (!drag) return;
    const bool still = shell::ViewSettings::ReduceMotion();
    auto particles = ParticlePooler::Instance();
    for (const auto& s : drag->DragSlots()) {
        RingHolders::DragSlot* slot = s.get();
        if (!slot) continue;
        // the old holder goes in a puff; the new one grows from nothing to its tray size
        if (particles && !still) particles->Spawn("Holder Placed", slot->Pos());
        if (auto* holder = dynamic_cast<RingHolders::RingHolder*>(slot->PlacedDragObj()); holder && !still)
            holder->transform().SetLocalScale(glm::vec3(0.05f));
    }
}

} // namespace Main::Scripts::UI::PowerUpUIs
