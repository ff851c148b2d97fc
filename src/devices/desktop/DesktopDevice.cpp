/*
 * Feeds SDL input to the engine and puts the engine's picture on the window. PumpEvents sorts
 * input into pending pointer events, focus changes and debug toggles, which wait until
 * CollectPointerEvents, TakeFocusChange and DrawDebugPanel take them. Draw renders at the
 * letterboxed size, lays the panel over it and presents the result; WindowToScreen uses the same
 * letterbox, so touches match what is seen. Open builds video, window, context, renderer and sound
 * in that order, and the destructor also copes with an Open that stopped partway.
 */
#include "devices/desktop/DesktopDevice.h"

// The desktop device: an SDL2 window with OpenGL, the pointer, sound and the frame loop.
//
// Index:
//   driver libraries ...................... GetProc, KeepDriverResident
//   geometry .............................. Letterbox, WindowToScreen
//   life .................................. Create, ProbeVideoDriver, Open, ~DesktopDevice
//   clock ................................. NextFrameDelta, NeedsPacing
//   events ................................ PumpEvents, CountFingers, CollectPointerEvents, TakeFocusChange
//   drawing ............................... DrawDebugPanel, Draw, ReadPicture, Screenshot, SetWindowIcon
//   sound, links .......................... AudioPlay, AudioStop, AudioSetVolume, OpenURL, Facts
//   loop .................................. RunDesktop

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include <dlfcn.h>
#include <link.h>
#include <malloc.h>

#include <SDL2/SDL.h>

#include "devices/desktop/AudioOut.h"
#include "devices/desktop/DebugPanelGui.h"
#include "devices/desktop/GlFunctions.h"
#include "devices/desktop/GlRenderer.h"
#include "engine/Engine.h"
#include "engine/base/Log.h"
#include "engine/schedule/Time.h"
#include "engine/ui/DebugOverlay.h"

namespace devices {
namespace {

void* GetProc(const char* name) { return SDL_GL_GetProcAddress(name); }

/// Pins the GL driver's libraries in memory for the rest of the process. Mesa's drivers are not
/// made to be unloaded and loaded again (each load leaves its option tables behind, and a leak
/// report of an unloaded library cannot even name it); a process that opens several devices in
/// turn (tests, benchmarks) then loads the driver once.
void KeepDriverResident() {
    static bool done = false;
    if (done) return;
    done = true;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            // The main program is listed with an empty name, which matches none of the parts
            // below.
            std::string name = info->dlpi_name ? info->dlpi_name : "";
            for (const char* part : {"_dri.so", "libEGL_mesa", "libGLX_mesa", "libglapi", "libgallium", "libLLVM"}) {
                if (name.find(part) != std::string::npos) {
                    // NOLOAD only finds a library that is already loaded, and NODELETE pins it, so
                    // this walk brings in nothing new.
                    dlopen(name.c_str(),
                           RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE); // a reference never dropped
                    break;
                }
            }
            // Zero tells the walk to go on; any other value would end it at the first library.
            return 0;
        },
        nullptr);
}

} // namespace

// ---------------------------------------------------------------- geometry

glm::ivec4 DesktopDevice::Letterbox(glm::ivec2 area, glm::ivec2 logical) {
    // Both sizes are at least 1 from here on, so the divisions below are defined even for a
    // minimised window.
    area = glm::max(area, glm::ivec2(1));
    logical = glm::max(logical, glm::ivec2(1));
    // The tighter side decides. For a 1080x1920 screen in a 1920x1080 area the scales are 1.78 and
    // 0.5625; 0.5625 gives 608x1080 at x 656, y 0.
    double scale = std::min(static_cast<double>(area.x) / logical.x, static_cast<double>(area.y) / logical.y);
    // The clamp keeps rounding from exceeding the area and a very thin picture from vanishing.
    int w = std::clamp(static_cast<int>(std::lround(logical.x * scale)), 1, area.x);
    int h = std::clamp(static_cast<int>(std::lround(logical.y * scale)), 1, area.y);
    return {(area.x - w) / 2, (area.y - h) / 2, w, h};
}

