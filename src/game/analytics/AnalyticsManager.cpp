/*
 * Turns the game's level and custom events into kept reports and, when an SDK object exists, into
 * SDK calls. Each such event goes through Record first, which logs it, stores it and raises
 * OnReport; only then does HasSdk decide whether anything is sent. Parameters travel as an
 * EventParameters list and become CustomData just before sending, so a run without the SDK still
 * has the full report. The reports, the listeners and the once-only log flags are static state
 * shared by all callers until ResetState clears them.
 */
#include "game/analytics/AnalyticsManager.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/base/Log.h"
#include "engine/io/KeyValueStore.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/analytics/UserJourneyReporter.h"
#include "game/progress/StoredKeys.h"
#include "game/sdk/Orvo.h"
#include "game/sdk/ProgressionTracker.h"
#include "game/sdk/RemoteConfigs.h"
#include "game/sdk/datamodels/CustomData.h"

namespace CV::Velk::Analytics {

using OrvoSDK::LevelEvent;
using OrvoSDK::Orvo;
using OrvoSDK::DataModels::CustomData;

// Used for the log line only; the SDK gets typed values through AddParameter. A new alternative in
// EventValue needs an overload in both visitors.
std::string AnalyticsManager::ToText(const EventValue& value) {
    struct Visitor {
        std::string operator()(int32_t v) const { return std::to_string(v); }
        std::string operator()(int64_t v) const { return std::to_string(v); }
        // The fmt default writes the shortest text that reads back as the same value, so 0.1f
        // gives 0.1, where std::to_string would give 0.100000.
        std::string operator()(float v) const { return fmt::format("{}", v); }
        std::string operator()(double v) const { return fmt::format("{}", v); }
        std::string operator()(bool v) const { return v ? "True" : "False"; }
        std::string operator()(const std::string& v) const { return v; }
        std::string operator()(char v) const { return std::string(1, v); }
        std::string operator()(const EnumName& v) const { return v.name; }
        std::string operator()(std::monostate) const { return "null"; }
        // Joins with bare commas: a and b give [a,b], and an empty list gives [].
        std::string operator()(const ParameterList& v) const {
            std::string out = "[";
            for (size_t i = 0; i < v.size(); ++i)
                out += (i ? "," : "") + v[i];
            return out + "]";
        }
    };
    return std::visit(Visitor{}, value);
}

// Takes the report by value so it can be moved into the list. The log text has to be built before
// that move, which leaves the parameter emptied.
void AnalyticsManager::Record(Report report) {
    std::string text = report.kind == "custom" ? fmt::format("Analytics: event {}", report.name)
                                               : fmt::format("Analytics: level {} {}", report.kind, report.level);
    // Custom events show their level only when it is their payload, as in "Analytics: event
    // hammer_clicked 5".
    if (report.levelOnly) text += fmt::format(" {}", report.level);
    for (const auto& [name, value] : report.parameters)
        text += fmt::format(" {}={}", name, ToText(value));
    engine::Log::Info(text);
    reports_->push_back(std::move(report));
    // A copy: a listener may make a report of its own, which grows the list.
    const Report recorded = reports_->back();
    OnReport->Invoke(recorded);
}

// Callers ask this after Record, so a false answer stops the sending but not the report. The flag
// keeps the notice to one line until ResetState.
bool AnalyticsManager::HasSdk() {
    if (Orvo::Instance()) return true;
    if (!saidNoSdk_) {
        saidNoSdk_ = true;
        engine::Log::Info("Analytics: no SDK object in this run; reports are kept here only");
    }
    return false;
}

// An unsupported value logs an error and adds nothing, while the rest of the list still goes
// through.
void AnalyticsManager::AddParameter(CustomData& cd, const std::string& parameterName, const EventValue& obj) {
    struct Visitor {
        CustomData& cd;
        const std::string& name;
        void operator()(int32_t v) const { cd.AddObject(name, v); }
        // Without this overload a bool would promote to int32_t and be added as a number; the same
        // holds for char.
        void operator()(bool v) const { cd.AddObject(name, v); }
        void operator()(const std::string& v) const { cd.AddObject(name, v); }
        void operator()(char v) const { cd.AddObject(name, v); }
        void operator()(float v) const { cd.AddObject(name, v); }
        void operator()(double v) const { cd.AddObject(name, v); }
        void operator()(int64_t v) const { cd.AddObject(name, v); }
        void operator()(const EnumName& v) const { cd.AddObject(name, v.name); }
        void operator()(std::monostate) const { engine::Log::Error("Parameter Type Is Not Supported"); }
        void operator()(const ParameterList&) const { engine::Log::Error("Parameter Type Is Not Supported"); }
    };
    std::visit(Visitor{cd, parameterName}, obj);
}

CustomData AnalyticsManager::CreateCustomData(const EventParameters& eventParameters) {
    CustomData cd;
    for (const auto& [name, value] : eventParameters)
        AddParameter(cd, name, value);
    return cd;
}

// The level number goes into the report only; the start is sent without it, unlike fail and
// complete.
void AnalyticsManager::LogLevelStartEvent(int level) {
    Record({"start", level, {}, {}, false});
    if (HasSdk()) Orvo::SendProgressionData(LevelEvent::Start, nullptr);
}

// The try count and duration go to the SDK's tracker and not into the report, which logs as
// "Analytics: level start 7 resumed=True". With no SDK object the tracker and the stored count
// stay untouched.
void AnalyticsManager::LogLevelResumeEvent(int level, int32_t tryCount, double duration) {
    Record({"start", level, {{"resumed", true}}, {}, false});
    if (!HasSdk()) return;
    using OrvoSDK::ProgressionTracker;
    CustomData cd;
    cd.AddObject("resumed", true);
    {
        // The start raises the try count by one: the resumed try is the one that was being played,
        // so the count is set one below it first, both in one store transaction.
        engine::KeyValueStore::Transaction sameTry(engine::Prefs::Current());
        // For tryCount 3 the store is set to 2 and the start raises it to 3. A count of 0 or less
        // leaves the stored value alone, so the start counts as a further try.
        if (tryCount > 0)
            engine::Prefs::SetInt(ProgressionTracker::TryCountKey(ProgressionTracker::GetPlayerLevel()), tryCount - 1);
        // Must come before the clock shift below, which needs the level to be playing. Moving a
        // start time of 100 back by a duration of 42 gives 58, so LevelDuration carries on from 42
        // seconds.
        Orvo::SendProgressionData(LevelEvent::Start, &cd);
    }
    // The play time goes on from where the saved state left it.
    if (ProgressionTracker::IsLevelPlaying && duration > 0) ProgressionTracker::LevelStartTime -= duration;
}

int32_t AnalyticsManager::LevelTryCount() { return OrvoSDK::ProgressionTracker::CurrentLevelTryCount(); }

double AnalyticsManager::LevelDuration() {
    using OrvoSDK::ProgressionTracker;
    if (!ProgressionTracker::IsLevelPlaying) return 0;
    // Paused time is taken out: clock 130, start 100 and 4.96 paused leave 25.04 seconds.
    const double seconds = ProgressionTracker::GameClock() - ProgressionTracker::LevelStartTime -
                           ProgressionTracker::PausedLevelDuration;
    // Rounds to tenths, so 25.04 becomes 25.0; a negative span reads as 0.
    return seconds > 0 ? std::nearbyint(seconds * 10.0) / 10.0 : 0.0;
}

bool AnalyticsManager::RemoteSwitch(std::string_view key, bool def) {
    return OrvoSDK::RemoteConfigs::GetWithDefaultValue<bool>(key, def);
}

// Recorded before the SDK check, so the report exists either way. The SDK takes the level as text.
void AnalyticsManager::LogLevelFailEvent(int level, const EventParameters& eventParameters) {
    Record({"fail", level, eventParameters, {}, false});
    if (!HasSdk()) return;
    const CustomData cd = CreateCustomData(eventParameters);
    Orvo::SendProgressionData(LevelEvent::Fail, std::to_string(level), &cd);
}

void AnalyticsManager::LogLevelCompleteEvent(int level, const EventParameters& eventParameters) {
    Record({"complete", level, eventParameters, {}, false});
    if (!HasSdk()) return;
    const CustomData cd = CreateCustomData(eventParameters);
    Orvo::SendProgressionData(LevelEvent::Complete, std::to_string(level), &cd);
}

void AnalyticsManager::CustomEvent(const std::string& eventKey, int eventLevel) {
    Record({"custom", eventLevel, {}, eventKey, true});
    if (HasSdk()) Orvo::SendCustomEvent(eventKey, std::to_string(eventLevel));
}

// The level is stored as 0 because this form has none; levelOnly tells it apart from an event
// really sent with level 0.
void AnalyticsManager::CustomEvent(const std::string& eventKey, const EventParameters& eventParameters) {
    Record({"custom", 0, eventParameters, eventKey, false});
    if (HasSdk()) Orvo::SendCustomEvent(eventKey, CreateCustomData(eventParameters));
}

void AnalyticsManager::LogPromptOfferedEvent(const std::string& promptID) {
    // Read once, ahead of Record, so the report and the sent event carry the same level even if a
    // listener changes the stored one.
    const int level = shell::StoredKeys::CurrentLevel();
    Record({"custom", level, {}, "prompt_offered_" + promptID, true});
    if (HasSdk()) Orvo::SendCustomEvent("prompt_offered_" + promptID, std::to_string(level));
}

void AnalyticsManager::LogPromptDeclinedEvent(const std::string& promptID) {
    const int level = shell::StoredKeys::CurrentLevel();
    Record({"custom", level, {}, "prompt_decline_" + promptID, true});
    if (HasSdk()) Orvo::SendCustomEvent("prompt_decline_" + promptID, std::to_string(level));
}

void AnalyticsManager::LogJourneyEvent(int journeyLevel, const std::string& type, double) {
    const int level = shell::StoredKeys::CurrentLevel();
    // The journey level is part of the event name and the stored current level is the payload:
    // journey 3 with type "start" gives "3_journey_start".
    const std::string name = std::to_string(journeyLevel) + "_journey_" + type;
    Record({"custom", level, {}, name, true});
    if (HasSdk()) Orvo::SendCustomEvent(name, std::to_string(level));
}

void AnalyticsManager::OnComponentCreated() {
    // No social SDK on desktop or headless: it is never initialised, so initialisation "fails".
    InitCallback(false);
}

// The flag keeps the notice to one line however often components are created, until ResetState.
void AnalyticsManager::InitCallback(bool initialised) {
    if (initialised) return; // the app activation would be reported here
    if (saidNoSocialSdk_) return;
    saidNoSocialSdk_ = true;
    engine::Log::Info("Analytics: no social SDK is available on this platform; its initialisation and app "
                      "activation are skipped");
}

void AnalyticsManager::CreateSdkObjects() {
    if (!Orvo::Instance()) {
        // The settings are filled in before AddComponent because they are handed over with the new
        // component.
        auto& go = engine::GameObject::Create("Orvo");
        Orvo settings;
        // the game's start-up sequence starts the SDK once it has set the environment
        settings.initManually = true;
        settings.isEnableCompliancePrompt = true;
        settings.isLogModeActive = true;
        settings.isNetworkCheckActive = false;
        go.AddComponent<Orvo>(settings);
    }
    // Checked apart from the SDK object, so if only one of the two is missing, just that one is
    // made.
    if (!engine::FindObjectOfType<UserJourneyReporter>()) {
        auto& go = engine::GameObject::Create("UserJourneyReporter");
        go.AddComponent<UserJourneyReporter>(); // kept across scene loads by itself
    }
}

// Drops the listeners as well, so they must subscribe again afterwards; ClearReports keeps them.
// The SDK objects and the stored try counts are not touched.
void AnalyticsManager::ResetState() {
    reports_->clear();
    OnReport->Clear();
    saidNoSdk_ = false;
    saidNoSocialSdk_ = false;
}

// Bypasses Record, so it neither appears in Reports() nor raises OnReport.
void AnalyticsManager::LogRandomSkinUnlockEvent(const std::string& unlockableClusterID, int unlockPrice) {
    // a hook without a report: logged so that a reader of the log sees what reached it
    engine::Log::Info(fmt::format("Analytics: skin unlock {} at {} (not sent)", unlockableClusterID, unlockPrice));
}

} // namespace CV::Velk::Analytics
