#pragma once
// A small upgrade shop: one finite upgrade card ("Coin bonus", six levels) on its own overlay,
// bought with in-game money. Closed until Open. The coin bonus is paid on top of every won level's
// prize (LevelPrizeBonus): +0 at the first level, +5, +10 ... +25 at the last.
#include <cstdint>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UI.h"
#include "game/monetization/IncrementalCard.h"

namespace CVVelk::Monetization {

class UpgradeShop final : public engine::Component {
public:
    UpgradeShop() = default;
    UpgradeShop(const UpgradeShop& other) = default;

    engine::Handle<engine::GameObject> panel;
    engine::Handle<IncrementalFiniteCard> card;
    engine::Handle<engine::Button> closeButton;

    /// The settings panel's button that opens the shop.
    static constexpr const char* kOpenButtonName = "UpgradesButton";

    engine::Handle<engine::Text> bonusLabel;

    /// The coin-bonus upgrade's numbers.
    static IncrementalData CoinBonusData();
    /// The coin bonus at the stored upgrade level: money a won level pays on top of its prize.
    static int32_t CoinBonus();
    static UpgradeShop& Create();
    /// Opens the scene's shop, made the first time.
    static UpgradeShop& Show();
    void Open();
    void Close();
    bool IsOpen() const;

protected:
    void Awake() override;

private:
    void ShowBonus();
};

} // namespace CVVelk::Monetization
