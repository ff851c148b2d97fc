/*
 * Guards and names the power-up types: CheckedPowerUpType is the gate that ToString passes
 * through, and ParsePowerUpType inverts ToString by trying the known types.
 */
#include "game/powerups/PowerUpType.h"

#include <stdexcept>
#include <string>

namespace Main::Scripts::UI::PowerUpUIs {

PowerUpType CheckedPowerUpType(PowerUpType powerUpType) {
    switch (powerUpType) {
    case PowerUpType::Hammer:
    case PowerUpType::Refresh:
    case PowerUpType::MoveSwap: return powerUpType;
    }
    // Reached only by a value cast from a number outside the enumeration, such as 3.
    throw std::out_of_range("powerUpType: " + std::to_string(static_cast<int32_t>(powerUpType)) +
                            " is not a power-up type (Hammer 0, Refresh 1, MoveSwap 2)");
}

std::string_view ToString(PowerUpType powerUpType) {
    switch (CheckedPowerUpType(powerUpType)) {
    case PowerUpType::Hammer: return "Hammer";
    case PowerUpType::Refresh: return "Refresh";
    case PowerUpType::MoveSwap: return "MoveSwap";
    }
    return {};
}

// The match is exact and case-sensitive: "Hammer" is found, "hammer" gives nullopt rather than an
// exception.
std::optional<PowerUpType> ParsePowerUpType(std::string_view name) {
    for (PowerUpType type : kAllPowerUpTypes)
        if (ToString(type) == name) return type;
    return std::nullopt;
}

} // namespace Main::Scripts::UI::PowerUpUIs
