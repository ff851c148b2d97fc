/*
 * Tests the writing of compact JSON records and the lenient reading of them back. RecordWriter
 * appends fields in call order and Str() gives the finished object; ParseObject turns the text
 * into a value, and Read copies one field into a typed variable. Read returns false and leaves the
 * variable as it was when the field is absent or does not fit. Much of the work is on floats,
 * because the JSON library holds numbers as doubles and a float's text must survive that detour
 * bit for bit.
 */
#include "engine/io/JsonRecord.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "engine/base/Random.h"

namespace engine::json {
namespace {

TEST(JsonRecordTest, FloatTextIsShortestWithAPoint) {
    struct Case {
        float in;
        const char* out;
    };
    // A point is always present, also before an exponent, as in "3.0e-05". The sign of negative
    // zero is kept, and NaN and infinity become null because JSON has no number for them.
    const Case cases[] = {
        {0.1f, "0.1"},
        {2.5f, "2.5"},
        {1.0f, "1.0"},
        {0.0f, "0.0"},
        {-0.0f, "-0.0"},
        {-3.0f, "-3.0"},
        {1.0f / 3.0f, "0.33333334"},
        {16777216.0f, "16777216.0"},
        {3e-05f, "3.0e-05"},
        {1.5e-7f, "1.5e-07"},
        {1e20f, "1.0e+20"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {std::numeric_limits<float>::denorm_min(), "1.0e-45"},
        {std::numeric_limits<float>::quiet_NaN(), "null"},
        {std::numeric_limits<float>::infinity(), "null"},
    };
    for (const Case& c : cases) {
        std::string text = WriteFloat(c.in);
        EXPECT_EQ(text, c.out);
        // With exceptions switched off, the library marks unreadable text as discarded instead of
        // throwing.
        EXPECT_FALSE(nlohmann::json::parse(text, nullptr, false).is_discarded()) << text << " is not JSON";
    }
}

TEST(JsonRecordTest, DoubleTextIsShortestWithAPoint) {
    EXPECT_EQ(WriteDouble(0.1), "0.1");
    EXPECT_EQ(WriteDouble(1.0), "1.0");
    EXPECT_EQ(WriteDouble(1.0 / 3.0), "0.3333333333333333");
    EXPECT_EQ(WriteDouble(1e300), "1.0e+300");
    // Widening 0.1f does not give the double 0.1, so the text shows the digits of the value really
    // held.
    EXPECT_EQ(WriteDouble(static_cast<double>(0.1f)), "0.10000000149011612");
}

TEST(JsonRecordTest, FloatWhoseShortestDigitsMisreadThroughADoubleGetsMoreDigits) {
    // "7.038531e-26" is this float's shortest text, but read as a double and then narrowed it
    // lands on the neighbouring float.
    const float tricky = 7.038531e-26f;
    // Confirms that this value still shows the problem; without it the checks below would prove
    // nothing.
    EXPECT_NE(static_cast<float>(7.038531e-26), tricky);
    // Nine significant digits instead of seven bring the double close enough to narrow back to the
    // same float.
    EXPECT_EQ(WriteFloat(tricky), "7.03853069e-26");
    EXPECT_EQ(WriteFloat(-tricky), "-7.03853069e-26");
    float back = 0.0f;
    ASSERT_TRUE(Read(nlohmann::json::parse(R"({"v":7.03853069e-26})"), "v", back));
    EXPECT_EQ(back, tricky);
}

TEST(JsonRecordTest, FloatsReadBackBitForBit) {
    // Shortest digits read through a double must land on the same float, across the whole range.
    RandomStream random(2024);
    int checked = 0;
    for (int i = 0; i < 30000; ++i) {
        // Takes the 32 random bits as a float, which spreads the samples over every exponent, tiny
        // and huge, and both signs.
        auto value = std::bit_cast<float>(random.NextUInt());
        // NaN and infinity are written as null and cannot come back. One pattern in 256 is of this
        // sort, about 117 of the 30,000.
        if (!std::isfinite(value)) continue;
        RecordWriter w;
        w.Field("v", value);
        auto j = ParseObject(w.Str());
        ASSERT_TRUE(j.has_value()) << w.Str();
        float back = 0.0f;
        ASSERT_TRUE(Read(*j, "v", back)) << w.Str();
        // Compares bits, since == would let a lost sign on zero pass.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(value)) << w.Str();
        ++checked;
    }
    // Guards against a loop that skips nearly everything and passes without testing.
    EXPECT_GT(checked, 29000);
}

// Explicit values, because enums are stored as their number and the texts below spell those
// numbers out.
enum class Kind { First = 0, Second = 1, Third = 2 };

TEST(JsonRecordTest, WriterKeepsOrderAndIsCompact) {
    RecordWriter nested;
    nested.Field("x", true);
    RecordWriter w;
    w.Field("a", 1);
    w.Field("b", 0.1f);
    // An empty text and an empty list are written as fields and not left out.
    w.Field("c", std::string{});
    w.Field("d", std::vector<int>{});
    w.Object("e", nested);
    EXPECT_EQ(w.Str(), R"({"a":1,"b":0.1,"c":"","d":[],"e":{"x":true}})");
    EXPECT_EQ(RecordWriter().Str(), "{}");
}

TEST(JsonRecordTest, WriterValueKinds) {
    RecordWriter item;
    item.Field("n", 2);
    RecordWriter w;
    // Written as the enum's number, 2.
    w.Field("kind", Kind::Third);
    // Needs more than 32 bits, so a writer that narrowed to int would show a different number.
    w.Field("big", std::int64_t{-9000000000});
    w.Field("off", false);
    // A literal is a pointer, which C++ would also convert to bool; it must come out as text.
    w.Field("text", "plain");
    w.Field("floats", std::vector<float>{1.0f, 0.5f});
    w.Field("names", std::vector<std::string>{"a", ""});
    w.Field("kinds", std::vector<Kind>{Kind::Second, Kind::First});
    w.Field("d", 2.0);
    // The same nested record may be given more than once.
    w.Objects("items", {item, item});
    EXPECT_EQ(w.Str(), R"({"kind":2,"big":-9000000000,"off":false,"text":"plain","floats":[1.0,0.5],)"
                       R"("names":["a",""],"kinds":[1,0],"d":2.0,"items":[{"n":2},{"n":2}]})");
}

TEST(JsonRecordTest, StringsAreEscaped) {
    EXPECT_EQ(WriteString("say \"hi\"\\\n\t\x01"), R"("say \"hi\"\\\n\t\u0001")");
    // Valid UTF-8 passes through unescaped.
    EXPECT_EQ(WriteString("caf\xC3\xA9"), "\"caf\xC3\xA9\"");
    // A broken byte becomes the replacement character instead of failing the whole record.
    EXPECT_EQ(WriteString("a\xFF"), "\"a\xEF\xBF\xBD\"");
    RecordWriter w;
    // Keys go through the same escaping as values.
    w.Field("quote\"d", 1);
    EXPECT_EQ(w.Str(), R"({"quote\"d":1})");
}

// Valid JSON of another kind is refused just like broken text, so a caller has one check to make
// before reading fields.
TEST(JsonRecordTest, ParseObjectAcceptsOnlyObjects) {
    EXPECT_TRUE(ParseObject("{}").has_value());
    EXPECT_TRUE(ParseObject(R"({"a":[1,2]})").has_value());
    EXPECT_FALSE(ParseObject("[1,2]").has_value());
    EXPECT_FALSE(ParseObject("3").has_value());
    EXPECT_FALSE(ParseObject("{\"a\":").has_value());
    EXPECT_FALSE(ParseObject("").has_value());
}

TEST(JsonRecordTest, ReadersTakeOnlyTheRightKind) {
    auto j = ParseObject(R"({"i":7,"f":2,"e":3e2,"w":3.0,"half":3.5,"huge":1e10,"s":"x","b":true,
                            "one":1,"neg":-4,"kind":1,"bigf":1e300})");
    ASSERT_TRUE(j.has_value());
    int i = -1;
    EXPECT_TRUE(Read(*j, "i", i));
    EXPECT_EQ(i, 7);
    // The JSON spells this with an exponent, but the value is the whole number 300.
    EXPECT_TRUE(Read(*j, "e", i));
    EXPECT_EQ(i, 300);
    EXPECT_TRUE(Read(*j, "w", i));
    EXPECT_EQ(i, 3);

