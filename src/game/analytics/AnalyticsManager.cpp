#include "game/analytics/AnalyticsManager.h"

#include <fmt/format.h>

#include "engine/Log.h"

namespace CV::Velk::Analytics {

std::string AnalyticsManager::ToText(const EventValue& value) {
    struct Visitor {
        std::string operator()(int32_t v) const { return std::to_string(v); }
        std::string operator()(int64_t v) const { return std::to_string(v); }
        std::string operator()(float v) const { return fmt::format("{}", v); }
        std::string operator()(double v) const { return fmt::format("{}", v); }
        std::string operator()(bool v) const { return v ? "True" : "False"; }
        std::string operator()(const std::string& v) const { return v; }
    };
    return std::visit(Visitor{}, value);
}

void AnalyticsManager::Record(Report report) {
    std::string text = report.kind == "custom" ? fmt::format("Analytics: event {}", report.name)
                                               : fmt::format("Analytics: level {} {}", report.kind, report.level);
    if (report.levelOnly) text += fmt::format(" {}", report.level);
    for (const auto& [name, value] : report.parameters) text += fmt::format(" {}={}", name, ToText(value));
    engine::Log::Info(text);
    reports_.push_back(std::move(report));
    // A copy: a listener may make a report of its own, which grows the list.
    const Report recorded = reports_.back();
    OnReport.Invoke(recorded);
}

void AnalyticsManager::LogLevelStartEvent(int level) { Record({"start", level, {}, {}, false}); }

void AnalyticsManager::LogLevelFailEvent(int level, const EventParameters& eventParameters) {
    Record({"fail", level, eventParameters, {}, false});
}

void AnalyticsManager::LogLevelCompleteEvent(int level, const EventParameters& eventParameters) {
    Record({"complete", level, eventParameters, {}, false});
}

void AnalyticsManager::CustomEvent(const std::string& eventKey, int eventLevel) {
    Record({"custom", eventLevel, {}, eventKey, true});
}

void AnalyticsManager::CustomEvent(const std::string& eventKey, const EventParameters& eventParameters) {
    Record({"custom", 0, eventParameters, eventKey, false});
}

void AnalyticsManager::LogRandomSkinUnlockEvent(const std::string& unlockableClusterID, int unlockPrice) {
    // a hook without a report: logged so that a reader of the log sees what reached it
    engine::Log::Info(fmt::format("Analytics: skin unlock {} at {} (not sent)", unlockableClusterID, unlockPrice));
}

} // namespace CV::Velk::Analytics