// Undoes the letterbox and flips y to count from the bottom. In a 540x960 window showing
// 1080x1920, the point (270, 240) becomes (540, 1440). Points on the bars are not clamped and come
// out beyond the screen's edges.
glm::vec2 DesktopDevice::WindowToScreen(glm::vec2 p, glm::ivec2 windowSize, glm::ivec2 logical) {
    glm::ivec4 vp = Letterbox(windowSize, logical);
    float x = (p.x - static_cast<float>(vp.x)) * static_cast<float>(logical.x) / static_cast<float>(vp.z);
    float yDown = (p.y - static_cast<float>(vp.y)) * static_cast<float>(logical.y) / static_cast<float>(vp.w);
    return {x, static_cast<float>(logical.y) - yDown};
}

// ---------------------------------------------------------------- life

namespace {

// The software rasteriser frees and takes back tens of megabytes of vertex and tile buffers every
// frame; with glibc's default trim threshold each free hands the top of the heap back to the system
// and the next frame faults it in again (most of the process's system time). Keeping up to 256 MB
// of freed heap costs nothing the driver would not take again next frame.
void KeepFreedHeapForTheNextFrame() {
    static const bool done = [] {
        mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
        return true;
    }();
    (void)done;
}

} // namespace

// Open writes its reason without a null check, so it gets a local string here. When it fails, the
// device is destroyed on return and its destructor undoes the steps that were reached.
std::unique_ptr<DesktopDevice> DesktopDevice::Create(const DesktopOptions& options, std::string* error) {
    KeepFreedHeapForTheNextFrame();
    std::unique_ptr<DesktopDevice> device(new DesktopDevice());
    std::string why;
    if (!device->Open(options, &why)) {
        if (error) *error = why;
        return nullptr;
    }
    return device;
}

