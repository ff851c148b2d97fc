#pragma once
// The persistent data directory: where the stored settings and the SDK's files live between runs.
#include <filesystem>
#include <string>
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

    /// Why `dir` cannot serve as the data directory (it cannot be made, is no directory, or cannot
    /// be written), or empty when it can; it is created if missing.
    static std::string CannotUse(const std::filesystem::path& dir);

    /// Sets the directory explicitly; an empty path drops the override.
    static void SetOverride(std::filesystem::path dir);
};

} // namespace engine
