#pragma once
// The text helpers of the backend's pages: the status page (Server.cpp) and its dashboard
// (Dashboard.cpp) escape, link, cut, date and sum up records the same way.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Store.h"

namespace ringboard::backend {

/// HTML-escaped text (also fit for a quoted attribute).
std::string HtmlEscape(std::string_view text);
/// The text percent-encoded for a URL's query: every byte but letters, digits and - _ . ~.
std::string UrlEncode(std::string_view text);
/// The text cut to at most `most` bytes and an ellipsis, never inside a UTF-8 sequence.
std::string Shortened(std::string text, size_t most);
/// "2027-01-03 12:04:05" (UTC) for a time in milliseconds since 1970; "–" for none (0 or less).
std::string TimeText(int64_t ms);
/// What a record says, in a few words and at most 160 bytes: its type and level, a progression's
/// try and length, a session's length, its custom data, an error's log text, an attribution id,
/// or else the device and app version of a player's first records. Empty for a body that is no
/// JSON object.
std::string Gist(const StoredRecord& record);

} // namespace ringboard::backend
