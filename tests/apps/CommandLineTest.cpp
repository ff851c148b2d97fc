/*
 * Pins down how command line texts become values and how refusals are worded. The Parse functions
 * return an empty optional for a text they do not accept, while the Check functions return an
 * empty string for a good text and a full sentence for a bad one. Most tests run a table of texts
 * through one function, so a new rule is usually a new row. The last test fixes the wording and
 * rounding of the autoplay summary.
 */
#include "CommandLine.h"

#include <optional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ringboard {
namespace {
using ::testing::HasSubstr;

// A text has to be used up completely: one optional sign, then digits only. Spaces at either end,
// a second sign or any other notation is refused, even for a whole value such as 1e3.
TEST(CommandLineTest, WholeNumbersAreDecimalTextsWithinTheSixtyFourBitRange) {
    struct Case {
        const char* text;
        std::optional<int64_t> value;
    };
    // The 64-bit limits are 2^63 - 1 = 9223372036854775807 and -2^63, and both are accepted. The
    // rows one step beyond each limit catch a parser that wraps or clamps.
    const Case cases[] = {
        {"0", 0},
        {"40", 40},
        {"+3", 3},
        {"-12", -12},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt}, // one above: refused, never wrapped
        {"99999999999999999999", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"1.5", std::nullopt},
        {"1e3", std::nullopt},
        {"0x10", std::nullopt},
        {" 4", std::nullopt},
        {"4 ", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"++1", std::nullopt},
        {"+-1", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const Case& c : cases) {
        // The trace adds the row's text to a failure message, since all rows share one
        // expectation.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseWholeNumber(c.text), c.value);
    }
}

TEST(CommandLineTest, NumbersAreFiniteDecimalTexts) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // 1e400 is written correctly but lies above the largest double, about 1.8e308, so it is
    // refused instead of becoming infinity. 1e-300 is small but representable, so it passes.
    // Hexadecimal floats and the words for NaN and infinity are refused, although strtod would
    // take them.
    const Case cases[] = {
        {"0.02", 0.02},
        {"5", 5.0},
        {"1e-3", 1e-3},
        {"+0.5", 0.5},
        {"-1", -1.0},
        {"1e-300", 1e-300},
        {"nan", std::nullopt},
        {"NaN", std::nullopt},
        {"inf", std::nullopt},
        {"-infinity", std::nullopt},
        {"1e400", std::nullopt},
        {"1/60", std::nullopt},
        {"0x1p-4", std::nullopt},
        {"", std::nullopt},
        {"0.5s", std::nullopt},
        {" 0.5", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseFiniteNumber(c.text), c.value);
    }
}

// Both limits belong to the range: 0.0001 and 1 pass, 0.00009 and 1.0001 do not.
TEST(CommandLineTest, AStepIsFromATenThousandthOfASecondToOneSecond) {
    for (const char* good : {"0.0001", "1", "0.0166667", "1e-2", "0.5"})
        EXPECT_EQ(CheckStep(good), "") << good;
    // The list mixes texts that are no number, such as 1/60, with numbers out of range, such as
    // 1e-300, which ParseFiniteNumber accepts. Both kinds get the same sentence.
    for (const char* bad : {"0", "-0.01", "0.00009", "1e-300", "1.0001", "2", "nan", "inf", "-inf", "1/60", "fast"}) {
        SCOPED_TRACE(bad);
        const std::string why = CheckStep(bad);
        EXPECT_THAT(why, HasSubstr("a number of seconds from 0.0001 to 1"));
        // The refused text is quoted back exactly as it was typed, not as a parsed number.
        EXPECT_THAT(why, HasSubstr(std::string("not '") + bad + "'"));
    }
}

