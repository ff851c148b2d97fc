/*
 * Parses JSON text and walks the result with Readers that carry their own path, so that an error
 * can name the place as well as the problem. Parse checks the nesting depth first, then hands the
 * text to nlohmann and turns its exceptions into ReadError; TryParse turns that into nullopt and a
 * message. Reader methods that need a certain kind of value check it first and report a mismatch
 * through Expected, which adds a description of what was found and calls Fail.
 */
#include "engine/io/JsonReader.h"

#include <cctype>
#include <cmath>

#include <fmt/format.h>

namespace engine::json {
namespace {

std::string WhatOf(const std::string& path, const std::string& problem) {
    return (path.empty() ? std::string("the top level") : path) + ": " + problem;
}

// nlohmann's messages start with "[json.exception.parse_error.101] "; the reader's own words follow.
std::string WithoutPrefix(const char* what) {
    std::string_view text(what);
    if (!text.empty() && text.front() == '[') {
        std::size_t end = text.find("] ");
        if (end != std::string_view::npos) text.remove_prefix(end + 2);
    }
    return std::string(text);
}

// The place where lists and objects first nest deeper than kMaxDepth, found before parsing so that
// no value that deep is ever built. Brackets inside strings do not count.
std::optional<std::string> TooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false, escaped = false;
    std::size_t line = 1, column = 0;
    for (char c : text) {
        ++column;
        if (c == '\n') {
            ++line;
            column = 0;
        }
        if (inString) {
            // An escaped character is skipped whatever it is, so a quote after a backslash does
            // not end the string.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth)
                return fmt::format("lists and objects nest deeper than {} levels at line {}, column {}", kMaxDepth,
                                   line, column);
        } else if ((c == ']' || c == '}') && depth > 0) {
            // A closer at depth 0 is not counted, so the depth stays at zero or above; the parser
            // rejects such text.
            --depth;
        }
    }
    return std::nullopt;
}

constexpr std::size_t kDescribeLength = 40;

// Decides whether a name can follow a dot in a path. The casts are needed because the character
// tests are undefined for negative char values.
bool PlainWord(std::string_view name) {
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name.front()))) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

} // namespace

ReadError::ReadError(std::string path, std::string problem)
    : std::runtime_error(WhatOf(path, problem)), path_(std::move(path)), problem_(std::move(problem)) {}

nlohmann::json Parse(std::string_view text) {
    if (std::optional<std::string> deep = TooDeep(text)) throw ReadError({}, *deep);
    try {
        return nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        // parse errors, and out_of_range for a number beyond the double range
        throw ReadError({}, WithoutPrefix(e.what()));
    }
}

std::optional<nlohmann::json> TryParse(std::string_view text, std::string* error) {
    try {
        return Parse(text);
    } catch (const ReadError& e) {
        if (error) *error = e.problem();
        return std::nullopt;
    }
}

std::string Describe(const nlohmann::json& value) {
    switch (value.type()) {
    case nlohmann::json::value_t::object: return value.empty() ? "an empty object" : "an object";
    case nlohmann::json::value_t::array:
        return value.empty() ? "an empty list" : fmt::format("a list of {}", value.size());
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::discarded: return "nothing";
    default: {
        // With the replace handler, invalid UTF-8 in a string gives replacement characters instead
        // of an exception.
        std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        if (text.size() > kDescribeLength) {
            // Cut on a character boundary: never inside a UTF-8 sequence.
            std::size_t cut = kDescribeLength;
            // If a two-byte character fills bytes 39 and 40, the cut at 40 lands on its second
            // byte and moves back to 39, dropping the character whole.
            while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
                --cut;
            text = text.substr(0, cut) + "…";
        }
        return text;
    }
    }
}

