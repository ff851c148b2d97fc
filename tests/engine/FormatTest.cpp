/*
 * Checks FormatFixed2, FormatGeneral and FormatBool against tables of exact output text. Double
 * values are judged at 15 significant digits and float values at 7, so a number can print
 * differently depending on the type it is passed as. Each table loop streams the input into the
 * failure message, which identifies the row that broke.
 */
#include "engine/base/Format.h"

#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace engine {
namespace {

struct DoubleCase {
    double in;
    const char* out;
};

struct FloatCase {
    float in;
    const char* out;
};

TEST(FormatTest, FixedTwoDecimalsOfDouble) {
    // A value that rounds to zero loses its sign, and trailing zeros are dropped: 9.995 becomes
    // 10.00 and prints as 10.
    const DoubleCase cases[] = {
        // Halves are decided at 15 digits, so binary values just below a half still round up.
        {1.005, "1.01"},
        {2.675, "2.68"},
        {0.125, "0.13"},
        {-0.125, "-0.13"},
        {1.0, "1"},
        {99.995, "100"},
        {-0.004, "0"},
        {-0.0, "0"},
        {0.0, "0"},
        {0.005, "0.01"},
        {0.0049, "0"},
        {9.995, "10"},
        {0.1, "0.1"},
        {1234.5, "1234.5"},
        {-7.25, "-7.25"},
        {12.3456, "12.35"},
        {1e20, "100000000000000000000"},
        {123456789.987654321, "123456789.99"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (const DoubleCase& c : cases)
        EXPECT_EQ(FormatFixed2(c.in), c.out) << c.in;
}

TEST(FormatTest, FixedTwoDecimalsOfFloatKeepsSevenDigits) {
    // 2.675f is 2.67499995…: at 15 digits it rounds down, at 7 digits it is a half and rounds up.
    EXPECT_EQ(FormatFixed2(static_cast<double>(2.675f)), "2.67");
    // Passing the float itself picks the seven-digit rounding. 16777216 has eight digits, so it
    // becomes 1.677722E7 and prints as 16777220, still without an exponent.
    const FloatCase cases[] = {
        {2.675f, "2.68"}, {1.005f, "1.01"}, {0.125f, "0.13"},     {0.1f, "0.1"},
        {-0.004f, "0"},   {1.0f, "1"},      {3.3333333f, "3.33"}, {16777216.0f, "16777220"},
    };
    for (const FloatCase& c : cases)
        EXPECT_EQ(FormatFixed2(c.in), c.out) << c.in;
}

TEST(FormatTest, GeneralOfDouble) {
    // Plain notation holds down to 1e-4 and up to 15 integer digits; 1e-5 and 1e15 fall just
    // outside and switch to an exponent of at least two digits.
    const DoubleCase cases[] = {
        {2.5, "2.5"},
        {0.1, "0.1"},
        {1.0 / 3.0, "0.333333333333333"},
        {0.1 + 0.2, "0.3"},
        {1e-5, "1E-05"},
        {1.5e-7, "1.5E-07"},
        {1e-4, "0.0001"},
        {1e15, "1E+15"},
        {1e14, "100000000000000"},
        {123456789012345.0, "123456789012345"},
        {1e100, "1E+100"},
        {-2.25, "-2.25"},
        {-0.0, "0"},
        {100.0, "100"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
    };
    for (const DoubleCase& c : cases)
        EXPECT_EQ(FormatGeneral(c.in), c.out) << c.in;
}

TEST(FormatTest, GeneralOfFloat) {
    // The upper switch follows the seven digits of a float: 1234567 stays plain, while 1e7 needs
    // eight and becomes 1E+07.
    const FloatCase cases[] = {
        {0.1f, "0.1"},    {1.0f / 3.0f, "0.3333333"}, {2.5f, "2.5"},
        {1e7f, "1E+07"},  {1234567.0f, "1234567"},    {-0.0f, "0"},
        {1e-5f, "1E-05"}, {0.0001f, "0.0001"},        {-std::numeric_limits<float>::infinity(), "-Infinity"},
    };
    for (const FloatCase& c : cases)
        EXPECT_EQ(FormatGeneral(c.in), c.out) << c.in;
}

TEST(FormatTest, Booleans) {
    EXPECT_STREQ(FormatBool(true), "True");
    EXPECT_STREQ(FormatBool(false), "False");
}

} // namespace
} // namespace engine
