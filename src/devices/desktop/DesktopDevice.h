#pragma once
// The desktop device: an SDL2 window with an OpenGL 3.3 core context (OpenGL ES 3.0 where that is
// all there is), mouse and touch as the primary pointer, SDL2_mixer for sound, SDL2_ttf for labels.
// The game is laid out for a logical portrait screen (540 × 960 by default); the window may have any
// size and shows that screen letter-boxed, and pointer positions are given in the logical screen's
// pixels (origin bottom-left). Offscreen (SDL_VIDEODRIVER=offscreen, no display server) the same
// renderer draws into a hidden surface, for screenshots. Haptics do nothing on a desktop.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "devices/desktop/Png.h"
#include "engine/device/Device.h"

struct SDL_Window;

namespace devices {

class GlRenderer;
class AudioOut;
class DebugPanelGui;

struct DesktopOptions {
    glm::ivec2 windowSize{540, 960};  // window points; shrunk to fit a smaller display
    glm::ivec2 logicalSize{540, 960}; // the screen the game is laid out for
    /// Hidden window on the offscreen video driver (chosen here unless SDL_VIDEODRIVER names one).
    bool offscreen = false;
    bool vsync = true;
    /// Frames per second the loop holds itself to when vsync does not (a faster monitor, no vsync);
    /// the engine's target frame rate wins when set. 0: as fast as it goes.
    int maxFramesPerSecond = 60;
    /// Multisampling of the picture (0 for none).
    int samples = 0;
    /// Without multisampling: smooth the picture's edges with the renderer's edge filter (one pass
    /// over the finished picture; on a software rasteriser it costs about a third of 4x
    /// multisampling's time, see docs/decisions.md).
    bool edgeFilter = true;
    /// Seconds per frame instead of the real clock (0: real clock). Screenshots use 1/60 so a
    /// picture after N frames is the same on every machine.
    double fixedStep = 0;
    /// The real clock's frame time is clamped to this (a stall or a dragged window does not
    /// jump the game).
    double maxFrameDelta = 0.1;
    bool audio = true;
    std::string title = "ringboard";
    std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    /// For pictures taken without a display: offscreen, silent, on a fixed 1/60 s step.
    static DesktopOptions Offscreen() {
        DesktopOptions o;
        o.offscreen = true;
        o.audio = false;
        o.fixedStep = 1.0 / 60.0;
        return o;
    }
};

class DesktopDevice : public engine::Device {
public:
    /// Opens the window and the GL context; null (and the reason) when that is not possible here.
    static std::unique_ptr<DesktopDevice> Create(const DesktopOptions& options, std::string* error = nullptr);
    /// The video driver a window would get here ("x11", "wayland", "offscreen", "dummy", ...), found
    /// by starting SDL's video and stopping it again; empty (and the reason) when video cannot
    /// start. With DISPLAY set but no display server reachable SDL falls back to "offscreen",
    /// which shows nothing.
    static std::string ProbeVideoDriver(std::string* error = nullptr);
    ~DesktopDevice() override;
    DesktopDevice(const DesktopDevice&) = delete;

    // engine::Device
    double NextFrameDelta() override;
    void CollectPointerEvents(std::vector<engine::PointerEvent>& out) override;
    glm::ivec2 ScreenSize() const override { return options_.logicalSize; }
    void Draw(engine::Engine& engine) override;
    std::string Platform() const override { return "desktop"; }
    void OpenURL(const std::string& url) override;
    /// The host's facts with SDL's battery report.
    engine::DeviceFacts Facts() const override;
    void AudioPlay(uint64_t sourceId, const engine::AudioClip& clip, float volume, float pitch, bool loop) override;
    void AudioStop(uint64_t sourceId) override;
    void AudioSetVolume(uint64_t sourceId, float volume) override;
    /// A desktop has no vibration motor: haptics do nothing.
    void HapticInit() override {}
    void HapticPlay(int preset) override {}

