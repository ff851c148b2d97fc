#include "game/progress/GameEconomy.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/base/Log.h"
#include "engine/io/KeyValueStore.h"

namespace CV::Velk::Economy {

float GameEconomy::PlayerMoney() {
    const float stored = engine::Prefs::GetFloat(kPlayerMoney, 0.f);
    // No change made here leaves the money negative or beyond a number; such a value was put in the
    // store from outside and counts as nothing, so the next prize is added to 0 and kept.
    if (std::isfinite(stored) && stored >= 0.f) return stored;
    engine::Log::Error(fmt::format("GameEconomy: the stored money ({}) is not a valid amount; it counts as 0", stored));
    return 0.f;
}

void GameEconomy::AdjustPlayerMoney(float amount) {
    if (!std::isfinite(amount)) {
        engine::Log::Error(fmt::format("GameEconomy: a change of money by {} is not a number; nothing changes", amount));
        return;
    }
    float money = std::max(0.f, PlayerMoney() + amount);
    if (!std::isfinite(money)) {
        engine::Log::Error("GameEconomy: the money is beyond what can be stored; it stays at the largest amount");
        money = std::numeric_limits<float>::max();
    }
    engine::Prefs::SetFloat(kPlayerMoney, money);
    OnPlayerMoneyStored->Invoke(amount, money);
    OnPlayerMoneyUpdate->Invoke();
}

bool GameEconomy::HasPlayerEnoughMoney(float amount) { return amount <= PlayerMoney(); }

} // namespace CV::Velk::Economy
