#include "game/powerups/PowerUpMoney.h"

#include "game/progress/GameEconomy.h"
#include "game/shell/CurrencyUI.h"
#include "game/shell/UIManager.h"

namespace Main::Scripts::UI::PowerUpUIs {

float PowerUpMoney::PlayerMoney() { return CV::Velk::Economy::GameEconomy::PlayerMoney(); }

void PowerUpMoney::Spend(float price) {
    if (auto manager = CV::Velk::UI::UIManager::Instance())
        if (CV::Velk::UI::Currency::CurrencyUI* currency = manager->CurrencyUI()) {
            currency->SpendMoney(price, true);
            return;
        }
    // A scene without the money panel (test boards, QA scenes of the board alone).
    CV::Velk::Economy::GameEconomy::AdjustPlayerMoney(-price);
}

} // namespace Main::Scripts::UI::PowerUpUIs