    // Each of these leaves an int untouched: absent, not whole, out of range, not a number.
    for (const char* name : {"missing", "half", "huge", "s", "b"}) {
        // A fresh marker value for each name shows that a failed read wrote nothing.
        int untouched = 42;
        EXPECT_FALSE(Read(*j, name, untouched)) << name;
        EXPECT_EQ(untouched, 42) << name;
    }
    unsigned u = 5;
    // -4 must be refused and not wrapped into a huge unsigned number.
    EXPECT_FALSE(Read(*j, "neg", u));
    EXPECT_EQ(u, 5u);
    std::int8_t small = 1;
    // 300 is past 127, the largest int8_t, so the limit follows the target's type.
    EXPECT_FALSE(Read(*j, "e", small));
    EXPECT_EQ(small, 1);

    float f = 0.0f;
    EXPECT_TRUE(Read(*j, "f", f));
    EXPECT_EQ(f, 2.0f);
    EXPECT_FALSE(Read(*j, "s", f));
    EXPECT_FALSE(Read(*j, "bigf", f)) << "beyond the float range";
    EXPECT_EQ(f, 2.0f);
    double d = 0.0;
    // The same field fits a double, so the refusal above is about the target and not the text.
    EXPECT_TRUE(Read(*j, "bigf", d));
    EXPECT_EQ(d, 1e300);

