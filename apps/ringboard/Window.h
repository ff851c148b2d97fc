#pragma once
// Play in a window, or take a picture of the game without one: the hook between the command line
// and the desktop device. Built only with the desktop device (RINGBOARD_HAS_DESKTOP); without it,
// or without a display, `ringboard` says so and exits with status 1.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace ringboard {

struct PlayOptions {
    std::filesystem::path dataDir; // empty: the player's data directory
    std::optional<int32_t> seed;
};

/// Why a window cannot be opened here (no display, an offscreen or dummy video driver, a display
/// named but not reachable), or empty when it can.
std::string WindowUnavailableReason();

/// Opens the window and plays the stored current level (F1 or a four-finger tap opens the debug
/// panel; it starts open when the "GameSettings" debug-build flag is set); at a level's end the result overlay shows
/// and a click plays on (the next level after a win, the same after a loss), until the window is
/// closed. Returns the process exit code; nullopt when no window could be opened (and why, in
/// `whyNot`).
std::optional<int> RunWindow(const PlayOptions& options, std::string* whyNot);

struct ScreenshotOptions {
    /// The PNG to write ("-": the standard output; see Output.h).
    std::filesystem::path out;
    /// Without a scenario: frames the game runs before the picture, at least 1 (default kDefaultFrames).
    /// With one: frames run after its last step (default none).
    std::optional<int> frames;
    /// A QA scenario (docs/scenario-format.md) to play before the picture; empty: the stored
    /// current level as the window plays it.
    std::filesystem::path scenario;
    /// Without a scenario: empty keeps the stored settings in memory (a fresh game, level 1) and
    /// the run's files in a temporary directory; a directory plays the level stored there.
    /// With a scenario: as `ringboard scenario --data-dir`.
    std::filesystem::path dataDir;
    /// The engine's random source (default 0, as for a scenario without a seed).
    std::optional<int32_t> seed;
    /// Frame step in seconds (default 1/60), so a picture after N frames is the same everywhere.
    std::optional<double> step;

    /// Draws the debug panel open over the picture (as does a scenario's "debug": true).
    bool debug = false;

    static constexpr int kDefaultFrames = 120;
};

/// Samples per pixel of the window's and the screenshots' picture (0: none). Default
/// kDefaultMultisampling.
void SetMultisampling(int samples);
constexpr int kDefaultMultisampling = 0;
/// Whether a picture drawn without multisampling has its edges smoothed by the renderer's edge
/// filter (default on).
void SetEdgeFilter(bool on);

/// Renders offscreen (no display server needed) and writes the last frame as a PNG. Returns the
/// process exit code: 0 written, 1 otherwise (the reason on the error stream).
int TakeScreenshot(const ScreenshotOptions& options);

} // namespace ringboard
