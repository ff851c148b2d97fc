#pragma once
// Upgrade cards bought with in-game money, level by level. A card covers itself with its disabled
// cover while the player cannot afford the next level, or when the next level would not raise what
// the card sells; a click on the cover shakes the card. Every purchase raises the value.
#include <memory>
#include <vector>

#include "engine/base/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UI.h"
#include "game/monetization/IncrementalData.h"

namespace CVVelk::Monetization {

class IncrementalCard : public engine::Component {
public:
    IncrementalCard() = default;
    IncrementalCard(const IncrementalCard& other) = default;

    engine::Handle<engine::Button> currencyButton;
    engine::Handle<engine::Text> priceLabel;
    engine::Handle<engine::Text> levelLabel;
    engine::Handle<engine::GameObject> disabledCard;
    std::shared_ptr<IncrementalData> incrementalData = std::make_shared<IncrementalData>();

    /// Raised after every purchase.
    engine::Event<> OnCurrencyPurchase;

    /// Price label, cover and level shown again; returns the card.
    IncrementalCard& UpdateCardData();
    /// The cover is on exactly when the next level cannot be bought: the player cannot afford the
    /// price, or it would not raise the value.
    virtual void CheckForMoney();
    /// Replaces the purchase event's listeners by `callback`.
    virtual IncrementalCard& OnCurrency(std::function<void()> callback);
    /// The failure shake and a heavy haptic.
    virtual void OnDisabledCardClicked();
    /// Buys the next level when the cover is off: spends the price through the money panel, stores
    /// the level, shows the card again, plays the success animation, raises OnCurrencyPurchase.
    virtual void CurrencyPurchase();
    /// "Lv." followed by the level number (index + 1).
    virtual void SetLevel();

    bool IsCovered() const;
    /// The next level raises the value and the player can pay for it.
    bool CanBuy() const;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void SetCover(bool on);
    void PlaySuccess();
};

class IncrementalFiniteCard : public IncrementalCard {
public:
    IncrementalFiniteCard() = default;
    IncrementalFiniteCard(const IncrementalFiniteCard& other) = default;

    /// Hidden once the upgrade is at its maximum.
    std::vector<engine::Handle<engine::GameObject>> closeOnMax;
    /// Shown at the maximum.
    engine::Handle<engine::GameObject> maxText;

    /// The base label; maxed out at the table's last value (CurrentIndex = MaxLevel - 1), since a
    /// level beyond the table would not raise it.
    void SetLevel() override;
    /// Covered when the next level cannot be bought or the card is maxed out.
    void CheckForMoney() override;
    virtual void ToggleMax(bool value);
    bool MaxedOut() const { return _maxedOut; }

protected:
    bool _maxedOut = false;
};

class IncrementalLevelBarCard final : public IncrementalFiniteCard {
public:
    IncrementalLevelBarCard() = default;
    IncrementalLevelBarCard(const IncrementalLevelBarCard& other) = default;

    /// One bar segment per level.
    std::vector<engine::Handle<engine::GameObject>> levelBarObjects;

    /// Bars below the level shown; maxed one level before the last bar. Fewer bars than levels is an
    /// error that leaves bars and max state as they were.
    void SetLevel() override;
};

} // namespace CVVelk::Monetization
