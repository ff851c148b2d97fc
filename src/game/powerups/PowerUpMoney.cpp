#include "game/powerups/PowerUpMoney.h"

#include "game/shell/GameEconomy.h"

namespace Main::Scripts::UI::PowerUpUIs {

float PowerUpMoney::PlayerMoney() { return CV::Velk::Economy::GameEconomy::PlayerMoney(); }

void PowerUpMoney::Spend(float price) { CV::Velk::Economy::GameEconomy::AdjustPlayerMoney(-price); }

} // namespace Main::Scripts::UI::PowerUpUIs
