/*
 * Covers the strict side of JSON reading: parsing that turns each failure into a ReadError, and
 * Reader, which walks a document and names the exact path of a value that does not fit. Parse
 * throws, TryParse returns an empty result with the message, and ParseObject just comes back
 * empty. Many tests compare whole messages, so a change of wording in the reader has to be made
 * here too. The last test turns to the lenient Read, which reports failure by its result.
 */
#include "engine/io/JsonReader.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "engine/io/JsonRecord.h"

namespace engine::json {
namespace {

// Nested(2) gives "[[]]": valid JSON whose depth equals the argument.
std::string Nested(int depth) {
    return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
}

// The message of the ReadError that `read` throws (and that it throws nothing else).
template <class F> std::string ErrorOf(F&& read) {
    try {
        read();
    } catch (const ReadError& e) {
        return e.what();
    }
    // A fixed text for success lets a table hold cases that must not fail next to those that must.
    return "(no error)";
}

TEST(JsonReaderTest, ParseRefusesDeepNestingBeforeBuildingIt) {
    EXPECT_NO_THROW(Parse(Nested(kMaxDepth)));
    // The object is level 1, so the 64th bracket opens level 65. It stands after the five
    // characters {"a": and is therefore at column 5 + 64 = 69.
    EXPECT_EQ(ErrorOf([] { Parse("{\"a\":" + Nested(kMaxDepth) + "}"); }),
              "the top level: lists and objects nest deeper than 64 levels at line 1, column 69");
    // 60,000 levels (120 KB) would overflow the stack of anything that walks the value recursively.
    std::string error;
    EXPECT_FALSE(TryParse(Nested(60000), &error));
    EXPECT_NE(error.find("deeper than 64"), std::string::npos) << error;
    // Brackets inside text are no nesting, also after an escaped quote.
    const std::string inText = "[\"\\\"" + std::string(200, '[') + "\"]";
    ASSERT_TRUE(TryParse(inText));
    // The text holds the unescaped quote plus 200 brackets, 201 characters.
    EXPECT_EQ(TryParse(inText)->at(0).get<std::string>().size(), 201u);
}

TEST(JsonReaderTest, ParseReportsEveryErrorAsAReadError) {
    struct Case {
        const char* text;
        const char* contains;
    };
    // Numbers too large for a double, broken syntax, empty or cut-off input and invalid UTF-8 must
    // all arrive through the same error type.
    const Case cases[] = {
        {"1e400", "number overflow parsing '1e400'"},
        {"{\"seed\": -1e400}", "number overflow"},
        {"{\"a\": }", "syntax error"},
        {"", "unexpected end of input"},
        {"{\"a\": \"\xff\"}", "invalid string"},
        {"[1, 2", "unexpected end of input"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(TryParse(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.contains), std::string::npos) << c.text << " → " << error;
        // The library's own prefix must not leak into messages meant for people.
        EXPECT_EQ(error.find("[json.exception"), std::string::npos) << error;
        EXPECT_THROW(Parse(c.text), ReadError) << c.text;
    }
    // Syntactically these are objects, but the number and depth limits apply to ParseObject as
    // well.
    EXPECT_FALSE(ParseObject("{\"a\": 1e400}"));
    EXPECT_FALSE(ParseObject("{\"a\":" + Nested(100) + "}"));
}

TEST(JsonReaderTest, GettersNameThePathAndTheExpectedKind) {
    const nlohmann::json doc = Parse(R"({"levels": [{}, {}, {"board": {"width": 3, "holes": [[0, 0], [1, 1], [2, 2], "abc"],
        "size": 1e39, "name": 7, "two words": -1}}]})");
    const Reader root(doc);
    // Each step adds to the path, so an error further down can say where it happened. A key that
    // is no plain name, such as "two words", is shown quoted in brackets.
    const Reader board = root["levels"].At(2)["board"];
    EXPECT_EQ(board.path(), "levels[2].board");
    EXPECT_EQ(board.Get<int32_t>("width"), 3);
    EXPECT_EQ(board["holes"].At(1).As<glm::ivec2>(), glm::ivec2(1, 1));
    EXPECT_EQ(Reader(Parse("[[1, 2], [3, 4]]")).As<std::vector<glm::ivec2>>(),
              (std::vector<glm::ivec2>{{1, 2}, {3, 4}}));
    // An error inside a list names the element, not just the list's key.
    EXPECT_EQ(ErrorOf([] { Reader(Parse(R"({"v": [1, 2, "3"]})")).Get<std::vector<int32_t>>("v"); }),
              "v[2]: expected a whole number from -2147483648 to 2147483647, found \"3\"");

    struct Case {
        std::string error;
        const char* expected;
    };
    // The calls run while this table is built; the loop below merely compares texts. In Get the
    // arguments after the key are the fallback, the minimum and the maximum. Width is 3, so the
    // range 4 to 12 is an error even though a fallback is given: the fallback stands in for a
    // missing key, not for a bad value.
    const Case cases[] = {
        {ErrorOf([&] { board["holes"].At(3).As<glm::ivec2>(); }),
         "levels[2].board.holes[3]: expected [x, y] (two whole numbers), found \"abc\""},
        {ErrorOf([&] { board.Get<int32_t>("width", 0, 4, 12); }),
         "levels[2].board.width: expected a whole number from 4 to 12, found 3"},
        {ErrorOf([&] { board.Get<float>("size"); }),
         "levels[2].board.size: expected a number within the range of a float (about ±3.4e38), found 1e+39"},
        {ErrorOf([&] { board.Get<std::string>("name"); }), "levels[2].board.name: expected text, found 7"},
        {ErrorOf([&] { board.Get<uint32_t>("two words"); }),
         "levels[2].board[\"two words\"]: expected a whole number from 0 to 4294967295, found -1"},
        {ErrorOf([&] { board.Get<int32_t>("height"); }), "levels[2].board: \"height\" is missing"},
        {ErrorOf([&] { board["holes"].Get<int32_t>("x"); }),
         "levels[2].board.holes: expected an object (with \"x\"), found a list of 4"},
        {ErrorOf([&] { board["holes"].Elements(3); }),
         "levels[2].board.holes: expected a list of at most 3, found a list of 4"},
        {ErrorOf([&] { root["levels"].At(3); }), "levels: has no element 3 (it has 3)"},
        {ErrorOf([&] { root.As<bool>(); }), "the top level: expected true or false, found an object"},
        {ErrorOf([&] { board.Get<int8_t>("width", 0); }), "(no error)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.error, c.expected);
}

TEST(JsonReaderTest, WholeNumbersAndRanges) {
    const nlohmann::json doc = Parse(R"({"a": 3.0, "b": 3e2, "c": 3.5, "d": 2147483648, "e": -2147483648,
        "f": 18446744073709551615, "g": 1e300, "h": true})");
    const Reader r(doc);
    // A number written with a point or exponent still counts as whole if its value is, so 3.0 and
    // 3e2 pass and 3.5 does not.
    EXPECT_EQ(r.Get<int32_t>("a"), 3);
    EXPECT_EQ(r.Get<int32_t>("b"), 300);
    EXPECT_THROW(r.Get<int32_t>("c"), ReadError);
    // One more than the largest int32_t; the same value is read as an int64_t below.
    EXPECT_THROW(r.Get<int32_t>("d"), ReadError);
    EXPECT_EQ(r.Get<int32_t>("e"), INT32_MIN);
    EXPECT_EQ(r.Get<int64_t>("d"), 2147483648);
    // This is the largest uint64_t, 2 to the power 64 minus 1, which a signed 64-bit number cannot
    // hold.
    EXPECT_THROW(r.Get<int64_t>("f"), ReadError);
    EXPECT_EQ(r.Get<uint64_t>("f"), UINT64_MAX);
    EXPECT_THROW(r.Get<int64_t>("g"), ReadError);
    EXPECT_THROW(r.Get<float>("g"), ReadError); // no float can hold it: never converted (undefined)
    EXPECT_EQ(r.Get<double>("g"), 1e300);
    EXPECT_THROW(r.Get<int32_t>("h"), ReadError);
    // The bounds are inclusive: 3.0 passes with a maximum of 3.0.
    EXPECT_DOUBLE_EQ(r.Get<double>("a", 0.0, 0.0, 3.0), 3.0);
    EXPECT_THROW(r.Get<double>("b", 0.0, 0.0, 3.0), ReadError);
    EXPECT_EQ(r.Get<int32_t>("zz", 7, 1, 8), 7);
    EXPECT_EQ(r.GetOptional<bool>("h"), true);
    // Absence gives an empty optional here, while a present value of the wrong kind is a different
    // matter, as the getters above show.
    EXPECT_EQ(r.GetOptional<bool>("zz"), std::nullopt);
}

