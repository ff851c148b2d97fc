#pragma once
// The three power-ups. The value indexes their stored counts, unlock flags and prices.
#include <cstdint>
#include <optional>
#include <string_view>

namespace Main::Scripts::UI::PowerUpUIs {

enum class PowerUpType : int32_t {
    Hammer = 0,
    Refresh = 1,
    MoveSwap = 2,
};

inline constexpr PowerUpType kAllPowerUpTypes[] = {PowerUpType::Hammer, PowerUpType::Refresh, PowerUpType::MoveSwap};

/// The type itself; a value outside the enumeration throws std::out_of_range naming "powerUpType".
PowerUpType CheckedPowerUpType(PowerUpType powerUpType);
/// "Hammer", "Refresh" or "MoveSwap"; a value outside the enumeration throws std::out_of_range
/// naming "powerUpType".
std::string_view ToString(PowerUpType powerUpType);
/// The type of "Hammer", "Refresh" or "MoveSwap"; nothing for any other name.
std::optional<PowerUpType> ParsePowerUpType(std::string_view name);

} // namespace Main::Scripts::UI::PowerUpUIs
