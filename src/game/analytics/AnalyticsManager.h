#pragma once
// The one place game code reports to analytics: level start, fail and complete, custom events with
// typed parameters, and the offer prompts. The game's parameter lists become the SDK's CustomData
// and go to the SDK's recording operations. Every report is also kept in a list (newest last) so
// that tools and tests can read what the game reported.
//
// Without an SDK object in the scenes (a level scene built on its own by a test or a tool) the
// reports stay in that list; one information line says so.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/EngineLocal.h"
#include "engine/base/Event.h"

namespace OrvoSDK::DataModels {
class CustomData;
}
namespace OrvoSDK {
class Orvo;
}

namespace CV::Velk::Analytics {

/// An enumeration value as a parameter: its name goes to the event as text.
struct EnumName {
    std::string name;
};
/// A list as a parameter: not supported (logged, skipped).
using ParameterList = std::vector<std::string>;

/// One event parameter's value, as the game passes it. std::monostate is "none".
using EventValue =
    std::variant<int32_t, int64_t, float, double, bool, std::string, char, EnumName, std::monostate, ParameterList>;
/// Event parameters in the order the game gives them.
using EventParameters = std::vector<std::pair<std::string, EventValue>>;

class AnalyticsManager {
public:
    struct Report {
        std::string kind; // "start", "complete", "fail", or "custom"
        int level = 0;
        EventParameters parameters;
        /// The event key of a custom event ("hammer_clicked"); empty for the level reports.
        std::string name;
        /// A custom event sent with a bare level number (CustomEvent(eventKey, eventLevel)).
        bool levelOnly = false;
    };

    static void LogLevelStartEvent(int level);
    /// The start of a level resumed from its saved state: the same "start" report and record, with
    /// "resumed" = true in its custom data; the record carries the try the level goes on with
    /// (`tryCount`, not a new one) and the level's play time goes on from `duration` seconds.
    static void LogLevelResumeEvent(int level, int32_t tryCount, double duration);
    /// The try count of the level being played (the stored count of the SDK's player level).
    static int32_t LevelTryCount();
    /// Seconds of play of the level under way, as its next record would report them; 0 when none is.
    static double LevelDuration();
    /// A boolean remote setting, `def` when the remote settings do not hold it.
    static bool RemoteSwitch(std::string_view key, bool def);
    static void LogLevelFailEvent(int level, const EventParameters& eventParameters);
    static void LogLevelCompleteEvent(int level, const EventParameters& eventParameters);
    /// A custom event whose custom data is the bare level number.
    static void CustomEvent(const std::string& eventKey, int eventLevel);
    static void CustomEvent(const std::string& eventKey, const EventParameters& eventParameters);
    /// "prompt_offered_" / "prompt_decline_" + the prompt, with the current level number.
    static void LogPromptOfferedEvent(const std::string& promptID);
    static void LogPromptDeclinedEvent(const std::string& promptID);
    /// journeyLevel + "_journey_" + type, with the current level number; the duration is not sent.
    static void LogJourneyEvent(int journeyLevel, const std::string& type, double duration);
    /// These three send nothing.
    static void LogStoreClickedEvent() {}
    /// The skin-unlock hook: it sends nothing, only logs what it was given (the tutorial hands its
    /// steps "tutorial_started" and "tutorial_completed" to it with a price of 0).
    static void LogRandomSkinUnlockEvent(const std::string& unlockableClusterID, int unlockPrice);
    static void LogMoneyRewardedEvent() {}

    /// One AddParameter per pair, in list order.
    static OrvoSDK::DataModels::CustomData CreateCustomData(const EventParameters& eventParameters);
    /// By the value's exact type: 32-bit integers, booleans, texts, characters and enumeration
    /// names to the general map; floats, doubles, 64-bit integers to their own; anything else is
    /// the error "Parameter Type Is Not Supported" and nothing is added.
    static void AddParameter(OrvoSDK::DataModels::CustomData& cd, const std::string& parameterName,
                             const EventValue& obj);

    /// The analytics component was created: the social SDK's initialisation and app activation.
    /// Desktop and headless have no social SDK: logged once per process.
    static void OnComponentCreated();
    /// Completion of the social SDK's initialisation.
    static void InitCallback(bool initialised);

    /// The SDK's object as the start scene has it (the game's start-up starts it), and the user
    /// journey's; both survive scene loads. Nothing when they exist already.
    static void CreateSdkObjects();

    /// Raised for every report, after it was recorded.
    static inline engine::EngineLocal<engine::Event<const Report&>> OnReport;

    /// The reports made so far in this process, oldest first.
    static const std::vector<Report>& Reports() { return reports_; }
    static void ClearReports() { reports_->clear(); }
    /// A value as text (integers in decimal, booleans "True"/"False").
    static std::string ToText(const EventValue& value);

    static void ResetState();

private:
    static void Record(Report report);
    /// The SDK is there to take reports; otherwise says so once.
    static bool HasSdk();
    static inline engine::EngineLocal<std::vector<Report>> reports_;
    static inline engine::EngineLocal<bool> saidNoSdk_ = false;
    static inline engine::EngineLocal<bool> saidNoSocialSdk_ = false;
};


} // namespace CV::Velk::Analytics
