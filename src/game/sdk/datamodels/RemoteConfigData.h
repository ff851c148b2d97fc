#pragma once
// One remote setting, the JSON-record concept the SDK's records follow, and the settings list as
// tools write it by hand. Part of the SDK's wire records (target ringboard_sdk_wire): no SDK
// runtime state.
#include <concepts>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/io/JsonRecord.h"

namespace OrvoSDK {

namespace DataModels {
/// One remote setting. The value is always text, also when it holds a JSON record.
struct RemoteConfigData {
    std::string key;
    std::string value;

    void ReadJson(const nlohmann::json& j);
    void WriteJson(engine::json::RecordWriter& w) const;
    bool operator==(const RemoteConfigData&) const = default;
};
struct InitResponse;

/// Reads a list of settings in the hand-written form [{"key": …, "value": …}, …] (scenarios, the
/// local backend's configs file). A value that is not text is taken as its text form: JSON for
/// numbers, records and lists, "True"/"False" for booleans. Returns an error message, empty on
/// success; `out` is only replaced on success.
std::string ReadRemoteConfigList(const nlohmann::json& list, std::vector<RemoteConfigData>& out);
} // namespace DataModels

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

} // namespace OrvoSDK
