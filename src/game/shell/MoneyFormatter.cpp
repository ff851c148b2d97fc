#include "game/shell/MoneyFormatter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/Format.h"

namespace CV::Velk::Economy {

namespace {

constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();

int32_t Saturated(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, kMaxInt)); }

// Decimal digits of the value's whole part as a 32-bit integer: a whole part beyond the 32-bit range
// counts as 2147483647 (ten digits), 0 has one digit, the sign does not count.
int32_t WholeDigits(double value) {
    const double whole = std::trunc(value);
    if (!(std::fabs(whole) < 2147483648.0)) return 10; // also NaN
    return MoneyFormatter::GetDigit(static_cast<int32_t>(whole), 0);
}

std::string Format(double money, int32_t passes, std::span<const char> suffixes, int32_t min) {
    if (suffixes.empty()) suffixes = MoneyFormatter::kDefaultSuffixes;
    const float divider = static_cast<float>(std::pow(10.0, static_cast<double>(min)));
    const int32_t last = static_cast<int32_t>(suffixes.size()) - 1;
    double value = money;
    for (int32_t i = 0; i < passes; ++i) {
        if (WholeDigits(value) <= min)
            return engine::FormatFixed2(value) + suffixes[static_cast<size_t>(std::min(i, last))];
        value /= static_cast<double>(divider);
    }
    return "Error";
}

} // namespace

std::string MoneyFormatter::FormatMoney(float money, std::span<const char> suffixes, int32_t min) {
    // A value beyond a number would need passes without end; it never reaches a short enough text.
    if (!std::isfinite(money)) return "Error";
    return Format(static_cast<double>(money), GetDigit(money, 0), suffixes, min);
}

std::string MoneyFormatter::FormatMoney(int32_t money, std::span<const char> suffixes, int32_t min) {
    return Format(static_cast<double>(money), GetDigit(money, 0), suffixes, min);
}

int32_t MoneyFormatter::GetDigit(float amount, int32_t count) {
    int64_t n = count;
    if (std::isfinite(amount)) {
        // each division is a single-precision one: the count depends on where the float runs out
        // (through the subnormals, about 45 divisions past the last digit for ordinary values)
        float a = amount;
        while (a != 0.f) {
            a = a / 10.f;
            ++n;
        }
    }
    const int32_t digits = Saturated(n);
    return digits == 0 ? 1 : digits;
}

int32_t MoneyFormatter::GetDigit(int32_t amount, int32_t count) {
    int64_t n = count;
    do {
        amount /= 10; // truncates toward zero, so negative amounts count the same digits
        ++n;
    } while (amount != 0);
    return Saturated(n);
}

} // namespace CV::Velk::Economy
