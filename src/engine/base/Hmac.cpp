/*
 * Computes keyed SHA-256 signatures through OpenSSL as lower-case hex text, and checks a received
 * signature by computing the expected one and comparing the two in constant time.
 */
#include "engine/base/Hmac.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "engine/base/Log.h"

namespace engine {

std::string Hmac::Sha256Hex(std::string_view key, std::string_view data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // An empty key is a valid HMAC key; OpenSSL wants a non-null pointer for it.
    static const unsigned char kEmpty = 0;
    const void* keyBytes = key.empty() ? static_cast<const void*>(&kEmpty) : key.data();
    const auto* dataBytes = data.empty() ? &kEmpty : reinterpret_cast<const unsigned char*>(data.data());
    // HMAC returns null on failure; the empty string returned here is how callers see the error.
    if (!HMAC(EVP_sha256(), keyBytes, static_cast<int>(key.size()), dataBytes, data.size(), digest, &length)) {
        Log::Error("HMAC-SHA256 failed");
        return {};
    }
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High four bits first, so byte 0xa7 becomes "a7".
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 0x0f];
    }
    return out;
}

bool Hmac::ConstantTimeEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // An empty view may carry a null pointer, so it never reaches CRYPTO_memcmp.
    return a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

bool Hmac::VerifySha256Hex(std::string_view key, std::string_view data, std::string_view signature) {
    std::string expected = Sha256Hex(key, data);
    // Without the empty check, a failed computation would match an empty signature.
    return !expected.empty() && ConstantTimeEquals(expected, signature);
}

} // namespace engine