std::string DesktopDevice::ProbeVideoDriver(std::string* error) {
    // Remembers whether video was already running, so that a probe beside an open device leaves
    // that device's video alone.
    const bool wasInit = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (!wasInit && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = std::string("video could not start: ") + SDL_GetError();
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
        return {};
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    // Copied before video is shut down, because the name belongs to SDL's driver.
    std::string name = driver ? driver : "";
    if (!wasInit) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // Quits SDL entirely only when no subsystem is left in use by others.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    return name;
}

bool DesktopDevice::Open(const DesktopOptions& options, std::string* error) {
    options_ = options;
    options_.logicalSize = glm::max(options_.logicalSize, glm::ivec2(1));
    bool hinted = false;
    if (options_.offscreen) {
        // A driver named in the environment wins; the offscreen hint applies only when the
        // variable is missing or empty.
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        if (!driver || !*driver) hinted = SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen") == SDL_TRUE;
    }
    int started = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (hinted) SDL_ResetHint(SDL_HINT_VIDEODRIVER); // a later windowed device picks its own driver
    if (started != 0) {
        *error = std::string("video could not start: ") + SDL_GetError();
        return false;
    }
    // From here the destructor has a video subsystem to give back.
    videoStarted_ = true;
    if (const char* driver = SDL_GetCurrentVideoDriver()) videoDriver_ = driver;

    glm::ivec2 size = glm::max(options_.windowSize, glm::ivec2(1));
    if (!options_.offscreen) {
        // a display shorter than the window gets a window that fits, in the same shape
        SDL_Rect usable;
        // Only the height is tested. On a display with 1080 usable rows the limit is 972, so a
        // 1080x1920 window is scaled by 0.50625 on both sides, to a width of 546.
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && size.y > usable.h * 9 / 10) {
            double k = usable.h * 0.9 / size.y;
            size = glm::max(glm::ivec2(static_cast<int>(size.x * k), static_cast<int>(size.y * k)), glm::ivec2(1));
        }
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0) displayHz_ = mode.refresh_rate;
    }

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options_.offscreen ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    // the picture is drawn (with its own depth and multisampling) offscreen, so the window's own
    // framebuffer needs only colour
    struct Attempt {
        int profile, major, minor;
        GlslDialect dialect;
    };
    // Desktop GL 3.3 is tried first, then ES 3.0. The GLSL dialect travels with each attempt
    // because the renderer's shaders must match the context that was made.
    const Attempt attempts[] = {{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, GlslDialect::Desktop330},
                                {SDL_GL_CONTEXT_PROFILE_ES, 3, 0, GlslDialect::Es300}};
    GlslDialect dialect = GlslDialect::Desktop330;
    std::string reasons;
    for (const Attempt& a : attempts) {
        // GL attributes are global to SDL and outlast an attempt or an earlier device, so each
        // round starts from the defaults.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        // The window is made anew in each round, as SDL wants the GL attributes set before the
        // window is created.
        window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x,
                                   size.y, flags);
        if (!window_) {
            reasons += std::string(" window: ") + SDL_GetError() + ";";
            continue;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (context_) {
            dialect = a.dialect;
            break;
        }
        reasons += std::string(" GL ") + std::to_string(a.major) + "." + std::to_string(a.minor) + ": " +
                   SDL_GetError() + ";";
        SDL_DestroyWindow(window_);
        // Cleared so that neither the next round nor the destructor touches the destroyed window.
        window_ = nullptr;
    }
    if (!context_) {
        *error = "no OpenGL context:" + reasons;
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    // Called only now because the driver's libraries are loaded by creating the context.
    KeepDriverResident();
    const char* missing = "";
    // Looks up the GL functions through SDL, which needs the current context. Nothing may call
    // gl:: before this succeeds.
    if (!gl::Load(&GetProc, &missing)) {
        *error = std::string("the GL context lacks ") + missing;
        return false;
    }
    auto str = [](GLenum name) {
        const GLubyte* s = gl::GetString(name);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    // More than a log text: DrawDebugPanel searches it for "OpenGL ES" to choose the panel's
    // shader version.
    glDescription_ = str(GL_RENDERER) + ", " + str(GL_VERSION);

    vsyncOn_ = false;
    // A refused swap interval leaves vsyncOn_ false, and NeedsPacing then makes the loop wait by
    // itself.
    if (options_.vsync && !options_.offscreen)
        vsyncOn_ = SDL_GL_SetSwapInterval(1) == 0;
    else
        SDL_GL_SetSwapInterval(0);

    renderer_ = std::make_unique<GlRenderer>();
    std::string why;
    if (!renderer_->Init(dialect, options_.samples, options_.fontPath, &why, options_.edgeFilter)) {
        *error = "the renderer could not start: " + why;
        renderer_.reset();
        return false;
    }

    // Made even when sound is off. Without Init its calls do nothing, and a failed Init costs the
    // sound but not the device.
    audio_ = std::make_unique<AudioOut>();
    if (options_.audio) {
        std::string audioWhy;
        if (!audio_->Init(&audioWhy))
            engine::Log::Warning("DesktopDevice: playing without sound (" + audioWhy + ")");
    }
    engine::Log::Info("DesktopDevice: " + glDescription_);
    // Read last, so the time spent starting up does not count in the first frame's delta.
    lastCounter_ = SDL_GetPerformanceCounter();
    return true;
}

DesktopDevice::~DesktopDevice() {
    audio_.reset();
    if (context_) {
        // The panel and the renderer delete GL objects, so this device's context must be current;
        // another device may have made its own current since.
        SDL_GL_MakeCurrent(window_, context_);
        debugGui_.reset();
        renderer_.reset(); // its GL objects go while the context is still there
        SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

// ---------------------------------------------------------------- clock

double DesktopDevice::NextFrameDelta() {
    // The counter moves on even with a fixed step, so the stored time never falls behind.
    uint64_t now = SDL_GetPerformanceCounter();
    double real = static_cast<double>(now - lastCounter_) / static_cast<double>(SDL_GetPerformanceFrequency());
    lastCounter_ = now;
    if (options_.fixedStep > 0) return options_.fixedStep;
    // A long stall is cut short: with a limit of 0.1, two seconds count as 0.1. The 1e-3 floor
    // keeps the upper bound above the lower one, as clamp requires.
    return std::clamp(real, 0.0, std::max(options_.maxFrameDelta, 1e-3));
}

bool DesktopDevice::NeedsPacing() const {
    // A fixed step or a hidden window runs as fast as it can, since no one watches it in real
    // time.
    if (options_.fixedStep > 0 || options_.offscreen) return false;
    // The rate set through engine Time wins over the device option; with neither positive there is
    // no limit.
    int target = engine::Time::targetFrameRate() > 0 ? engine::Time::targetFrameRate() : options_.maxFramesPerSecond;
    if (target <= 0) return false;
    // vsync on a display at the target rate paces the loop already
    return !vsyncOn_ || displayHz_ <= 0 || displayHz_ > target + 1;
}

// ---------------------------------------------------------------- events

void DesktopDevice::Push(engine::PointerEvent::Kind kind, glm::vec2 windowPoint) {
    int w = 1, h = 1;
    SDL_GetWindowSize(window_, &w, &h);
    glm::vec2 p = WindowToScreen(windowPoint, {w, h}, options_.logicalSize);
    // Kept so that CountFingers can release a press where the pointer last was.
    lastPointer_ = p;
    // moves between two frames fold into the last one; presses and releases are all kept
    if (kind == engine::PointerEvent::Kind::Move && !pending_.empty() &&
        pending_.back().kind == engine::PointerEvent::Kind::Move) {
        // Down, Move a, Move b, Up is kept as Down, Move b, Up. Only neighbouring moves merge, so
        // the order around presses stays intact.
        pending_.back().position = p;
        return;
    }
    pending_.push_back({kind, p});
}

// Empties SDL's queue without waiting and returns false once a quit has been asked for. quit_ is
// never cleared here, so later calls return false too.
bool DesktopDevice::PumpEvents() {
    SDL_Event e;
    using Kind = engine::PointerEvent::Kind;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: quit_ = true; break;
        case SDL_KEYDOWN:
            // Key repeat is ignored, or holding F1 would flip the panel over and over. The toggle
            // is only counted here; DrawDebugPanel applies it.
            if (e.key.keysym.sym == SDLK_F1 && e.key.repeat == 0) {
                ++debugToggles_;
                break;
            }
            if (debugOpen_ && debugGui_) {
                debugGui_->Key(e.key.keysym.scancode, true);
                break; // keys go to the open panel (Escape too: F1 closes it)
            }
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) quit_ = true;
            break;
        case SDL_KEYUP:
            // Releases are passed on even while the panel is closed, so a key held during closing
            // does not stay down in it.
            if (debugGui_) debugGui_->Key(e.key.keysym.scancode, false);
            break;
        case SDL_TEXTINPUT:
            if (debugOpen_ && debugGui_) debugGui_->TextInput(e.text.text);
            break;
        case SDL_MOUSEWHEEL:
            if (debugOpen_ && debugGui_) debugGui_->Wheel(static_cast<float>(e.wheel.y));
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                focusChanges_.push_back(true);
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                focusChanges_.push_back(false);
            break;
        case SDL_APP_WILLENTERBACKGROUND: focusChanges_.push_back(false); break;
        case SDL_APP_DIDENTERFOREGROUND: focusChanges_.push_back(true); break;
        case SDL_MOUSEBUTTONDOWN:
            // a touch screen's taps also arrive as mouse events; the finger events carry them
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || fingerHeld_) break;
            if (PanelTakes({static_cast<float>(e.button.x), static_cast<float>(e.button.y)}, true)) {
                // Until its release the whole press belongs to the panel, even if the pointer
                // leaves it, so the game never sees half a press.
                pressToPanel_ = true;
                break;
            }
            mouseHeld_ = true;
            Push(Kind::Down, {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            if (pressToPanel_) {
                pressToPanel_ = false;
                if (debugGui_) debugGui_->PointerButton(false);
                break;
            }
            // A release whose press was not passed to the game is dropped, so Up does not arrive
            // without a Down.
            if (!mouseHeld_) break;
            mouseHeld_ = false;
            Push(Kind::Up, {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || fingerHeld_) break;
            // The result does not matter here: the call only moves the panel's pointer so that it
            // can show hovering.
            PanelTakes({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}, false);
            if (pressToPanel_) break;
            // Moves are sent with no button held too.
            Push(Kind::Move, {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Skips touches that SDL makes up from the mouse, which the mouse cases above already
            // handle.
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            int w = 1, h = 1;
            SDL_GetWindowSize(window_, &w, &h);
            // Finger positions are fractions of the window: 0.5 across a 1080 wide window is 540.
            glm::vec2 p(e.tfinger.x * static_cast<float>(w), e.tfinger.y * static_cast<float>(h));
            // Counting comes before the press is handled, so the finger that completes the gesture
            // is refused just below.
            CountFingers(e.type, e.tfinger.fingerId);
            // only the first finger down is the pointer; others are ignored until it lifts
            if (e.type == SDL_FINGERDOWN) {
                // One pointer at a time: a finger is refused while the mouse or another finger is
                // pressing, and after a four-finger gesture until all are lifted.
                if (fingerHeld_ || mouseHeld_ || pressToPanel_ || fourFingersCounted_) break;
                fingerHeld_ = true;
                finger_ = e.tfinger.fingerId;
                if (PanelTakes(p, true)) {
                    pressToPanel_ = true;
                    break;
                }
                Push(Kind::Down, p);
            } else if (fingerHeld_ && e.tfinger.fingerId == finger_) {
                if (pressToPanel_) {
                    PanelTakes(p, false);
                    if (e.type == SDL_FINGERUP) {
                        fingerHeld_ = false;
                        pressToPanel_ = false;
                        if (debugGui_) debugGui_->PointerButton(false);
                    }
                } else if (e.type == SDL_FINGERUP) {
                    fingerHeld_ = false;
                    Push(Kind::Up, p);
                } else {
                    Push(Kind::Move, p);
                }
            }
            break;
        }
        default: break;
        }
    }
    return !quit_;
}

// Moves the panel's pointer and, for a press over the panel, hands the press to it. True means the
// panel has taken the press and the game must not get it.
bool DesktopDevice::PanelTakes(glm::vec2 windowPoint, bool press) {
    if (!debugOpen_ || !debugGui_) return false;
    int w = 1, h = 1;
    SDL_GetWindowSize(window_, &w, &h);
    const glm::vec2 p = WindowToScreen(windowPoint, {w, h}, options_.logicalSize);
    // WindowToScreen counts y from the bottom and the panel from the top, so it is flipped back:
    // 1440 on a 1920 high screen becomes 480.
    debugGui_->PointerAt({p.x, static_cast<float>(options_.logicalSize.y) - p.y});
    // Whether the panel wants the pointer was settled in its last Draw, so the answer can lag a
    // move by one frame.
    if (!press || !debugGui_->WantsPointer()) return false;
    debugGui_->PointerButton(true);
    return true;
}

void DesktopDevice::CountFingers(uint32_t type, int64_t finger) {
    auto it = std::find(fingersDown_.begin(), fingersDown_.end(), finger);
    if (type == SDL_FINGERDOWN) {
        // A finger reported down twice is counted once, so the total stays the number of distinct
        // fingers.
        if (it == fingersDown_.end()) fingersDown_.push_back(finger);
        // four fingers on the screen at once open or close the debug panel, once per touch
        if (fingersDown_.size() >= 4 && !fourFingersCounted_) {
            fourFingersCounted_ = true;
            ++debugToggles_;
            // the gesture is not a press on the board: the first finger's press is let go
            if (fingerHeld_ && !pressToPanel_) {
                // Appended directly rather than through Push, because lastPointer_ is already in
                // screen coordinates.
                pending_.push_back({engine::PointerEvent::Kind::Up, lastPointer_});
            }
            // With this cleared, the first finger's later moves and its lift match nothing and are
            // ignored.
            fingerHeld_ = false;
            pressToPanel_ = false;
        }
    } else if (type == SDL_FINGERUP) {
        if (it != fingersDown_.end()) fingersDown_.erase(it);
        // The gesture is armed again only when no finger is left. Going from four to three and
        // back to four does not toggle twice.
        if (fingersDown_.empty()) fourFingersCounted_ = false;
    }
}

// Appends to out without clearing it and empties the waiting list, so each event is handed over
// once.
void DesktopDevice::CollectPointerEvents(std::vector<engine::PointerEvent>& out) {
    out.insert(out.end(), pending_.begin(), pending_.end());
    pending_.clear();
}

std::optional<bool> DesktopDevice::TakeFocusChange() {
    if (focusChanges_.empty()) return std::nullopt;
    // Only the newest state counts: a gain and a loss within one pump give false, and nullopt
    // means nothing changed.
    bool last = focusChanges_.back();
    focusChanges_.clear();
    return last;
}

// ---------------------------------------------------------------- drawing

void DesktopDevice::DrawDebugPanel(engine::Engine& engine, glm::ivec2 size) {
    // May be null. The module is asked for only when a toggle needs it, so a run that never opens
    // the panel does not need one.
    engine::DebugOverlay* overlay = engine.FindModule<engine::DebugOverlay>();
    if (debugToggles_ > 0) {
        // Two toggles between frames cancel out, so only an odd count flips the overlay.
        if (debugToggles_ % 2 == 1) {
            if (!overlay) overlay = &engine.Module<engine::DebugOverlay>();
            overlay->Toggle();
        }
        debugToggles_ = 0;
    }
    // PumpEvents and PanelTakes read this flag, so input goes to the panel only once a drawn frame
    // has found it open.
    debugOpen_ = overlay && overlay->open() && overlay->hasPanel();
    if (!debugOpen_) {
        pressToPanel_ = false;
        return; // nothing of the panel runs while it is closed
    }
    // A failure is remembered, so the panel is not tried again and the warning appears once.
    if (!debugGui_ && !debugGuiFailed_) {
        std::string why;
        debugGui_ =
            DebugPanelGui::Create(glDescription_.find("OpenGL ES") != std::string::npos, options_.fontPath, &why);
        if (!debugGui_) {
            debugGuiFailed_ = true;
            engine::Log::Warning("DesktopDevice: no debug panel (" + why + ")");
        }
    }
    if (!debugGui_) return;
    // Unscaled time keeps the panel's own timing real when the game slows or pauses its clock.
    debugGui_->Draw(*overlay, renderer_->pictureFramebuffer(), size, options_.logicalSize,
                    static_cast<float>(engine::Time::unscaledDeltaTime()));
}

void DesktopDevice::Draw(engine::Engine& engine) {
    if (!renderer_ || !drawing_) return;
    SDL_GL_MakeCurrent(window_, context_);
    int dw = 1, dh = 1;
    // The drawable size is in pixels and can exceed the window size on a high-density display;
    // input uses the window size instead.
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    glm::ivec4 box = Letterbox({dw, dh}, options_.logicalSize);
    renderer_->Render({box.z, box.w}, options_.logicalSize);
    // Drawn into the renderer's picture before it is presented, so the panel also appears in the
    // offscreen picture.
    DrawDebugPanel(engine, {box.z, box.w});
    if (options_.offscreen) return; // nobody looks at the hidden window
    // the letterbox is measured from the top; GL counts from the bottom
    renderer_->Present({box.x, dh - box.y - box.w, box.z, box.w}, {dw, dh});
    SDL_GL_SwapWindow(window_);
}

bool DesktopDevice::ReadPicture(Picture& out) {
    if (!renderer_) return false;
    // With several devices open, another one's context may be current.
    SDL_GL_MakeCurrent(window_, context_);
    return renderer_->ReadPicture(out);
}

bool DesktopDevice::Screenshot(const std::string& path) {
    Picture picture;
    if (!ReadPicture(picture)) {
        engine::Log::Error("Screenshot: nothing was drawn yet, so " + path + " was not written");
        return false;
    }
    return WritePng(path, picture);
}

bool DesktopDevice::SetWindowIcon(const Picture& icon) {
    // SDL reads width x height x 4 bytes, so the buffer must match exactly: 32x32 needs 4096. The
    // cast comes first so the product is computed in size_t.
    if (!window_ || icon.width <= 0 || icon.height <= 0 ||
        icon.rgba.size() != static_cast<size_t>(icon.width) * icon.height * 4)
        return false;
    // The surface borrows the icon's pixels without copying or writing them, so the icon must live
    // until the surface is freed. The row length is width x 4 bytes.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(icon.rgba.data()), icon.width,
                                                              icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
    return true;
}

void DesktopDevice::Finish() {
    if (!context_) return;
    // Waits for the GL work of this device, so its own context has to be current first.
    SDL_GL_MakeCurrent(window_, context_);
    gl::Finish();
}

// ---------------------------------------------------------------- sound, links

bool DesktopDevice::audioAvailable() const { return audio_ && audio_->ok(); }

void DesktopDevice::AudioPlay(uint64_t sourceId, const engine::AudioClip& clip, float volume, float pitch, bool loop) {
    if (audio_) audio_->Play(sourceId, clip, volume, pitch, loop);
}
void DesktopDevice::AudioStop(uint64_t sourceId) {
    if (audio_) audio_->Stop(sourceId);
}
void DesktopDevice::AudioSetVolume(uint64_t sourceId, float volume) {
    if (audio_) audio_->SetVolume(sourceId, volume);
}

void DesktopDevice::OpenURL(const std::string& url) {
    // A hidden run, such as a test, must not open a browser; the address is only logged.
    if (options_.offscreen) {
        engine::Log::Info("DesktopDevice: not opening " + url + " (offscreen)");
        return;
    }
    if (SDL_OpenURL(url.c_str()) != 0)
        engine::Log::Warning("DesktopDevice: " + url + " could not be opened: " + SDL_GetError());
}

engine::DeviceFacts DesktopDevice::Facts() const {
    engine::DeviceFacts f = engine::DeviceFacts::FromHost();
    // Stays -1 when SDL cannot tell the charge, which the level below treats as unknown.
    int percent = -1;
    switch (SDL_GetPowerInfo(nullptr, &percent)) {
    case SDL_POWERSTATE_ON_BATTERY: f.batteryStatus = engine::BatteryStatus::Discharging; break;
    case SDL_POWERSTATE_CHARGING: f.batteryStatus = engine::BatteryStatus::Charging; break;
    case SDL_POWERSTATE_CHARGED: f.batteryStatus = engine::BatteryStatus::Full; break;
    case SDL_POWERSTATE_NO_BATTERY: f.batteryStatus = engine::BatteryStatus::NotCharging; break;
    default: f.batteryStatus = engine::BatteryStatus::Unknown; break;
    }
    // a machine on mains power without a battery counts as full
    f.batteryLevel = percent >= 0                                            ? static_cast<float>(percent) / 100.f
                     : f.batteryStatus == engine::BatteryStatus::NotCharging ? 1.f
                                                                             : -1.f;
    return f;
}

// ---------------------------------------------------------------- loop

int RunDesktop(engine::Engine& engine, DesktopDevice& device, int maxFrames, const std::function<bool()>& quitWhen) {
    // Runs frames until a quit, the frame limit or quitWhen ends the loop, and returns how many
    // ran. A negative maxFrames means no limit; 0 runs none but still quits the engine.
    if (!engine.focused()) engine.SetFocus(true);
    int frames = 0;
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    // The due time of the next frame, in counter ticks. It advances by whole frame lengths rather
    // than from the current time, so small errors in waiting do not add up.
    uint64_t next = SDL_GetPerformanceCounter();
    while (maxFrames < 0 || frames < maxFrames) {
        if (!device.PumpEvents()) break;
        // Focus is passed on before the frame, so that frame already runs in the new state.
        if (auto focus = device.TakeFocusChange()) engine.SetFocus(*focus);
        engine.Frame();
        ++frames;
        if (quitWhen && quitWhen()) break;
        if (device.NeedsPacing()) {
            int target = engine::Time::targetFrameRate() > 0 ? engine::Time::targetFrameRate()
                                                             : device.options().maxFramesPerSecond;
            // At 60 frames a second and a billion ticks a second, each frame adds 16666666 ticks.
            next += static_cast<uint64_t>(frequency / target);
            uint64_t now = SDL_GetPerformanceCounter();
            if (now < next) {
                double wait = static_cast<double>(next - now) / frequency;
                // The delay takes whole milliseconds, so 16.7 waits 16. Waking slightly early does
                // no harm, as the next due time is unaffected.
                SDL_Delay(static_cast<Uint32>(wait * 1000.0));
            } else if (static_cast<double>(now - next) / frequency > 0.25) {
                next = now; // far behind (a stall): start counting again instead of racing
            }
        } else {
            // Keeps the schedule at the present while nothing is paced, so pacing that starts
            // later has no backlog to catch up.
            next = SDL_GetPerformanceCounter();
        }
    }
    // Leaving is a quit: a focus loss (what the game keeps only while it runs, the analytics
    // queue, is flushed), a short wait for the answers in flight, then the last writes.
    engine.Quit();
    return frames;
}

} // namespace devices
