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

void AnalyticsManager::Record(std::string kind, int level, const EventParameters& parameters) {
    std::string text = fmt::format("Analytics: level {} {}", kind, level);
    for (const auto& [name, value] : parameters) text += fmt::format(" {}={}", name, ToText(value));
    engine::Log::Info(text);
    reports_.push_back({std::move(kind), level, parameters});
}

void AnalyticsManager::LogLevelStartEvent(int level) { Record("start", level, {}); }

void AnalyticsManager::LogLevelFailEvent(int level, const EventParameters& eventParameters) {
    Record("fail", level, eventParameters);
}

void AnalyticsManager::LogLevelCompleteEvent(int level, const EventParameters& eventParameters) {
    Record("complete", level, eventParameters);
}

void AnalyticsManager::LogRandomSkinUnlockEvent(const std::string& unlockableClusterID, int unlockPrice) {
    // a hook without a report: logged so that a reader of the log sees what reached it
    engine::Log::Info(fmt::format("Analytics: skin unlock {} at {} (not sent)", unlockableClusterID, unlockPrice));
}

} // namespace CV::Velk::Analytics
