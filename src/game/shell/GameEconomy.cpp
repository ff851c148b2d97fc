/*
 * Keeps the player's money as one float in the preferences, read afresh on every call.
 */
#include "game/shell/GameEconomy.h"

#include <algorithm>

#include "engine/KeyValueStore.h"

namespace CV::Velk::Economy {

float GameEconomy::PlayerMoney() { return engine::Prefs::GetFloat(kPlayerMoney, 0.f); }

void GameEconomy::AdjustPlayerMoney(float amount) {
    // Stops at zero: 30 with -50 stores 0. Listeners run after the store.
    engine::Prefs::SetFloat(kPlayerMoney, std::max(0.f, PlayerMoney() + amount));
    OnPlayerMoneyUpdate.Invoke();
}

bool GameEconomy::HasPlayerEnoughMoney(float amount) { return amount <= PlayerMoney(); }

} // namespace CV::Velk::Economy