    /// Handles the window's pending events (pointer, focus, resize, close). False once the window
    /// was asked to close.
    bool PumpEvents();
    bool quitRequested() const { return quit_; }
    void RequestQuit() { quit_ = true; }
    /// Scripted pointer input in logical screen pixels (bottom-left origin), as on the headless
    /// device, for scenarios played into offscreen pictures; it queues behind the real events.
    void PointerDown(glm::vec2 screen) { pending_.push_back({engine::PointerEvent::Kind::Down, screen}); }
    void PointerMove(glm::vec2 screen) { pending_.push_back({engine::PointerEvent::Kind::Move, screen}); }
    void PointerUp(glm::vec2 screen) { pending_.push_back({engine::PointerEvent::Kind::Up, screen}); }
    /// Opens or closes the engine's debug panel at the next drawing, as F1 or a four-finger tap does.
    void ToggleDebugPanel() { ++debugToggles_; }
    /// A focus change since the last call (gained: true), if any.
    std::optional<bool> TakeFocusChange();

    /// The last drawn picture (the logical screen at the window's resolution), rows top first.
    bool ReadPicture(Picture& out);
    /// Writes the last drawn picture as a PNG; false (logged) on failure.
    bool Screenshot(const std::string& path);
    /// The window's icon (title bar, task switcher); false when the picture cannot be used.
    bool SetWindowIcon(const Picture& icon);
    /// Waits until the GL work of the drawn frames is done (benchmarks).
    void Finish();

    /// The part of an area (top-left origin) that shows the logical screen, centred, keeping its
    /// shape: x, y, width, height.
    static glm::ivec4 Letterbox(glm::ivec2 area, glm::ivec2 logical);
    /// A window point (points, top-left origin) in logical screen pixels (bottom-left origin).
    static glm::vec2 WindowToScreen(glm::vec2 windowPoint, glm::ivec2 windowSize, glm::ivec2 logical);

    const DesktopOptions& options() const { return options_; }
    /// The GL renderer's name and version ("llvmpipe ..., 4.5 (Core Profile) Mesa ...").
    const std::string& glDescription() const { return glDescription_; }
    /// The video driver SDL chose for this device ("x11", "wayland", "offscreen", ...).
    const std::string& videoDriver() const { return videoDriver_; }
    bool audioAvailable() const;
    GlRenderer& renderer() { return *renderer_; }
    /// Whether the loop should hold itself to maxFramesPerSecond (no vsync, or a faster display).
    bool NeedsPacing() const;
    /// Whether the engine's frames are drawn (on by default). A picture of the N-th frame draws
    /// only the frames it shows; the game's time does not depend on drawing.
    void SetDrawing(bool drawing) { drawing_ = drawing; }

private:
    DesktopDevice() = default;
    bool drawing_ = true;
    bool Open(const DesktopOptions& options, std::string* error);
    void Push(engine::PointerEvent::Kind kind, glm::vec2 windowPoint);

    DesktopOptions options_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool videoStarted_ = false;
    std::unique_ptr<GlRenderer> renderer_;
    std::unique_ptr<AudioOut> audio_;
    std::string glDescription_;
    std::string videoDriver_;
    uint64_t lastCounter_ = 0;
    bool vsyncOn_ = false;
    int displayHz_ = 0;
    bool quit_ = false;
    std::vector<engine::PointerEvent> pending_;
    std::vector<bool> focusChanges_;
    bool mouseHeld_ = false;
    bool fingerHeld_ = false;
    int64_t finger_ = 0; // the finger that is the primary pointer while one is down
    // the debug panel (engine/ui/DebugOverlay.h): made when it is first drawn open
    void DrawDebugPanel(engine::Engine& engine, glm::ivec2 size);
    /// Gives the open panel the pointer at a window point; true when it takes this press.
    bool PanelTakes(glm::vec2 windowPoint, bool press);
    void CountFingers(uint32_t type, int64_t finger);
    std::unique_ptr<DebugPanelGui> debugGui_;
    bool debugGuiFailed_ = false;
    bool debugOpen_ = false;     // drawn open in the last frame
    int debugToggles_ = 0;       // F1 presses and four-finger taps not yet applied
    bool pressToPanel_ = false;  // the held mouse button was pressed on the panel
    std::vector<int64_t> fingersDown_;
    bool fourFingersCounted_ = false; // this touch already toggled the panel
    glm::vec2 lastPointer_{0.f};      // the last pointer position handed to the game
};

/// Runs the engine's frames in the window: events, frame, drawing, pacing. Stops when the window
/// is closed, after maxFrames frames (negative: no limit) or once quitWhen (checked after each
/// frame) holds. Returns the number of frames run.
int RunDesktop(engine::Engine& engine, DesktopDevice& device, int maxFrames = -1,
               const std::function<bool()>& quitWhen = {});

} // namespace devices
