#pragma once
// The in-game debug and QA tools: what a developer or a tester changes and reads while the game
// runs. Every button of the debug panel (DebugPanel.h) calls one of these functions, and the tests
// call the same ones headless. Nothing here draws: the panel is drawn by a device through
// engine::DebugOverlay.
//
// The tools live as an engine module, so they are there from the first frame to the engine's end,
// across scene loads: they keep the frame-time history and hold the creative-capture switch.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/Engine.h"
#include "engine/base/Object.h"
#include "engine/scene/Component.h"
#include "game/powerups/PowerUpPrefs.h"

namespace engine {
class Canvas;
}

namespace CV::Velk::Debug {

/// The stored keys of one power-up type: the uses held and the unlock flag (not 0: unlocked).
struct PowerUpKeys {
    const char* name;
    const char* countKey;
    const char* unlockedKey;
};
/// Hammer, Refresh, MoveSwap, in the order of their type numbers.
namespace PowerUps = Main::Scripts::UI::PowerUpUIs;
inline constexpr std::array<PowerUpKeys, 3> kPowerUpKeys{{
    {"Hammer", PowerUps::PowerUpPrefs::kHammerCount, PowerUps::PowerUpPrefs::kHammerUnlocked},
    {"Refresh", PowerUps::PowerUpPrefs::kRefreshCount, PowerUps::PowerUpPrefs::kRefreshUnlocked},
    {"MoveSwap", PowerUps::PowerUpPrefs::kMoveSwapCount, PowerUps::PowerUpPrefs::kMoveSwapUnlocked},
}};

/// One lattice point of the board, as the grid's editor markers show it.
struct LatticeMarker {
    enum class State { Free, Occupied, Inactive, NotInitialised };
    int32_t x = 0, y = 0;
    glm::vec3 world{0.f};
    State state = State::Free;
};
/// Green free, red occupied, black inactive, yellow while the grid is not initialised.
glm::vec4 MarkerColor(LatticeMarker::State state);
const char* MarkerName(LatticeMarker::State state);

/// One end of a holder on the board: whether rings may pass it, and the colour of the ring next to
/// it (empty for an empty holder).
struct HolderEnd {
    bool open = false;
    std::string color;
    glm::vec3 world{0.f};
};
struct HolderGizmo {
    int32_t x = 0, y = 0; // its first cell
    int32_t cells = 0;    // cells it covers
    int32_t rings = 0;
    HolderEnd start, end;
};

/// What the board gizmos show: the lattice, the cell under a carried holder, the placed holders'
/// ends and the merge manager's state.
struct BoardGizmos {
    bool hasGrid = false;
    bool gridInitialised = false;
    float markerRadius = 0.1f;
    std::vector<LatticeMarker> markers;
    bool hovering = false;
    glm::ivec2 hoveredCell{-1};
    glm::vec3 hoveredWorld{0.f};
    std::vector<HolderGizmo> holders;
    bool hasMergeManager = false;
    bool merging = false;
    int32_t chains = 0;
};

/// The SDK as it stands: start-up flags, queue lengths, the newest queued requests, the remote
/// settings in effect.
struct SdkState {
    bool initStarted = false;
    bool initialised = false;
    bool consentSet = false;
    bool complianceRequired = false;
    size_t queued = 0;
    size_t failed = 0;
    /// The newest requests still waiting, newest first: "TYPE path (tries n)".
    std::vector<std::string> lastRequests;
    /// key = value of each remote setting received.
    std::vector<std::pair<std::string, std::string>> remoteSettings;
};

class DebugTools final : public engine::EngineModule {
public:
    /// The time scales the panel offers.
    static constexpr std::array<float, 6> kTimeScales{0.f, 0.25f, 0.5f, 1.f, 2.f, 4.f};
    /// Frames kept in the frame-time history.
    static constexpr size_t kHistory = 240;
    /// What the panel's money button adds.
    static constexpr float kMoneyStep = 1000.f;

    /// The engine's tools (made on first use).
    static DebugTools& Of(engine::Engine& engine) { return engine.Module<DebugTools>(); }

    /// Sets what the debug panel of `engine` draws to these tools' panel, once; it starts open when
    /// `open` says so, else it keeps its state (closed at first).
    static DebugTools& Install(engine::Engine& engine, bool open);
    /// Whether the panel starts open: the "GameSettings" debug-build flag.
    static bool StartsOpen();

    // ---- time ----
    /// Sets the game's time scale; a negative or not-a-number scale is refused (false, logged).
    static bool SetTimeScale(float scale);
    static float TimeScale();

    // ---- progress and money ----
    /// The money panel's plain add (stored at once, the counter punches); without a money panel in
    /// the loaded scenes the money is stored alone. A negative or not-finite amount is refused.
    static bool AddMoney(float amount);
    /// Forgets the player's progress: level numbers, league, money, the starting-prize flag, the
    /// power-ups' uses and unlocks, the offer-prompt counters. The switches of the settings panel
    /// and the SDK's own keys stay. Then level 1 is loaded when the scene flow is there.
    static void ResetProgress();
    /// Loads the scene of a level number through the scene flow (GameManager); false (logged)
    /// without one or for a number below 1.
    static bool JumpToLevel(int levelNo);
    /// Drops the level's saved board: the level that is loaded next starts afresh. True when
    /// there was one.
    static bool ClearSavedLevel();
    /// The saved board's level and moves ("level 7, 12 moves"), empty when none is kept.
    static std::string SavedLevelSummary();
    /// Loads the level map through the scene flow; false (logged) without one.
    static bool OpenLevelMap();

    // ---- power-ups (PowerUpUnlockDebug) ----
    /// Unlocks the power-up of that type number and adds one use; false for a number outside the types.
    static bool UnlockPowerUp(int type);
    static void UnlockAllPowerUps();
    static bool PowerUpUnlocked(int type);
    static int PowerUpCount(int type);

    // ---- creative capture ----
    /// Hides every interface canvas (screen and world) while on, for clean pictures and videos;
    /// switching off shows again exactly the canvases it hid.
    void SetCreativeCapture(bool on);
    bool creativeCapture() const { return creativeCapture_; }

    // ---- board, SDK ----
    static BoardGizmos ReadBoard();
    static SdkState ReadSdk();

    // ---- frame times ----
    /// The real seconds of the last frames, oldest first.
    std::vector<float> FrameTimes() const;
    /// Frames per second over the history (0 before the first frame).
    float Fps() const;
    float WorstFrame() const;
    /// Adds one frame's real seconds (the module does it at each frame's end).
    void RecordFrame(float seconds);

    void OnPhase(engine::FramePhase phase) override;
    void OnScenesUnloading() override;

    /// Whether the board gizmos are drawn over the picture while the panel is open.
    bool showGizmos = true;
    /// The level number the panel's jump goes to.
    int jumpLevel = 1;

private:
    void HideCanvases();

    std::array<float, kHistory> frames_{};
    size_t frameCount_ = 0; // frames recorded, up to kHistory
    size_t next_ = 0;
    bool creativeCapture_ = false;
    std::vector<engine::Handle<engine::Canvas>> hidden_;
    bool installed_ = false;
};

} // namespace CV::Velk::Debug
