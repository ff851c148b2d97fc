/*
 * Switches a button's decoration between an ad icon and a turning loader as the rewarded-video
 * status changes. Enabling applies the current status and then listens for changes; disabling
 * removes the listener, ends the rotation and hides both icons.
 */
#include "game/monetization/RewardedButtons.h"

#include "engine/scene/Transform.h"
#include "engine/tween/TweenShortcuts.h"
#include "game/monetization/RWManager.h"

namespace CVVelk::Monetization {

void SpinnerBtn::OnEnable() {
    transform().SetLocalRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
    auto manager = RWManager::Instance();
    if (!manager) return;
    if (RWStatusHandler* status = manager->rwStatusHandler()) {
        // The event reports changes only, so the present status is applied by hand; otherwise the
        // icons would keep their old state until the next change.
        OnStatus(status->RwStatus());
        status->OnRwStatusChange.Add([this](RWStatus s) { OnStatus(s); }, this);
    }
}

void SpinnerBtn::OnDisable() {
    if (auto manager = RWManager::Instance())
        if (RWStatusHandler* status = manager->rwStatusHandler()) status->OnRwStatusChange.RemoveAll(this);
    StopSpin();
    if (engine::GameObject* a = adsIcon.get()) a->SetActive(false);
    if (engine::GameObject* s = spinnerIcon.get()) s->SetActive(false);
}

void SpinnerBtn::OnStatus(RWStatus status) {
    engine::GameObject* ads = adsIcon.get();
    engine::GameObject* spinner = spinnerIcon.get();
    if (status == RWStatus::Available) {
        _isAdAvailable = true;
        StopSpin();
        if (ads) ads->SetActive(true);
        if (spinner) spinner->SetActive(false);
    } else {
        // Watching lands here as well as Unavailable, so the loader also turns while a video
        // plays.
        _isAdAvailable = false;
        if (ads) ads->SetActive(false);
        if (spinner) spinner->SetActive(true);
        StartSpin();
    }
}

void SpinnerBtn::StartSpin() {
    // A change from Unavailable to Watching starts the spin twice in a row; ending the old tween
    // first keeps two endless rotations from running together.
    StopSpin();
    engine::GameObject* spinner = spinnerIcon.get();
    if (!spinner) return;
    // A full turn ends where it began, so the restart shows no jump, and the linear ease keeps the
    // speed even across it.
    _rotationTween =
        engine::TweenLocalRotate(spinner->transform(), {0.f, 360.f, 0.f}, 3.f, engine::RotateMode::FastBeyond360)
            .SetLoops(-1, engine::LoopType::Restart)
            .SetEase(engine::Ease::Linear);
}

void SpinnerBtn::StopSpin() {
    if (_rotationTween) _rotationTween->Kill();
    _rotationTween.reset();
}

} // namespace CVVelk::Monetization
