/*
 * Checks that a settings snapshot survives being written to text and read back, and that a damaged
 * text still yields the rows that can be read. Reading reports damage through a separate salvage
 * result, with a flag and a reason, next to the rows it recovered. The number conversions are
 * tested on their own with values at and beyond their limits.
 */
#include "engine/io/SettingsSnapshot.h"

#include <string>

#include <gtest/gtest.h>

namespace engine {
namespace {
using Kind = KeyValueStore::Kind;

// Covers each kind used here along with text that needs escaping: a tab in a key, line breaks,
// quotes and non-ASCII letters in a value, and an empty value.
SettingsSnapshot Sample() {
    SettingsSnapshot s;
    s.rows["CurrentLevel"] = {Kind::Int, "7"};
    s.rows["Volume"] = {Kind::Float, "0.35"};
    s.rows["Name\twith tab"] = {Kind::String, "line one\nline \"two\"\t\u00e9\u4e2d"};
    s.rows["Empty"] = {Kind::String, ""};
    return s;
}

TEST(SettingsSnapshot, ReadsBackWhatItWrote) {
    const SettingsSnapshot s = Sample();
    SettingsSnapshot::Salvage salvage;
    const SettingsSnapshot back = SettingsSnapshot::Read(s.Write(), salvage);
    EXPECT_FALSE(salvage.damaged) << salvage.reason;
    // Equal sizes together with every key being found below rule out extra rows as well as lost
    // ones.
    ASSERT_EQ(back.rows.size(), s.rows.size());
    for (const auto& [key, row] : s.rows) {
        ASSERT_TRUE(back.rows.contains(key)) << key;
        EXPECT_EQ(back.rows.at(key).kind, row.kind) << key;
        EXPECT_EQ(back.rows.at(key).value, row.value) << key;
    }
}

TEST(SettingsSnapshot, DamagedTextsKeepEveryRowThatReads) {
    const std::string whole = Sample().Write();
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
        size_t rows;
    };
    // Cuts just before the row of the "Name" key, leaving two whole rows and no end line.
    const std::string cut = whole.substr(0, whole.find("\ns\t\"Name"));
    // The end line carries the row count, so "end 9" over four rows reads as cut short although
    // all four are kept. A row after the end line is not taken in. The text with a zero byte is
    // given its length, 23, because it would otherwise stop at that byte.
    const Case cases[] = {
        {"cut short before its end line", cut, "it is cut short", 2},
        {"whole", whole, "", 4},
        {"a row after the end line", whole + "i\t\"Late\"\t1\n", "some rows do not read", 4},
        {"not a snapshot at all", std::string("SQLite format 3\0garbage", 23), "it is not a settings snapshot", 0},
        {"the end line counts other rows",
         [&] {
             std::string t = whole;
             t.replace(t.find("end 4"), 5, "end 9");
             return t;
         }(),
         "it is cut short", 4},
        {"a broken row among whole ones",
         [&] {
             std::string t = whole;
             t.insert(t.find("i\t\"CurrentLevel\""), "x\tgarbage\n");
             return t;
         }(),
         "some rows do not read", 4},
    };
    for (const Case& c : cases) {
        SettingsSnapshot::Salvage salvage;
        const SettingsSnapshot s = SettingsSnapshot::Read(c.text, salvage);
        EXPECT_EQ(s.rows.size(), c.rows) << c.what;
        EXPECT_EQ(salvage.damaged, *c.reason != 0) << c.what;
        EXPECT_EQ(salvage.reason, c.reason) << c.what;
    }
}

TEST(SettingsSnapshot, ValuesBeyondTheirKindAreRefusedNotCut) {
    struct Case {
        Kind kind;
        const char* text;
        bool reads;
    };
    // Int takes the full 32-bit range, and one more than its maximum is refused. 3.5e38 is just
    // above the largest float, about 3.4e38. Trailing letters, a leading space and nan are refused
    // as well.
    const Case cases[] = {
        {Kind::Int, "2147483647", true}, {Kind::Int, "-2147483648", true}, {Kind::Int, "2147483648", false},
        {Kind::Int, "12abc", false},     {Kind::Float, "3.5e38", false},   {Kind::Float, "1e39", false},
        {Kind::Float, "nan", false},     {Kind::Float, "-0.25", true},     {Kind::Float, " 1", false},
    };
    for (const Case& c : cases) {
        std::string why;
        const SettingsSnapshot::Row row{c.kind, c.text};
        const bool reads = c.kind == Kind::Int ? SettingsSnapshot::ToInt(row, why).has_value()
                                               : SettingsSnapshot::ToFloat(row, why).has_value();
        EXPECT_EQ(reads, c.reads) << c.text << " " << why;
        // A reason is given exactly when the value is refused.
        EXPECT_EQ(why.empty(), c.reads) << c.text;
    }
}

} // namespace
} // namespace engine
