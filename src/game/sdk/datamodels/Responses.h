#pragma once
// Records that come back from the backend, and the payload records written into log_data. Fields
// in declaration order; the JSON form of records.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/io/JsonReader.h"
#include "engine/io/JsonRecord.h"
#include "game/sdk/datamodels/RecordRead.h"
#include "game/sdk/datamodels/RemoteConfigData.h"

namespace OrvoSDK::DataModels {

struct ComplianceContent {
    std::string header, content, tos_text, pp_text, tos_url, pp_url, ok_text;
    void ReadJson(const nlohmann::json& j);
    void WriteJson(engine::json::RecordWriter& w) const;
};

struct UserResponse {
    std::string user_id;
    ComplianceContent compliance_content;
    std::string country_code;
    bool is_first_open = false;
    void ReadJson(const nlohmann::json& j);
    void WriteJson(engine::json::RecordWriter& w) const;
};

struct InitResponse {
    std::vector<RemoteConfigData> configs;
    std::string user_tag = "NO_TAG";
    std::string ab_test_id;
    bool update_ab = false;
    bool is_debug = false;
    void ReadJson(const nlohmann::json& j);
    void WriteJson(engine::json::RecordWriter& w) const;
};

struct InterstitialLogic {
    bool is_first_level_on = false;
    double time_interval = 0;
    int32_t level_frequency = 0;
    void ReadJson(const nlohmann::json& j);
    void WriteJson(engine::json::RecordWriter& w) const;
};

struct NetworkId {
    std::string key;
    std::vector<std::string> value;
    void ReadJson(const nlohmann::json& j);
    void WriteJson(engine::json::RecordWriter& w) const;
};

struct AdConfigData {
    std::vector<NetworkId> network_ids;
    InterstitialLogic interstitial_logic;
    void ReadJson(const nlohmann::json& j);
    void WriteJson(engine::json::RecordWriter& w) const;
};

/// Declared for the backend's geography answer; no operation uses it.
struct GeoData {
    std::string country, region, city, timezone, eu;
    void ReadJson(const nlohmann::json& j);
    void WriteJson(engine::json::RecordWriter& w) const;
};

/// Declared for crash reports; no operation uses it.
struct CrashReportData {
    std::string time, text;
    void ReadJson(const nlohmann::json& j);
    void WriteJson(engine::json::RecordWriter& w) const;
};

struct LogData {
    std::string log_string, stack_trace;
    void ReadJson(const nlohmann::json& j);
    void WriteJson(engine::json::RecordWriter& w) const;
};

struct FPSData {
    double fps = 0;
    void ReadJson(const nlohmann::json& j);
    void WriteJson(engine::json::RecordWriter& w) const;
};

/// Reads a list of records from member `name`. On the wire, elements that are not objects read as
/// fresh records; under an open RefusedFields they are told and left out, and a member that is no
/// list is told.
template <JsonRecordType T> void ReadRecords(const nlohmann::json& j, std::string_view name, std::vector<T>& out) {
    RefusedFields* scope = RefusedFields::Current();
    const engine::json::Reader record(j, scope ? scope->path() : std::string());
    if (!record.IsObject() || !record.Has(name)) return;
    if (!record[name].IsArray()) {
        if (scope) scope->Tell(record[name].Error("expected a list of records, found " +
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
                                                "expected a record (an object), found " + engine::json::Describe(e) +
                                                    "; it is left out"));
            continue;
        }
        T item{};
        RefusedFields::Below element(i);
        if (e.is_object()) item.ReadJson(e);
        items.push_back(std::move(item));
    }
    out = std::move(items);
}
template <JsonRecordType T> void WriteRecords(engine::json::RecordWriter& w, std::string_view name, const std::vector<T>& in) {
    std::vector<engine::json::RecordWriter> items(in.size());
    for (size_t i = 0; i < in.size(); ++i) in[i].WriteJson(items[i]);
    w.Objects(name, items);
}

/// Carries a bare JSON array through the record reader.
template <class T> struct Wrapper {
    std::vector<T> dataArray;
    void ReadJson(const nlohmann::json& j) {
        if constexpr (JsonRecordType<T>) ReadRecords(j, "dataArray", dataArray);
        else Read(j, "dataArray", dataArray);
    }
    void WriteJson(engine::json::RecordWriter& w) const {
        if constexpr (JsonRecordType<T>) WriteRecords(w, "dataArray", dataArray);
        else w.Field("dataArray", dataArray);
    }
};

} // namespace OrvoSDK::DataModels
