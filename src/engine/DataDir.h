#pragma once
// The persistent data directory: where the stored settings and the SDK's files live between runs.
#include <filesystem>
#include <string_view>

namespace engine {

class DataDir {
public:
    /// The data directory, created if missing. In order of precedence: the override (the
    /// `--data-dir` option), env RINGBOARD_DATA_DIR, $XDG_DATA_HOME/ringboard,
    /// $HOME/.local/share/ringboard.
    static std::filesystem::path Path();

    /// A path inside the data directory; `name` is relative to it.
    static std::filesystem::path Join(std::string_view name);

    /// Sets the directory explicitly; an empty path drops the override.
    static void SetOverride(std::filesystem::path dir);
};

} // namespace engine
