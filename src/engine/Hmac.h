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
};

} // namespace engine
