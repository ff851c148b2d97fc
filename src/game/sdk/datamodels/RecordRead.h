#pragma once
// How the records read their fields. A field that is absent keeps its value; one of another kind
// keeps it too (its default, in a fresh record). On the wire (the local backend checking a body)
// that happens without a word, since the backend's own checks speak for the body. Where the SDK
// reads what it stored or what it was answered, a RefusedFields is open on the thread: every
// field refused is told to it with its path, from the same strict reading (engine/JsonReader) the
// game's content uses.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/io/JsonReader.h"
#include "engine/io/JsonRecord.h"

namespace OrvoSDK::DataModels {

/// While it lives, the records read on this thread tell every field they refuse to `told`, its
/// path starting at `path` ("queue[2].tryCount"). Scopes nest; the innermost one is told.
class RefusedFields {
public:
    explicit RefusedFields(std::function<void(const engine::json::ReadError&)> told, std::string path = {});
    ~RefusedFields();
    RefusedFields(const RefusedFields&) = delete;
    RefusedFields& operator=(const RefusedFields&) = delete;

    /// The fields refused so far.
    int count() const { return _count; }

    /// The scope open on this thread, or none.
    static RefusedFields* Current();

    /// The path where the record being read sits.
    const std::string& path() const { return _path; }
    void Tell(const engine::json::ReadError& error);

    /// While it lives, the records read sit at member `name` (or element `index`) of what sat there
    /// before; nothing without an open scope.
    class Below {
    public:
        explicit Below(std::string_view name);
        explicit Below(std::size_t index);
        ~Below();
        Below(const Below&) = delete;
        Below& operator=(const Below&) = delete;

    private:
        RefusedFields* _scope;
        std::string _before;
    };

private:
    std::function<void(const engine::json::ReadError&)> _told;
    std::string _path;
    RefusedFields* _outer;
    int _count = 0;
};

/// Member `name` of `j` into `field` when it is of the field's kind (integers: whole numbers within
/// the field's range, floats: numbers within the float range, lists: every element); otherwise
/// the field keeps its value, and an open RefusedFields is told. True when the field was read.
template <class T> bool Read(const nlohmann::json& j, std::string_view name, T& field) {
    RefusedFields* scope = RefusedFields::Current();
    if (!scope) return engine::json::Read(j, name, field);
    bool read = false;
    engine::json::TryRead(
        [&] {
            if (std::optional<engine::json::Reader> member = engine::json::Reader(j, scope->path()).Find(name)) {
                field = member->As<T>();
                read = true;
            }
        },
        [&](const engine::json::ReadError& e) {
            scope->Tell(engine::json::ReadError(e.path(), e.problem() + "; the field keeps its default"));
        });
    return read;
}

/// The nested object `name` (null when absent or not an object: told to an open RefusedFields
/// when present), to be read below it.
const nlohmann::json* Object(const nlohmann::json& j, std::string_view name);

} // namespace OrvoSDK::DataModels
