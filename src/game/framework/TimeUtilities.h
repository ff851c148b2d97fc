#pragma once

namespace CV::Velk::Utilities {

class TimeUtilities {
public:
    /// Milliseconds since 1970-01-01 00:00 UTC, with the fraction of the clock's 100 ns ticks.
    static double Timestamp();
};

} // namespace CV::Velk::Utilities
