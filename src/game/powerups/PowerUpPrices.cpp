/*
 * Copies the three prices from the remote record into process-wide values on Awake, from where
 * GetPrice serves them without needing an instance. A price read before Awake is therefore 0, or
 * what an earlier instance left behind.
 */
#include "game/powerups/PowerUpPrices.h"

#include "engine/base/Log.h"

namespace Main::Scripts::UI::PowerUpUIs {

int32_t PowerUpPrices::GetPrice(PowerUpType powerUpType) {
    switch (CheckedPowerUpType(powerUpType)) {
    case PowerUpType::Hammer: return HammerPrice;
    case PowerUpType::Refresh: return RefreshPrice;
    case PowerUpType::MoveSwap: return MoveSwapPrice;
    }
    return 0;
}

void PowerUpPrices::ResetPrices() {
    HammerPrice = 0;
    RefreshPrice = 0;
    MoveSwapPrice = 0;
}

const Remotes::PowerUpRemotes::PowerUpsRemote* PowerUpPrices::PowerUpRemote() const {
    return powerUpsRemoteSo ? &powerUpsRemoteSo->RemoteInfo() : nullptr;
}

void PowerUpPrices::Awake() {
    const Remotes::PowerUpRemotes::PowerUpsRemote* record = PowerUpRemote();
    if (!record) {
        // Leaving early keeps the earlier prices, so a missing asset doesn't make the power-ups
        // free after a good load.
        engine::Log::Error("PowerUpPrices: no PowerUpsRemote asset; the prices stay as they were");
        return;
    }
    HammerPrice = record->HammerPrice;
    RefreshPrice = record->RefreshPrice;
    MoveSwapPrice = record->MoveOrSwapPrice;
}

} // namespace Main::Scripts::UI::PowerUpUIs
