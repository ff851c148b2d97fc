/*
 * Plain records that carry data between JSON and the SDK. Each struct's Fields hands its members,
 * with their wire names, to a visitor; ReadJson and WriteJson pass the record to the shared field
 * helpers, so one list serves both directions. Records nest: a user response holds compliance
 * texts, an init response holds settings, and an ad configuration holds network ids and
 * interstitial rules. The quoted names are the wire format, so changing one changes the JSON,
 * while renaming a member alone does not.
 */
#pragma once
// Records that come back from the backend, and the payload records written into log_data. Each
// lists its fields once (RecordFields.h), in declaration order.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/io/JsonReader.h"
#include "engine/io/JsonRecord.h"
#include "game/sdk/datamodels/RecordFields.h"
#include "game/sdk/datamodels/RecordRead.h"
#include "game/sdk/datamodels/RemoteConfigData.h"

namespace OrvoSDK::DataModels {

struct ComplianceContent {
    std::string header, content, tos_text, pp_text, tos_url, pp_url, ok_text;
    // Self is a template parameter so that one list binds to a mutable record when reading and to
    // a const one when writing. A member added to the struct but not visited here is neither read
    // nor written, and nothing reports it.
    template <class Self, class Visit> static void Fields(Self& self, Visit& visit) {
        visit("header", self.header);
        visit("content", self.content);
        visit("tos_text", self.tos_text);
        visit("pp_text", self.pp_text);
        visit("tos_url", self.tos_url);
        visit("pp_url", self.pp_url);
        visit("ok_text", self.ok_text);
    }
    void ReadJson(const nlohmann::json& j) { ReadFields(*this, j); }
    void WriteJson(engine::json::RecordWriter& w) const { WriteFields(*this, w); }
};

struct UserResponse {
    std::string user_id;
    ComplianceContent compliance_content;
    std::string country_code;
    // The strings start empty by themselves; a bool without this initialiser would hold an
    // indeterminate value in a default-initialised record.
    bool is_first_open = false;
    template <class Self, class Visit> static void Fields(Self& self, Visit& visit) {
        visit("user_id", self.user_id);
        // The visitor gets the whole record under one key, so its seven texts form a nested object
        // and do not sit beside user_id.
        visit("compliance_content", self.compliance_content);
        visit("country_code", self.country_code);
        visit("is_first_open", self.is_first_open);
    }
    void ReadJson(const nlohmann::json& j) { ReadFields(*this, j); }
    void WriteJson(engine::json::RecordWriter& w) const { WriteFields(*this, w); }
};

struct InitResponse {
    std::vector<RemoteConfigData> configs;
    // A fresh record carries the text NO_TAG here, not an empty string, so code that tests for "no
    // tag" by emptiness would miss it.
    std::string user_tag = "NO_TAG";
    std::string ab_test_id;
    bool update_ab = false;
    bool is_debug = false;
    template <class Self, class Visit> static void Fields(Self& self, Visit& visit) {
        visit("configs", self.configs);
        visit("user_tag", self.user_tag);
        visit("ab_test_id", self.ab_test_id);
        visit("update_ab", self.update_ab);
        visit("is_debug", self.is_debug);
    }
    void ReadJson(const nlohmann::json& j) { ReadFields(*this, j); }
    void WriteJson(engine::json::RecordWriter& w) const { WriteFields(*this, w); }
};

// A fresh record has the first-level flag off and both numbers at 0. The interval is a double and
// keeps fractions; the frequency is a whole number.
struct InterstitialLogic {
    bool is_first_level_on = false;
    double time_interval = 0;
    int32_t level_frequency = 0;
    template <class Self, class Visit> static void Fields(Self& self, Visit& visit) {
        visit("is_first_level_on", self.is_first_level_on);
        visit("time_interval", self.time_interval);
        visit("level_frequency", self.level_frequency);
    }
    void ReadJson(const nlohmann::json& j) { ReadFields(*this, j); }
    void WriteJson(engine::json::RecordWriter& w) const { WriteFields(*this, w); }
};

// Unlike RemoteConfigData, whose value is one text, this value is a list, as in {"key": "a",
// "value": ["x", "y"]}.
struct NetworkId {
    std::string key;
    std::vector<std::string> value;
    template <class Self, class Visit> static void Fields(Self& self, Visit& visit) {
        visit("key", self.key);
        visit("value", self.value);
    }
    void ReadJson(const nlohmann::json& j) { ReadFields(*this, j); }
    void WriteJson(engine::json::RecordWriter& w) const { WriteFields(*this, w); }
};

struct AdConfigData {
    // A vector and not a map: the entries keep their order, two may share a key, and finding one
    // by key means searching the list.
    std::vector<NetworkId> network_ids;
    InterstitialLogic interstitial_logic;
    template <class Self, class Visit> static void Fields(Self& self, Visit& visit) {
        visit("network_ids", self.network_ids);
        visit("interstitial_logic", self.interstitial_logic);
    }
    void ReadJson(const nlohmann::json& j) { ReadFields(*this, j); }
    void WriteJson(engine::json::RecordWriter& w) const { WriteFields(*this, w); }
};

/// Declared for the backend's geography answer; no operation uses it.
struct GeoData {
    // All five are text, eu included, so it has to be compared as a string and not used as a flag.
    std::string country, region, city, timezone, eu;
    template <class Self, class Visit> static void Fields(Self& self, Visit& visit) {
        visit("country", self.country);
        visit("region", self.region);
        visit("city", self.city);
        visit("timezone", self.timezone);
        visit("eu", self.eu);
    }
    void ReadJson(const nlohmann::json& j) { ReadFields(*this, j); }
    void WriteJson(engine::json::RecordWriter& w) const { WriteFields(*this, w); }
};

/// Declared for crash reports; no operation uses it.
struct CrashReportData {
    // The time is kept as text; the record neither parses it nor checks its form.
    std::string time, text;
    template <class Self, class Visit> static void Fields(Self& self, Visit& visit) {
        visit("time", self.time);
        visit("text", self.text);
    }
    void ReadJson(const nlohmann::json& j) { ReadFields(*this, j); }
    void WriteJson(engine::json::RecordWriter& w) const { WriteFields(*this, w); }
};

// Both parts are separate strings, so a message without a trace leaves stack_trace empty and needs
// no marker inside log_string.
struct LogData {
    std::string log_string, stack_trace;
    template <class Self, class Visit> static void Fields(Self& self, Visit& visit) {
        visit("log_string", self.log_string);
        visit("stack_trace", self.stack_trace);
    }
    void ReadJson(const nlohmann::json& j) { ReadFields(*this, j); }
    void WriteJson(engine::json::RecordWriter& w) const { WriteFields(*this, w); }
};

// Gives a single number a field name, so that it travels as an object such as {"fps": 60} and not
// as a bare value.
struct FPSData {
    double fps = 0;
    template <class Self, class Visit> static void Fields(Self& self, Visit& visit) { visit("fps", self.fps); }
    void ReadJson(const nlohmann::json& j) { ReadFields(*this, j); }
    void WriteJson(engine::json::RecordWriter& w) const { WriteFields(*this, w); }
};

/// Carries a bare JSON array through the record reader.
template <class T> struct Wrapper {
    // Records are read by field name, so a bare array [1, 2] has to be placed under this name
    // first: {"dataArray": [1, 2]}. T must be a type the field visitor can handle.
    std::vector<T> dataArray;
    template <class Self, class Visit> static void Fields(Self& self, Visit& visit) {
        visit("dataArray", self.dataArray);
    }
    void ReadJson(const nlohmann::json& j) { ReadFields(*this, j); }
    void WriteJson(engine::json::RecordWriter& w) const { WriteFields(*this, w); }
};

} // namespace OrvoSDK::DataModels
