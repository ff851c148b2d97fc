#pragma once
// HMAC-SHA256 (RFC 2104 with SHA-256) for request signatures.
#include <string>
#include <string_view>

namespace engine {

class Hmac {
public:
    /// The HMAC-SHA256 of `data` keyed with `key` (both taken as raw bytes), as 64 lower-case
    /// hexadecimal digits without separators.
    static std::string Sha256Hex(std::string_view key, std::string_view data);
    /// Whether `signature` is the Sha256Hex of `data` under `key`, compared in constant time (the
    /// time taken does not depend on where the texts differ). Exactly 64 lower-case digits match.
    static bool VerifySha256Hex(std::string_view key, std::string_view data, std::string_view signature);
    /// Equal texts, compared in time that depends only on their lengths.
    static bool ConstantTimeEquals(std::string_view a, std::string_view b);
};

} // namespace engine
