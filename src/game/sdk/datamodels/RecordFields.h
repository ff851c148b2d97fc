#pragma once
// How a wire record lists its fields: once, in a static `Fields(self, visit)` that calls
// `visit(name, field)` for every field in declaration order, the base record's first. The JSON
// writer and the JSON reader are two visitors of that one list, so a field can neither be written
// without being read nor take another place in the text than in the record:
//
//   struct LogData {
//       std::string log_string, stack_trace;
//       template <class Self, class Visit> static void Fields(Self& self, Visit& visit) {
//           visit("log_string", self.log_string);
//           visit("stack_trace", self.stack_trace);
//       }
//       void ReadJson(const nlohmann::json& j) { ReadFields(*this, j); }
//       void WriteJson(engine::json::RecordWriter& w) const { WriteFields(*this, w); }
//   };
//
// `Self` is the record (const when written). A field that is itself a record is an inner object;
// a list of records a list of inner objects.
#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/io/JsonReader.h"
#include "engine/io/JsonRecord.h"
#include "game/sdk/datamodels/RecordRead.h"

namespace OrvoSDK {

/// A record in the JSON form of records: ReadJson fills the fields it finds by name, WriteJson
/// writes every field in declaration order.
template <class T>
concept JsonRecordType = std::default_initializable<T> &&
                         requires(T& t, const T& c, const nlohmann::json& j, engine::json::RecordWriter& w) {
                             t.ReadJson(j);
                             c.WriteJson(w);
                         };

/// The compact JSON text of a record.
template <JsonRecordType T> std::string ToJsonText(const T& record) {
    engine::json::RecordWriter w;
    record.WriteJson(w);
    return w.Str();
}

namespace DataModels {

/// Reads a list of records from member `name`. On the wire, elements that are not objects read as
/// fresh records; under an open RefusedFields they are told and left out, and a member that is no
/// list is told.
template <JsonRecordType T> void ReadRecords(const nlohmann::json& j, std::string_view name, std::vector<T>& out) {
    RefusedFields* scope = RefusedFields::Current();
    const engine::json::Reader record(j, scope ? scope->path() : std::string());
    if (!record.IsObject() || !record.Has(name)) return;
    if (!record[name].IsArray()) {
        if (scope)
            scope->Tell(record[name].Error("expected a list of records, found " +
                                           engine::json::Describe(record[name].json())));
        return;
    }
    RefusedFields::Below list(name);
    std::vector<T> items;
    const nlohmann::json& elements = record[name].json();
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const nlohmann::json& e = elements[i];
        if (!e.is_object() && scope) {
            scope->Tell(engine::json::ReadError(engine::json::ElementPath(scope->path(), i),
                                                "expected a record (an object), found " +
                                                    engine::json::Describe(e) + "; it is left out"));
            continue;
        }
        T item{};
        RefusedFields::Below element(i);
        if (e.is_object()) item.ReadJson(e);
        items.push_back(std::move(item));
    }
    out = std::move(items);
}
template <JsonRecordType T>
void WriteRecords(engine::json::RecordWriter& w, std::string_view name, const std::vector<T>& in) {
    std::vector<engine::json::RecordWriter> items(in.size());
    for (size_t i = 0; i < in.size(); ++i)
        in[i].WriteJson(items[i]);
    w.Objects(name, items);
}

namespace detail {
template <class T> struct RecordList : std::false_type {};
template <JsonRecordType T> struct RecordList<std::vector<T>> : std::true_type {};
} // namespace detail

/// Writes each field it visits into a record writer.
class FieldWriter {
public:
    explicit FieldWriter(engine::json::RecordWriter& w) : w_(w) {}
    template <class T> void operator()(std::string_view name, const T& field) {
        if constexpr (JsonRecordType<T>) {
            engine::json::RecordWriter inner;
            field.WriteJson(inner);
            w_.Object(name, inner);
        } else if constexpr (detail::RecordList<T>::value) {
            WriteRecords(w_, name, field);
        } else {
            w_.Field(name, field);
        }
    }

private:
    engine::json::RecordWriter& w_;
};

/// Reads each field it visits from a JSON object, as Read (RecordRead.h) reads one: absent or of
/// another kind, the field keeps its value.
class FieldReader {
public:
    explicit FieldReader(const nlohmann::json& j) : j_(j) {}
    template <class T> void operator()(std::string_view name, T& field) {
        if constexpr (JsonRecordType<T>) {
            if (const nlohmann::json* inner = Object(j_, name)) {
                RefusedFields::Below below(name);
                field.ReadJson(*inner);
            }
        } else if constexpr (detail::RecordList<T>::value) {
            ReadRecords(j_, name, field);
        } else {
            Read(j_, name, field);
        }
    }

private:
    const nlohmann::json& j_;
};

/// The JSON form of a record from its field list.
template <class R> void WriteFields(const R& record, engine::json::RecordWriter& w) {
    FieldWriter visit(w);
    R::Fields(record, visit);
}
template <class R> void ReadFields(R& record, const nlohmann::json& j) {
    FieldReader visit(j);
    R::Fields(record, visit);
}

} // namespace DataModels
} // namespace OrvoSDK
