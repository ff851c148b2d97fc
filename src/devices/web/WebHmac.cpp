// engine/base/Hmac.h for the browser build (the engine leaves Hmac.cpp and OpenSSL out there): see
// WebHmac.h for the deferred signatures.
#include "devices/web/WebHmac.h"

#include <cstdint>
#include <deque>
#include <string>

#include "engine/base/Hmac.h"
#include "engine/base/Log.h"

namespace devices::web {
namespace {

constexpr std::string_view kPrefix = "\x1bhmac-sha256:";
// Tokens made and not yet sent. A request that never leaves (no backend URL) leaves its token
// behind, so only the newest are kept.
constexpr size_t kKept = 256;

struct Pending {
    uint64_t id;
    DeferredSignature signature;
};
std::deque<Pending>& Tokens() {
    static std::deque<Pending> tokens;
    return tokens;
}
uint64_t gNext = 1;

} // namespace

bool IsDeferredSignature(std::string_view value) { return value.starts_with(kPrefix); }

std::optional<DeferredSignature> TakeDeferredSignature(std::string_view value) {
    if (!IsDeferredSignature(value)) return std::nullopt;
    const std::string digits(value.substr(kPrefix.size()));
    uint64_t id = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        id = id * 10 + static_cast<uint64_t>(c - '0');
    }
    auto& tokens = Tokens();
    for (auto it = tokens.begin(); it != tokens.end(); ++it) {
        if (it->id != id) continue;
        DeferredSignature s = std::move(it->signature);
        tokens.erase(it);
        return s;
    }
    return std::nullopt;
}

} // namespace devices::web

namespace engine {

std::string Hmac::Sha256Hex(std::string_view key, std::string_view data) {
    auto& tokens = devices::web::Tokens();
    const uint64_t id = devices::web::gNext++;
    tokens.push_back({id, {std::string(key), std::string(data)}});
    while (tokens.size() > devices::web::kKept)
        tokens.pop_front();
    return std::string(devices::web::kPrefix) + std::to_string(id);
}

bool Hmac::ConstantTimeEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

bool Hmac::VerifySha256Hex(std::string_view, std::string_view, std::string_view) {
    // Checking a signature is the backend's work; the browser build only signs.
    Log::Error("HMAC-SHA256 checks are not available in the browser build");
    return false;
}

} // namespace engine
