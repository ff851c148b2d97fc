/*
 * Checks the 64-bit FNV-1a hash at run time and at compile time, and checks that feeding text in
 * pieces gives the same value as hashing it whole.
 */
#include "engine/base/Hash.h"

#include <cstdint>
#include <string_view>

#include <gtest/gtest.h>

namespace {

// The published FNV-1a 64-bit values.
TEST(HashTest, MatchesTheFnv1aReferenceValues) {
    struct Case {
        std::string_view text;
        uint64_t expected;
    };
    constexpr Case cases[] = {
        {"", 0xcbf29ce484222325ull},
        {"a", 0xaf63dc4c8601ec8cull},
        {"foobar", 0x85944171f73967e8ull},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::Fnv1a::Of(c.text), c.expected) << '"' << c.text << '"';
    static_assert(engine::Fnv1a::Of("a") == 0xaf63dc4c8601ec8cull);
}

TEST(HashTest, BytesFedInPiecesHashAsFedAtOnce) {
    const char bytes[] = {'f', 'o', 'o', 'b', 'a', 'r'};
    EXPECT_EQ(engine::Fnv1a().Add("foo").Add(bytes + 3, 3).Value(), engine::Fnv1a::Of("foobar"));
    // Zero bytes leave the state untouched, so the value is still the starting basis.
    EXPECT_EQ(engine::Fnv1a().Add(bytes, 0).Value(), engine::Fnv1a::kOffsetBasis);
}

} // namespace
