#pragma once
// The log's lines as a test sees them: collected while alive, with their kinds.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Log.h"

namespace testsupport {

/// Which lines a LogLines keeps.
enum class LogFrom {
    AllKinds,  ///< information lines too
    Warnings,  ///< warnings, errors and exceptions
};

/// Collects the log's lines while alive.
class LogLines {
public:
    explicit LogLines(LogFrom from = LogFrom::AllKinds) {
        id_ = engine::Log::Subscribe([this, from](const std::string& text, const std::string&, engine::LogKind kind) {
            if (from == LogFrom::Warnings && kind == engine::LogKind::Log) return;
            if (onLine) onLine(text);
            lines.emplace_back(kind, text);
        });
    }
    ~LogLines() { engine::Log::Unsubscribe(id_); }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    /// Lines of a kind.
    int Count(engine::LogKind kind) const {
        int n = 0;
        for (const auto& [k, text] : lines)
            n += k == kind;
        return n;
    }
    /// Lines that hold `part`.
    int Count(const std::string& part) const {
        int n = 0;
        for (const auto& [k, text] : lines)
            n += text.find(part) != std::string::npos;
        return n;
    }
    bool Contains(const std::string& part) const { return Count(part) > 0; }
    /// Whether a line of the kind holds `part`.
    bool Has(engine::LogKind kind, const std::string& part) const {
        for (const auto& [k, text] : lines)
            if (k == kind && text.find(part) != std::string::npos) return true;
        return false;
    }
    /// The texts of a kind, in order.
    std::vector<std::string> Of(engine::LogKind kind) const {
        std::vector<std::string> out;
        for (const auto& [k, text] : lines)
            if (k == kind) out.push_back(text);
        return out;
    }
    /// Every text, a line each.
    std::string All() const {
        std::string out;
        for (const auto& [k, text] : lines)
            out += text + "\n";
        return out;
    }

    std::vector<std::pair<engine::LogKind, std::string>> lines;
    /// Told of each line kept, as it comes.
    std::function<void(const std::string&)> onLine;

private:
    int id_ = 0;
};

} // namespace testsupport
