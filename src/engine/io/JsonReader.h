#pragma once
// Reading JSON that comes from outside (content files, scenario files, remote values, answers of a
// backend): parsing that refuses what would overflow or abort, and a reader that walks a document
// by member and element, converts values to C++ types and names the path of every problem.
//
//   engine::json::Reader level(document);
//   int32_t slots = level.Get<int32_t>("traySlots", 3, 1, 8);    // absent: 3
//   for (const Reader& hole : level["board"]["holes"].Elements())
//       glm::ivec2 cell = hole.As<glm::ivec2>();                 // [x, y]
//
// Every problem throws ReadError and nothing else: "board.holes[3]: expected [x, y] (two whole
// numbers), found "abc"". Readers that want all problems of a document at once catch it per field
// (TryRead).
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>

namespace engine::json {

/// Lists and objects nested deeper than this are refused when text is parsed. Every document the
/// program reads is a few levels deep; the limit keeps code that walks a value recursively (copies,
/// dumps, destructors) far from the end of the stack.
inline constexpr int kMaxDepth = 64;

/// A problem with a value read from outside: where it is and what is wrong with it.
class ReadError : public std::runtime_error {
public:
    ReadError(std::string path, std::string problem);
    /// Members by name and elements by index from the top, e.g. "levels[2].board.holes[3]"; empty
    /// for the top level itself.
    const std::string& path() const { return path_; }
    /// What is wrong, e.g. "expected a whole number from 1 to 8, found 12".
    const std::string& problem() const { return problem_; }

private:
    std::string path_;
    std::string problem_;
};

/// Parses JSON text. Malformed text, a number beyond the range of a double (1e400) and nesting
/// deeper than kMaxDepth throw ReadError (its problem says which and where).
nlohmann::json Parse(std::string_view text);
/// As Parse, but nothing on failure; `error` (when given) receives the reason.
std::optional<nlohmann::json> TryParse(std::string_view text, std::string* error = nullptr);

/// A short description of a value for messages: "12", "\"abc\"", "a list of 3 values", "an object".
std::string Describe(const nlohmann::json& value);

/// The path of member `name` below `path` ("board" → "board.holes"; names that are not plain words
/// are quoted: board["two words"]).
std::string MemberPath(std::string_view path, std::string_view name);
/// The path of element `index` below `path` ("holes" → "holes[3]").
std::string ElementPath(std::string_view path, std::size_t index);

/// The value as a whole number from `min` to `max` (3.0 and 3e2 count; 3.5, text and numbers out of
/// range do not): true and `out` set, or false and `out` untouched.
bool WholeNumberIn(const nlohmann::json& value, std::int64_t min, std::uint64_t max, std::int64_t& out);

/// A read-only view of one value of a document and its path. It refers to the document, which
/// must outlive it.
class Reader {
public:
    explicit Reader(const nlohmann::json& value, std::string path = {}) : value_(&value), path_(std::move(path)) {}

    const nlohmann::json& json() const { return *value_; }
    const std::string& path() const { return path_; }

    bool IsNull() const { return value_->is_null(); }
    bool IsObject() const { return value_->is_object(); }
    bool IsArray() const { return value_->is_array(); }
    bool IsString() const { return value_->is_string(); }
    bool IsNumber() const { return value_->is_number(); }
    bool IsBool() const { return value_->is_boolean(); }

    // ---- members of an object

    /// True when this is an object with a member `name`.
    bool Has(std::string_view name) const;
    /// Member `name`, or nothing when it is absent; throws when this is not an object.
    std::optional<Reader> Find(std::string_view name) const;
    /// Member `name`; throws when it is absent or this is not an object.
    Reader Member(std::string_view name) const;
    Reader operator[](std::string_view name) const { return Member(name); }
    /// Every member in the document's order; throws when this is not an object.
    std::vector<std::pair<std::string, Reader>> Members() const;

    // ---- elements of a list

    /// The number of elements; throws when this is not a list.
    std::size_t Size() const;
    /// Element `index`; throws when this is not a list or has no such element.
    Reader At(std::size_t index) const;
    /// Every element; throws when this is not a list, or holds more than `maxCount` elements.
    std::vector<Reader> Elements(std::size_t maxCount = std::numeric_limits<std::size_t>::max()) const;

    // ---- values

    /// The value as T: bool, an integer type (a whole number within T's range; 3.0 and 3e2 are
    /// whole numbers), float (a number within the float range), double, std::string, glm::ivec2
    /// ([x, y] of two 32-bit whole numbers), an enumeration (its integer value) or a std::vector
    /// of any of these (every element of a list). Anything else throws, naming the path (of the
    /// element, in a list) and the expected kind.
    template <class T> T As() const;
    /// A number within [min, max].
    template <class T>
        requires std::is_arithmetic_v<T>
    T As(T min, T max) const;

    /// Member `name` as T; throws when it is absent.
    template <class T> T Get(std::string_view name) const { return Member(name).As<T>(); }
    /// Member `name` as T, or `fallback` when it is absent (null counts as present and is refused).
    template <class T> T Get(std::string_view name, T fallback) const {
        std::optional<Reader> member = Find(name);
        return member ? member->As<T>() : std::move(fallback);
    }
    /// Member `name` as a number within [min, max], or `fallback` when it is absent.
    template <class T>
        requires std::is_arithmetic_v<T>
    T Get(std::string_view name, T fallback, T min, T max) const {
        std::optional<Reader> member = Find(name);
        return member ? member->As<T>(min, max) : fallback;
    }
    /// Member `name` as T, or nothing when it is absent.
    template <class T> std::optional<T> GetOptional(std::string_view name) const {
        std::optional<Reader> member = Find(name);
        if (!member) return std::nullopt;
        return member->As<T>();
    }

