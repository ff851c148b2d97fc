#include "game/sdk/datamodels/BaseData.h"

#include "game/sdk/datamodels/RecordRead.h"

#include <cmath>

#include "engine/io/KeyValueStore.h"

namespace OrvoSDK::DataModels {
using engine::json::RecordWriter;

std::string StoredPlayerLevel() { return engine::Prefs::GetString("Orvo_Player_Game_Level", "1"); }

int32_t BatteryPercent(float level) { return static_cast<int32_t>(level * 100.f); }

BaseData::BaseData() : environment(ToLowerName(recordEnvironment)) {}

void BaseData::SetResponseData(const InitResponse& responseData, const UserResponse& userResponse) {
    ab_test_id = responseData.ab_test_id;
    user_tag = responseData.user_tag;
    is_debug = responseData.is_debug;
    country_code = userResponse.country_code;
    user_id = userResponse.user_id;
}

void BaseData::SetUserData(const UserResponse& userResponse) { user_id = userResponse.user_id; }

void BaseData::WriteJson(RecordWriter& w) const {
    w.Field("platform", platform);
    w.Field("environment", environment);
    w.Field("creation_date", creation_date);
    w.Field("session_id", session_id);
    w.Field("session_num", session_num);
    w.Field("real_time_since_start_up", real_time_since_start_up);
    w.Field("user_id", user_id);
    w.Field("is_debug", is_debug);
    w.Field("idfa", idfa);
    w.Field("idfv", idfv);
    w.Field("ab_test_id", ab_test_id);
    w.Field("user_tag", user_tag);
    w.Field("user_labels", user_labels);
    w.Field("country_code", country_code);
    w.Field("bundle_id", bundle_id);
    w.Field("app_version", app_version);
    w.Field("build_no", build_no);
    w.Field("device_model", device_model);
    w.Field("os_version", os_version);
    w.Field("sdk_version", sdk_version);
    w.Field("engine_version", engine_version);
    w.Field("lang", lang);
    w.Field("timezone_offset", timezone_offset);
    w.Field("connection_type", connection_type);
    w.Field("consent_status", consent_status);
    w.Field("order", order);
    w.Field("api", api);
}

void BaseData::ReadJson(const nlohmann::json& j) {
    Read(j, "platform", platform);
    Read(j, "environment", environment);
    Read(j, "creation_date", creation_date);
    Read(j, "session_id", session_id);
    Read(j, "session_num", session_num);
    Read(j, "real_time_since_start_up", real_time_since_start_up);
    Read(j, "user_id", user_id);
    Read(j, "is_debug", is_debug);
    Read(j, "idfa", idfa);
    Read(j, "idfv", idfv);
    Read(j, "ab_test_id", ab_test_id);
    Read(j, "user_tag", user_tag);
    Read(j, "user_labels", user_labels);
    Read(j, "country_code", country_code);
    Read(j, "bundle_id", bundle_id);
    Read(j, "app_version", app_version);
    Read(j, "build_no", build_no);
    Read(j, "device_model", device_model);
    Read(j, "os_version", os_version);
    Read(j, "sdk_version", sdk_version);
    Read(j, "engine_version", engine_version);
    Read(j, "lang", lang);
    Read(j, "timezone_offset", timezone_offset);
    Read(j, "connection_type", connection_type);
    Read(j, "consent_status", consent_status);
    Read(j, "order", order);
    Read(j, "api", api);
}

// ---------------------------------------------------------------- sessions

double SessionData::DurationOf(int64_t milliseconds) {
    // single precision as the platform computes it, then one decimal with ties to even
    float seconds = static_cast<float>(milliseconds) * 0.001f;
    double tenths = static_cast<double>(seconds) * 10.0;
    double rounded = std::nearbyint(tenths); // the default rounding mode: to nearest, ties to even
    return rounded / 10.0;
}

void SessionData::AssignEndTimeAndDuration(int64_t endTime) {
    end_time = endTime;
    duration = DurationOf(end_time - start_time);
}

void SessionData::WriteJson(RecordWriter& w) const {
    BaseData::WriteJson(w);
    w.Field("start_time", start_time);
    w.Field("end_time", end_time);
    w.Field("duration", duration);
}
void SessionData::ReadJson(const nlohmann::json& j) {
    BaseData::ReadJson(j);
    Read(j, "start_time", start_time);
    Read(j, "end_time", end_time);
    Read(j, "duration", duration);
}

// ---------------------------------------------------------------- init and open

void InitData::WriteJson(RecordWriter& w) const {
    BaseData::WriteJson(w);
    w.Field("is_first_open", is_first_open);
}
void InitData::ReadJson(const nlohmann::json& j) {
    BaseData::ReadJson(j);
    Read(j, "is_first_open", is_first_open);
}

void OpenData::WriteJson(RecordWriter& w) const {
    BaseData::WriteJson(w);
    w.Field("is_first_open", is_first_open);
    w.Field("update_ab", update_ab);
}
void OpenData::ReadJson(const nlohmann::json& j) {
    BaseData::ReadJson(j);
    Read(j, "is_first_open", is_first_open);
    Read(j, "update_ab", update_ab);
}

// ---------------------------------------------------------------- play records

ProgressionData::ProgressionData() : level(StoredPlayerLevel()) {}
void ProgressionData::WriteJson(RecordWriter& w) const {
    BaseData::WriteJson(w);
    w.Field("type", type);
    w.Field("level", level);
    w.Field("level_try_count", level_try_count);
    w.Field("level_duration", level_duration);
    w.Field("custom_data", custom_data);
}
void ProgressionData::ReadJson(const nlohmann::json& j) {
    BaseData::ReadJson(j);
    Read(j, "type", type);
    Read(j, "level", level);
    Read(j, "level_try_count", level_try_count);
    Read(j, "level_duration", level_duration);
    Read(j, "custom_data", custom_data);
}

EventData::EventData() : level(StoredPlayerLevel()) {}
void EventData::WriteJson(RecordWriter& w) const {
    BaseData::WriteJson(w);
    w.Field("type", type);
    w.Field("level", level);
    w.Field("custom_data", custom_data);
}
void EventData::ReadJson(const nlohmann::json& j) {
    BaseData::ReadJson(j);
    Read(j, "type", type);
    Read(j, "level", level);
    Read(j, "custom_data", custom_data);
}

RevenueData::RevenueData() : level(StoredPlayerLevel()) {}
void RevenueData::WriteJson(RecordWriter& w) const {
    BaseData::WriteJson(w);
    w.Field("type", type);
    w.Field("level", level);
    w.Field("rev_data", rev_data);
    w.Field("custom_data", custom_data);
}
void RevenueData::ReadJson(const nlohmann::json& j) {
    BaseData::ReadJson(j);
    Read(j, "type", type);
    Read(j, "level", level);
    Read(j, "rev_data", rev_data);
    Read(j, "custom_data", custom_data);
}

TransactionData::TransactionData() : level(StoredPlayerLevel()) {}
void TransactionData::WriteJson(RecordWriter& w) const {
    BaseData::WriteJson(w);
    w.Field("type", type);
    w.Field("amount", amount);
    w.Field("final_amount", final_amount);
    w.Field("source", source);
    w.Field("level", level);
}
void TransactionData::ReadJson(const nlohmann::json& j) {
    BaseData::ReadJson(j);
    Read(j, "type", type);
    Read(j, "amount", amount);
    Read(j, "final_amount", final_amount);
    Read(j, "source", source);
    Read(j, "level", level);
}

template <class T> MonitoringData<T>::MonitoringData() : level(StoredPlayerLevel()) {}
template <class T> void MonitoringData<T>::WriteJson(RecordWriter& w) const {
    BaseData::WriteJson(w);
    w.Field("type", type);
    w.Field("battery_level", battery_level);
    w.Field("battery_status", battery_status);
    w.Field("lowPowerModeEnabled", lowPowerModeEnabled);
    w.Field("level", level);
    w.Field("log_data", log_data);
}
template <class T> void MonitoringData<T>::ReadJson(const nlohmann::json& j) {
    BaseData::ReadJson(j);
    Read(j, "type", type);
    Read(j, "battery_level", battery_level);
    Read(j, "battery_status", battery_status);
    Read(j, "lowPowerModeEnabled", lowPowerModeEnabled);
    Read(j, "level", level);
    Read(j, "log_data", log_data);
}
template class MonitoringData<std::string>;

void MmpData::WriteJson(RecordWriter& w) const {
    BaseData::WriteJson(w);
    w.Field("mmp_user_id", mmp_user_id);
}
void MmpData::ReadJson(const nlohmann::json& j) {
    BaseData::ReadJson(j);
    Read(j, "mmp_user_id", mmp_user_id);
}

} // namespace OrvoSDK::DataModels
