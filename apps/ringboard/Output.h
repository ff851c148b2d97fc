#pragma once
// What a command writes to a file the user names (--out, --screenshot, --plot, --json, --csv).
//
//   "-"                       the standard output
//   a regular file, or none   a new file beside it, renamed over it once whole (a crash never
//                             leaves half a result; the old file's permissions are kept)
//   a FIFO, a device, ...     written in place: a rename would replace the node with a file
//   a symbolic link           its target, by the same rules (the link stays)
//
// A write that fails (a full disk, a full or closed standard output, a folder that is not there)
// is an error with the system's reason.
#include <string>
#include <string_view>

namespace ringboard {

/// The standard output's name on the command line.
inline constexpr std::string_view kStandardOutput = "-";

/// Writes `bytes` to `target` as above. Empty on success; otherwise why not, in words
/// ("cannot write /dev/full: No space left on device").
std::string WriteOutput(const std::string& target, std::string_view bytes);

/// How a target is shown in "wrote ..." lines: "the standard output" for "-", else the name.
std::string OutputName(const std::string& target);

} // namespace ringboard
