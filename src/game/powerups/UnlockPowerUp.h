#pragma once
// Unlocks a power-up in the level scene that holds it: on its start, a power-up not yet unlocked is
// unlocked with one free use, and the scene's button of that type shows it. Once unlocked, nothing
// changes on later loads. The level at which a power-up unlocks is the level whose scene holds it.
#include "engine/scene/Component.h"
#include "game/powerups/PowerUpType.h"

namespace Main::Scripts::GamePlay {

class UnlockPowerUp : public engine::Component {
public:
    UnlockPowerUp() = default;
    explicit UnlockPowerUp(UI::PowerUpUIs::PowerUpType type) : powerUpType(type) {}

    UI::PowerUpUIs::PowerUpType powerUpType = UI::PowerUpUIs::PowerUpType::Hammer;

protected:
    /// A type outside the enumeration throws std::out_of_range naming "powerUpType".
    void Start() override;
};

} // namespace Main::Scripts::GamePlay
