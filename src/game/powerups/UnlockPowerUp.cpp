#include "game/powerups/UnlockPowerUp.h"

#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "game/powerups/HammerUI.h"
#include "game/powerups/MoveSwapUI.h"
#include "game/powerups/NewPowerUpCard.h"
#include "game/powerups/PowerUpPrefs.h"
#include "game/powerups/RefreshUI.h"

namespace Main::Scripts::GamePlay {

namespace {

using UI::PowerUpUIs::PowerUpType;
using UI::PowerUpUIs::PowerUpUI;

PowerUpUI* FirstButtonOf(PowerUpType type) {
    switch (type) {
    case PowerUpType::Hammer: return engine::FindObjectOfType<UI::PowerUpUIs::HammerUI>();
    case PowerUpType::Refresh: return engine::FindObjectOfType<UI::PowerUpUIs::RefreshUI>();
    case PowerUpType::MoveSwap: return engine::FindObjectOfType<UI::PowerUpUIs::MoveSwapUI>();
    }
    return nullptr;
}

} // namespace

void UnlockPowerUp::Start() {
    using UI::PowerUpUIs::PowerUpPrefs;
    const PowerUpType type = UI::PowerUpUIs::CheckedPowerUpType(powerUpType);
    if (PowerUpPrefs::GetPowerUpUnlocked(type)) return;
    PowerUpPrefs::SetPowerUpUnlocked(type);
    // The first use is free.
    PowerUpPrefs::IncreasePowerUpCount(type);
    engine::Log::Info(std::string("UnlockPowerUp: ") + std::string(UI::PowerUpUIs::ToString(type)) + " unlocked");
    if (PowerUpUI* button = FirstButtonOf(type)) {
        button->UpdateUI();
        // the player is told what it is and that the first use is free (only where its button is)
        UI::PowerUpUIs::NewPowerUpCard::Show(type);
    }
}

} // namespace Main::Scripts::GamePlay
