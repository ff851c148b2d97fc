// The records filled from the SDK's runtime state: the common fields (clock, answers, device,
// bridge, counters), the record factories and the request URLs under the configured base URL.
// The records' fields, their JSON form and the kinds table are the wire records in datamodels/.
#include <cmath>
#include <optional>

#include "engine/base/Log.h"
#include "engine/device/DeviceInfo.h"
#include "engine/io/KeyValueStore.h"
#include "engine/schedule/Time.h"
#include "game/sdk/OrvoAndroidPlugin.h"
#include "game/sdk/OrvoBase.h"
#include "game/sdk/OrvoSettings.h"
#include "game/sdk/Utilities.h"
#include "game/sdk/datamodels/BaseData.h"
#include "game/sdk/datamodels/OrvoRequest.h"

namespace OrvoSDK::DataModels {

// The key must stay equal to ProgressionTracker::kPlayerLevelKey, otherwise records would read
// their level from another entry than the one the tracker names.
std::string StoredPlayerLevel() { return engine::Prefs::GetString("Orvo_Player_Game_Level", kFirstPlayerLevel); }

// Fills the fields that every record shares, one by one from the engine, the plugin and OrvoBase.
// It does not set session_num, so each caller in this file sets that itself after the call.
void BaseData::CreateBaseData(int64_t sessionID) {
    creation_date = Utilities::Timestamp();
    session_id = sessionID;
    // Both answers are needed, since SetResponseData takes the two together. Until both are
    // stored, this step is skipped and the record is made without them.
    if (OrvoBase::StoredInitResponse() && OrvoBase::StoredUserResponse())
        SetResponseData(*OrvoBase::StoredInitResponse(), *OrvoBase::StoredUserResponse());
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
    // A failed offset query is logged and leaves timezone_offset as it was; the rest of the record
    // is still filled.
    if (std::optional<int> offset = engine::SystemInfo::UtcOffsetSeconds(&error))
        timezone_offset = Utilities::OffsetText(*offset);
    else
        engine::Log::Error("(Orvo) time zone: " + error);
    order = OrvoBase::Order();
    consent_status = OrvoBase::ConsentStatus();
}

// Reads again only the two values the plugin supplies. creation_date, session_id and the other
// fields keep what CreateBaseData gave them.
void BaseData::TrySetIdfaAndBuildNo() {
    idfa = OrvoAndroidPlugin::IDFA();
    build_no = OrvoAndroidPlugin::BuildNo();
}

void BaseData::FillForCurrentSession() {
    SessionData& session = OrvoBase::CurrentSession();
    // The session's start time serves as its id. Both numbers are copied out of the shared session
    // before CreateBaseData makes its many calls, so id and number come from the same moment.
    int64_t start = session.start_time;
    int64_t number = session.session_num;
    CreateBaseData(start);
    session_num = number;
}

SessionData SessionData::CreateSessionData() {
    SessionData s;
    s.start_time = Utilities::Timestamp();
    // The new session's own start time becomes its session_id. creation_date comes from a second
    // clock reading inside CreateBaseData, so it need not equal start_time.
    s.CreateBaseData(s.start_time);
    s.session_num = OrvoBase::SessionNumber();
    return s;
}

void InitData::CreateInitData(int64_t sessionID) {
    // Only the number comes from the current session; the id is the caller's, so the caller must
    // pass the id of that same session.
    int64_t number = OrvoBase::CurrentSession().session_num;
    CreateBaseData(sessionID);
    session_num = number;
}

OpenData OpenData::CreateOpenData(int64_t sessionID, const InitResponse& initResponse, const UserResponse& userResponse) {
    OpenData o;
    int64_t number = OrvoBase::CurrentSession().session_num;
    o.CreateBaseData(sessionID);
    o.session_num = number;
    // Runs after CreateBaseData on purpose: that call may already have applied the stored answers,
    // and the ones passed in here must have the last word.
    o.SetResponseData(initResponse, userResponse);
    o.is_first_open = userResponse.is_first_open;
    o.update_ab = initResponse.update_ab;
    return o;
}

ProgressionData ProgressionData::CreateProgressionData() {
    ProgressionData p;
    // The level is copied as text when the record is made, so a level-up while the record waits in
    // the queue does not change it.
    p.level = StoredPlayerLevel();
    p.FillForCurrentSession();
    return p;
}

EventData EventData::CreateEventData() {
    EventData e;
    e.level = StoredPlayerLevel();
    e.FillForCurrentSession();
    return e;
}

RevenueData RevenueData::CreateRevenueData() {
    RevenueData r;
    r.level = StoredPlayerLevel();
    r.FillForCurrentSession();
    return r;
}

TransactionData TransactionData::CreateTransactionData(std::string type, int64_t amount, int64_t final_amount,
                                                       std::string source) {
    TransactionData t;
    t.level = StoredPlayerLevel();
    t.type = std::move(type);
    t.amount = amount;
    t.final_amount = final_amount;
    t.source = std::move(source);
    t.FillForCurrentSession();
    return t;
}

template <class T> MonitoringData<T> MonitoringData<T>::CreateMonitoringData() {
    MonitoringData m;
    m.level = StoredPlayerLevel();
    m.FillForCurrentSession();
    m.battery_level = BatteryPercent(engine::SystemInfo::batteryLevel());
    m.battery_status = engine::ToString(engine::SystemInfo::batteryStatus());
    return m;
}
// The factory's body is in this source file, so other files can link only against the
// instantiations listed here. A MonitoringData of another type needs its own line.
template MonitoringData<std::string> MonitoringData<std::string>::CreateMonitoringData();

MmpData MmpData::CreateMmpData(std::string mmpUserId) {
    MmpData m;
    m.FillForCurrentSession();
    m.mmp_user_id = std::move(mmpUserId);
    return m;
}

// ---------------------------------------------------------------- request URLs

std::string OrvoRequest::GetRequestUrl(RequestType type) {
    std::string_view path = PathOf(type);
    std::string base = OrvoSettings::BaseUrl();
    // An empty path or base gives an empty URL instead of half an address. The two are joined as
    // they stand, so any slash between them has to be part of one of them.
    if (path.empty() || base.empty()) return {};
    return base + std::string(path);
}

// The URL is built once, from the base URL in effect now; RequestQueueSystem::RebuildQueue calls
// ReCreateUrl on the requests it restores.
void OrvoRequest::Set(RequestType type, std::string body, std::string user) {
    requestType = type;
    url = GetRequestUrl(type);
    data = std::move(body);
    userId = std::move(user);
    // With both at 0 the request counts as never tried: the back-off is 1000 × 2^0 = 1000 ms and
    // the last try lies far in the past, so a failed-queue pass would release it at once.
    tryCount = 0;
    lastTryTS = 0;
}

} // namespace OrvoSDK::DataModels
