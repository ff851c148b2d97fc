#pragma once
// Loadable resources: settings assets and texts by resource name, read from the content folder.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

/// Where the content folder was looked for and what was found.
struct ContentSearch {
    /// One place looked at: what it is ("RINGBOARD_CONTENT_DIR", "next to the program", "the source
    /// tree"), its path (empty when there is none to look at) and why it was not taken (empty: taken).
    struct Place {
        std::string what;
        std::filesystem::path path;
        std::string whyNot;
    };
    std::vector<Place> places;
    /// The folder taken; empty when none was found.
    std::filesystem::path found;

    /// "no content folder found; looked at: ..." naming every place and why it was passed over.
    std::string Describe() const;
};

class Resources {
public:
    /// The content folder: the one set with SetContentDir, else the one FindContent finds; empty
    /// when none is found.
    static std::filesystem::path ContentDir();
    /// Sets the content folder (tests); an empty path goes back to FindContent.
    static void SetContentDir(std::filesystem::path dir);

    /// Looks for the content folder in this order, taking the first that is a folder:
    ///  1. env RINGBOARD_CONTENT_DIR when it is set and not empty; an explicit setting always wins,
    ///     so when it names no folder nothing else is tried and the search fails;
    ///  2. next to the program as installed: PREFIX/bin/ringboard reads
    ///     PREFIX/share/ringboard/content (the install rules' layout, given by the build);
    ///  3. the source tree the program was built from (for programs run from the build tree).
    static ContentSearch FindContent();
    /// The same search with its inputs given (tests): the variable's value (null: unset), the
    /// running program's path and the source tree's content folder.
    static ContentSearch FindContent(const char* variable, const std::filesystem::path& program,
                                     const std::filesystem::path& sourceTree);

    /// The text of `<content>/<name>`, or of `<content>/<name>.json`. A name is relative and may
    /// hold sub-folders ("levels/Level3"); one with ".." or an absolute one is refused (logged).
    /// A missing resource gives nullopt with a warning; no content folder at all, an error.
    static std::optional<std::string> LoadText(std::string_view name);
    /// The resource parsed as JSON (json::Parse: depth and number range checked); a parse error is
    /// logged with the resource's name.
    static std::optional<nlohmann::json> LoadJson(std::string_view name);
};

} // namespace engine
