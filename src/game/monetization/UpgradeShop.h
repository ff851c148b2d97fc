#pragma once
// A small upgrade shop: one finite upgrade card ("Coin bonus", six levels) on its own overlay,
// bought with in-game money. Closed until Open.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "game/monetization/IncrementalCard.h"

namespace CVVelk::Monetization {

class UpgradeShop final : public engine::Component {
public:
    UpgradeShop() = default;
    UpgradeShop(const UpgradeShop& other) = default;

    engine::Handle<engine::GameObject> panel;
    engine::Handle<IncrementalFiniteCard> card;
    engine::Handle<engine::Button> closeButton;

    /// The coin-bonus upgrade's numbers.
    static IncrementalData CoinBonusData();
    static UpgradeShop& Create();
    void Open();
    void Close();
    bool IsOpen() const;

protected:
    void Awake() override;
};

} // namespace CVVelk::Monetization
