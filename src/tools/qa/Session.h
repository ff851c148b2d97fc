#pragma once
// One headless run of the game for the QA tools (scenario runner, autoplay bot, benchmarks): the
// headless device with its fixed step, the engine, the stored settings kept away from the player's
// (in memory, or in a data directory of the run's own), the scene list of the game settings, the
// level scene in play, the pointer, and the question every tool asks: has the board come to rest?
//
// A run either boots as the game does (the start scene and its start-up, then the panels' buttons
// carry it from level to level) or loads one level's scene directly, with what the start scene
// would have left in place (ShellScenes::StandInForStartUp). Either way every level scene is built
// with its panels, and the session follows the level scene that is loaded.
//
// One session at a time, and no other engine meanwhile (the engine is one at a time). The scene list
// is cleared when a session starts and when it ends; the settings store, the data directory, the
// console echo, the process-wide state and the session's board listeners are put back when it ends.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "devices/headless/HeadlessDevice.h"
#include "devices/headless/PointerDriver.h"
#include "engine/Engine.h"
#include "engine/base/Event.h"
#include "engine/io/KeyValueStore.h"
#include "game/board/LevelContent.h"
#include "game/level/LevelScene.h"

namespace Main::Scripts::QA {

struct SessionOptions {
    /// The fixed frame step in seconds.
    double step = 1.0 / 60.0;
    /// The engine's random source; none leaves the machine's seed.
    std::optional<int32_t> seed;
    /// The persistent data directory; empty: a fresh temporary one, removed with the session.
    std::filesystem::path dataDir;
    /// Without a data directory, keep the stored settings in memory (no file written at all).
    bool inMemorySettings = true;
    /// Echo log lines on the console.
    bool console = false;
};

class Session {
public:
    explicit Session(const SessionOptions& options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    /// Ends the run as the game ends: a quit (focus lost, the SDK's queue flushed, a short wait
    /// for the answers in flight, the last writes). Once. The tools (scenario runner, autoplay)
    /// end their runs so; a session that is only destroyed goes without a quit.
    void End();
    bool ended() const { return ended_; }

    devices::HeadlessDevice& device() { return *device_; }
    engine::Engine& engine() { return *engine_; }
    devices::PointerDriver& pointer() { return *pointer_; }
    double step() const { return step_; }
    /// The directory the run's files go to.
    const std::filesystem::path& dataDir() const { return dataDir_; }

    /// Makes a scene of a level and loads it at once; `content` is read each time the scene is
    /// built (a fresh board layout per load). False when the content gives no level (the reason is
    /// logged) — the session then has no level scene.
    using ContentSource = std::function<std::optional<Managers::LevelContent>()>;
    bool LoadLevel(const std::string& sceneName, ContentSource content);
    /// Loads the start scene, as the game starts; its start-up loads the remote-info records, then
    /// the scene of the stored current level. False when the game settings give no scene lists.
    bool Boot();
    /// The active scene's name; empty before any.
    std::string ActiveScene() const;
    /// Runs frames until the scene `name` is active (at once when it is), at most maxSeconds of game
    /// time. Returns whether it got there.
    bool WaitForScene(const std::string& name, double maxSeconds);
    /// Runs frames until a level scene has been built and is active, at most maxSeconds.
    bool WaitForLevelScene(double maxSeconds);

    /// Presses and releases through the pointer at the centre of the topmost shown interface
    /// element `name` (an object name or a path's last parts, "Parent/Child"): 2 frames. Returns
    /// empty when it pressed, else why it could not (missing, hidden, covered) and presses nothing.
    std::string TapUI(const std::string& name);

    /// The parts of the level scene loaded last; empty handles before any, after a failed load and
    /// while a scene that is no level (the start scene, the map) is active.
    const Board::LevelSceneParts& parts() const { return parts_; }
    bool HasLevel() const { return parts_.grid.get() != nullptr; }
    /// How many level scenes have been built in this session (grows with each load of one).
    uint64_t levelBuilds() const { return levelBuilds_; }

    /// Runs frames until the level has set itself up: the tray filled and every holder the
    /// designer put on the board standing on its cell; at most maxSeconds of game time. Returns
    /// whether it got there.
    bool WaitForSetUp(double maxSeconds = 2.0);
    bool SetUp() const;

    /// Something still runs on the board: a chain or its sweep, a scan begun by the last placement
    /// that has not reported the end of resolution yet, a hammered holder on its way out, or any
    /// tween (transfers, blasts, the ring's flight to the bar, the bar's fill, board tweens).
    bool Busy() const;
    /// Why Busy() holds, for a timeout message; empty when it does not.
    std::string BusyReason() const;
    /// Runs frames until the board has been at rest on two frames in a row, at most maxSeconds of
    /// game time. Returns whether it came to rest.
    bool Settle(double maxSeconds);
    /// Frames covering `seconds` at the fixed step (rounded to the nearest frame).
    int FramesFor(double seconds) const;

    /// A holder took a cell: (cell, by) with by "drag", "level" or "moveswap", as the board reports
    /// it (BoardEvents::Placed).
    engine::Event<glm::ivec2, const std::string&> Placed;

    /// The level reported its end ("success" / "fail"), empty while playing.
    const std::string& levelEnd() const { return levelEnd_; }

    /// A finger's gesture in world points as the main camera shows them: press at `from`, move to
    /// `to` over moveFrames frames, release there (moveFrames + 2 frames).
    void DragWorld(const glm::vec3& from, const glm::vec3& to, int moveFrames);
    /// Press, one frame, release, one frame.
    void TapWorld(const glm::vec3& at);

private:
    double step_;
    std::unique_ptr<devices::HeadlessDevice> device_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<devices::PointerDriver> pointer_;
    std::optional<engine::KeyValueStore> memoryStore_;
    std::filesystem::path dataDir_;
    bool ownsDataDir_ = false;
    Board::LevelSceneParts parts_;
    std::map<std::string, ContentSource> sources_;
    bool builtScene_ = false;
    bool stoodInForStartUp_ = false;
    uint64_t levelBuilds_ = 0;
    std::string levelEnd_;
    bool awaitingMatchEnd_ = false;
    bool ended_ = false;

    void OnPlaced(glm::ivec2 cell, const std::string& by);
    void OnLevelBuilt(const Board::LevelSceneParts& parts);
    void OnSceneLoaded();
    engine::Subscription placedListener_, matchEndListener_, levelEndListener_, sceneLoadedListener_, journalTrace_;
};

} // namespace Main::Scripts::QA
