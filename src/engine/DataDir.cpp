/*
 * Works out which directory holds the program's persistent data and tries to create it when it is
 * asked for. The override and the last directory that failed live in one state guarded by a mutex.
 * Path resolves the directory afresh on each call, so a changed override or environment variable
 * takes effect from the next call, while paths handed out earlier stay as they were.
 */
#include "engine/DataDir.h"

#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

#include <fmt/format.h>

#include "engine/Log.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

struct DataDirState {
    std::mutex mutex;
    fs::path override;
    fs::path lastFailed; // so a directory that cannot be made is reported once, not on every call
};
DataDirState& State() {
    static DataDirState state;
    return state;
}

const char* Env(const char* name) {
    const char* value = std::getenv(name);
    // A variable set to an empty string counts as unset, so the search moves on to the next
    // source.
    return value && *value ? value : nullptr;
}

fs::path HomeDir() {
    if (const char* home = Env("HOME")) return home;
    // Without HOME, the user's entry in the password database supplies the directory.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    return {};
}

fs::path Resolve(const fs::path& override) {
    if (!override.empty()) return override;
    if (const char* dir = Env("RINGBOARD_DATA_DIR")) return dir;
    // The XDG rules ignore a relative XDG_DATA_HOME.
    if (const char* xdg = Env("XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / "ringboard";
    if (fs::path home = HomeDir(); !home.empty()) return home / ".local" / "share" / "ringboard";
    std::error_code ec;
    fs::path tmp = fs::temp_directory_path(ec);
    Log::Warning(fmt::format("No home directory; keeping data in \"{}\"", (tmp / "ringboard").string()));
    return (ec ? fs::path("/tmp") : tmp) / "ringboard";
}
} // namespace

fs::path DataDir::Path() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    fs::path dir = Resolve(s.override);
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        if (dir != s.lastFailed)
            Log::Error(
                fmt::format("Could not create the data directory \"{}\": {}", dir.string(), ec.message()));
        s.lastFailed = dir;
    } else {
        // A success clears the record, so a later failure of the same directory is logged again.
        s.lastFailed.clear();
    }
    return dir;
}

fs::path DataDir::Join(std::string_view name) {
    fs::path relative(name);
    if (relative.is_absolute()) {
        Log::Error(fmt::format("DataDir::Join: name \"{}\" must be relative to the data directory", name));
        // Appending an absolute path with / would discard the data directory, so the root is
        // dropped: "/a/b" becomes "a/b".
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
