#pragma once
// Loadable resources: settings assets and texts by resource name, read from the content folder.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

class Resources {
public:
    /// The content folder: the one set with SetContentDir, else env RINGBOARD_CONTENT_DIR, else the
    /// folder the build was configured with.
    static std::filesystem::path ContentDir();
    /// Sets the content folder (tests); an empty path goes back to the environment or the build's folder.
    static void SetContentDir(std::filesystem::path dir);

    /// The text of `<content>/<name>`, or of `<content>/<name>.json`. A name is relative and may
    /// hold sub-folders ("levels/Level3"); one with ".." or an absolute one is refused (logged).
    /// A missing resource gives nullopt with a warning.
    static std::optional<std::string> LoadText(std::string_view name);
    /// The resource parsed as JSON; a parse error is logged with the resource's name.
    static std::optional<nlohmann::json> LoadJson(std::string_view name);
};

} // namespace engine