    bool b = false;
    EXPECT_FALSE(Read(*j, "one", b)) << "a number is not a boolean";
    EXPECT_TRUE(Read(*j, "b", b));
    EXPECT_TRUE(b);
    std::string s = "keep";
    EXPECT_FALSE(Read(*j, "i", s));
    EXPECT_EQ(s, "keep");
    EXPECT_TRUE(Read(*j, "s", s));
    EXPECT_EQ(s, "x");
    Kind kind = Kind::First;
    // Number 1 becomes Kind::Second, the reverse of how the writer stores enums.
    EXPECT_TRUE(Read(*j, "kind", kind));
    EXPECT_EQ(kind, Kind::Second);

    // Not an object at all: nothing is read.
    int fromArray = 9;
    // The key "0" must not be taken for an index into the array.
    EXPECT_FALSE(Read(nlohmann::json::parse("[1]"), "0", fromArray));
    EXPECT_EQ(fromArray, 9);
}

TEST(JsonRecordTest, ListsAreReadAllOrNothing) {
    auto j = ParseObject(R"({"good":[1,2,3],"bad":[1,"two",3],"notList":5,"names":["a","b"]})");
    ASSERT_TRUE(j.has_value());
    // Starts non-empty to show that a successful read replaces the contents and does not append.
    std::vector<int> values = {9};
    EXPECT_TRUE(Read(*j, "good", values));
    EXPECT_EQ(values, (std::vector<int>{1, 2, 3}));
    std::vector<int> kept = {9};
    // The first element is fine and the second is not; a half-read list must not reach the caller.
    EXPECT_FALSE(Read(*j, "bad", kept));
    EXPECT_FALSE(Read(*j, "notList", kept));
    EXPECT_EQ(kept, (std::vector<int>{9}));
    std::vector<std::string> names;
    EXPECT_TRUE(Read(*j, "names", names));
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
}

TEST(JsonRecordTest, RecordRoundTrip) {
    struct Inner {
        int count = 0;
        std::string label;
    };
    struct Record {
        int level = 0;
        float ratio = 0.0f;
        double stamp = 0.0;
        bool enabled = false;
        Kind kind = Kind::First;
        std::string name;
        std::vector<float> weights;
        Inner inner;
    };
    // The values are picked to be awkward: a float without an exact binary form, a time with a
    // fraction that a double holds exactly, quotes inside a name and a letter outside ASCII.
    Record original{12, 0.7f, 1712345678.125, true, Kind::Third, "ring \"board\"", {0.25f, 1.0f, 1e-6f}, {3, "é"}};

    RecordWriter inner;
    inner.Field("count", original.inner.count);
    inner.Field("label", original.inner.label);
    RecordWriter w;
    w.Field("level", original.level);
    w.Field("ratio", original.ratio);
    w.Field("stamp", original.stamp);
    w.Field("enabled", original.enabled);
    w.Field("kind", original.kind);
    w.Field("name", original.name);
    w.Field("weights", original.weights);
    // The inner record is filled before it is placed in the outer one.
    w.Object("inner", inner);

    auto j = ParseObject(w.Str());
    ASSERT_TRUE(j.has_value()) << w.Str();
    Record back;
    EXPECT_TRUE(Read(*j, "level", back.level));
    EXPECT_TRUE(Read(*j, "ratio", back.ratio));
    EXPECT_TRUE(Read(*j, "stamp", back.stamp));
    EXPECT_TRUE(Read(*j, "enabled", back.enabled));
    EXPECT_TRUE(Read(*j, "kind", back.kind));
    EXPECT_TRUE(Read(*j, "name", back.name));
    EXPECT_TRUE(Read(*j, "weights", back.weights));
    // Gives a pointer to the nested object, or null if the key holds something else, as the number
    // under "level" shows below.
    const nlohmann::json* nested = Object(*j, "inner");
    ASSERT_NE(nested, nullptr);
    EXPECT_TRUE(Read(*nested, "count", back.inner.count));
    EXPECT_TRUE(Read(*nested, "label", back.inner.label));
    EXPECT_EQ(Object(*j, "level"), nullptr);

    EXPECT_EQ(back.level, original.level);
    // Exact comparison is intended: the written digits must give back the same float.
    EXPECT_EQ(back.ratio, original.ratio);
    EXPECT_EQ(back.stamp, original.stamp);
    EXPECT_EQ(back.enabled, original.enabled);
    EXPECT_EQ(back.kind, original.kind);
    EXPECT_EQ(back.name, original.name);
    EXPECT_EQ(back.weights, original.weights);
    EXPECT_EQ(back.inner.count, original.inner.count);
    EXPECT_EQ(back.inner.label, original.inner.label);
}

} // namespace
} // namespace engine::json
