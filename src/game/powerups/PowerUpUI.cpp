/*
 * Runs a power-up button from the click to the look it shows. OnClickedButton filters the click,
 * Arm uses a held count or buys one, and the virtual ActivatePowerUp and DeactivatePowerUp flip
 * IsPowerUpActive and refresh the button. UpdateUI derives the look afresh from the stored unlock
 * flag, IsPowerUpActive and the stored count, so these must be set before it runs. Arm does not
 * lower the count; that is left to the subclass, as RefreshUI does when it deactivates.
 */
#include "game/powerups/PowerUpUI.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/io/KeyValueStore.h"
#include "engine/scene/Container.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/schedule/Time.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/UI.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/board/LevelProgressBar.h"
#include "game/feedback/HapticManager.h"
#include "game/feedback/MessageSender.h"
#include "game/monetization/RewardedPowerUpOffer.h"
#include "game/powerups/NewPowerUpCard.h"
#include "game/powerups/PowerUpEvents.h"
#include "game/powerups/PowerUpMoney.h"
#include "game/powerups/PowerUpPrefs.h"
#include "game/powerups/PowerUpPrices.h"
#include "game/progress/StoredKeys.h"
#include "game/shell/MoneyFormatter.h"

namespace Main::Scripts::UI::PowerUpUIs {

namespace {
using CV::Velk::Haptic::HapticType;
} // namespace

std::string_view ToString(PowerUpLook look) {
    switch (look) {
    case PowerUpLook::Locked: return "locked";
    case PowerUpLook::AllSpent: return "allSpent";
    case PowerUpLook::Have: return "have";
    case PowerUpLook::Active: return "active";
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a new look is left out.
    return "locked";
}

void PowerUpUI::OnInject(engine::Container& container) {
    _levelBar = container.Resolve<LevelProgressBar>("PowerUpUI");
}

// The guard keeps a second call from adding the listeners again. OnClickedButton is virtual, so a
// click runs the subclass's version.
void PowerUpUI::Awake() {
    if (_wired) return;
    _wired = true;
    if (auto* b = button.get()) b->onClick.Add([this] { OnClickedButton(); }, this);
    if (auto* b = closeButton.get()) b->onClick.Add([this] { OnClickedClose(); }, this);
}

void PowerUpUI::Start() {
    UpdateUI();
    // The resting place ends the slide-in and is the base for the slide-out's target. It is kept
    // because the banner's own position changes during a slide.
    if (auto* banner = activeUI.get()) _activeUIStartPos = banner->transform().position();
    // Buttons of the same type are left out, so they do not block this one's clicks.
    _otherPowerUps.clear();
    for (PowerUpUI* other : engine::FindObjectsOfType<PowerUpUI>())
        if (other != this && other->PowerUpType() != PowerUpType()) _otherPowerUps.emplace_back(other);
}

void PowerUpUI::OnClickedButton() {
    const float now = engine::Time::time();
    // After a click at 10.0 s, one at 10.3 s is dropped and one at 10.5 s passes. A dropped click
    // does not move the stored time, but one stopped by another active power-up does.
    if (now < _lastClickTime + kClickFilterSeconds) return;
    _lastClickTime = now;
    for (const auto& other : _otherPowerUps)
        if (const PowerUpUI* o = other.get(); o && o->IsPowerUpActive) return;

    const Type type = PowerUpType();
    if (!PowerUpPrefs::GetPowerUpUnlocked(type)) {
        // the shake says no; the words say when
        if (engine::Handle<MessageSender> toasts = MessageSender::Instance())
            toasts->SpawnMessage(NewPowerUpCard::LockedMessage(type));
        Refuse();
        return;
    }
    if (IsPowerUpActive) {
        feedback::HapticManager::Haptic(HapticType::Selection);
        DeactivatePowerUp();
        return;
    }
    // Locked and active were handled above, so false here can only mean too little money, which is
    // what the message says.
    if (Arm()) return;
    // The player is told why the button shook.
    if (engine::Handle<MessageSender> toasts = MessageSender::Instance()) toasts->SpawnMessage("Not enough money");
    Refuse();
    OfferFreeUse();
}

bool PowerUpUI::CanBuy() const {
    // Equal is not enough: the money must exceed the price.
    return PowerUpMoney::PlayerMoney() > static_cast<float>(PowerUpPrices::GetPrice(PowerUpType()));
}

// SecondChance calls this on the hammer too, so the click filter, messages and shake stay in
// OnClickedButton. Only this button's own state is tested; callers deal with other active
// power-ups first. True does not mean still active: RefreshUI has finished its use when
// ActivatePowerUp returns.
bool PowerUpUI::Arm() {
    const Type type = PowerUpType();
    if (!PowerUpPrefs::GetPowerUpUnlocked(type) || IsPowerUpActive) return false;
    if (PowerUpPrefs::GetPowerUpCount(type) >= 1) {
        Pulse();
        ActivatePowerUp();
        return true;
    }
    // At a price of 100, money of 100 is refused and 101 buys. The count then goes from 0 to 1,
    // and activation runs as for a held use.
    if (!CanBuy()) return false;
    Pulse();
    {
        // The money and the bought use are stored together: a process that ends between them
        // must not leave the money spent and the use not had.
        engine::KeyValueStore::Transaction buying(engine::Prefs::Current());
        PowerUpMoney::Spend(static_cast<float>(PowerUpPrices::GetPrice(type)));
        PowerUpPrefs::IncreasePowerUpCount(type);
    }
    Report("bought");
    ActivatePowerUp();
    return true;
}

void PowerUpUI::GrantRewardedUse() {
    PowerUpPrefs::IncreasePowerUpCount(PowerUpType());
    UpdateUI();
    Report("rewarded");
}

void PowerUpUI::OfferFreeUse() {
    Board::RewardedPowerUpOffer* offer = engine::FindObjectOfType<Board::RewardedPowerUpOffer>();
    if (!offer) return;
    const Type type = PowerUpType();
    // The callback may run after this button is gone. The handle then yields null and the use is
    // stored under the captured type, so the player still gets it.
    engine::Handle<PowerUpUI> self(this);
    // One use per paid video: the offer runs this at most once.
    offer->Offer(std::string(OfferPlacement(type)), std::string(OfferName(type)), [self, type] {
        if (PowerUpUI* ui = self.get())
            ui->GrantRewardedUse();
        else
            PowerUpPrefs::IncreasePowerUpCount(type);
    });
}

std::string_view PowerUpUI::OfferPlacement(Type type) {
    switch (type) {
    case Type::Hammer: return "free_hammer";
    case Type::Refresh: return "free_refresh";
    case Type::MoveSwap: return "free_moveswap";
    }
    return "free_hammer";
}

std::string_view PowerUpUI::OfferName(Type type) {
    switch (type) {
    case Type::Hammer: return "hammer";
    case Type::Refresh: return "refresh";
    case Type::MoveSwap: return "move-swap";
    }
    return "hammer";
}

// The test matters because overrides may take a use: RefreshUI's lowers the stored count on each
// call.
void PowerUpUI::OnClickedClose() {
    if (IsPowerUpActive) DeactivatePowerUp();
}

void PowerUpUI::ActivatePowerUp() {
    IsPowerUpActive = true;
    UpdateUI();
    Report("activated");
}

void PowerUpUI::DeactivatePowerUp() {
    // Read before the flag is cleared, so "deactivated" is reported only for a power-up that was
    // active.
    const bool wasActive = IsPowerUpActive;
    // Cleared in every case: without a banner the power-up must still end.
    IsPowerUpActive = false;
    if (engine::GameObject* banner = activeUI.get(); banner && banner->activeSelf()) {
        engine::Transform& t = banner->transform();
        // The slide-in may still run; the slide-out alone moves the banner from here.
        engine::Tweens::Kill(t);
        engine::Handle<PowerUpUI> self(this);
        engine::TweenMove(t, _activeUIStartPos + glm::vec3(0.f, kBannerRise, 0.f), kBannerOutSeconds).OnComplete([self] {
            PowerUpUI* ui = self.get();
            // The power-up may have been armed again during the 0.3 s slide; hiding the banner now
            // would take it from the new activation.
            if (!ui || ui->IsPowerUpActive) return;
            ui->SetLevelBarFirstChildActive(true);
            if (engine::GameObject* b = ui->activeUI.get()) b->SetActive(false);
        });
    }
    UpdateUI();
    if (wasActive) Report("deactivated");
}

// The order of the tests decides: locked wins over active, and active over the count. With one use
// held, an active button shows Active, not Have.
void PowerUpUI::UpdateUI() {
    const Type type = PowerUpType();
    if (!PowerUpPrefs::GetPowerUpUnlocked(type)) {
        SetLockedUIActive();
        return;
    }
    if (IsPowerUpActive) {
        SetPowerUpUIActive();
        return;
    }
    const int count = PowerUpPrefs::GetPowerUpCount(type);
    if (count <= 0) {
        SetAllSpentUIActive();
        return;
    }
    SetHavePowerUpUIActive(count);
}

void PowerUpUI::SetPowerUpUIActive() {
    DisableUIs();
    if (engine::GameObject* banner = activeUI.get()) {
        engine::Transform& t = banner->transform();
        // Two slides must not move the banner at once. Each call starts again 420 units up, so
        // UpdateUI on an active button replays the slide-in.
        engine::Tweens::Kill(t);
        t.SetPosition(_activeUIStartPos + glm::vec3(0.f, kBannerRise, 0.f));
        engine::TweenMove(t, _activeUIStartPos, kBannerInSeconds);
        banner->SetActive(true);
    }
    SetLevelBarFirstChildActive(false);
    // the count shown with the active look is the one the player holds now (a use just bought
    // included), not the one the button showed before
    if (engine::Text* text = powerUpAmountText.get())
        text->SetText(std::to_string(PowerUpPrefs::GetPowerUpCount(PowerUpType())));
    if (engine::GameObject* have = havePowerUpUI.get()) have->SetActive(true);
    _look = PowerUpLook::Active;
}

void PowerUpUI::SetHavePowerUpUIActive(int amount) {
    DisableUIs();
    if (engine::Text* text = powerUpAmountText.get()) text->SetText(std::to_string(amount));
    if (engine::GameObject* have = havePowerUpUI.get()) have->SetActive(true);
    _look = PowerUpLook::Have;
}

void PowerUpUI::SetAllSpentUIActive() {
    DisableUIs();
    if (engine::Text* text = priceText.get())
        text->SetText(CV::Velk::Economy::MoneyFormatter::FormatMoney(PowerUpPrices::GetPrice(PowerUpType())));
    if (engine::GameObject* spent = allSpentUI.get()) spent->SetActive(true);
    _look = PowerUpLook::AllSpent;
}

void PowerUpUI::SetLockedUIActive() {
    DisableUIs();
    if (engine::GameObject* locked = lockedUI.get()) locked->SetActive(true);
    _look = PowerUpLook::Locked;
}

// The banner is not in this list: it must stay visible while it slides out, and that slide's
// completion hides it.
void PowerUpUI::DisableUIs() {
    for (const auto* look : {&lockedUI, &allSpentUI, &havePowerUpUI})
        if (engine::GameObject* go = look->get()) go->SetActive(false);
}

void PowerUpUI::SetLevelBarFirstChildActive(bool active) {
    LevelProgressBar* bar = _levelBar.get();
    if (!bar || bar->transform().childCount() == 0) return;
    if (engine::Transform* first = bar->transform().GetChild(0)) first->gameObject().SetActive(active);
}

// The scale is reset after the kill, since a pulse stopped at 0.9 would otherwise become the next
// one's start and leave the button small. Two yoyo loops of 0.16 s go from 1 to 0.86 and back in
// 0.32 s.
void PowerUpUI::Pulse() {
    feedback::HapticManager::Haptic(HapticType::SoftImpact);
    engine::Button* b = button.get();
    if (!b) return;
    engine::Transform& t = b->transform();
    engine::Tweens::Kill(t);
    t.SetLocalScale(_startScale);
    engine::TweenScale(t, glm::vec3(scale), duration).SetEase(engine::Ease::InOutQuad).SetLoops(2, engine::LoopType::Yoyo);
}

void PowerUpUI::Refuse() {
    feedback::HapticManager::Haptic(HapticType::Failure);
    Report("refused");
    engine::Button* b = button.get();
    if (!b) return;
    engine::Transform& t = b->transform();
    // Completed rather than killed, so a running tween reaches its end state before the shake
    // starts from it.
    engine::Tweens::Complete(t);
    engine::Handle<engine::Transform> handle(&t);
    engine::TweenShakeRotation(t, kShakeSeconds, glm::vec3(0.f, 0.f, kShakeDegrees), kShakeVibrato, kShakeRandomness, true)
        .OnComplete([handle] {
            // The identity rotation (w = 1) leaves the button upright whatever angle the shake
            // ended on.
            if (engine::Transform* tr = handle.get()) tr->SetLocalRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
        });
}

void PowerUpUI::SendClickedEvent(const char* eventKey) {
    const CV::Velk::Analytics::EventParameters parameters{
        {"level_no", static_cast<int32_t>(StoredKeys::CurrentLevel())}};
    CV::Velk::Analytics::AnalyticsManager::CustomEvent(eventKey, parameters);
}

// A bought refresh reports "bought", "activated", "used" and "deactivated", in that order.
void PowerUpUI::Report(std::string_view action) const {
    PowerUpEvents::Action->Invoke(PowerUpType(), std::string(action));
}

} // namespace Main::Scripts::UI::PowerUpUIs
