/*
 * Checks HMAC-SHA256 signatures in lowercase hex: first against published vectors, then for
 * sensitivity to a changed key or body, and last through the verifier, which must reject anything
 * but the exact 64 characters. Bytes turns the hex notation of the vectors into raw keys and data.
 */
#include "engine/base/Hmac.h"

#include <cctype>

#include <string>

#include <gtest/gtest.h>

namespace {

// Reads two hex digits per output byte, so "0b0b" gives two bytes of 0x0b. A single digit left at
// the end is ignored, and stoi throws on a pair with no hex digit.
std::string Bytes(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// RFC 4231, test cases 1-4, 6 and 7 (case 5 checks a truncated output, which the signature never uses).
TEST(HmacTest, MatchesTheRfc4231Vectors) {
    struct Case {
        std::string key, data, expected;
    };
    // Forty 'a' characters decode to 20 bytes of 0xaa. The 131-byte keys exceed SHA-256's 64-byte
    // block, which makes HMAC hash the key first.
    const Case cases[] = {
        {Bytes("0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b"), "Hi There",
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {Bytes(std::string(40, 'a')), Bytes(std::string(100, 'd')),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {Bytes("0102030405060708090a0b0c0d0e0f10111213141516171819"), std::string(50, '\xcd'),
         "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {std::string(131, '\xaa'),
         "This is a test using a larger than block-size key and a larger than block-size data. The key needs "
         "to be hashed before being used by the HMAC algorithm.",
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::Hmac::Sha256Hex(c.key, c.data), c.expected);
}

TEST(HmacTest, IsStableAndChangesWithOneByteOfTheBody) {
    std::string a = engine::Hmac::Sha256Hex("secret", R"({"a":1})");
    EXPECT_EQ(a, engine::Hmac::Sha256Hex("secret", R"({"a":1})"));
    EXPECT_EQ(a.size(), 64u);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(a, engine::Hmac::Sha256Hex("secret", R"({"a":2})"));
    EXPECT_NE(a, engine::Hmac::Sha256Hex("secreT", R"({"a":1})"));
    // an empty key and an empty body are valid inputs
    EXPECT_EQ(engine::Hmac::Sha256Hex("", ""), "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad");
}

TEST(HmacTest, VerifyTakesOnlyTheExactSignature) {
    const std::string body = R"({"order":3})";
    const std::string good = engine::Hmac::Sha256Hex("secret", body);
    EXPECT_TRUE(engine::Hmac::VerifySha256Hex("secret", body, good));
    std::string upper = good;
    // toupper needs a value in the unsigned char range; a negative char would be undefined
    // behaviour.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string flipped = good;
    flipped.back() = flipped.back() == '0' ? '1' : '0';
    // Covers an empty signature, one of 63 characters, one of 65, a change of case, a changed last
    // digit and a signature made with another key.
    for (const std::string& bad :
         {std::string(), good.substr(0, 63), good + "0", upper, flipped, engine::Hmac::Sha256Hex("other", body)})
        EXPECT_FALSE(engine::Hmac::VerifySha256Hex("secret", body, bad)) << bad;
    EXPECT_FALSE(engine::Hmac::VerifySha256Hex("secret", body + " ", good));
    EXPECT_TRUE(engine::Hmac::ConstantTimeEquals("", ""));
    EXPECT_FALSE(engine::Hmac::ConstantTimeEquals("a", ""));
}

} // namespace
