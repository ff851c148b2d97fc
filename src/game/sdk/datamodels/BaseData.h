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
#include "game/sdk/datamodels/RecordFields.h"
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

    template <class Self, class Visit> static void Fields(Self& self, Visit& visit) {
        visit("platform", self.platform);
        visit("environment", self.environment);
        visit("creation_date", self.creation_date);
        visit("session_id", self.session_id);
        visit("session_num", self.session_num);
        visit("real_time_since_start_up", self.real_time_since_start_up);
        visit("user_id", self.user_id);
        visit("is_debug", self.is_debug);
        visit("idfa", self.idfa);
        visit("idfv", self.idfv);
        visit("ab_test_id", self.ab_test_id);
        visit("user_tag", self.user_tag);
        visit("user_labels", self.user_labels);
        visit("country_code", self.country_code);
        visit("bundle_id", self.bundle_id);
        visit("app_version", self.app_version);
        visit("build_no", self.build_no);
        visit("device_model", self.device_model);
        visit("os_version", self.os_version);
        visit("sdk_version", self.sdk_version);
        visit("engine_version", self.engine_version);
        visit("lang", self.lang);
        visit("timezone_offset", self.timezone_offset);
        visit("connection_type", self.connection_type);
        visit("consent_status", self.consent_status);
        visit("order", self.order);
        visit("api", self.api);
    }
    void ReadJson(const nlohmann::json& j) { ReadFields(*this, j); }
    void WriteJson(engine::json::RecordWriter& w) const { WriteFields(*this, w); }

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

    template <class Self, class Visit> static void Fields(Self& self, Visit& visit) {
        BaseData::Fields(self, visit);
        visit("start_time", self.start_time);
        visit("end_time", self.end_time);
        visit("duration", self.duration);
    }
    void ReadJson(const nlohmann::json& j) { ReadFields(*this, j); }
    void WriteJson(engine::json::RecordWriter& w) const { WriteFields(*this, w); }
};

class InitData : public BaseData {
public:
    bool is_first_open = false;
    void CreateInitData(int64_t sessionID);
    template <class Self, class Visit> static void Fields(Self& self, Visit& visit) {
        BaseData::Fields(self, visit);
        visit("is_first_open", self.is_first_open);
    }
    void ReadJson(const nlohmann::json& j) { ReadFields(*this, j); }
    void WriteJson(engine::json::RecordWriter& w) const { WriteFields(*this, w); }
};

class OpenData : public BaseData {
public:
    bool is_first_open = true;
    bool update_ab = true;
    static OpenData CreateOpenData(int64_t sessionID, const InitResponse& initResponse, const UserResponse& userResponse);
    template <class Self, class Visit> static void Fields(Self& self, Visit& visit) {
        BaseData::Fields(self, visit);
        visit("is_first_open", self.is_first_open);
        visit("update_ab", self.update_ab);
    }
    void ReadJson(const nlohmann::json& j) { ReadFields(*this, j); }
    void WriteJson(engine::json::RecordWriter& w) const { WriteFields(*this, w); }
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
    template <class Self, class Visit> static void Fields(Self& self, Visit& visit) {
        BaseData::Fields(self, visit);
        visit("type", self.type);
        visit("level", self.level);
        visit("level_try_count", self.level_try_count);
        visit("level_duration", self.level_duration);
        visit("custom_data", self.custom_data);
    }
    void ReadJson(const nlohmann::json& j) { ReadFields(*this, j); }
    void WriteJson(engine::json::RecordWriter& w) const { WriteFields(*this, w); }
};

class EventData : public BaseData {
public:
    std::string type;
    std::string level;
    std::string custom_data;
    EventData();
    static EventData CreateEventData();
    template <class Self, class Visit> static void Fields(Self& self, Visit& visit) {
        BaseData::Fields(self, visit);
        visit("type", self.type);
        visit("level", self.level);
        visit("custom_data", self.custom_data);
    }
    void ReadJson(const nlohmann::json& j) { ReadFields(*this, j); }
    void WriteJson(engine::json::RecordWriter& w) const { WriteFields(*this, w); }
};

class RevenueData : public BaseData {
public:
    std::string type;
    std::string level;
    std::string rev_data;
    std::string custom_data;
    RevenueData();
    static RevenueData CreateRevenueData();
    template <class Self, class Visit> static void Fields(Self& self, Visit& visit) {
        BaseData::Fields(self, visit);
        visit("type", self.type);
        visit("level", self.level);
        visit("rev_data", self.rev_data);
        visit("custom_data", self.custom_data);
    }
    void ReadJson(const nlohmann::json& j) { ReadFields(*this, j); }
    void WriteJson(engine::json::RecordWriter& w) const { WriteFields(*this, w); }
};

class TransactionData : public BaseData {
public:
    std::string type;
    int64_t amount = 0;
    int64_t final_amount = 0;
    std::string source;
    std::string level;
    TransactionData();
    static TransactionData CreateTransactionData(std::string type, int64_t amount, int64_t final_amount,
                                                 std::string source);
    template <class Self, class Visit> static void Fields(Self& self, Visit& visit) {
        BaseData::Fields(self, visit);
        visit("type", self.type);
        visit("amount", self.amount);
        visit("final_amount", self.final_amount);
        visit("source", self.source);
        visit("level", self.level);
    }
    void ReadJson(const nlohmann::json& j) { ReadFields(*this, j); }
    void WriteJson(engine::json::RecordWriter& w) const { WriteFields(*this, w); }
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
    template <class Self, class Visit> static void Fields(Self& self, Visit& visit) {
        BaseData::Fields(self, visit);
        visit("type", self.type);
        visit("battery_level", self.battery_level);
        visit("battery_status", self.battery_status);
        visit("lowPowerModeEnabled", self.lowPowerModeEnabled);
        visit("level", self.level);
        visit("log_data", self.log_data);
    }
    void ReadJson(const nlohmann::json& j) { ReadFields(*this, j); }
    void WriteJson(engine::json::RecordWriter& w) const { WriteFields(*this, w); }
};

class MmpData : public BaseData {
public:
    std::string mmp_user_id;
    static MmpData CreateMmpData(std::string mmpUserId);
    template <class Self, class Visit> static void Fields(Self& self, Visit& visit) {
        BaseData::Fields(self, visit);
        visit("mmp_user_id", self.mmp_user_id);
    }
    void ReadJson(const nlohmann::json& j) { ReadFields(*this, j); }
    void WriteJson(engine::json::RecordWriter& w) const { WriteFields(*this, w); }
};

/// The level a fresh play record carries, and the stored player level when none is stored.
inline constexpr const char* kFirstPlayerLevel = "1";
/// The stored player level text ("Orvo_Player_Game_Level", "1" if absent); defined with the
/// record factories in game/sdk/RecordFilling.cpp, part of the game.
std::string StoredPlayerLevel();
/// The platform's battery charge as the records carry it: fraction × 100 truncated (-1 gives -100).
int32_t BatteryPercent(float level);

} // namespace OrvoSDK::DataModels
