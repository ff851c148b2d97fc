#pragma once
// The JSON form of records: a compact writer that keeps the order in which fields are given, the
// float texts it uses, and readers that fill a field only from a value of the right kind.
//
// Float text: the shortest digits that read back to the same value in the field's own precision,
// always with a point: 0.1f → "0.1", 2.5f → "2.5", 1.0f → "1.0", 3e-05f → "3.0e-05",
// 1e20f → "1.0e+20". Plain or exponent form, whichever is shorter (ties go to the plain form).
// NaN and infinities have no JSON form and are written as null, which the reader skips.
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine::json {

std::string WriteFloat(float value);
std::string WriteDouble(double value);
/// A JSON string literal with its quotes; invalid UTF-8 becomes U+FFFD.
std::string WriteString(std::string_view value);

/// Builds one compact JSON object, fields in the order written.
class RecordWriter {
public:
    void Field(std::string_view name, bool value) { Raw(name, value ? "true" : "false"); }
    void Field(std::string_view name, float value) { Raw(name, WriteFloat(value)); }
    void Field(std::string_view name, double value) { Raw(name, WriteDouble(value)); }
    void Field(std::string_view name, std::string_view value) { Raw(name, WriteString(value)); }
    void Field(std::string_view name, const char* value) { Field(name, std::string_view(value)); }
    void Field(std::string_view name, const std::string& value) { Field(name, std::string_view(value)); }
    template <class T>
        requires(std::integral<T> && !std::same_as<T, bool>)
    void Field(std::string_view name, T value) {
        Raw(name, std::to_string(value));
    }
    /// Enumerations as their integer value.
    template <class T>
        requires std::is_enum_v<T>
    void Field(std::string_view name, T value) {
        Field(name, static_cast<std::underlying_type_t<T>>(value));
    }
    template <class T> void Field(std::string_view name, const std::vector<T>& values) {
        std::string text = "[";
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i > 0) text += ',';
            text += ValueText(values[i]);
        }
        text += ']';
        Raw(name, text);
    }
    /// A nested record.
    void Object(std::string_view name, const RecordWriter& nested) { Raw(name, nested.Str()); }
    /// A list of nested records.
    void Objects(std::string_view name, const std::vector<RecordWriter>& nested);
    /// A field whose value is already JSON text.
    void Raw(std::string_view name, std::string_view jsonValue);

    /// The object text, e.g. {"a":1,"b":0.1}.
    std::string Str() const { return body_ + '}'; }

private:
    static std::string ValueText(bool v) { return v ? "true" : "false"; }
    static std::string ValueText(float v) { return WriteFloat(v); }
    static std::string ValueText(double v) { return WriteDouble(v); }
    static std::string ValueText(const std::string& v) { return WriteString(v); }
    template <class T>
        requires(std::integral<T> && !std::same_as<T, bool>)
    static std::string ValueText(T v) {
        return std::to_string(v);
    }
    template <class T>
        requires std::is_enum_v<T>
    static std::string ValueText(T v) {
        return std::to_string(static_cast<std::underlying_type_t<T>>(v));
    }
    static std::string ValueText(const RecordWriter& v) { return v.Str(); }

    std::string body_ = "{";
};

/// Parses text that must hold a JSON object; nothing for malformed text, any other top level, a
/// number beyond the double range or nesting deeper than json::kMaxDepth (JsonReader.h).
std::optional<nlohmann::json> ParseObject(std::string_view text);

// ---- Lenient readers (records whose fields may be absent or of another kind without a word):
// each fills `field` and returns true only when j is an object whose member `name`
// has the field's kind; otherwise the field keeps its value. Numbers may come in any JSON form;
// an integer field takes only whole numbers within its range.

bool Read(const nlohmann::json& j, std::string_view name, bool& field);
bool Read(const nlohmann::json& j, std::string_view name, float& field);
bool Read(const nlohmann::json& j, std::string_view name, double& field);
bool Read(const nlohmann::json& j, std::string_view name, std::string& field);

// Readers that report what they refuse, with its path: json::Reader (JsonReader.h).

namespace detail {
const nlohmann::json* Member(const nlohmann::json& j, std::string_view name);
bool ToInteger(const nlohmann::json& value, std::int64_t min, std::uint64_t max, std::int64_t& out);
bool ReadValue(const nlohmann::json& value, bool& out);
bool ReadValue(const nlohmann::json& value, float& out);
bool ReadValue(const nlohmann::json& value, double& out);
bool ReadValue(const nlohmann::json& value, std::string& out);
template <class T>
    requires(std::integral<T> && !std::same_as<T, bool>)
bool ReadValue(const nlohmann::json& value, T& out) {
    std::int64_t v = 0;
    if (!ToInteger(value, static_cast<std::int64_t>(std::numeric_limits<T>::min()),
                   static_cast<std::uint64_t>(std::numeric_limits<T>::max()), v))
        return false;
    out = static_cast<T>(v);
    return true;
}
template <class T>
    requires std::is_enum_v<T>
bool ReadValue(const nlohmann::json& value, T& out) {
    std::underlying_type_t<T> v{};
    if (!ReadValue(value, v)) return false;
    out = static_cast<T>(v);
    return true;
}
} // namespace detail

/// Integers (and enumerations, as their integer value).
template <class T>
    requires((std::integral<T> && !std::same_as<T, bool>) || std::is_enum_v<T>)
bool Read(const nlohmann::json& j, std::string_view name, T& field) {
    const nlohmann::json* value = detail::Member(j, name);
    return value && detail::ReadValue(*value, field);
}

/// A list: taken only when every element has the element kind (all or nothing).
template <class T> bool Read(const nlohmann::json& j, std::string_view name, std::vector<T>& field) {
    const nlohmann::json* value = detail::Member(j, name);
    if (!value || !value->is_array()) return false;
    std::vector<T> items;
    items.reserve(value->size());
    for (const nlohmann::json& element : *value) {
        T item{};
        if (!detail::ReadValue(element, item)) return false;
        items.push_back(std::move(item));
    }
    field = std::move(items);
    return true;
}

/// The nested object `name`, or null when absent or not an object.
inline const nlohmann::json* Object(const nlohmann::json& j, std::string_view name) {
    const nlohmann::json* value = detail::Member(j, name);
    return value && value->is_object() ? value : nullptr;
}

} // namespace engine::json
