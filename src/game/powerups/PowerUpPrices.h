#pragma once
// The power-ups' prices in money units. A PowerUpPrices object in the level scene copies them from
// the PowerUpsRemote record (filled from remote configuration or its default JSON at start-up)
// into three process-wide values when it is created; they are 0 until then.
#include <cstdint>
#include <memory>

#include "engine/EngineLocal.h"
#include "engine/scene/Component.h"
#include "game/analytics/PowerUpsRemote.h"
#include "game/powerups/PowerUpType.h"

namespace Main::Scripts::UI::PowerUpUIs {

class PowerUpPrices : public engine::Component {
public:
    /// The asset whose record gives the prices (the game's asset unless set otherwise).
    std::shared_ptr<Remotes::PowerUpRemotes::PowerUpsRemoteSo> powerUpsRemoteSo =
        Remotes::PowerUpRemotes::PowerUpsRemoteSo::Asset();

    static inline engine::EngineLocal<int32_t> HammerPrice = 0;
    static inline engine::EngineLocal<int32_t> RefreshPrice = 0;
    static inline engine::EngineLocal<int32_t> MoveSwapPrice = 0;

    /// The process-wide price of that type; a type outside the enumeration throws
    /// std::out_of_range naming "powerUpType".
    static int32_t GetPrice(PowerUpType powerUpType);
    /// Back to 0 (a fresh process).
    static void ResetPrices();

protected:
    void Awake() override;

private:
    const Remotes::PowerUpRemotes::PowerUpsRemote* PowerUpRemote() const;
};


} // namespace Main::Scripts::UI::PowerUpUIs