// A single number N gives the pair {N, N}, so callers handle one form only. Reversed limits are
// refused, not swapped, and a limit may carry no sign: "+1..3" fails although ParseWholeNumber
// takes "+3".
TEST(CommandLineTest, LevelsAreOneNumberOrARangeOfLevelNumbers) {
    using Range = std::optional<std::pair<int64_t, int64_t>>;
    // 100000 is the highest level number accepted, so "100000" passes and "1..100001" fails on its
    // upper end.
    const std::pair<const char*, Range> cases[] = {
        {"3", Range({3, 3})},        {"1..30", Range({1, 30})},
        {"7..7", Range({7, 7})},     {"5..3", std::nullopt},
        {"0..3", std::nullopt},      {"-1..3", std::nullopt},
        {"+1..3", std::nullopt},     {"1..", std::nullopt},
        {"..4", std::nullopt},       {"1...4", std::nullopt},
        {"1..4..6", std::nullopt},   {"a..b", std::nullopt},
        {"1.5", std::nullopt},       {"", std::nullopt},
        {"1..100001", std::nullopt}, {"100000", Range({100000, 100000})},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ParseLevelRange(text), expected) << text;
    EXPECT_EQ(CheckLevelRange("2..4"), "");
    EXPECT_EQ(CheckLevelRange("4..2"), "the levels are a level number or a range A..B of level numbers from 1 to "
                                       "100000 with A no greater than B, not '4..2'");
}

// Both limits are inclusive, so the test tries each limit and the value just outside it. The last
// argument is the subject of the sentence.
TEST(CommandLineTest, AWholeNumberOutsideItsRangeIsRefusedInWords) {
    EXPECT_EQ(CheckWholeNumber("1", 1, 100, "the number of attempts"), "");
    EXPECT_EQ(CheckWholeNumber("100", 1, 100, "the number of attempts"), "");
    EXPECT_EQ(CheckWholeNumber("0", 1, 100, "the number of attempts"),
              "the number of attempts is a whole number from 1 to 100, not '0'");
    EXPECT_EQ(CheckWholeNumber("101", 1, 100, "the number of attempts"),
              "the number of attempts is a whole number from 1 to 100, not '101'");
    // Seeds cover the signed 32-bit range. 2147483648 is 2^31, one too many, yet it fits in 64
    // bits, so it is the range test and not the parser that refuses it.
    EXPECT_EQ(CheckWholeNumber("2147483648", CommandLineLimits::kMinSeed, CommandLineLimits::kMaxSeed, "the seed"),
              "the seed is a whole number from -2147483648 to 2147483647, not '2147483648'");
    EXPECT_EQ(CheckWholeNumber("-2147483648", CommandLineLimits::kMinSeed, CommandLineLimits::kMaxSeed, "the seed"), "");
    // "2.0" is inside the range by value but is not written as a whole number.
    EXPECT_NE(CheckWholeNumber("2.0", 1, 100, "x"), "");
}

// Attempts are the entries of the list, levels the distinct ones: 1, 2, 3, 3, 4 make 5 attempts at
// 4 levels. The mean is rounded to one decimal, 20.64 to 20.6, and the frame rate to a whole
// number, 35020.4 to 35020.
TEST(CommandLineTest, TheSummaryCountsAttemptsAndTheLevelsTheyWereAt) {
    // A lost level played again is a second attempt at the same level.
    EXPECT_EQ(AutoplaySummary({{1, "Tutorial1"}, {2, "Tutorial2"}, {3, "Level1"}, {3, "Level1"}, {4, "Level2"}}, 4,
                              20.64, 35020.4, 2),
              "5 attempts at 4 levels: 4 won, mean 20.6 moves, 35020 simulated frames per real second (seed 2)");
    // One attempt and one level take the singular, and a whole mean still shows its decimal, 3.0.
    EXPECT_EQ(AutoplaySummary({{1, "Tutorial1"}}, 1, 3, 100, -7),
              "1 attempt at 1 level: 1 won, mean 3.0 moves, 100 simulated frames per real second (seed -7)");
    // One content level chosen by name, three times.
    EXPECT_EQ(AutoplaySummary({{0, "Level4"}, {0, "Level4"}, {0, "Level4"}}, 2, 10, 50, 0),
              "3 attempts at 1 level: 2 won, mean 10.0 moves, 50 simulated frames per real second (seed 0)");
}

} // namespace
} // namespace ringboard
