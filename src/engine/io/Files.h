#pragma once
// Whole-file text reads and writes. A write lands atomically: a reader (or the next run after a crash)
// sees either the old file or the new one, never half of either.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Files {
public:
    /// Writes `text` to a temporary file beside `path`, flushes it to disk and renames it over `path`.
    /// On failure logs an error, leaves any old file untouched, removes the temporary, returns false.
    /// The folder must exist.
    static bool WriteAllText(const std::filesystem::path& path, std::string_view text);

    /// The whole file, byte for byte; nullopt if there is no such file (not logged: absence is an
    /// ordinary answer) or it cannot be read (logged).
    static std::optional<std::string> ReadAllText(const std::filesystem::path& path);

    /// True if a regular file is there.
    static bool Exists(const std::filesystem::path& path);

    /// Removes the file; true if it was there and is gone. Failures other than absence are logged.
    static bool Delete(const std::filesystem::path& path);

    /// Whether WriteAllText flushes a file (and its folder) to the disk before the rename; on by
    /// default. A run whose files are thrown away when it ends (a picture taken with a temporary data
    /// folder) turns it off: readers still see the old file or the new one, never half of either;
    /// only a crash of the machine could lose a write, and nothing would read it again anyway.
    static void SetDurable(bool durable);
    static bool Durable();
};

namespace detail {
/// Test hook: the next writes to a temporary file fail (as a full disk would) once `bytes` bytes of it
/// are written. nullopt turns it off.
void SetFilesWriteFaultAfter(std::optional<std::size_t> bytes);
} // namespace detail

} // namespace engine
