/*
 * OnEnable fixes the prize and its label for this showing; Update then waits for the fade and
 * starts the money icons once.
 */
#include "game/shell/SuccessPrize.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "game/board/Level.h"
#include "game/shell/CurrencyUI.h"
#include "game/shell/MoneyFormatter.h"
#include "game/shell/MoneyIconGroup.h"
#include "game/shell/ResultScreenFade.h"
#include "game/shell/UIManager.h"

namespace shell {

void SuccessPrize::OnEnable() {
    // Reset at each enabling, so a screen shown again sends its coins again.
    _sent = false;
    const auto* level = engine::FindObjectOfType<Main::Scripts::Managers::Level>();
    // With no level in the scene the prize is 0, which hides the row and keeps Update idle.
    _prize = level ? level->CashPrize() : 0;
    if (engine::GameObject* r = row.get()) r->SetActive(_prize > 0);
    if (engine::Text* text = amountText.get()) {
        std::string amount = CV::Velk::Economy::MoneyFormatter::FormatMoney(_prize);
        while (!amount.empty() && amount.back() == ' ')
            amount.pop_back(); // the blank suffix of small amounts
        text->SetText("+" + amount);
    }
}

void SuccessPrize::Update() {
    if (_sent || _prize <= 0) return;
    const auto* fade = GetComponent<ResultScreenFade>();
    // A screen without a fade component does not wait.
    if (fade && !fade->shown()) return;
    // Set before the lookups below, so a missing money panel is not searched for every frame.
    _sent = true;
    auto ui = CV::Velk::UI::UIManager::Instance();
    const auto* currency = ui ? ui->CurrencyUI() : nullptr;
    if (auto* group = currency ? currency->moneyIconGroup.get() : nullptr) group->Init();
}

} // namespace shell
