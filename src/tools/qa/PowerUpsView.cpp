/*
 * Joins the stored power-up state with the buttons found in the scene, matching them by power-up
 * type, into one JSON object whose keys keep the order in which they are written.
 */
#include "tools/qa/PowerUpsView.h"

#include <string>

#include "engine/scene/Scene.h"
#include "game/powerups/PowerUpPrefs.h"
#include "game/powerups/PowerUpPrices.h"
#include "game/powerups/PowerUpUI.h"

namespace Main::Scripts::QA {

using UI::PowerUpUIs::PowerUpPrefs;
using UI::PowerUpUIs::PowerUpPrices;
using UI::PowerUpUIs::PowerUpType;
using UI::PowerUpUIs::PowerUpUI;

nlohmann::ordered_json PowerUpsJson() {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    const std::vector<PowerUpUI*> buttons = engine::FindObjectsOfType<PowerUpUI>();
    for (PowerUpType type : {PowerUpType::Hammer, PowerUpType::Refresh, PowerUpType::MoveSwap}) {
        nlohmann::ordered_json p;
        p["unlocked"] = PowerUpPrefs::GetPowerUpUnlocked(type);
        p["count"] = PowerUpPrefs::GetPowerUpCount(type);
        p["look"] = nullptr;
        // The first button of the type decides the look. Without one the null written above stays,
        // so "look" is present either way and keeps its place before "price".
        for (const PowerUpUI* b : buttons)
            if (b->PowerUpType() == type) {
                p["look"] = std::string(ToString(b->Look()));
                break;
            }
        p["price"] = PowerUpPrices::GetPrice(type);
        out[std::string(ToString(type))] = std::move(p);
    }
    return out;
}

} // namespace Main::Scripts::QA
