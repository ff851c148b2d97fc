/*
 * Finds named text and JSON files under one content folder. LoadJson goes through LoadText, which
 * checks the name, asks ContentDir for the folder and tries two file names. The folder set by hand
 * is the one piece of shared state, and a mutex guards it.
 */
#include "engine/Resources.h"

#include <cstdlib>
#include <mutex>
#include <system_error>

#include <fmt/format.h>

#include "engine/Files.h"
#include "engine/Log.h"

#ifndef RINGBOARD_CONTENT_DIR
#error "RINGBOARD_CONTENT_DIR must be defined by the build"
#endif

namespace engine {
namespace {
namespace fs = std::filesystem;

// An empty contentDir means that none was set, so ContentDir falls through to its other sources.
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
    // The root checks matter besides is_absolute: on Windows "C:x" is not absolute, yet joining it
    // to a folder can discard that folder.
    if (path.is_absolute() || path.has_root_name() || path.has_root_directory()) return false;
    // Compares whole path parts, so "a..b" passes while "a/../b" is refused, although it would
    // resolve to a place inside.
    for (const auto& part : path)
        if (part == "..") return false;
    return true;
}
} // namespace

fs::path Resources::ContentDir() {
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        if (!s.contentDir.empty()) return s.contentDir;
    }
    // A variable that is set but empty counts as not set.
    if (const char* env = std::getenv("RINGBOARD_CONTENT_DIR"); env && *env) return env;
    return RINGBOARD_CONTENT_DIR;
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
    fs::path exact = dir / fs::path(name);
    fs::path withJson = exact;
    // Appends to the whole name rather than replacing an extension: "levels/a.b" becomes
    // "levels/a.b.json".
    withJson += ".json";
    for (const fs::path& candidate : {exact, withJson}) {
        std::error_code ec;
        // The exact name wins over the one with ".json". With the error code, a failed lookup
        // counts as no file instead of throwing.
        if (fs::is_regular_file(candidate, ec)) return Files::ReadAllText(candidate);
    }
    Log::Warning(fmt::format("Resources: no resource \"{}\" in \"{}\"", name, dir.string()));
    return std::nullopt;
}

std::optional<nlohmann::json> Resources::LoadJson(std::string_view name) {
    std::optional<std::string> text = LoadText(name);
    if (!text) return std::nullopt;
    try {
        return nlohmann::json::parse(*text);
    } catch (const nlohmann::json::parse_error& e) {
        Log::Error(fmt::format("Resources: resource \"{}\" is not valid JSON: {}", name, e.what()));
        return std::nullopt;
    }
}

} // namespace engine
