#include "engine/io/DataDir.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <string>
#include <system_error>
#include <unistd.h>

#include <fmt/format.h>

#include "engine/EngineLocal.h"
#include "engine/base/Log.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

struct DataDirState {
    std::mutex mutex;
    fs::path override;
    fs::path lastFailed; // so a directory that cannot be made is reported once, not on every call
};
DataDirState& State() {
    static EngineLocal<DataDirState> state;
    return state.get();
}

const char* Env(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

fs::path HomeDir() {
    if (const char* home = Env("HOME")) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    return {};
}

fs::path Resolve(const fs::path& override, std::string& warning) {
    if (!override.empty()) return override;
    if (const char* dir = Env("RINGBOARD_DATA_DIR")) return dir;
    // The XDG rules ignore a relative XDG_DATA_HOME.
    if (const char* xdg = Env("XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / "ringboard";
    if (fs::path home = HomeDir(); !home.empty()) return home / ".local" / "share" / "ringboard";
    std::error_code ec;
    fs::path tmp = fs::temp_directory_path(ec);
    const fs::path dir = (ec ? fs::path("/tmp") : tmp) / "ringboard";
    warning = fmt::format("No home directory; keeping data in \"{}\"", dir.string());
    return dir;
}
} // namespace

fs::path DataDir::Path() {
    // The lock covers the state only: a log line may reach a subscriber that reads a stored
    // setting, which asks for the data directory again on this thread.
    std::string failure, warning;
    fs::path dir;
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        dir = Resolve(s.override, warning);
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (ec) {
            if (dir != s.lastFailed) failure = ec.message();
            s.lastFailed = dir;
        } else {
            s.lastFailed.clear();
        }
    }
    if (!warning.empty()) Log::Warning(warning);
    if (!failure.empty())
        Log::Error(fmt::format("Could not create the data directory \"{}\": {}", dir.string(), failure));
    return dir;
}

std::string DataDir::CannotUse(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return ec.message();
    if (!fs::is_directory(dir, ec)) return "Not a directory";
    // A directory that cannot be written keeps nothing: the settings would silently stay in memory.
    if (access(dir.c_str(), W_OK | X_OK) != 0) return std::error_code(errno, std::generic_category()).message();
    return {};
}

fs::path DataDir::Join(std::string_view name) {
    fs::path relative(name);
    if (relative.is_absolute()) {
        Log::Error(fmt::format("DataDir::Join: name \"{}\" must be relative to the data directory", name));
        relative = relative.relative_path();
    }
    return Path() / relative;
}

void DataDir::SetOverride(fs::path dir) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.override = std::move(dir);
}

} // namespace engine