std::string MemberPath(std::string_view path, std::string_view name) {
    // Name b under path a gives a.b, while the name "x y" gives a["x y"], quoted so that its ends
    // are clear.
    if (PlainWord(name)) return path.empty() ? std::string(name) : fmt::format("{}.{}", path, name);
    return fmt::format("{}[{}]", path,
                       nlohmann::json(std::string(name)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

std::string ElementPath(std::string_view path, std::size_t index) { return fmt::format("{}[{}]", path, index); }

// A value that is not an object simply has no members here, whereas Find reports it as an error.
bool Reader::Has(std::string_view name) const {
    return value_->is_object() && value_->find(name) != value_->end();
}

std::optional<Reader> Reader::Find(std::string_view name) const {
    if (!value_->is_object()) Expected(fmt::format("an object (with \"{}\")", name));
    auto it = value_->find(name);
    // Nothing is returned for an absent name alone; a member holding null still gives a Reader.
    if (it == value_->end()) return std::nullopt;
    return Reader(*it, MemberPath(path_, name));
}

Reader Reader::Member(std::string_view name) const {
    std::optional<Reader> member = Find(name);
    if (!member) Fail(fmt::format("\"{}\" is missing", name));
    return *member;
}

std::vector<std::pair<std::string, Reader>> Reader::Members() const {
    if (!value_->is_object()) Expected("an object");
    std::vector<std::pair<std::string, Reader>> out;
    out.reserve(value_->size());
    // nlohmann keeps object keys sorted, so members come out in key order, not in the order of the
    // text.
    for (auto it = value_->begin(); it != value_->end(); ++it)
        out.emplace_back(it.key(), Reader(it.value(), MemberPath(path_, it.key())));
    return out;
}

std::size_t Reader::Size() const {
    if (!value_->is_array()) Expected("a list");
    return value_->size();
}

Reader Reader::At(std::size_t index) const {
    if (index >= Size()) Fail(fmt::format("has no element {} (it has {})", index, value_->size()));
    return Reader((*value_)[index], ElementPath(path_, index));
}

std::vector<Reader> Reader::Elements(std::size_t maxCount) const {
    if (!value_->is_array()) Expected("a list");
    if (value_->size() > maxCount)
        Fail(fmt::format("expected a list of at most {}, found a list of {}", maxCount, value_->size()));
    std::vector<Reader> out;
    out.reserve(value_->size());
    for (std::size_t i = 0; i < value_->size(); ++i)
        out.emplace_back((*value_)[i], ElementPath(path_, i));
    return out;
}

void Reader::Expected(std::string_view what) const {
    Fail(fmt::format("expected {}, found {}", what, Describe(*value_)));
}

void Reader::ExpectedInteger(std::int64_t min, std::uint64_t max) const {
    Expected(fmt::format("a whole number from {} to {}", min, max));
}

// Accepts a whole number in integer or floating form and leaves out unchanged when it returns
// false. For the range 1 to 10, 3.0 gives 3, while 3.5 and 11 are refused.
bool WholeNumberIn(const nlohmann::json& value, std::int64_t min, std::uint64_t max, std::int64_t& out) {
    constexpr auto kInt64Max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (max > kInt64Max) max = kInt64Max;
    // Tested before is_number_integer, which is true for unsigned values as well; reading a value
    // above the signed maximum as int64 would change it.
    if (value.is_number_unsigned()) {
        auto v = value.get<std::uint64_t>();
        if (v > max || (min > 0 && v < static_cast<std::uint64_t>(min))) return false;
        out = static_cast<std::int64_t>(v);
        return true;
    }
    if (value.is_number_integer()) {
        auto v = value.get<std::int64_t>();
        // The sign is tested before the cast, as a negative v would turn into a huge unsigned
        // number.
        if (v < min || (v > 0 && static_cast<std::uint64_t>(v) > max)) return false;
        out = v;
        return true;
    }
    if (value.is_number_float()) {
        // 3.0 or 3e2 are whole numbers written another way; 3.5 is not.
        auto d = value.get<double>();
        if (!std::isfinite(d) || d != std::floor(d)) return false;
        // The upper bound is 2 to the power 63, the first double past int64; converting it or more
        // would be undefined. Min may be rounded as a double, so both limits are compared again as
        // integers below.
        if (d < static_cast<double>(min) || d >= 9223372036854775808.0) return false;
        auto v = static_cast<std::int64_t>(d);
        if (v < min || (v > 0 && static_cast<std::uint64_t>(v) > max)) return false;
        out = v;
        return true;
    }
    return false;
}

bool Reader::ReadInteger(std::int64_t min, std::uint64_t max, std::int64_t& out) const {
    return WholeNumberIn(*value_, min, max, out);
}

float Reader::AsFloat() const {
    const double d = AsDouble();
    // Compared as a double, before the cast: 1e39 is refused, while 1e-50 passes and becomes 0.
    if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        Expected("a number within the range of a float (about ±3.4e38)");
    return static_cast<float>(d);
}

double Reader::AsDouble() const {
    if (!value_->is_number()) Expected("a number");
    const double d = value_->get<double>();
    if (!std::isfinite(d)) Expected("a finite number");
    return d;
}

} // namespace engine::json
