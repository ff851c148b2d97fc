#include "game/sdk/datamodels/BaseData.h"

#include <cfenv>
#include <cmath>

#include "engine/DeviceInfo.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "game/sdk/OrvoAndroidPlugin.h"
#include "game/sdk/OrvoBase.h"
#include "game/sdk/Utilities.h"

namespace OrvoSDK::DataModels {
using engine::json::Read;
using engine::json::RecordWriter;

std::string StoredPlayerLevel() { return engine::Prefs::GetString("Orvo_Player_Game_Level", "1"); }

int32_t BatteryPercent(float level) { return static_cast<int32_t>(level * 100.f); }

BaseData::BaseData() : environment(ToLowerName(OrvoBase::Environment)) {}

void BaseData::CreateBaseData(int64_t sessionID) {
    creation_date = Utilities::Timestamp();
    session_id = sessionID;
    if (OrvoBase::_InitResponse && OrvoBase::_UserResponse) SetResponseData(*OrvoBase::_InitResponse, *OrvoBase::_UserResponse);
    idfa = OrvoAndroidPlugin::IDFA();
    build_no = OrvoAndroidPlugin::BuildNo();
    idfv = engine::SystemInfo::deviceUniqueIdentifier();
    os_version = engine::SystemInfo::operatingSystem();
    bundle_id = engine::Application::identifier();
    app_version = engine::Application::version();
    sdk_version = OrvoBase::orvoSdkVersion;
    engine_version = engine::Application::engineVersion();
    device_model = engine::SystemInfo::deviceModel();
    lang = Utilities::GetISOCODE(engine::Application::systemLanguage());
    real_time_since_start_up = engine::Time::realtimeSinceStartup();
    environment = ToLowerName(OrvoBase::Environment);
    connection_type = Utilities::ConnectionType();
    api = OrvoBase::orvoApiVersion;
    std::string error;
    if (std::optional<int> offset = engine::SystemInfo::UtcOffsetSeconds(&error)) timezone_offset = Utilities::OffsetText(*offset);
    else engine::Log::Error("(Orvo) time zone: " + error);
    order = OrvoBase::Order();
    consent_status = OrvoBase::ConsentStatus;
}

void BaseData::SetResponseData(const InitResponse& responseData, const UserResponse& userResponse) {
    ab_test_id = responseData.ab_test_id;
    user_tag = responseData.user_tag;
    is_debug = responseData.is_debug;
    country_code = userResponse.country_code;
    user_id = userResponse.user_id;
}

void BaseData::SetUserData(const UserResponse& userResponse) { user_id = userResponse.user_id; }

void BaseData::TrySetIdfaAndBuildNo() {
    idfa = OrvoAndroidPlugin::IDFA();
    build_no = OrvoAndroidPlugin::BuildNo();
}

void BaseData::FillForCurrentSession() {
    SessionData& session = OrvoBase::CurrentSession();
    int64_t start = session.start_time;
    int64_t number = session.session_num;
    CreateBaseData(start);
    session_num = number;
}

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

SessionData SessionData::CreateSessionData() {
    SessionData s;
    s.start_time = Utilities::Timestamp();
    s.CreateBaseData(s.start_time);
    s.session_num = OrvoBase::SessionNumber();
    return s;
}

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

void InitData::CreateInitData(int64_t sessionID) {
    int64_t number = OrvoBase::CurrentSession().session_num;
    CreateBaseData(sessionID);
    session_num = number;
}
void InitData::WriteJson(RecordWriter& w) const {
    BaseData::WriteJson(w);
    w.Field("is_first_open", is_first_open);
}
void InitData::ReadJson(const nlohmann::json& j) {
    BaseData::ReadJson(j);
    Read(j, "is_first_open", is_first_open);
}

OpenData OpenData::CreateOpenData(int64_t sessionID, const InitResponse& initResponse, const UserResponse& userResponse) {
    OpenData o;
    int64_t number = OrvoBase::CurrentSession().session_num;
    o.CreateBaseData(sessionID);
    o.session_num = number;
    o.SetResponseData(initResponse, userResponse);
    o.is_first_open = userResponse.is_first_open;
    o.update_ab = initResponse.update_ab;
    return o;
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
ProgressionData ProgressionData::CreateProgressionData() {
    ProgressionData p;
    p.FillForCurrentSession();
    return p;
}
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
EventData EventData::CreateEventData() {
    EventData e;
    e.FillForCurrentSession();
    return e;
}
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
RevenueData RevenueData::CreateRevenueData() {
    RevenueData r;
    r.FillForCurrentSession();
    return r;
}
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
TransactionData TransactionData::CreateTransactionData(std::string type, int64_t amount, int64_t final_amount,
                                                       std::string source) {
    TransactionData t;
    t.type = std::move(type);
    t.amount = amount;
    t.final_amount = final_amount;
    t.source = std::move(source);
    t.FillForCurrentSession();
    return t;
}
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
template <class T> MonitoringData<T> MonitoringData<T>::CreateMonitoringData() {
    MonitoringData m;
    m.FillForCurrentSession();
    m.battery_level = BatteryPercent(engine::SystemInfo::batteryLevel());
    m.battery_status = engine::ToString(engine::SystemInfo::batteryStatus());
    return m;
}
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
