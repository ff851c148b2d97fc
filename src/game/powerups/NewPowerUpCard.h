#pragma once
// Teaching the power-ups in words: the card "New power-up!" that a level shows when it unlocks a
// power-up (what it does, and that the first use is on the house), and the level at which a locked
// power-up unlocks, which a tap on its locked button tells ("Unlocks at level 4").
//
// The card does not stop play: it stands over the top of the board, takes taps only on its button,
// and goes by itself after kShowSeconds.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "game/powerups/PowerUpType.h"

namespace Main::Scripts::UI::PowerUpUIs {

class NewPowerUpCard : public engine::Component {
public:
    static constexpr const char* kName = "NewPowerUpCard";
    static constexpr float kShowSeconds = 7.f;

    NewPowerUpCard() = default;
    NewPowerUpCard(const NewPowerUpCard& other) : engine::Component(other) {}

    /// Shows the card for a power-up just unlocked (built on first use in the scene).
    static void Show(PowerUpType type);
    /// The card's words for a power-up: its name and what it does.
    static std::string NameOf(PowerUpType type);
    static std::string WhatItDoes(PowerUpType type);
    /// The level number whose scene unlocks the power-up (tutorial levels first, then the game
    /// levels in order); none when no shipped level does.
    static std::optional<int32_t> UnlockLevel(PowerUpType type);
    /// "Unlocks at level N", or "Not unlocked yet" when no level unlocks it.
    static std::string LockedMessage(PowerUpType type);

    void Close();

protected:
    void Update() override;

private:
    float _shownFor = 0.f;
};

} // namespace Main::Scripts::UI::PowerUpUIs
