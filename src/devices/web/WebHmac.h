#pragma once
// Signatures on the web. The browser computes HMAC-SHA256 only asynchronously (Web Crypto's
// crypto.subtle.sign), while the engine's Hmac::Sha256Hex answers at once. In the browser build it
// answers with a deferred signature: a token that no header value can otherwise hold (it starts
// with a control character), standing for the key and the data. The web device's HTTP transport
// replaces a token in a header by the signature Web Crypto computes, just before the request
// leaves. Nothing but the transport can read a token's key.
#include <optional>
#include <string>
#include <string_view>

namespace devices::web {

struct DeferredSignature {
    std::string key;
    std::string data;
};

/// The key and data a token stands for (the token is then spent); nullopt for any other text.
std::optional<DeferredSignature> TakeDeferredSignature(std::string_view value);
/// Whether a text is a deferred signature token.
bool IsDeferredSignature(std::string_view value);

} // namespace devices::web
