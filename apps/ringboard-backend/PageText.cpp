/*
 * Turns raw values into short text for HTML pages: escaping, URL encoding, cutting, UTC times and
 * a one-line summary of a record. Each function works on its arguments alone. Gist builds on
 * Shortened but does not escape, so its callers must pass the result through HtmlEscape.
 */
#include "PageText.h"

#include <cctype>
#include <ctime>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/io/JsonReader.h"

namespace ringboard::backend {

std::string HtmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string UrlEncode(std::string_view text) {
    std::string out;
    // Unsigned, because isalnum must not be given a negative value and bytes above 127 have to
    // print as two hex digits.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~')
            out += static_cast<char>(c);
        else
            out += fmt::format("%{:02X}", c);
    }
    return out;
}

std::string Shortened(std::string text, size_t most) {
    if (text.size() <= most) return text;
    text.resize(most);
    // never cut inside a UTF-8 sequence
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80)
        text.pop_back();
    // With the continuation bytes gone, their lead byte goes too: "aé" cut to 2 bytes becomes "a"
    // and the ellipsis.
    if (!text.empty() && static_cast<unsigned char>(text.back()) >= 0xC0) text.pop_back();
    return text + "…";
}

std::string TimeText(int64_t ms) {
    if (ms <= 0) return "–";
    std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &tm);
    return buffer;
}

std::string Gist(const StoredRecord& r) {
    // A body that cannot be parsed becomes a discarded value, which is no object, so it ends in
    // the same empty answer.
    nlohmann::json j = engine::json::TryParse(r.body).value_or(nlohmann::json::value_t::discarded);
    if (!j.is_object()) return {};
    auto text = [&](const char* name) {
        return j.contains(name) && j[name].is_string() ? j[name].get<std::string>() : "";
    };
    std::string out;
    auto add = [&](const std::string& part) {
        if (part.empty()) return;
        if (!out.empty()) out += " · ";
        out += part;
    };
    // The type has to stay first: the dashboard's timeline tells wins from losses by how this text
    // begins.
    add(text("type"));
    if (std::string level = text("level"); !level.empty()) add("level " + level);
    if (r.kind == "progression" && j.contains("level_try_count") && j["level_try_count"].is_number_integer())
        add(fmt::format("try {}", j["level_try_count"].get<int64_t>()));
    if (r.kind == "progression" && text("type") != "start" && j.contains("level_duration") &&
        j["level_duration"].is_number())
        add(fmt::format("{:.1f} s", j["level_duration"].get<double>()));
    if (r.kind == "session" && j.contains("duration") && j["duration"].is_number())
        add(fmt::format("{:.1f} s", j["duration"].get<double>()));
    add(text("custom_data"));
    add(text("log_data"));
    add(text("mmp_user_id"));
    // Used only when nothing above added a part.
    if (out.empty() && (r.kind == "user" || r.kind == "init" || r.kind == "open"))
        out = text("device_model") + " · " + text("app_version");
    return Shortened(std::move(out), 160);
}

} // namespace ringboard::backend
