#include "engine/base/Format.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace engine {
namespace {

const char* NonFiniteText(double value) {
    if (std::isnan(value)) return "NaN";
    return value < 0 ? "-Infinity" : "Infinity";
}

// "0.###…" with up to `decimals` decimals, after first rounding to `significant` digits.
// Works on the decimal digit string so that halves are decided on the rounded digits, not on the
// binary value (1.005 is 1.00499999999999989… in binary but 1.00500000000000 at 15 digits).
std::string FormatOptionalDecimals(double value, int significant, int decimals) {
    if (!std::isfinite(value)) return NonFiniteText(value);
    if (value == 0.0) return "0";

    // "d.ddde±x", rounded correctly from the exact binary value; to_chars ignores the locale.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific,
                                significant - 1);
    std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    std::size_t e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e))
        if (c != '.') digits += c;
    std::string_view exponentText = text.substr(e + 1);
    if (!exponentText.empty() && exponentText.front() == '+') exponentText.remove_prefix(1);
    int exponent = 0;
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
    // The value is 0.<digits> × 10^(intCount).
    int intCount = exponent + 1;

    int keep = intCount + decimals;
    if (keep < 0) return "0";
    if (keep < static_cast<int>(digits.size())) {
        bool roundUp = digits[static_cast<std::size_t>(keep)] >= '5';
        digits.resize(static_cast<std::size_t>(keep));
        if (roundUp) {
            int i = keep - 1;
            for (; i >= 0; --i) {
                if (digits[static_cast<std::size_t>(i)] == '9') {
                    digits[static_cast<std::size_t>(i)] = '0';
                } else {
                    ++digits[static_cast<std::size_t>(i)];
                    break;
                }
            }
            if (i < 0) {
                // Carried past the first digit (9.995 → 10, or 0.005 → 0.01 with nothing kept).
                digits.insert(digits.begin(), '1');
                ++intCount;
            }
        }
    }

    std::string intPart;
    std::string fracPart;
    if (intCount <= 0) {
        intPart = "0";
        fracPart = std::string(static_cast<std::size_t>(-intCount), '0') + digits;
    } else {
        auto count = static_cast<std::size_t>(intCount);
        intPart = digits.substr(0, count);
        if (intPart.size() < count) intPart.append(count - intPart.size(), '0');
        if (digits.size() > count) fracPart = digits.substr(count);
    }
    while (!fracPart.empty() && fracPart.back() == '0')
        fracPart.pop_back();

    bool isZero = fracPart.empty() && intPart.find_first_not_of('0') == std::string::npos;
    if (isZero) return "0";
    std::string out;
    if (value < 0) out += '-';
    out += intPart;
    if (!fracPart.empty()) {
        out += '.';
        out += fracPart;
    }
    return out;
}

// The general form of printf ("%.15G") has the thresholds and the exponent form wanted here:
// exponent form when the decimal exponent is below −4 or at least the digit count, at least two
// exponent digits ("1E-05", "1E+15"), no trailing zeros.
std::string FormatGeneralDigits(double value, int significant) {
    if (!std::isfinite(value)) return NonFiniteText(value);
    if (value == 0.0) return "0"; // also −0.0
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, significant);
    std::string out(buffer, static_cast<std::size_t>(result.ptr - buffer));
    for (char& c : out)
        if (c == 'e') c = 'E';
    return out;
}

} // namespace

std::string FormatFixed2(double value) { return FormatOptionalDecimals(value, 15, 2); }
std::string FormatFixed2(float value) { return FormatOptionalDecimals(static_cast<double>(value), 7, 2); }

std::string FormatGeneral(double value) { return FormatGeneralDigits(value, 15); }
std::string FormatGeneral(float value) { return FormatGeneralDigits(static_cast<double>(value), 7); }

} // namespace engine
