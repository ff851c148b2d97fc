/*
 * Finds the content folder and reads named resources from it, as plain text or parsed JSON.
 * LoadJson builds on LoadText, which checks the name, asks ContentDir for the folder and then
 * tries two file names in turn. ContentDir prefers the folder set by SetContentDir, held in one
 * mutex-guarded state for the whole process, and otherwise runs the search. The search records
 * each place it considers, so a failure can be logged with the full list of what was tried.
 */
#include "engine/io/Resources.h"

#include <cstdlib>
#include <mutex>
#include <system_error>
#include <unistd.h>

#include <fmt/format.h>

#include "engine/base/Log.h"
#include "engine/io/Files.h"
#include "engine/io/JsonReader.h"

#ifndef RINGBOARD_CONTENT_DIR
#error "RINGBOARD_CONTENT_DIR must be defined by the build"
#endif
#ifndef RINGBOARD_INSTALLED_CONTENT_DIR
#error "RINGBOARD_INSTALLED_CONTENT_DIR must be defined by the build"
#endif

namespace engine {
namespace {
namespace fs = std::filesystem;

struct ResourcesState {
    std::mutex mutex;
    fs::path contentDir;
};
ResourcesState& State() {
    static ResourcesState state;
    return state;
}

// A resource name stays inside the content folder.
bool ValidName(std::string_view name) {
    if (name.empty()) return false;
    fs::path path(name);
    if (path.is_absolute() || path.has_root_name() || path.has_root_directory()) return false;
    for (const auto& part : path)
        if (part == "..") return false;
    return true;
}

// The running program's own file, symbolic links resolved; empty when the system does not say.
fs::path ProgramPath() {
    std::string buffer(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink adds no terminator and cuts a long path without an error. A result that fills all
    // 4096 bytes may therefore be cut, and counts as unknown.
    if (n <= 0 || static_cast<size_t>(n) >= buffer.size()) return {};
    buffer.resize(static_cast<size_t>(n));
    return buffer;
}

// Why `dir` cannot be the content folder; empty when it can.
std::string WhyNotContent(const fs::path& dir) {
    std::error_code ec;
    const fs::file_status status = fs::status(dir, ec);
    if (!fs::exists(status)) return "does not exist";
    if (!fs::is_directory(status)) return "is not a folder";
    return {};
}
} // namespace

std::string ContentSearch::Describe() const {
    std::string text = found.empty() ? "no content folder found; looked at:"
                                     : "content folder " + found.string() + "; looked at:";
    for (const Place& p : places) {
        text += "\n  " + p.what;
        if (!p.path.empty()) text += ": " + p.path.string();
        text += p.whyNot.empty() ? " (taken)" : " (" + p.whyNot + ")";
    }
    return text;
}

ContentSearch Resources::FindContent(const char* variable, const fs::path& program, const fs::path& sourceTree) {
    ContentSearch search;
    // Records the place whether or not it is taken. `taken` is worked out first because whyNot is
    // moved into the record, and path is copied there because `found` may still need it.
    auto consider = [&search](std::string what, fs::path path) {
        std::string whyNot = WhyNotContent(path);
        const bool taken = whyNot.empty();
        search.places.push_back({std::move(what), path, std::move(whyNot)});
        if (taken) search.found = std::move(path);
        return taken;
    };
    if (variable && *variable) {
        // An explicit setting wins: a wrong one is reported, never quietly replaced.
        consider("RINGBOARD_CONTENT_DIR", variable);
        return search;
    }
    search.places.push_back({"RINGBOARD_CONTENT_DIR", {}, "not set"});
    // The installed folder is given relative to the program's own folder. lexically_normal folds
    // any ".." by text alone, which fits a program path whose links are already resolved.
    if (program.empty())
        search.places.push_back({"next to the program", {}, "the program's own path is not known"});
    else if (consider("next to the program",
                      (program.parent_path() / RINGBOARD_INSTALLED_CONTENT_DIR).lexically_normal()))
        return search;
    consider("the source tree", sourceTree);
    return search;
}

ContentSearch Resources::FindContent() {
    // The quoted name is the environment variable; the bare one is the macro holding the build's
    // path, since macros are not expanded inside string literals.
    return FindContent(std::getenv("RINGBOARD_CONTENT_DIR"), ProgramPath(), RINGBOARD_CONTENT_DIR);
}

fs::path Resources::ContentDir() {
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        if (!s.contentDir.empty()) return s.contentDir;
    }
    // Searches after the lock is released and does not store the result, so a later call searches
    // again and can find a folder created in the meantime.
    return FindContent().found;
}

void Resources::SetContentDir(fs::path dir) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.contentDir = std::move(dir);
}

std::optional<std::string> Resources::LoadText(std::string_view name) {
    if (!ValidName(name)) {
        Log::Error(fmt::format("Resources: refused resource name \"{}\" (it must be a relative path inside "
                               "the content folder)",
                               name));
        return std::nullopt;
    }
    fs::path dir = ContentDir();
    if (dir.empty()) {
        Log::Error(fmt::format("Resources: no resource \"{}\": {}", name, FindContent().Describe()));
        return std::nullopt;
    }
    fs::path exact = dir / fs::path(name);
    // Appends to the file name instead of replacing an extension: "levels/Level3" gives
    // "levels/Level3.json", and "a.b" gives "a.b.json".
    fs::path withJson = exact;
    withJson += ".json";
    for (const fs::path& candidate : {exact, withJson}) {
        std::error_code ec;
        // A folder with the exact name is skipped, so "levels" can still reach "levels.json". The
        // first regular file settles the outcome: if reading it fails, the other name is not
        // tried.
        if (fs::is_regular_file(candidate, ec)) return Files::ReadAllText(candidate);
    }
    Log::Warning(fmt::format("Resources: no resource \"{}\" in \"{}\"", name, dir.string()));
    return std::nullopt;
}

std::optional<nlohmann::json> Resources::LoadJson(std::string_view name) {
    std::optional<std::string> text = LoadText(name);
    if (!text) return std::nullopt;
    std::string error;
    std::optional<nlohmann::json> j = json::TryParse(*text, &error);
    if (!j) Log::Error(fmt::format("Resources: resource \"{}\" is not valid JSON: {}", name, error));
    return j;
}

} // namespace engine
