#pragma once
// The bodies sent to the backend: the common part (BaseData) and the records derived from it.
// Fields in declaration order, the base record's first; the JSON form of records.
// The fields, constructors and JSON form are the wire records (target ringboard_sdk_wire, shared
// with the local backend); the operations that fill a record from the SDK's runtime state
// (CreateBaseData, TrySetIdfaAndBuildNo and the Create… factories) are the SDK's, defined in
// game/sdk/RecordFilling.cpp.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/io/JsonRecord.h"
#include "game/sdk/datamodels/OrvoEnvironment.h"
#include "game/sdk/datamodels/Responses.h"

namespace OrvoSDK::DataModels {

class BaseData {
public:
    std::string platform = "android";
    std::string environment;
    int64_t creation_date = 0;
    int64_t session_id = 0;
    int64_t session_num = 0;
    double real_time_since_start_up = 0;
    std::string user_id;
    bool is_debug = false;
    std::string idfa;
    std::string idfv;
    std::string ab_test_id;
    std::string user_tag = "NO_TAG";
    std::vector<std::string> user_labels;
    std::string country_code;
    std::string bundle_id;
    std::string app_version;
    std::string build_no = "-1";
    std::string device_model;
    std::string os_version;
    std::string sdk_version;
    std::string engine_version;
    std::string lang;
    std::string timezone_offset;
    std::string connection_type;
    std::string consent_status;
    int64_t order = 0;
    std::string api;

    /// platform "android", the process-wide environment, user_tag "NO_TAG", build_no "-1".
    BaseData();
    virtual ~BaseData() = default;

    /// Fills the common fields; `order` takes the next global sequence number.
    void CreateBaseData(int64_t sessionID);
    void SetResponseData(const InitResponse& responseData, const UserResponse& userResponse);
    void SetUserData(const UserResponse& userResponse);
    /// Refreshes idfa and build_no from the bridge.
    void TrySetIdfaAndBuildNo();

    void WriteJson(engine::json::RecordWriter& w) const;
    void ReadJson(const nlohmann::json& j);

protected:
    /// Common fields from the current session, then its session number.
    void FillForCurrentSession();
};

class SessionData : public BaseData {
public:
    int64_t start_time = 0;
    int64_t end_time = 0;
    double duration = 0;

    /// A new session: start now, the next session number.
    static SessionData CreateSessionData();
    int64_t GetSessionID() const { return start_time; }
    /// end_time and duration in seconds rounded to one decimal (ties to even): 1234 ms give 1.2.
    void AssignEndTimeAndDuration(int64_t endTime);
    /// The duration rule on its own, for a span in milliseconds.
    static double DurationOf(int64_t milliseconds);

    void WriteJson(engine::json::RecordWriter& w) const;
    void ReadJson(const nlohmann::json& j);
};

class InitData : public BaseData {
public:
    bool is_first_open = false;
    void CreateInitData(int64_t sessionID);
    void WriteJson(engine::json::RecordWriter& w) const;
    void ReadJson(const nlohmann::json& j);
};

class OpenData : public BaseData {
public:
    bool is_first_open = true;
    bool update_ab = true;
    static OpenData CreateOpenData(int64_t sessionID, const InitResponse& initResponse, const UserResponse& userResponse);
    void WriteJson(engine::json::RecordWriter& w) const;
    void ReadJson(const nlohmann::json& j);
};

class ProgressionData : public BaseData {
public:
    std::string type;
    std::string level;
    int32_t level_try_count = 0;
    double level_duration = 0;
    std::string custom_data;
    ProgressionData();
    static ProgressionData CreateProgressionData();
    void WriteJson(engine::json::RecordWriter& w) const;
    void ReadJson(const nlohmann::json& j);
};

class EventData : public BaseData {
public:
    std::string type;
    std::string level;
    std::string custom_data;
    EventData();
    static EventData CreateEventData();
    void WriteJson(engine::json::RecordWriter& w) const;
    void ReadJson(const nlohmann::json& j);
};

class RevenueData : public BaseData {
public:
    std::string type;
    std::string level;
    std::string rev_data;
    std::string custom_data;
    RevenueData();
    static RevenueData CreateRevenueData();
    void WriteJson(engine::json::RecordWriter& w) const;
    void ReadJson(const nlohmann::json& j);
};

class TransactionData : public BaseData {
public:
    std::string type;
    int64_t amount = 0;
    int64_t final_amount = 0;
    std::string source;
    std::string level;
    TransactionData();
    static TransactionData CreateTransactionData(std::string type, int64_t amount, int64_t final_amount, std::string source);
    void WriteJson(engine::json::RecordWriter& w) const;
    void ReadJson(const nlohmann::json& j);
};

/// Generic over its payload; the SDK uses it with text.
template <class T = std::string> class MonitoringData : public BaseData {
public:
    std::string type;
    int32_t battery_level = 0;
    std::string battery_status;
    std::string lowPowerModeEnabled;
    std::string level;
    T log_data{};
    MonitoringData();
    static MonitoringData CreateMonitoringData();
    void WriteJson(engine::json::RecordWriter& w) const;
    void ReadJson(const nlohmann::json& j);
};

class MmpData : public BaseData {
public:
    std::string mmp_user_id;
    static MmpData CreateMmpData(std::string mmpUserId);
    void WriteJson(engine::json::RecordWriter& w) const;
    void ReadJson(const nlohmann::json& j);
};

/// The stored player level text ("Orvo_Player_Game_Level", "1" if absent).
std::string StoredPlayerLevel();
/// The platform's battery charge as the records carry it: fraction × 100 truncated (-1 gives -100).
int32_t BatteryPercent(float level);

} // namespace OrvoSDK::DataModels