    /// A ReadError for this value: "<path>: <problem>" (the content's own rules: "lies outside
    /// the board").
    ReadError Error(std::string problem) const { return ReadError(path_, std::move(problem)); }
    /// Throws Error(problem).
    [[noreturn]] void Fail(std::string problem) const { throw Error(std::move(problem)); }
    /// Throws "expected <what>, found <this value>".
    [[noreturn]] void Expected(std::string_view what) const;

private:
    bool ReadInteger(std::int64_t min, std::uint64_t max, std::int64_t& out) const;
    [[noreturn]] void ExpectedInteger(std::int64_t min, std::uint64_t max) const;
    template <class T> T AsInteger() const;
    float AsFloat() const;
    double AsDouble() const;

    const nlohmann::json* value_;
    std::string path_;
};

/// Runs `read` and hands a ReadError it throws to `onError`: the reader of a document that reports
/// every bad field, not only the first. True when `read` ran through.
template <class Read, class OnError> bool TryRead(Read&& read, OnError&& onError) {
    try {
        std::forward<Read>(read)();
        return true;
    } catch (const ReadError& e) {
        std::forward<OnError>(onError)(e);
        return false;
    }
}

/// Member `name` of `object` into `field` when it is present and reads as T: a value that does
/// not (of another kind, or outside [min, max] in the ranged form), or an `object` that is no
/// object, goes to `onError` and `field` keeps what it held, its default. An absent member keeps it
/// too. False when a value was refused.
template <class T, class OnError>
bool ReadMember(const Reader& object, std::string_view name, T& field, OnError&& onError) {
    return TryRead(
        [&] {
            if (std::optional<Reader> member = object.Find(name)) field = member->As<T>();
        },
        std::forward<OnError>(onError));
}
template <class T, class OnError>
    requires std::is_arithmetic_v<T>
bool ReadMember(const Reader& object, std::string_view name, T& field, T min, T max, OnError&& onError) {
    return TryRead(
        [&] {
            if (std::optional<Reader> member = object.Find(name)) field = member->As<T>(min, max);
        },
        std::forward<OnError>(onError));
}

// ---- implementation

namespace detail {
template <class T> struct IsVector : std::false_type {};
template <class E, class A> struct IsVector<std::vector<E, A>> : std::true_type {};
} // namespace detail

template <class T> T Reader::AsInteger() const {
    // unsigned 64-bit values above the int64 range come only as JSON unsigned numbers
    if constexpr (std::is_unsigned_v<T> && sizeof(T) == sizeof(std::uint64_t))
        if (value_->is_number_unsigned()) return static_cast<T>(value_->get<std::uint64_t>());
    std::int64_t v = 0;
    const auto min = static_cast<std::int64_t>(std::numeric_limits<T>::min());
    const auto max = static_cast<std::uint64_t>(std::numeric_limits<T>::max());
    if (!ReadInteger(min, max, v)) ExpectedInteger(min, max);
    return static_cast<T>(v);
}

template <class T> T Reader::As() const {
    if constexpr (std::is_same_v<T, bool>) {
        if (!value_->is_boolean()) Expected("true or false");
        return value_->get<bool>();
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<T>(As<std::underlying_type_t<T>>());
    } else if constexpr (std::is_integral_v<T>) {
        return AsInteger<T>();
    } else if constexpr (std::is_same_v<T, float>) {
        return AsFloat();
    } else if constexpr (std::is_same_v<T, double>) {
        return AsDouble();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!value_->is_string()) Expected("text");
        return value_->get<std::string>();
    } else if constexpr (detail::IsVector<T>::value) {
        T out;
        for (const Reader& element : Elements())
            out.push_back(element.As<typename T::value_type>());
        return out;
    } else if constexpr (std::is_same_v<T, glm::ivec2>) {
        if (!value_->is_array() || value_->size() != 2) Expected("[x, y] (two whole numbers)");
        std::int64_t x = 0, y = 0;
        const auto min = static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min());
        const auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
        if (!Reader((*value_)[0]).ReadInteger(min, max, x) || !Reader((*value_)[1]).ReadInteger(min, max, y))
            Expected("[x, y] (two whole numbers)");
        return glm::ivec2(static_cast<int>(x), static_cast<int>(y));
    } else {
        static_assert(sizeof(T) == 0, "Reader::As: no conversion to this type");
    }
}

template <class T>
    requires std::is_arithmetic_v<T>
T Reader::As(T min, T max) const {
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        // the allowed range is named also for a value of another kind ("3", 2.5)
        std::int64_t v = 0;
        const auto lo = static_cast<std::int64_t>(min);
        const auto hi = static_cast<std::uint64_t>(max);
        if (!ReadInteger(lo, hi, v)) ExpectedInteger(lo, hi);
        return static_cast<T>(v);
    } else {
        const std::string range = fmt::format("a number from {} to {}", min, max);
        if (!value_->is_number()) Expected(range);
        T v = As<T>();
        if (!(v >= min && v <= max)) Expected(range);
        return v;
    }
}

} // namespace engine::json
