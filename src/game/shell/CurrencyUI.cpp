/*
 * Stores gains and spendings through GameEconomy first, then lets routines and tweens bring the
 * counter's label up to date. Several changes can be under way together, so each takes a number
 * from BeginChange, and delayed writes go through ShowFor, which drops those of older changes.
 * Initialize has to come first, since it finds the label and fills the pool the icons are spawned
 * from. Flying adds keep their figures in a shared FlyingAdd, while plain adds use the panel's
 * currentMoney and nextMoney.
 */
#include "game/shell/CurrencyUI.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/UI.h"
#include "engine/ui/UITweens.h"
#include "engine/world/Camera.h"
#include "game/framework/BetterWaitForSeconds.h"
#include "game/framework/ObjectPooler.h"
#include "game/progress/GameEconomy.h"
#include "game/progress/ViewSettings.h"
#include "game/shell/MoneyFormatter.h"
#include "game/shell/MoneyIconGroup.h"

namespace CV::Velk::UI::Currency {

namespace {

using Economy::GameEconomy;
using Economy::MoneyFormatter;

constexpr float kPunchSeconds = 0.2f;
constexpr int kPunchVibrato = 2;
constexpr float kPunchElasticity = 0.5f;
constexpr float kCounterPunch = 0.4f;     // the counter's label, on a plain add
constexpr float kTargetPunch = 0.8f;      // the target, on a plain add
constexpr float kIconArrivalPunch = 0.9f; // the target, as each flying icon lands
// A float, like kMaxBurstIcons, because it is compared directly with the money amount to get the
// number of icons.
constexpr float kMaxFlyingIcons = 10.f;
constexpr float kFlyingIconStagger = 0.04f;
constexpr float kMaxBurstIcons = 6.f;
constexpr float kBurstStagger = 0.1f;
constexpr const char* kFlyingIconId = "icon";
// Only a prefix: the burst appends the icon's index, giving moneyRotate0, moneyRotate1 and so on,
// so that each spin can be stopped alone.
constexpr const char* kBurstSpinId = "moneyRotate";

} // namespace

// What the flying icons of one add share with their arrival callbacks, which may outlive the
// sequence that started them.
struct CurrencyUI::FlyingAdd {
    // Starts at the balance before the add and grows by one icon's share at each landing; next is
    // the balance with the whole add, and change is the number ShowFor checks.
    float current = 0.f;
    float next = 0.f;
    uint64_t change = 0;
};

engine::Camera* CurrencyUI::cam() { return engine::Camera::main(); }

void CurrencyUI::Punch(engine::Transform& transform, float amount) {
    // Icons can land 0.04 s apart while a punch lasts 0.2 s. Finishing the running punch first
    // keeps the next one from starting at a stretched scale and leaving the transform at the wrong
    // size.
    engine::Tweens::Complete(transform);
    engine::TweenPunchScale(transform, glm::vec3(amount), kPunchSeconds, kPunchVibrato, kPunchElasticity);
}

void CurrencyUI::ShowMoney(float amount) {
    if (engine::Text* text = moneyText.get()) text->SetText(MoneyFormatter::FormatMoney(amount));
}

void CurrencyUI::Initialize() {
    UIPanel::Initialize();
    moneyIconGroup = engine::Handle<MoneyIconGroup>(GetComponentInChildren<MoneyIconGroup>(true));
    if (engine::Transform* counter = transform().Find("PlayerMoney"))
        moneyText = engine::Handle<engine::Text>(counter->gameObject().GetComponentInChildren<engine::Text>(true));
    // Needs moneyText from the lines above; without a label ShowMoney does nothing.
    ShowMoney(GameEconomy::PlayerMoney());
    if (gameObject().activeInHierarchy()) {
        if (auto pooler = ObjectPooler::Instance())
            pooler->AddToPool(kMoneyIconTag, moneyIconTemplate, kMoneyIconPoolSize);
        else
            engine::Log::Error("CurrencyUI: the scene has no ObjectPooler; money icons cannot fly");
    }
    transform().SetSiblingIndex(100);
}

uint64_t CurrencyUI::BeginChange() { return ++_latestChange; }

void CurrencyUI::ShowFor(uint64_t change, float amount) {
    // With 100 stored, a flying add of 20 is change 1 and aims at 120; a spend of 50 during the
    // flight is change 2 and aims at 70. Icons of change 1 that land later no longer match, so the
    // label stays at 70.
    if (change == _latestChange) ShowMoney(amount);
}

void CurrencyUI::AddMoney(float amount, bool isAnimated) {
    // Comes before isMoneyCounting is set, because the completion callback of a running spend
    // clears that flag.
    engine::Tweens::Complete(kMoneyAnimationId);
    const uint64_t change = BeginChange();
    // Read before the adjustment below; read after it, the balance would already hold the amount
    // and nextMoney would count it twice.
    currentMoney = GameEconomy::PlayerMoney();
    isMoneyCounting = true;
    nextMoney = currentMoney + amount;
    GameEconomy::AdjustPlayerMoney(amount);
    // The money is stored before any animation, so a hidden panel (which runs no sequence) only
    // skips the show, never the money.
    if (gameObject().activeInHierarchy())
        StartRoutine(AddMoneySequence(isAnimated, change));
    else
        FinishAdd(change);
}

engine::Routine CurrencyUI::AddMoneySequence(bool isAnimated, uint64_t change) {
    if (isAnimated) {
        if (MoneyIconGroup* group = moneyIconGroup.get()) group->Init();
        // Waits five sixths of the duration, 1.25 s for the default 1.5 s, so the counter changes
        // shortly before the full time is over.
        auto wait = BetterWaitForSeconds::WaitRealtime(moneyAnimationDuration - moneyAnimationDuration / 6.f);
        co_await wait;
    }
    FinishAdd(change);
}

void CurrencyUI::FinishAdd(uint64_t change) {
    if (engine::Text* text = moneyText.get()) Punch(text->transform(), kCounterPunch);
    // nextMoney is shared by all plain adds. If a newer add has overwritten it, this change's
    // number is out of date as well and nothing is written.
    ShowFor(change, nextMoney);
    if (engine::Transform* t = target.get()) Punch(*t, kTargetPunch);
    isMoneyCounting = false;
}

void CurrencyUI::AddMoney(float amount, const glm::vec3& from, bool multiple) {
    // Leaves before BeginChange, so an empty add does not silence a change that is still being
    // shown.
    if (amount == 0.f) return;
    auto add = std::make_shared<FlyingAdd>();
    add->change = BeginChange();
    add->current = GameEconomy::PlayerMoney();
    add->next = add->current + amount;
    GameEconomy::AdjustPlayerMoney(amount);
    if (gameObject().activeInHierarchy())
        StartRoutine(AddMoneyFromSequence(add, amount, from, multiple));
    else
        ShowMoney(add->next);
}

// The record and the point are taken by value because the routine goes on after the caller has
// returned.
engine::Routine CurrencyUI::AddMoneyFromSequence(std::shared_ptr<FlyingAdd> add, float amount, glm::vec3 from,
                                                 bool multiple) {
    engine::Camera* camera = cam();
    // The icons move in screen space, so the world point is projected; without a main camera it is
    // used unprojected.
    const glm::vec3 start = camera ? camera->WorldToScreenPoint(from) : from;
    // with reduced motion no coin flies: the counter takes the sum after the same wait
    const float count = shell::ViewSettings::ReduceMotion() ? 0.f
                        : !multiple                         ? 1.f
                        : amount < 1.f                      ? 1.f
                                                            : std::min(amount, kMaxFlyingIcons);
    // An add of 25 with multiple set gives min(25, 10) = 10 icons worth 2.5 each. The fallback for
    // a count of 0 avoids dividing by zero.
    const float perMoney = count > 0.f ? amount / count : amount;
    const engine::Handle<CurrencyUI> self(this);
    for (float i = 0.f; i < count; i += 1.f) {
        engine::Transform* targetTransform = target.get();
        auto pooler = ObjectPooler::Instance();
        engine::GameObject* icon = pooler ? pooler->Spawn(kMoneyIconTag, start, &transform()) : nullptr;
        if (icon && targetTransform) {
            icon->transform().SetLocalScale(glm::vec3(1.f));
            const engine::Handle<engine::GameObject> iconHandle(icon);
            const engine::Handle<engine::Transform> targetHandle(targetTransform);
            engine::TweenMove(icon->transform(), targetTransform->position(), moneyAnimationDuration)
                .SetEase(engine::Ease::InBack)
                .SetId(kFlyingIconId)
                .OnComplete([self, add, perMoney, iconHandle, targetHandle] {
                    // The callback holds handles, so if the panel, target or icon has gone, only
                    // that part is skipped.
                    add->current += perMoney;
                    if (engine::Transform* t = targetHandle.get()) Punch(*t, kIconArrivalPunch);
                    if (engine::GameObject* go = iconHandle.get()) go->SetActive(false);
                    // Shows the point halfway between what has landed and the final sum: from 100
                    // with 10 icons worth 1 each, the first landing shows 101 + (110 - 101) * 0.5
                    // = 105.5 and the last shows 110.
                    if (CurrencyUI* panel = self.get())
                        panel->ShowFor(add->change, add->current + (add->next - add->current) * 0.5f);
                });
        }
        auto stagger = BetterWaitForSeconds::WaitRealtime(kFlyingIconStagger);
        co_await stagger;
    }
    auto settle = BetterWaitForSeconds::WaitRealtime(moneyAnimationDuration);
    co_await settle;
    // Writes the exact sum whether or not any icon flew, which covers reduced motion, a missing
    // pooler and a missing target.
    ShowFor(add->change, add->next);
}

// 50 is above the icon limit, so ten icons worth 5 each fly unless motion is reduced.
void CurrencyUI::Add100K() { AddMoney(50.f, glm::vec3(0.f), true); }

void CurrencyUI::SpendMoney(float amount, bool isAnimated) {
    const float current = GameEconomy::PlayerMoney();
    const float next = current - amount;
    // Tested before anything is changed, so a refused spend leaves the flag, the change number and
    // running tweens alone. Spending the whole balance is allowed: 30 of 30 leaves 0 and passes.
    if (next < 0.f) {
        engine::Log::Warning("Not enough money");
        return;
    }
    isMoneyCounting = true;
    GameEconomy::AdjustPlayerMoney(-amount);
    engine::Tweens::Complete(kMoneyAnimationId);
    const uint64_t change = BeginChange();
    const engine::Handle<CurrencyUI> self(this);
    engine::Tweens::To(
        gameObject(), [current] { return current; }, [](float) {}, next, moneyAnimationDuration)
        .SetEase(engine::Ease::OutCubic)
        .SetId(kMoneyAnimationId)
        .OnUpdate([self, next, change] {
            if (CurrencyUI* panel = self.get()) panel->ShowFor(change, next);
        })
        .OnComplete([self] {
            if (CurrencyUI* panel = self.get()) panel->isMoneyCounting = false;
        });
    if (isAnimated && gameObject().activeInHierarchy() && !shell::ViewSettings::ReduceMotion())
        StartRoutine(SpendBurstSequence(amount));
}

engine::Routine CurrencyUI::SpendBurstSequence(float amount) {
    // At least one icon and at most six: 0.5 gives 1, 3 gives 3 and 250 gives 6.
    const float count = std::clamp(amount, 1.f, kMaxBurstIcons);
    int index = 0;
    for (float i = 0.f; i < count; i += 1.f, ++index) {
        const std::string id = kBurstSpinId + std::to_string(index);
        auto pooler = ObjectPooler::Instance();
        engine::GameObject* icon = pooler ? pooler->Spawn(kMoneyIconTag, target.get()) : nullptr;
        engine::Image* picture = icon ? icon->GetComponentInChildren<engine::Image>() : nullptr;
        if (picture) {
            engine::Transform& pictureTransform = picture->transform();
            const float r1 = engine::Random::Range(-100.f, 100.f);
            const float r2 = engine::Random::Range(200.f, 300.f);
            // Moves to a random spot below the start of the icon's local space: r1 = 40 and r2 =
            // 250 give (40, -250, 0).
            engine::TweenLocalMove(pictureTransform, glm::vec3(1.f, 0.f, 0.f) * r1 + glm::vec3(0.f, -1.f, 0.f) * r2,
                                   moneyAnimationDuration)
                .SetEase(engine::Ease::OutCubic)
                .OnComplete([id] { engine::Tweens::Kill(id); });
            // Loops without end (-1), so it stops only when the move above completes and kills
            // this id.
            engine::TweenLocalRotate(pictureTransform, glm::vec3(0.f, 0.f, 360.f),
                                     engine::Random::Range(0.5f, 1.f), engine::RotateMode::FastBeyond360)
                .SetEase(engine::Ease::OutCubic)
                .SetLoops(-1, engine::LoopType::Incremental)
                .SetId(id);
            const engine::Handle<engine::Image> pictureHandle(picture);
            engine::TweenFade(*picture, 0.f, moneyAnimationDuration).OnComplete([pictureHandle] {
                if (engine::Image* p = pictureHandle.get()) {
                    // Hidden before the alpha returns to 1, so the faded picture does not flash.
                    // Left at alpha 0, a reused picture would be invisible.
                    p->gameObject().SetActive(false);
                    glm::vec4 c = p->color();
                    c.w = 1.f;
                    p->SetColor(c);
                }
            });
        }
        auto stagger = BetterWaitForSeconds::WaitRealtime(kBurstStagger);
        co_await stagger;
    }
}

} // namespace CV::Velk::UI::Currency