TEST(JsonReaderTest, TryReadCollectsEveryProblem) {
    const nlohmann::json doc = Parse(R"({"a": "x", "b": 2, "c": null})");
    const Reader r(doc);
    std::vector<std::string> problems;
    int32_t a = 0, b = 0, c = 0;
    // Called once for each failed read, so one pass over a record can gather all its problems.
    auto note = [&](const ReadError& e) { problems.push_back(e.path()); };
    EXPECT_FALSE(TryRead([&] { a = r.Get<int32_t>("a", a); }, note));
    EXPECT_TRUE(TryRead([&] { b = r.Get<int32_t>("b", b); }, note));
    EXPECT_FALSE(TryRead([&] { c = r.Get<int32_t>("c", c); }, note)); // null is present, not absent
    EXPECT_EQ(problems, (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(b, 2);
    // The getter throws before the assignment happens, so the variable keeps its earlier value.
    EXPECT_EQ(a, 0);
}

TEST(JsonReaderTest, DescribeKeepsMessagesShort) {
    // The opening quote and 39 letters make 40 characters, then the ellipsis replaces the rest and
    // the closing quote.
    EXPECT_EQ(Describe(nlohmann::json(std::string(100, 'x'))), "\"" + std::string(39, 'x') + "…");
    EXPECT_EQ(Describe(nlohmann::json::array()), "an empty list");
    EXPECT_EQ(Describe(nlohmann::json::object()), "an empty object");
    EXPECT_EQ(Describe(nlohmann::json(nullptr)), "null");
    // Text that is not UTF-8 (built in code, never parsed) is described, not thrown on.
    EXPECT_EQ(Describe(nlohmann::json(std::string("a\xff"))), "\"a\xEF\xBF\xBD\"");
}

TEST(JsonReaderTest, LenientReadersRefuseFloatsBeyondTheirRange) {
    float f = 1.f;
    // 1e300 is a valid double but lies beyond the largest float, about 3.4e38. The read fails and
    // leaves the target alone.
    EXPECT_FALSE(Read(nlohmann::json{{"v", 1e300}}, "v", f));
    EXPECT_EQ(f, 1.f);
}

} // namespace
} // namespace engine::json
