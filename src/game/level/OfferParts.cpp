// The level scene's offers part: the rewarded offer of a power-up the player cannot pay for, the
// settings panel's "UPGRADES" button that opens the upgrade shop, and the coin-bonus upgrade's
// share of the level prize. The prompt and the shop are built the first time they are needed.
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/UI.h"
#include "game/board/LevelPrizeBonus.h"
#include "game/level/LevelScene.h"
#include "game/monetization/PowerUpOffer.h"
#include "game/monetization/UpgradeShop.h"
#include "game/shell/SettingsUI.h"
#include "game/shell/ShellLook.h"

namespace Main::Scripts::Board::LevelParts {

void Offers(const LevelSceneInput&, const LevelSceneSettings& settings, LevelSceneParts& parts) {
    using CVVelk::Monetization::PowerUpOffer;
    using CVVelk::Monetization::UpgradeShop;
    namespace look = shell::look;

    engine::GameObject::Create(PowerUpOffer::kName).AddComponent<PowerUpOffer>();
    LevelPrizeBonus::source = &UpgradeShop::CoinBonus;

    CV::Velk::UI::SettingsUI* panel = parts.settingsUI.get();
    engine::Transform* card = panel ? panel->transform().Find("Card") : nullptr;
    if (!card) return; // a scene without the settings panel has no way to the shop
    // in the gap between the last switch row (whose name may take two lines) and the map button
    engine::GameObject& go = look::Element(UpgradeShop::kOpenButtonName, card, {0.5f, 0.f}, {0.5f, 0.f},
                                           {0.5f, 0.f}, {300.f, 64.f}, {0.f, 128.f});
    engine::Button& button = look::TextButton(go, "UPGRADES", 26, settings.panelLook.orange,
                                              settings.panelLook.buttonRadius, settings.panelLook.white);
    button.onClick.Add([] { UpgradeShop::Show(); }, &button);
}

} // namespace Main::Scripts::Board::LevelParts
