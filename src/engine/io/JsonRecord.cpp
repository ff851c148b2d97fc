#include "engine/io/JsonRecord.h"

#include "engine/io/JsonReader.h"

#include <charconv>
#include <cmath>

namespace engine::json {
namespace {

// Shortest round-trip digits (to_chars without a format picks plain or exponent form, whichever
// is shorter, and ignores the locale), then a point added where the digits have none, so that a
// reader can tell a float field from an integer one.
std::string WithPoint(std::string text) {
    std::size_t exponent = text.find('e');
    std::size_t mantissaEnd = exponent == std::string::npos ? text.size() : exponent;
    if (text.find('.') == std::string::npos) text.insert(mantissaEnd, ".0");
    return text;
}

template <class T> std::string WriteFloating(T value) {
    if (!std::isfinite(value)) return "null";
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return WithPoint(std::string(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

// True when the reader (which parses every number as a double) gets `value` back from `text`.
bool ReadsBackAsFloat(const std::string& text, float value) {
    double parsed = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), parsed);
    return static_cast<float>(parsed) == value;
}

} // namespace

std::string WriteFloat(float value) {
    std::string text = WriteFloating(value);
    if (!std::isfinite(value) || ReadsBackAsFloat(text, value)) return text;
    // Reading through a double rounds twice; for a handful of floats (±7.038531e-26) the shortest
    // digits then land on the neighbouring float. Give those more digits, up to the exact double.
    for (int precision = 9; precision <= 17; ++precision) {
        char buffer[64];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                    std::chars_format::general, precision);
        std::string longer = WithPoint(std::string(buffer, static_cast<std::size_t>(result.ptr - buffer)));
        if (ReadsBackAsFloat(longer, value)) return longer;
    }
    return WriteFloating(static_cast<double>(value));
}
std::string WriteDouble(double value) { return WriteFloating(value); }

std::string WriteString(std::string_view value) {
    return nlohmann::json(std::string(value)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void RecordWriter::Raw(std::string_view name, std::string_view jsonValue) {
    if (body_.size() > 1) body_ += ',';
    body_ += WriteString(name);
    body_ += ':';
    body_ += jsonValue;
}

void RecordWriter::Objects(std::string_view name, const std::vector<RecordWriter>& nested) { Field(name, nested); }

std::optional<nlohmann::json> ParseObject(std::string_view text) {
    std::optional<nlohmann::json> j = TryParse(text);
    if (!j || !j->is_object()) return std::nullopt;
    return j;
}

namespace detail {

const nlohmann::json* Member(const nlohmann::json& j, std::string_view name) {
    if (!j.is_object()) return nullptr;
    auto it = j.find(name);
    return it == j.end() ? nullptr : &*it;
}

bool ToInteger(const nlohmann::json& value, std::int64_t min, std::uint64_t max, std::int64_t& out) {
    return WholeNumberIn(value, min, max, out);
}

bool ReadValue(const nlohmann::json& value, bool& out) {
    if (!value.is_boolean()) return false;
    out = value.get<bool>();
    return true;
}

bool ReadValue(const nlohmann::json& value, float& out) {
    if (!value.is_number()) return false;
    const double d = value.get<double>();
    // beyond the float range (converting such a double to float is undefined)
    if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) return false;
    out = static_cast<float>(d);
    return true;
}

bool ReadValue(const nlohmann::json& value, double& out) {
    if (!value.is_number()) return false;
    out = value.get<double>();
    return true;
}

bool ReadValue(const nlohmann::json& value, std::string& out) {
    if (!value.is_string()) return false;
    out = value.get<std::string>();
    return true;
}

} // namespace detail

bool Read(const nlohmann::json& j, std::string_view name, bool& field) {
    const nlohmann::json* value = detail::Member(j, name);
    return value && detail::ReadValue(*value, field);
}

bool Read(const nlohmann::json& j, std::string_view name, float& field) {
    const nlohmann::json* value = detail::Member(j, name);
    return value && detail::ReadValue(*value, field);
}

bool Read(const nlohmann::json& j, std::string_view name, double& field) {
    const nlohmann::json* value = detail::Member(j, name);
    return value && detail::ReadValue(*value, field);
}

bool Read(const nlohmann::json& j, std::string_view name, std::string& field) {
    const nlohmann::json* value = detail::Member(j, name);
    return value && detail::ReadValue(*value, field);
}

} // namespace engine::json
