#pragma once
// The QA scenario runner: plays a scenario (a level or a boot from the start scene, stored settings,
// remote settings and a list of steps done through the real pointer) on the headless device and gives one JSON result with the
// snapshots it asked for and every event in the order it happened. The same scenario with the same
// seed and step gives a byte-identical result. The format is described in docs/scenario-format.md.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace Main::Scripts::QA {

struct ScenarioOptions {
    /// Overrides the scenario's "seed".
    std::optional<int32_t> seed;
    /// Overrides the scenario's "step".
    std::optional<double> step;
    /// The data directory of the run; empty: a fresh temporary one with the settings in memory,
    /// so a run never touches the player's data.
    std::filesystem::path dataDir;
    /// The longest a "settle" step waits, in game seconds; none: ScenarioRunner::kSettleLimitSeconds.
    std::optional<double> settleLimitSeconds;
    /// Called after the last step while the scene is still loaded (measurements of what is shown).
    std::function<void()> afterSteps;
};

struct ScenarioResult {
    /// {"snapshots": [...], "events": [...]}
    nlohmann::ordered_json document;
    /// The level (or, with "boot", the start scene) was loaded and the steps were played (a step
    /// that could not be done is only an "error" event). False when the scenario itself could not
    /// be read or its level not loaded.
    bool ran = false;

    /// The result's text: two-space indented JSON with a final newline.
    std::string Text() const;
};

class ScenarioRunner {
public:
    /// The seed and step used when the scenario names none.
    static constexpr int32_t kDefaultSeed = 0;
    static constexpr double kDefaultStep = 1.0 / 60.0;
    /// The frame steps a scenario may ask for, in seconds (as the command line's --step): a step
    /// below 0.0001 s would make a "settle" or a "wait" run for ever.
    static constexpr double kMinStep = 1e-4;
    static constexpr double kMaxStep = 1.0;
    /// The longest a "settle" step waits, in game seconds.
    static constexpr double kSettleLimitSeconds = 120.0;
    /// The most frames one step runs: an hour at 60 frames a second, under a minute of real time
    /// headless. A "wait" or "frames" step asking for more is an error event and runs none; a
    /// "settle" or "waitScene" at a very small step gives up after this many frames.
    static constexpr int64_t kMaxStepFrames = 216'000;
    /// The longest a "wait" step waits, in game seconds.
    static constexpr double kMaxWaitSeconds = 3600.0;
    /// The longest a "waitScene" step runs frames, in game seconds.
    static constexpr double kWaitSceneSeconds = 30.0;
    /// Frames over which a drag moves the finger from the holder to its target.
    static constexpr int kDragMoveFrames = 8;
    /// The longest a "waitNetwork" step waits, in real seconds.
    static constexpr double kNetworkWaitSeconds = 60.0;

    static ScenarioResult Run(const nlohmann::json& scenario, const ScenarioOptions& options = {});
    /// Reads and runs a scenario file; an unreadable or malformed file (also one nested deeper than
    /// engine::json::kMaxDepth or holding a number beyond the double range) gives a result holding
    /// one "error" event saying why (ran false).
    static ScenarioResult RunFile(const std::filesystem::path& file, const ScenarioOptions& options = {});
};

} // namespace Main::Scripts::QA
