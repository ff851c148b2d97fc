#pragma once
// The one place game code reports to analytics — minimal form: the level reports and the custom
// events are logged and kept in a list (newest last) so that tools and tests can read them, and
// raised on OnReport for observers (the QA trace). Sending them through the SDK (progression
// records, custom data) comes with the analytics bridge.
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>
#include "engine/Event.h"
#include "engine/ProcessState.h"

namespace CV::Velk::Analytics {

/// One event parameter's value, as the game passes it.
using EventValue = std::variant<int32_t, int64_t, float, double, bool, std::string>;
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
    static void LogLevelFailEvent(int level, const EventParameters& eventParameters);
    static void LogLevelCompleteEvent(int level, const EventParameters& eventParameters);
    /// A custom event whose data is the bare level number.
    static void CustomEvent(const std::string& eventKey, int eventLevel);
    /// A custom event with its parameters in the order given.
    static void CustomEvent(const std::string& eventKey, const EventParameters& eventParameters);

    /// Raised for every report, after it was recorded.
    static inline engine::Event<const Report&> OnReport;
    /// The skin-unlock hook: it sends nothing, only logs what it was given (the tutorial hands its steps "tutorial_started" and
    /// "tutorial_completed" to it with a price of 0).
    static void LogRandomSkinUnlockEvent(const std::string& unlockableClusterID, int unlockPrice);

    /// The reports made so far in this process, oldest first.
    static const std::vector<Report>& Reports() { return reports_; }
    static void ClearReports() { reports_.clear(); }
    /// A value as text (integers in decimal, booleans "True"/"False").
    static std::string ToText(const EventValue& value);

private:
    static void Record(Report report);
    static inline std::vector<Report> reports_;
};

inline const engine::ProcessReset kAnalyticsReportsReset{"analytics reports", [] {
    AnalyticsManager::ClearReports();
    AnalyticsManager::OnReport.Clear();
}};

} // namespace CV::Velk::Analytics
