/*
 * Reads the system clock in whole 100 ns ticks and divides by 10,000 for fractional milliseconds:
 * 15,000 ticks give 1.5.
 */
#include "game/framework/TimeUtilities.h"

#include <chrono>
#include <cstdint>
#include <ratio>

namespace CV::Velk::Utilities {

double TimeUtilities::Timestamp() {
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;
    auto ticks = std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch());
    return static_cast<double>(ticks.count()) / 10'000.0;
}

} // namespace CV::Velk::Utilities
