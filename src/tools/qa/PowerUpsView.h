#pragma once
// The power-ups as a player sees them in a level scene: per power-up whether it is unlocked, the
// stored count, the look its button shows ("locked", "allSpent", "have", "active"; null without a
// button in the scene) and its price. Written as a snapshot's "powerUps" field.
#include <nlohmann/json.hpp>

namespace Main::Scripts::QA {

/// {"Hammer": {"unlocked", "count", "look", "price"}, "Refresh": …, "MoveSwap": …}
nlohmann::ordered_json PowerUpsJson();

} // namespace Main::Scripts::QA
