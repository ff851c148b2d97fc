#pragma once
// The one place game code reports to analytics — minimal form: the level reports are logged and kept
// in a list (newest last) so that tools and tests can read them. Sending them through the SDK
// (progression records, custom data) comes with the analytics bridge.
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>
#include "engine/ProcessState.h"

namespace CV::Velk::Analytics {

/// One event parameter's value, as the game passes it.
using EventValue = std::variant<int32_t, int64_t, float, double, bool, std::string>;
/// Event parameters in the order the game gives them.
using EventParameters = std::vector<std::pair<std::string, EventValue>>;

class AnalyticsManager {
public:
    struct Report {
        std::string kind; // "start", "complete", "fail"
        int level = 0;
        EventParameters parameters;
    };

    static void LogLevelStartEvent(int level);
    static void LogLevelFailEvent(int level, const EventParameters& eventParameters);
    static void LogLevelCompleteEvent(int level, const EventParameters& eventParameters);
    /// The skin-unlock hook: it sends nothing, only logs what it was given (the tutorial hands its steps "tutorial_started" and
    /// "tutorial_completed" to it with a price of 0).
    static void LogRandomSkinUnlockEvent(const std::string& unlockableClusterID, int unlockPrice);

    /// The reports made so far in this process, oldest first.
    static const std::vector<Report>& Reports() { return reports_; }
    static void ClearReports() { reports_.clear(); }
    /// A value as text (integers in decimal, booleans "True"/"False").
    static std::string ToText(const EventValue& value);

private:
    static void Record(std::string kind, int level, const EventParameters& parameters);
    static inline std::vector<Report> reports_;
};

inline const engine::ProcessReset kAnalyticsReportsReset{"analytics reports", [] { AnalyticsManager::ClearReports(); }};

} // namespace CV::Velk::Analytics
