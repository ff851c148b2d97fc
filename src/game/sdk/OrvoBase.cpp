/*
 * Turns calls into typed records and hands them to RequestQueueSystem, wrapped in an OrvoRequest
 * that names their kind; sending is left to the queue. The simple builders create a record, fill
 * in its type and custom JSON and queue it. Progression is different because it depends on what
 * came before: HandleProgressionData checks an event against the last one and moves
 * ProgressionTracker's counters, and HandleMonitoringData runs the frame-rate check alongside. The
 * session and the stored running numbers are also handed out here.
 */
#include "game/sdk/OrvoBase.h"

#include "engine/base/Log.h"
#include "engine/io/KeyValueStore.h"
#include "game/sdk/MonitoringSystem.h"
#include "game/sdk/OrvoAndroidPlugin.h"
#include "game/sdk/OrvoLogger.h"
#include "game/sdk/OrvoSettings.h"
#include "game/sdk/ProgressionTracker.h"
#include "game/sdk/RequestQueueSystem.h"
#include "game/sdk/Utilities.h"

namespace OrvoSDK {
using namespace DataModels;

const std::string& OrvoBase::AppID() { return OrvoSettings::AppID(); }
const std::string& OrvoBase::AppSecret() { return OrvoSettings::AppSecret(); }

// Creates the session on first use, so a caller that comes before any focus event gets one too.
// The reference leads into the shared state, so what a caller changes through it stays changed.
SessionData& OrvoBase::CurrentSession() {
    std::optional<SessionData>& session = Sdk().session.currentSession;
    if (!session) session = SessionData::CreateSessionData();
    return *session;
}

// The store holds the next number, so successive calls give 1, 2, 3 and carry on from there in the
// next run. Asking uses a number up, whether or not its record is sent.
int64_t OrvoBase::Order() {
    int value = engine::Prefs::GetInt(kOrderKey, 1);
    engine::Prefs::SetInt(kOrderKey, value + 1);
    return value;
}

// Counts like Order, but starts from 0.
int64_t OrvoBase::SessionNumber() {
    int value = engine::Prefs::GetInt(kSessionNumberKey, 0);
    engine::Prefs::SetInt(kSessionNumberKey, value + 1);
    return value;
}

void OrvoBase::ShowConsentDialog(const ComplianceContent& c) {
    OrvoAndroidPlugin::ShowConsentPopUp(c.header, c.content, c.tos_text, c.pp_text, c.ok_text);
}

namespace {
// Every builder but Transaction's and the progression's warns while start-up has not finished.
void WarnIfNotInit() {
    const OrvoState& state = Sdk().orvo;
    // Just a warning: the caller builds and queues its record either way.
    if (!state.init && !state.abandoned) engine::Log::Warning("Orvo SDK isn't init!");
}
} // namespace

void OrvoBase::Event(const std::string& type, const CustomData& customData) {
    WarnIfNotInit();
    EventData data = EventData::CreateEventData();
    data.type = type;
    data.custom_data = Utilities::BuildCustomJson(customData);
    RequestQueueSystem::AddToQueue(OrvoRequest(OrvoRequest::RequestType::EVENT, data));
}

void OrvoBase::Event(const std::string& type, const std::string& jsonData) {
    WarnIfNotInit();
    EventData data = EventData::CreateEventData();
    data.type = type;
    data.custom_data = jsonData;
    RequestQueueSystem::AddToQueue(OrvoRequest(OrvoRequest::RequestType::EVENT, data));
}

void OrvoBase::Transaction(const std::string& type, int64_t amount, int64_t final_amount, const std::string& source) {
    TransactionData data = TransactionData::CreateTransactionData(type, amount, final_amount, source);
    RequestQueueSystem::AddToQueue(OrvoRequest(OrvoRequest::RequestType::TRANSACTION, data));
}

void OrvoBase::RevenueEvent(const std::string& type, const CustomData* revData, const CustomData* customData) {
    WarnIfNotInit();
    RevenueData data = RevenueData::CreateRevenueData();
    data.type = type;
    // A null argument leaves the field as CreateRevenueData made it.
    if (revData) data.rev_data = Utilities::BuildCustomJson(*revData);
    if (customData) data.custom_data = Utilities::BuildCustomJson(*customData);
    RequestQueueSystem::AddToQueue(OrvoRequest(OrvoRequest::RequestType::REVENUE, data));
}

void OrvoBase::RevenueEvent(const std::string& type, const CustomData* revData, const std::string& customData) {
    WarnIfNotInit();
    RevenueData data = RevenueData::CreateRevenueData();
    data.type = type;
    if (revData) data.rev_data = Utilities::BuildCustomJson(*revData);
    data.custom_data = customData;
    RequestQueueSystem::AddToQueue(OrvoRequest(OrvoRequest::RequestType::REVENUE, data));
}

void OrvoBase::AdImpressionEvent(const CustomData* revData, const CustomData* customData) {
    RevenueEvent("ad_impression", revData, customData);
}

void OrvoBase::AdImpressionEvent(const CustomData* revData, const std::string& customData) {
    RevenueEvent("ad_impression", revData, customData);
}

void OrvoBase::MonitoringData(const std::string& type, const std::string& jsonData) {
    WarnIfNotInit();
    // The namespace has to be written out, because inside this class the plain name MonitoringData
    // means the member function, not the record type.
    DataModels::MonitoringData<std::string> data = DataModels::MonitoringData<std::string>::CreateMonitoringData();
    data.type = type;
    data.log_data = jsonData;
    RequestQueueSystem::AddToQueue(OrvoRequest(OrvoRequest::RequestType::MONITORING, data));
}

void OrvoBase::MonitoringData(const std::string& type, const CustomData* customData) {
    WarnIfNotInit();
    DataModels::MonitoringData<std::string> data = DataModels::MonitoringData<std::string>::CreateMonitoringData();
    data.type = type;
    if (customData) data.log_data = Utilities::BuildCustomJson(*customData);
    RequestQueueSystem::AddToQueue(OrvoRequest(OrvoRequest::RequestType::MONITORING, data));
}

void OrvoBase::MmpEvent(const std::string& mmpUserId) {
    WarnIfNotInit();
    MmpData data = MmpData::CreateMmpData(mmpUserId);
    RequestQueueSystem::AddToQueue(OrvoRequest(OrvoRequest::RequestType::MMP, data));
}

// Keeps the events of a level in a sensible sequence. After Start and Complete, a following Fail
// is dropped, as is a second Start right after the first; Start after Fail passes and counts as a
// new try.
void OrvoBase::HandleProgressionData(LevelEvent eventType, const CustomData* customData) {
    using PT = ProgressionTracker;
    const LevelEvent last = PT::LastPostedProgressionEvent;
    // the duplicate filter
    if (eventType == LevelEvent::Start && last == LevelEvent::Start) return;
    if ((last == LevelEvent::Fail || last == LevelEvent::Complete) && eventType != LevelEvent::Start) return;
    // Stored before the checks that follow, so an event that ends at the IsLevelPlaying check
    // still counts as the last one for the filter.
    PT::LastPostedProgressionEvent = eventType;

    if (eventType == LevelEvent::Start) {
        // Incremented before the record reads the count, so the start record already includes this
        // try.
        PT::IncrementLevelTryCount();
        PT::StartLevelDurationRecord();
        ProgressionData data = ProgressionData::CreateProgressionData();
        data.level_try_count = PT::CurrentLevelTryCount();
        data.type = "start";
        if (customData) data.custom_data = Utilities::BuildCustomJson(*customData);
        OrvoLogger::PrintProgressionData(data);
        RequestQueueSystem::AddToQueue(OrvoRequest(OrvoRequest::RequestType::PROGRESSION, data));
        return;
    }
    if (!PT::IsLevelPlaying) return;
    // Pause and None have no record here; passing one while a level is playing is an error of the
    // caller.
    if (eventType != LevelEvent::Complete && eventType != LevelEvent::Fail) throw InvalidLevelEvent(eventType);
    // The record and its try count are taken before IncrementPlayerLevel runs, so that they belong
    // to the level just finished and not to the next.
    ProgressionData data = ProgressionData::CreateProgressionData();
    data.level_try_count = PT::CurrentLevelTryCount();
    if (eventType == LevelEvent::Complete) {
        data.type = "complete";
        PT::StopLevelDurationRecord();
        PT::IncrementPlayerLevel();
    } else {
        data.type = "fail";
        PT::StopLevelDurationRecord();
    }
    // Read after StopLevelDurationRecord in both branches, then set to zero so that this level's
    // time is not carried into the next one.
    data.level_duration = PT::CurrentLevelDuration;
    PT::CurrentLevelDuration = 0;
    if (customData) data.custom_data = Utilities::BuildCustomJson(*customData);
    OrvoLogger::PrintProgressionData(data);
    RequestQueueSystem::AddToQueue(OrvoRequest(OrvoRequest::RequestType::PROGRESSION, data));
}

void OrvoBase::HandleMonitoringData(LevelEvent eventType) {
    switch (eventType) {
    case LevelEvent::Start:
        // The reset comes first, so the check for this try does not begin with samples from the
        // last one.
        MonitoringSystem::ResetSystem();
        MonitoringSystem::StartFPSCheckSystem();
        return;
    case LevelEvent::Fail:
    case LevelEvent::Complete:
    case LevelEvent::Pause: MonitoringSystem::ReportLowAverageFPSIfNeeded(); return;
    // None leaves the switch and reaches the throw, as would a value outside the enumeration. With
    // no default case, a compiler can warn when a new event is left unhandled.
    case LevelEvent::None: break;
    }
    throw InvalidLevelEvent(eventType);
}

} // namespace OrvoSDK
