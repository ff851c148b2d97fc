#pragma once
// The one money text of the game: a number with at most two decimals and a suffix for thousands,
// millions, billions and trillions ("0 ", "999 ", "1K", "1.23K", "1.5M", "2T").
#include <cstdint>
#include <span>
#include <string>

namespace CV::Velk::Economy {

class MoneyFormatter {
public:
    /// The suffixes used when none are given: a blank, then K, M, B, T.
    static constexpr char kDefaultSuffixes[] = {' ', 'K', 'M', 'B', 'T'};

    /// Divides `money` by 10^min (a single-precision divider, each division in double precision) until
    /// its whole part has at most `min` digits, then writes it as "{0:0.##}" followed by the suffix of
    /// the number of divisions (the last suffix for every division beyond it). Gives "Error" when that
    /// takes more passes than the digit count of `money` (GetDigit), e.g. with `min` 0. An empty
    /// `suffixes` means the default ones.
    static std::string FormatMoney(float money, std::span<const char> suffixes = {}, int32_t min = 3);
    static std::string FormatMoney(int32_t money, std::span<const char> suffixes = {}, int32_t min = 3);

    /// `count` plus the divisions by 10 (in single precision) it takes `amount` to become exactly 0;
    /// 1 when that leaves 0. A value that is not finite never becomes 0 and counts no division.
    static int32_t GetDigit(float amount, int32_t count);
    /// `count` plus the decimal digits of `amount` (0 has one; the sign does not count).
    static int32_t GetDigit(int32_t amount, int32_t count);
};

} // namespace CV::Velk::Economy
