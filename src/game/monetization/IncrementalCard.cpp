/*
 * Sells one upgrade level at a time and keeps cover, price and level in step with the stored money
 * and index. UpdateCardData is the redraw path; it goes through the virtual CheckForMoney and
 * SetLevel, where the finite and level-bar cards add their maximum state. A purchase stores money
 * and level in one transaction, then redraws, animates and raises the event. Money changes reach a
 * card through GameEconomy's event while it is enabled. The methods read incrementalData directly,
 * so it must not be null.
 */
#include "game/monetization/IncrementalCard.h"

#include "engine/base/Log.h"
#include "engine/io/KeyValueStore.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenShortcuts.h"
#include "game/feedback/HapticManager.h"
#include "game/progress/GameEconomy.h"
#include "game/shell/CurrencyUI.h"
#include "game/shell/MoneyFormatter.h"
#include "game/shell/UIManager.h"

namespace CVVelk::Monetization {

using CV::Velk::Economy::GameEconomy;

void IncrementalCard::Awake() {
    if (engine::Button* button = currencyButton.get()) button->onClick.Add([this] { CurrencyPurchase(); }, this);
    UpdateCardData();
}

// The cover is worked out anew here because the card hears no money changes while disabled.
void IncrementalCard::OnEnable() {
    CheckForMoney();
    GameEconomy::OnPlayerMoneyUpdate->Add([this] { CheckForMoney(); }, this);
}

void IncrementalCard::OnDisable() { GameEconomy::OnPlayerMoneyUpdate->RemoveAll(this); }

IncrementalCard& IncrementalCard::UpdateCardData() {
    CheckForMoney();
    if (engine::Text* label = priceLabel.get())
        label->SetText(
            CV::Velk::Economy::MoneyFormatter::FormatMoney(static_cast<int32_t>(incrementalData->CurrentPrice())));
    SetLevel();
    return *this;
}

void IncrementalCard::SetCover(bool on) {
    if (engine::GameObject* cover = disabledCard.get()) cover->SetActive(on);
}

bool IncrementalCard::IsCovered() const {
    const engine::GameObject* cover = disabledCard.get();
    return cover && cover->activeSelf();
}

bool IncrementalCard::CanBuy() const {
    // a level that would not raise the value is not for sale, whatever it costs
    return incrementalData->NextLevelRaisesValue() &&
           GameEconomy::HasPlayerEnoughMoney(static_cast<float>(incrementalData->CurrentPrice()));
}

void IncrementalCard::CheckForMoney() { SetCover(!CanBuy()); }

IncrementalCard& IncrementalCard::OnCurrency(std::function<void()> callback) {
    OnCurrencyPurchase = engine::Event<>();
    OnCurrencyPurchase.Add(std::move(callback), this);
    return *this;
}

void IncrementalCard::OnDisabledCardClicked() {
    // A shake still running is completed first, so quick clicks do not start the next one from a
    // tilted pose.
    engine::Tweens::Complete(transform(), false);
    engine::TweenShakeRotation(transform(), 0.2f, 20.f, 6, 10.f, true);
    feedback::HapticManager::Haptic(CV::Velk::Haptic::HapticType::HeavyImpact);
}

void IncrementalCard::PlaySuccess() {
    engine::Tweens::Complete(transform(), false);
    engine::TweenShakeRotation(transform(), 0.25f, 10.f, 3, 90.f, true);
    // Two yoyo loops of 0.2 s: down to 0.8 and back again, 0.4 s in all.
    engine::TweenScale(transform(), 0.8f, 0.2f).SetLoops(2, engine::LoopType::Yoyo).SetEase(engine::Ease::Linear);
    feedback::HapticManager::Haptic(CV::Velk::Haptic::HapticType::MediumImpact);
}

void IncrementalCard::CurrencyPurchase() {
    if (IsCovered()) {
        OnDisabledCardClicked();
        return;
    }
    if (!CanBuy()) { // no cover on this card: the rule still holds
        OnDisabledCardClicked();
        return;
    }
    // Read before the index moves: CurrentPrice follows the stored level, so a later read would
    // give the next level's price.
    const float price = static_cast<float>(incrementalData->CurrentPrice());
    {
        // The money and the level bought are stored together, as the level's prize is: a process
        // that ends between them must not leave the money spent and the upgrade not had.
        engine::KeyValueStore::Transaction buying(engine::Prefs::Current());
        auto ui = CV::Velk::UI::UIManager::Instance();
        CV::Velk::UI::Currency::CurrencyUI* money = ui ? ui->CurrencyUI() : nullptr;
        if (money)
            money->SpendMoney(price, true);
        else
            GameEconomy::AdjustPlayerMoney(-price);
        incrementalData->SetCurrentIndex(incrementalData->CurrentIndex() + 1);
    }
    // Runs once the transaction's block has ended; the event comes last, so its listeners meet the
    // new level and a redrawn card.
    UpdateCardData();
    PlaySuccess();
    OnCurrencyPurchase.Invoke();
}

void IncrementalCard::SetLevel() {
    if (engine::Text* label = levelLabel.get())
        label->SetText("Lv." + std::to_string(incrementalData->CurrentIndex() + 1));
}

// MaxLevel is the number of values: with six of them the card is maxed from index 5, labelled
// Lv.6.
void IncrementalFiniteCard::SetLevel() {
    IncrementalCard::SetLevel();
    // at the table's last value: the level after it would give nothing more
    ToggleMax(incrementalData->CurrentIndex() >= incrementalData->MaxLevel() - 1);
}

void IncrementalFiniteCard::CheckForMoney() { SetCover(!CanBuy() || _maxedOut); }

void IncrementalFiniteCard::ToggleMax(bool value) {
    for (auto& h : closeOnMax)
        if (engine::GameObject* g = h.get()) g->SetActive(!value);
    // Set before CheckForMoney, which reads it; this check also corrects the one UpdateCardData
    // made with the old flag.
    _maxedOut = value;
    CheckForMoney();
    if (engine::GameObject* g = maxText.get()) g->SetActive(value);
}

// Does not call the base, so the level label is not written here. At index 2, bars 0 and 1 are on
// and the others up to the number of values are off; bars beyond that number are left alone. The
// size check comes first because the loop indexes the bars by value.
void IncrementalLevelBarCard::SetLevel() {
    if (levelBarObjects.size() < incrementalData->values.size()) {
        engine::Log::Error("Max level should be less or equal than total level bar objects!");
        return;
    }
    const int index = incrementalData->CurrentIndex();
    for (size_t i = 0; i < incrementalData->values.size(); ++i)
        if (engine::GameObject* g = levelBarObjects[i].get()) g->SetActive(static_cast<int>(i) < index);
    ToggleMax(index >= static_cast<int>(levelBarObjects.size()) - 1);
}

} // namespace CVVelk::Monetization
