/*
 * Draws what a holder shows besides its rings. It listens to the tips component of the holder on
 * the same object and, for each tips value raised, puts copies of the cap template at the closed
 * ends. The carried shadow and the landing squash act on named children, "Shadow" and "Model", and
 * do nothing when the child is absent.
 */
#include "game/board/RingHolderVisual.h"

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/Math.h"
#include "engine/Transform.h"
#include "engine/Tween.h"
#include "game/shell/ViewSettings.h"
#include "game/board/BezierManager.h"
#include "game/board/RingHolder.h"

namespace Main::Scripts::RingHolders {

using Utilities::RingHolderTipsType;

void RingHolderVisual::Awake() {
    RingHolder = engine::Handle<RingHolders::RingHolder>(GetComponent<RingHolders::RingHolder>());
    if (RingHolders::RingHolder* holder = RingHolder.get())
        _listener = holder->Tips().RingHolderTipsChanged.Add([this](RingHolderTipsType t) { OnTipsChanged(t); }, this);
}

void RingHolderVisual::OnDestroy() {
    // Both the holder and its tips component are checked, so unsubscribing is skipped when either
    // can no longer be found.
    if (RingHolders::RingHolder* holder = RingHolder.get())
        if (auto* tips = holder->GetComponent<RingHolderTips>()) tips->RingHolderTipsChanged.RemoveAll(this);
}

void RingHolderVisual::OnTipsChanged(RingHolderTipsType tipsType) {
    switch (tipsType) {
    case RingHolderTipsType::BothOpen:
        break;
    case RingHolderTipsType::StartClosed:
        CreateTip(0.f);
        break;
    case RingHolderTipsType::EndClosed:
        CreateTip(1.f);
        break;
    case RingHolderTipsType::BothClosed:
        CreateTip(0.f);
        CreateTip(1.f);
        break;
    default:
        throw std::out_of_range("tipsType: " + std::to_string(static_cast<int>(tipsType)) +
                                " is not a RingHolderTipsType");
    }
}

void RingHolderVisual::CreateTip(float t) {
    engine::GameObject* tip = tipTemplate.get();
    if (!tip) return; // a holder authored without a cap picture still works, it just shows no cap
    engine::GameObject& cap = engine::GameObject::Instantiate(*tip, &transform());
    // The curve point is added to the holder's world position as it is, so the holder's own
    // rotation and scale do not enter into it.
    cap.transform().SetPosition(transform().position() + BezierManager::GetLocalBezierPosition(t));
    // Sets the world rotation, so the cap stays unrotated even under a turned holder.
    cap.transform().SetRotation(engine::Mathf::Identity());
    // the disc stands just outside the end, so it closes the rod beyond the last ring
    if (engine::Transform* disc = cap.transform().Find("Disc"))
        disc->SetLocalPosition({t < 0.5f ? -kCapOutset : kCapOutset, kCapDrop, 0.f});
}

void RingHolderVisual::SetCarried(bool carried) {
    _carried = carried;
    if (engine::Transform* shadow = transform().Find("Shadow")) shadow->gameObject().SetActive(carried);
}

void RingHolderVisual::PlayLanding() {
    engine::Transform* model = transform().Find("Model");
    if (!model) return;
    // A squash still running from an earlier landing would overwrite the scale set next, so it is
    // stopped first.
    engine::Tweens::Kill(*model);
    model->SetLocalScale(glm::vec3(1.f));
    // Checked after the reset, so reduced motion still leaves the model at full size.
    if (shell::ViewSettings::ReduceMotion()) return;
    engine::Handle<engine::Transform> handle(model);
    // The getter and the setter each hold a copy of this pointer and so work on the same number,
    // which outlives this call.
    auto progress = std::make_shared<float>(0.f);
    // flattened and widened at once, then springing back through a little stretch
    engine::Tweens::To(
        *model, [progress] { return *progress; },
        [handle, progress](float u) {
            *progress = u;
            // The angle runs to three quarters of a turn. At u = 0 the wave is 1 and the scale
            // (1.12, 0.78, 1.12); at u = 2/3 it is -0.33 and the scale about (0.96, 1.07, 0.96);
            // at u = 1 it is 0.
            const float wave = std::cos(u * 4.712389f) * (1.f - u); // 1 → −0.33 → 0
            if (handle) handle->SetLocalScale({1.f + 0.12f * wave, 1.f - 0.22f * wave, 1.f + 0.12f * wave});
        },
        1.f, kLandingDuration)
        .SetEase(engine::Ease::Linear)
        .OnComplete([handle] {
            if (handle) handle->SetLocalScale(glm::vec3(1.f));
        });
}

} // namespace Main::Scripts::RingHolders
