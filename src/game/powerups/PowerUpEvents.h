#pragma once
// What the power-up buttons do, as a stream of plain values for observers outside the game (the QA
// scenario runner, recordings) and for the power-ups' looks. No rule listens, so a listener never
// changes play.
#include <string>

#include "engine/EngineLocal.h"
#include "engine/base/Event.h"
#include "game/powerups/PowerUpType.h"

namespace Main::Scripts::UI::PowerUpUIs {

struct PowerUpEvents {
    /// A button changed or acted: "activated", "deactivated", "bought" (a use paid with money),
    /// "refused" (locked, or not enough money), "used" (the power-up acted on the board or tray) or
    /// "rewarded" (a free use paid by a rewarded video).
    static inline engine::EngineLocal<engine::Event<PowerUpType, const std::string&>> Action;

    static void ClearAll() { Action->Clear(); }
};


} // namespace Main::Scripts::UI::PowerUpUIs
