/*
 * Counts each log line by kind, echoes it to the console if that is switched on, and hands it to
 * the subscribers. The level functions all end in Write, which takes what it needs from the shared
 * state under the mutex and produces its output after releasing it. Subscribers run on the writing
 * thread, before Write returns.
 */
#include "engine/base/Log.h"

#include <array>
#include <cstdio>
#include <execinfo.h>
#include <mutex>
#include <vector>

#include "engine/EngineLocal.h"

namespace engine {
namespace {
// The mutex guards all the other fields. The counts are indexed by the LogKind value, so a new
// kind needs a larger array.
struct LogState {
    std::mutex mutex;
    std::vector<std::pair<int, Log::Subscriber>> subscribers;
    int nextId = 1;
    bool console = true;
    std::array<int, 4> counts{};
};
LogState& State() {
    // Subscribers, counts and the console switch belong to the engine of the thread that writes.
    static EngineLocal<LogState> state;
    return state.get();
}
} // namespace

const char* ToString(LogKind kind) {
    switch (kind) {
    case LogKind::Log: return "log";
    case LogKind::Warning: return "warning";
    case LogKind::Error: return "error";
    case LogKind::Exception: return "exception";
    }
    return "log";
}

std::string CurrentStackTrace() {
    void* frames[32];
    int n = backtrace(frames, 32);
    char** names = backtrace_symbols(frames, n);
    std::string out;
    // Frame 0 is this function itself, so the text starts at its caller. A null names array leaves
    // the text empty.
    for (int i = 1; i < n && names; ++i) {
        out += names[i];
        out += '\n';
    }
    // backtrace_symbols allocates the array and its strings as one block, so a single free
    // releases them all.
    free(names);
    return out;
}

void Log::Info(std::string_view text) { Write(LogKind::Log, text); }
void Log::Warning(std::string_view text) { Write(LogKind::Warning, text); }
void Log::Error(std::string_view text) { Write(LogKind::Error, text); }
void Log::Exception(std::string_view text, std::string_view stackTrace) {
    if (stackTrace.empty()) {
        std::string trace = CurrentStackTrace();
        Write(LogKind::Exception, text, trace);
    } else {
        Write(LogKind::Exception, text, stackTrace);
    }
}

void Log::Write(LogKind kind, std::string_view text, std::string_view stackTrace) {
    // The mutex is not recursive, so subscribers are called from a copy once it is released; a
    // subscriber can then log, subscribe or unsubscribe without deadlocking.
    std::vector<Subscriber> copy;
    bool console;
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        s.counts[static_cast<size_t>(kind)]++;
        console = s.console;
        copy.reserve(s.subscribers.size());
        for (auto& [id, sub] : s.subscribers)
            copy.push_back(sub);
    }
    if (console) {
        FILE* out = kind == LogKind::Log ? stdout : stderr;
        if (kind == LogKind::Log)
            std::fprintf(out, "%.*s\n", static_cast<int>(text.size()), text.data());
        else
            std::fprintf(out, "[%s] %.*s\n", ToString(kind), static_cast<int>(text.size()), text.data());
    }
    std::string t(text), st(stackTrace);
    for (auto& sub : copy)
        sub(t, st, kind);
}

int Log::Subscribe(Subscriber subscriber) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    int id = s.nextId++;
    s.subscribers.emplace_back(id, std::move(subscriber));
    return id;
}

// A Write that has already copied the list still calls the removed subscriber for that line.
void Log::Unsubscribe(int id) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.subscribers, [id](auto& p) { return p.first == id; });
}

void Log::SetConsole(bool on) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.console = on;
}
bool Log::Console() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.console;
}
int Log::Count(LogKind kind) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.counts[static_cast<size_t>(kind)];
}
void Log::ResetCounts() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.counts = {};
}

} // namespace engine
