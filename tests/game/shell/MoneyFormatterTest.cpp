/*
 * Checks how money amounts are turned into short text such as 1.23K, and how the digits that steer
 * this are counted. FormatMoney divides an amount until its whole part has few enough digits,
 * moves one suffix on with each division and shows at most two decimals. GetDigit does the
 * counting, with an integer and a float form that treat zero and the start count differently. The
 * tables run both forms through zero, negatives, the ends of the range and, for floats, NaN and
 * infinity.
 */
#include "game/shell/MoneyFormatter.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {
using CV::Velk::Economy::MoneyFormatter;

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();

// The first suffix is a blank, hence the trailing space in "999 ". The digits are counted before
// rounding: 999999 becomes 999.999, whose whole part has three digits, so dividing stops and
// rounding then shows 1000K, not 1M.
TEST(MoneyFormatterTest, FloatsWithTheDefaults) {
    struct Case {
        float money;
        const char* text;
    } cases[] = {
        {0.f, "0 "},
        {999.f, "999 "},
        {1000.f, "1K"},
        {1234.f, "1.23K"},
        {1234.5f, "1.23K"},
        {999999.f, "1000K"}, // 999.999 shows two decimals at most
        {123456789.f, "123.46M"},
        {1500000.f, "1.5M"},
        {1e9f, "1B"},
        {2e12f, "2T"},
        {1e18f, "1000T"}, // past the last suffix it stays "T" (1e18 is 999999984306749440 as a float)
        {1e21f, "1T"},
        {3.4e38f, "340T"},
        {-2500.f, "-2.5K"},
        {-1234567.f, "-1.23M"},
        {-0.004f, "0 "}, // never "-0"
        {0.5f, "0.5 "},
        {0.001f, "0 "},
        {99.995f, "100 "},     // 99.9950027… rounds up
        {999.995f, "999.99 "}, // 999.9949951… as a float
        {kNan, "Error"},
        {kInf, "Error"},
        {-kInf, "Error"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MoneyFormatter::FormatMoney(c.money), c.text) << c.money;
}

// The smallest int32 has no positive counterpart in 32 bits, so its sign cannot simply be dropped
// in that type; the expected -2.15B is 2.147483648 billion rounded to two decimals.
TEST(MoneyFormatterTest, IntegersWithTheDefaults) {
    struct Case {
        int32_t money;
        const char* text;
    } cases[] = {
        {0, "0 "},         {999, "999 "},      {1000, "1K"},           {1234, "1.23K"},
        {999999, "1000K"}, {1500000, "1.5M"},  {123456789, "123.46M"}, {-2500, "-2.5K"},
        {-999, "-999 "},   {kIntMax, "2.15B"}, {kIntMin, "-2.15B"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MoneyFormatter::FormatMoney(c.money), c.text) << c.money;
}

TEST(MoneyFormatterTest, OtherDigitCountsAndSuffixes) {
    // With two suffixes, 1234567 is divided twice by 1000 and would need a third one; the index
    // stops at the last, giving 1.23b.
    const std::vector<char> two{'a', 'b'};
    struct Case {
        const char* name;
        // Filled while the table is built, so each FormatMoney call runs before the loop starts
        // and the loop only compares.
        std::string text;
        const char* expected;
    } cases[] = {
        // min 0: no whole part has 0 digits, so the passes run out
        {"int, min 0", MoneyFormatter::FormatMoney(5, {}, 0), "Error"},
        {"int 0, min 0", MoneyFormatter::FormatMoney(0, {}, 0), "Error"},
        {"float, min 0", MoneyFormatter::FormatMoney(5.f, {}, 0), "Error"},
        {"negative min", MoneyFormatter::FormatMoney(5, {}, -1), "Error"},
        // min 1 divides by 10 each pass: four passes for 1234, suffix index 3
        {"int, min 1", MoneyFormatter::FormatMoney(1234, {}, 1), "1.23B"},
        {"float, min 1", MoneyFormatter::FormatMoney(12.f, {}, 1), "1.2K"},
        {"min 10 keeps ten digits", MoneyFormatter::FormatMoney(1e9f, {}, 10), "1000000000 "},
        {"two suffixes, the last one stays", MoneyFormatter::FormatMoney(1234567, two, 3), "1.23b"},
        {"two suffixes, none divided", MoneyFormatter::FormatMoney(12, two, 3), "12a"},
        {"an empty list is the default", MoneyFormatter::FormatMoney(1500000, std::vector<char>{}, 3), "1.5M"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, c.expected) << c.name;
}

// The integer form returns the start count plus the decimal digits, without the sign: 123 from 2
// gives 5. Zero counts as one digit, so 0 from 4 gives 5.
TEST(MoneyFormatterTest, DigitCounts) {
    struct IntCase {
        int32_t amount, count, digits;
    } ints[] = {
        {0, 0, 1},        {7, 0, 1},   {10, 0, 2}, {-999, 0, 3},          {1234, 0, 4}, {kIntMax, 0, 10},
        {kIntMin, 0, 10}, {123, 2, 5}, {0, 4, 5},  {5, kIntMax, kIntMax}, // the count saturates
    };
    for (const IntCase& c : ints)
        EXPECT_EQ(MoneyFormatter::GetDigit(c.amount, c.count), c.digits) << c.amount << " from " << c.count;

    // a float runs through the subnormals before it is exactly 0
    struct FloatCase {
        // The float form counts divisions by ten until the value is 0, so 1 from 0 takes 46 and
        // from 2 gives 48. Zero, NaN and infinity add nothing to a start count above 0, but the
        // result is at least 1.
        float amount;
        int32_t count, divisions;
    } floats[] = {
        {0.f, 0, 1},    {0.f, 4, 4},    {1.f, 0, 46},     {-1.f, 0, 46}, {1.f, 2, 48},
        {999.f, 0, 49}, {1e-45f, 0, 1}, {3.4e38f, 0, 84}, {kNan, 0, 1},  {kInf, 3, 3},
    };
    for (const FloatCase& c : floats)
        EXPECT_EQ(MoneyFormatter::GetDigit(c.amount, c.count), c.divisions) << c.amount << " from " << c.count;
}

} // namespace
