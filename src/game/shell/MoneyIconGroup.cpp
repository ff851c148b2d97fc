/*
 * Flies a group of pre-placed icons into a target. The group's first enabling collects the icons
 * and hands them the target, so that has to happen before Init. Init then activates each icon,
 * whose own OnEnable starts the flight. On arrival onComplete runs the group's listener, which
 * punches the target, plays the coin sound and deactivates the icon, and OnDisable puts it back
 * for the next run.
 */
#include "game/shell/MoneyIconGroup.h"

#include "engine/base/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenShortcuts.h"
#include "game/feedback/AudioManager.h"
#include "game/framework/Helper.h"
#include "game/progress/ViewSettings.h"
#include "game/shell/CurrencyUI.h"
#include "game/shell/UIManager.h"

namespace CV::Velk::UI::Currency {

namespace {
constexpr float kDefaultDuration = 1.5f;
constexpr int kMinTurnDegrees = 180;
constexpr int kMaxTurnDegreesExclusive = 720;
constexpr float kArrivalPunch = 0.9f;
} // namespace

float MoneyIconAnimations::duration() const {
    if (auto ui = UIManager::Instance())
        if (const CurrencyUI* currency = ui->CurrencyUI()) return currency->moneyAnimationDuration;
    return kDefaultDuration;
}

void MoneyIconAnimations::OnEnable() {
    startPos = transform().position();
    const float seconds = duration();
    // Between 180 and 719 degrees, picked per icon, hence the rotate mode that goes past a full
    // turn.
    const float degrees = static_cast<float>(engine::Random::Range(kMinTurnDegrees, kMaxTurnDegreesExclusive));
    engine::TweenLocalRotate(transform(), glm::vec3(0.f, 0.f, degrees), seconds, engine::RotateMode::FastBeyond360)
        .SetEase(engine::Ease::InExpo);
    const engine::Transform* to = target.get();
    // With no target the icon tweens to its own position, so onComplete is still raised after the
    // usual time.
    const glm::vec3 end = to ? to->position() : startPos;
    // The tween can outlive the icon, so the callback holds a handle instead of a bare pointer.
    const engine::Handle<MoneyIconAnimations> self(this);
    engine::TweenMove(transform(), end, seconds).SetEase(engine::Ease::InBack).OnComplete([self] {
        if (MoneyIconAnimations* icon = self.get()) icon->onComplete.Invoke();
    });
}

void MoneyIconAnimations::OnDisable() { transform().SetPosition(startPos); }

void MoneyIconGroup::OnEnable() {
    // Built once: icons added or a target changed after the first enabling do not reach the list
    // or the icons.
    if (_built) return;
    _built = true;
    anims.clear();
    for (int i = 0; i < transform().childCount(); ++i) {
        engine::Transform* child = transform().GetChild(i);
        if (auto* icon = child ? child->gameObject().GetComponent<MoneyIconAnimations>() : nullptr) {
            icon->target = target;
            anims.emplace_back(icon);
        }
    }
}

void MoneyIconGroup::Init() {
    if (shell::ViewSettings::ReduceMotion()) return; // the counter shows the sum; no coins fly
    const engine::Handle<engine::Transform> to = target;
    for (const engine::Handle<MoneyIconAnimations>& entry : anims) {
        MoneyIconAnimations* icon = entry.get();
        if (!icon) continue;
        icon->gameObject().SetActive(true);
        // Drops the listener of an earlier Init, or each arrival would punch and clink once per
        // past call.
        icon->onComplete.Clear();
        const engine::Handle<engine::GameObject> iconObject(&icon->gameObject());
        icon->onComplete.Add(
            [to, iconObject] {
                if (engine::Transform* t = to.get()) {
                    // Finishes a punch still running from another coin, so the new one starts from
                    // the resting scale and not from a swollen one.
                    engine::Tweens::Complete(*t);
                    engine::TweenPunchScale(*t, glm::vec3(kArrivalPunch), 0.2f, 2, 0.5f);
                }
                // each coin that lands clinks a little higher than the one before
                if (auto audio = feedback::AudioManager::Instance())
                    audio->PlaySoundRising(feedback::SoundTag::Coin);
                if (engine::GameObject* go = iconObject.get()) go->SetActive(false);
            },
            this);
    }
    // At the default 1.5 s flight plus a 0.2 s punch, the coins are done by about 1.7 s, ahead of
    // this reset at 2.5 s. A much longer moneyAnimationDuration would let the reset come first.
    StartRoutine(Helper::InvokeAction(
        [to] {
            if (engine::Transform* t = to.get()) t->SetLocalScale(glm::vec3(1.f));
        },
        kTargetScaleResetSeconds));
}

} // namespace CV::Velk::UI::Currency
