/*
 * Gives the records the backend answers with, and a few small data records, their JSON form. Each
 * ReadJson takes members by name and leaves a field alone when its member is absent or of another
 * kind, so a partial body still fills what it can. Nested records are read through Object with the
 * reporting path moved below them, and written through a RecordWriter of their own. The member
 * names in a ReadJson and its WriteJson must stay equal for a record to survive a round trip.
 */
#include "game/sdk/datamodels/Responses.h"

#include "game/sdk/datamodels/RecordRead.h"

namespace OrvoSDK::DataModels {
using engine::json::RecordWriter;

void ComplianceContent::ReadJson(const nlohmann::json& j) {
    Read(j, "header", header);
    Read(j, "content", content);
    Read(j, "tos_text", tos_text);
    Read(j, "pp_text", pp_text);
    Read(j, "tos_url", tos_url);
    Read(j, "pp_url", pp_url);
    Read(j, "ok_text", ok_text);
}
void ComplianceContent::WriteJson(RecordWriter& w) const {
    w.Field("header", header);
    w.Field("content", content);
    w.Field("tos_text", tos_text);
    w.Field("pp_text", pp_text);
    w.Field("tos_url", tos_url);
    w.Field("pp_url", pp_url);
    w.Field("ok_text", ok_text);
}

void UserResponse::ReadJson(const nlohmann::json& j) {
    Read(j, "user_id", user_id);
    // When the member is absent or not an object, compliance_content keeps the values it had and
    // reading goes on with country_code.
    if (const auto* c = Object(j, "compliance_content")) {
        // Must live only as long as this block: a refused tos_url inside it is told as
        // "compliance_content.tos_url", while country_code, read after it, is told at the outer
        // path again.
        RefusedFields::Below below("compliance_content");
        compliance_content.ReadJson(*c);
    }
    Read(j, "country_code", country_code);
    Read(j, "is_first_open", is_first_open);
}
void UserResponse::WriteJson(RecordWriter& w) const {
    w.Field("user_id", user_id);
    // The nested record is completed in its own writer before it is attached, and the Object call
    // stands between user_id and country_code to keep that member order. It is written even when
    // nothing was read into it.
    RecordWriter c;
    compliance_content.WriteJson(c);
    w.Object("compliance_content", c);
    w.Field("country_code", country_code);
    w.Field("is_first_open", is_first_open);
}

// The fields are read one by one, so a refused user_tag does not stop ab_test_id or the flags
// after it from being read.
void InitResponse::ReadJson(const nlohmann::json& j) {
    ReadRecords(j, "configs", configs);
    Read(j, "user_tag", user_tag);
    Read(j, "ab_test_id", ab_test_id);
    Read(j, "update_ab", update_ab);
    Read(j, "is_debug", is_debug);
}
void InitResponse::WriteJson(RecordWriter& w) const {
    WriteRecords(w, "configs", configs);
    w.Field("user_tag", user_tag);
    w.Field("ab_test_id", ab_test_id);
    w.Field("update_ab", update_ab);
    w.Field("is_debug", is_debug);
}

// Called by AdConfigData::ReadJson inside a Below scope, so a refused time_interval is told as
// "interstitial_logic.time_interval" when the outer path is empty.
void InterstitialLogic::ReadJson(const nlohmann::json& j) {
    Read(j, "is_first_level_on", is_first_level_on);
    Read(j, "time_interval", time_interval);
    Read(j, "level_frequency", level_frequency);
}
void InterstitialLogic::WriteJson(RecordWriter& w) const {
    w.Field("is_first_level_on", is_first_level_on);
    w.Field("time_interval", time_interval);
    w.Field("level_frequency", level_frequency);
}

void NetworkId::ReadJson(const nlohmann::json& j) {
    Read(j, "key", key);
    Read(j, "value", value);
}
void NetworkId::WriteJson(RecordWriter& w) const {
    w.Field("key", key);
    w.Field("value", value);
}

void AdConfigData::ReadJson(const nlohmann::json& j) {
    ReadRecords(j, "network_ids", network_ids);
    // Without a usable object the earlier interstitial_logic stays, whatever happened to
    // network_ids.
    if (const auto* o = Object(j, "interstitial_logic")) {
        RefusedFields::Below below("interstitial_logic");
        interstitial_logic.ReadJson(*o);
    }
}
void AdConfigData::WriteJson(RecordWriter& w) const {
    WriteRecords(w, "network_ids", network_ids);
    // A separate writer keeps these members inside "interstitial_logic"; writing them to `w`
    // directly would put them beside "network_ids".
    RecordWriter o;
    interstitial_logic.WriteJson(o);
    w.Object("interstitial_logic", o);
}

void GeoData::ReadJson(const nlohmann::json& j) {
    Read(j, "country", country);
    Read(j, "region", region);
    Read(j, "city", city);
    Read(j, "timezone", timezone);
    Read(j, "eu", eu);
}
void GeoData::WriteJson(RecordWriter& w) const {
    w.Field("country", country);
    w.Field("region", region);
    w.Field("city", city);
    w.Field("timezone", timezone);
    w.Field("eu", eu);
}

// The two members are independent: a report whose time is refused still gets its text.
void CrashReportData::ReadJson(const nlohmann::json& j) {
    Read(j, "time", time);
    Read(j, "text", text);
}
void CrashReportData::WriteJson(RecordWriter& w) const {
    w.Field("time", time);
    w.Field("text", text);
}

void LogData::ReadJson(const nlohmann::json& j) {
    Read(j, "log_string", log_string);
    Read(j, "stack_trace", stack_trace);
}
void LogData::WriteJson(RecordWriter& w) const {
    w.Field("log_string", log_string);
    w.Field("stack_trace", stack_trace);
}

// Even this single value is a named member, so the reader needs an object holding "fps", not a
// bare number.
void FPSData::ReadJson(const nlohmann::json& j) { Read(j, "fps", fps); }
void FPSData::WriteJson(RecordWriter& w) const { w.Field("fps", fps); }

} // namespace OrvoSDK::DataModels
