#pragma once
// The log stream: every line the engine or the game writes goes through here, reaches the console
// and every subscriber (the SDK reports errors and exceptions from it).
#include <functional>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace engine {

enum class LogKind { Log = 0, Warning = 1, Error = 2, Exception = 3 };

const char* ToString(LogKind kind);

class Log {
public:
    using Subscriber = std::function<void(const std::string& text, const std::string& stackTrace, LogKind kind)>;

    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    /// An exception: the text and a stack-trace text (the current call stack when none is given).
    static void Exception(std::string_view text, std::string_view stackTrace = {});
    static void Write(LogKind kind, std::string_view text, std::string_view stackTrace = {});

    /// Subscribes to every line; returns an id for Unsubscribe.
    static int Subscribe(Subscriber subscriber);
    static void Unsubscribe(int id);

    /// Console echo on or off (tests and the scenario runner keep it quiet).
    static void SetConsole(bool on);
    static bool Console();

    /// Number of lines written of a kind since start (or the last ResetCounts).
    static int Count(LogKind kind);
    static void ResetCounts();
};

/// A stack-trace text of the current call stack (best effort).
std::string CurrentStackTrace();

} // namespace engine
