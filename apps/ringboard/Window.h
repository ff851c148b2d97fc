#pragma once
// Play in a window: the hook between the command line and the desktop device. Built only with the
// desktop device (RINGBOARD_HAS_DESKTOP); without it, or without a display, `ringboard` says so and
// lets the bot play instead.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace ringboard {

struct PlayOptions {
    std::filesystem::path dataDir; // empty: the player's data directory
    std::optional<int32_t> seed;
};

/// Why a window cannot be opened here (no display, offscreen driver), or empty when it can.
std::string WindowUnavailableReason();

/// Opens the window and plays the stored current level, then the next ones as the levels end,
/// until the window is closed. Returns the process exit code; nullopt when no window could be
/// opened (the caller falls back to autoplay).
std::optional<int> RunWindow(const PlayOptions& options, std::string* whyNot);

} // namespace ringboard
