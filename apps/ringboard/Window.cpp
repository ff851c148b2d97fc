#include "Window.h"

#include "Output.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef RINGBOARD_HAS_DESKTOP
#include <memory>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "devices/desktop/DesktopDevice.h"
#include "engine/Engine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/io/DataDir.h"
#include "engine/io/Files.h"
#include "engine/io/JsonReader.h"
#include "engine/io/KeyValueStore.h"
#include "engine/scene/Scene.h"
#include "engine/schedule/Time.h"
#include "engine/ui/UI.h"
#include "game/debug/DebugTools.h"
#include "game/level/ShellScenes.h"
#include "game/monetization/AdsSetup.h"
#include "tools/qa/ScenarioRunner.h"
#endif

#ifdef RINGBOARD_HAS_DESKTOP
// Under the leak checker: the GL driver (Mesa) and the desktop bus library that SDL talks to keep
// start-up allocations for the life of the process; they are theirs, not ours. The device pins the
// driver in memory so that these frames can be named.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:_dri.so\nleak:libEGL_mesa.so\nleak:libGLX_mesa.so\nleak:libglapi.so\nleak:libgallium\nleak:"
           "libLLVM\nleak:libdbus-1.so\n";
}
#endif

namespace ringboard {

namespace {
int gMultisampling = kDefaultMultisampling;
bool gEdgeFilter = true;
} // namespace

void SetMultisampling(int samples) { gMultisampling = samples; }
void SetEdgeFilter(bool on) { gEdgeFilter = on; }

#ifdef RINGBOARD_HAS_DESKTOP

namespace {

bool NamesNoWindow(const std::string& driver) { return driver == "offscreen" || driver == "dummy"; }

// The scene list of the game settings, then the start scene: its start-up loads the remote-info
// records and then the scene of the stored current level.
// The game as it starts: the scene list, the ad manager (the stand-in service with --ads simulate,
// else the hooks without a service) and the start scene.
bool StartGame() {
    if (!shell::ShellScenes::Register()) {
        engine::Log::Error("ringboard: the game settings give no scene lists; there is no level to play");
        return false;
    }
    using CVVelk::Monetization::AdsSetup;
    AdsSetup::Install(AdsSetup::DefaultMode().value_or(CVVelk::Monetization::AdsMode::None));
    engine::SceneManager::LoadScene(shell::ShellScenes::kStartScene);
    return true;
}

// A directory of the run's own under the system's temporary folder, removed with this object.
class TempDir {
public:
    TempDir() {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        if (ec) base = "/tmp";
        std::string pattern = (base / "ringboard-shot-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// While a picture's run keeps its files in a temporary folder (no data directory named), they are
// written without being flushed to the disk: the folder goes when the picture is written.
class ThrowawayFiles {
public:
    explicit ThrowawayFiles(bool on) : on_(on && engine::Files::Durable()) {
        if (on_) engine::Files::SetDurable(false);
    }
    ~ThrowawayFiles() {
        if (on_) engine::Files::SetDurable(true);
    }
    ThrowawayFiles(const ThrowawayFiles&) = delete;
    ThrowawayFiles& operator=(const ThrowawayFiles&) = delete;

private:
    bool on_;
};

// Draws the frame of a headless run (the scenario runner's engine) through the offscreen renderer
// at the end of one chosen frame: the renderer reads only the loaded scenes, so it can draw any
// engine's world. The interface layout is brought up to date first, as the frame's own end would.
class PictureAtFrame final : public engine::EngineModule {
public:
    devices::DesktopDevice* device = nullptr;
    uint64_t frame = 0;
    bool taken = false;

    void OnPhase(engine::FramePhase phase) override {
        if (phase != engine::FramePhase::EndOfFrame || !device || taken) return;
        if (engine::Time::frameCount() != frame) return;
        engine::UI::UpdateLayout();
        device->Draw(engine::Engine::Current());
        taken = true;
    }
};

std::unique_ptr<devices::DesktopDevice> OffscreenDevice(const ScreenshotOptions& options) {
    devices::DesktopOptions o = devices::DesktopOptions::Offscreen();
    o.samples = gMultisampling;
    o.edgeFilter = gEdgeFilter;
    if (options.step) o.fixedStep = *options.step;
    std::string why;
    std::unique_ptr<devices::DesktopDevice> device = devices::DesktopDevice::Create(o, &why);
    if (!device) std::fprintf(stderr, "ringboard: no offscreen picture can be drawn here: %s\n", why.c_str());
    return device;
}

// The last frame as a PNG, to a file or ("-") the standard output.
bool Write(devices::DesktopDevice& device, const std::filesystem::path& out) {
    devices::Picture picture;
    const std::string png = device.ReadPicture(picture) ? devices::EncodePng(picture) : std::string();
    if (png.empty()) {
        std::fprintf(stderr, "ringboard: nothing was drawn, so no picture was written to %s\n",
                     OutputName(out.string()).c_str());
        return false;
    }
    if (const std::string why = WriteOutput(out.string(), png); !why.empty()) {
        std::fprintf(stderr, "ringboard: %s\n", why.c_str());
        return false;
    }
    // The standard output holds the picture itself then, and nothing else.
    if (out != kStandardOutput) std::printf("ringboard: wrote %s\n", out.string().c_str());
    return true;
}

// The game as the window plays it, offscreen, for a number of frames.
int ShootGame(const ScreenshotOptions& options) {
    if (options.step && !(*options.step > 0)) {
        std::fprintf(stderr, "ringboard: --step must be a positive number of seconds\n");
        return 1;
    }
    std::unique_ptr<devices::DesktopDevice> device = OffscreenDevice(options);
    if (!device) return 1;
    const ThrowawayFiles throwaway(options.dataDir.empty());
    // A picture never touches the player's data unless a directory is named.
    std::optional<TempDir> temp;
    std::optional<engine::KeyValueStore> memory;
    if (options.dataDir.empty()) {
        temp.emplace();
        engine::DataDir::SetOverride(temp->path());
        memory.emplace(engine::KeyValueStore::InMemory());
        engine::Prefs::Use(&*memory);
    } else {
        engine::DataDir::SetOverride(options.dataDir);
    }
    bool ok = false;
    {
        engine::Engine engine(*device);
        // A fixed seed as the scenario runner has one: the same command, the same picture.
        engine::Random::InitState(options.seed.value_or(0));
        CV::Velk::Debug::DebugTools::Install(engine, options.debug);
        if (StartGame()) {
            // Only the frames the picture shows are drawn: the last, and with the debug panel open
            // the two before it too (the panel lays itself out over its first frames).
            const int frames = options.frames.value_or(ScreenshotOptions::kDefaultFrames);
            const int drawn = options.debug ? 3 : 1;
            int ran = 0;
            device->SetDrawing(frames <= drawn);
            devices::DesktopDevice* target = device.get();
            devices::RunDesktop(engine, *device, frames, [&ran, frames, drawn, target] {
                if (++ran == frames - drawn) target->SetDrawing(true);
                return false;
            });
            ok = Write(*device, options.out);
        }
    }
    engine::Prefs::Use(nullptr);
    memory.reset();
    engine::DataDir::SetOverride({});
    return ok ? 0 : 1;
}

void ReportScenarioErrors(const Main::Scripts::QA::ScenarioResult& result) {
    const auto& events = result.document["events"];
    for (const auto& e : events) {
        const std::string type = e.value("type", "");
        if (type == "error" || type == "log")
            std::fprintf(stderr, "ringboard: scenario %s: %s\n", type.c_str(), e.value("text", "").c_str());
    }
}

uint64_t EndFrame(const Main::Scripts::QA::ScenarioResult& result) {
    const auto& snapshots = result.document["snapshots"];
    if (!snapshots.is_array() || snapshots.empty()) return 0;
    return snapshots.back().value("frame", uint64_t{0});
}

// A QA scenario, then a picture of its last frame. The runner plays on the headless device and
// gives no hook at its end, so the scenario is played twice: once to learn its last frame (a run is
// the same every time for the same file, seed and step), then again with the picture taken at the
// end of that frame.
int ShootScenario(const ScreenshotOptions& options) {
    std::optional<std::string> text = engine::Files::ReadAllText(options.scenario);
    if (!text) {
        std::fprintf(stderr, "ringboard: the scenario %s cannot be read\n", options.scenario.string().c_str());
        return 1;
    }
    std::string error = "the top level is no object";
    std::optional<nlohmann::json> parsed = engine::json::TryParse(*text, &error);
    if (!parsed || !parsed->is_object()) {
        std::fprintf(stderr, "ringboard: the scenario %s is not a JSON object: %s\n",
                     options.scenario.string().c_str(), error.c_str());
        return 1;
    }
    nlohmann::json scenario = std::move(*parsed);
    if (options.frames && *options.frames > 0) {
        nlohmann::json& steps = scenario["steps"];
        if (steps.is_null()) steps = nlohmann::json::array();
        if (steps.is_array()) steps.push_back({{"frames", *options.frames}});
    }
    std::unique_ptr<devices::DesktopDevice> device = OffscreenDevice(options);
    if (!device) return 1;

    const ThrowawayFiles throwaway(options.dataDir.empty()); // the runner's own temporary folder
    Main::Scripts::QA::ScenarioOptions run;
    run.seed = options.seed;
    run.step = options.step;
    run.dataDir = options.dataDir;
    const Main::Scripts::QA::ScenarioResult first = Main::Scripts::QA::ScenarioRunner::Run(scenario, run);
    ReportScenarioErrors(first);
    if (!first.ran) {
        std::fprintf(stderr, "ringboard: the scenario %s could not be run\n", options.scenario.string().c_str());
        return 1;
    }
    const uint64_t last = EndFrame(first);
    const auto debugField = scenario.find("debug");
    const bool debug = options.debug ||
                       (debugField != scenario.end() && debugField->is_boolean() && debugField->get<bool>());

    devices::DesktopDevice* target = device.get();
    engine::Subscription listener = engine::SceneManager::sceneLoaded().Add([target, last, debug](const std::string&) {
        auto& picture = engine::Engine::Current().Module<PictureAtFrame>();
        picture.device = target;
        picture.frame = last;
        if (debug) CV::Velk::Debug::DebugTools::Install(engine::Engine::Current(), true);
    });
    bool taken = false;
    {
        // The module lives with the run's engine; whether it drew is read off the picture.
        const Main::Scripts::QA::ScenarioResult second = Main::Scripts::QA::ScenarioRunner::Run(scenario, run);
        if (EndFrame(second) != last)
            engine::Log::Warning("ringboard: the scenario ended at another frame the second time; the picture "
                                 "shows frame " +
                                 std::to_string(last));
        devices::Picture picture;
        taken = device->ReadPicture(picture);
    }
    listener.Reset();
    if (!taken) {
        std::fprintf(stderr, "ringboard: the scenario's frame %llu was never drawn\n",
                     static_cast<unsigned long long>(last));
        return 1;
    }
    return Write(*device, options.out) ? 0 : 1;
}

} // namespace

std::string WindowUnavailableReason() {
    if (const char* driver = std::getenv("SDL_VIDEODRIVER"); driver && NamesNoWindow(driver))
        return std::string("the video driver '") + driver + "' shows no window";
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland))
        return "there is no display (DISPLAY and WAYLAND_DISPLAY are unset)";
    // A display is named, but SDL may still find no server there and fall back to a driver
    // that draws nowhere.
    std::string error;
    const std::string driver = devices::DesktopDevice::ProbeVideoDriver(&error);
    const std::string named = x11 && *x11 ? std::string("DISPLAY=") + x11 : std::string("WAYLAND_DISPLAY=") + wayland;
    if (driver.empty()) return "no display server could be reached at " + named + " (" + error + ")";
    if (NamesNoWindow(driver))
        return "no display server could be reached at " + named + " (only the '" + driver + "' video driver started)";
    return {};
}

// The game's icon as installed beside the program (PREFIX/share/icons/hicolor), else as the build
// drew it; none when neither is there (the window keeps the desktop's default icon).
void SetIcon(devices::DesktopDevice& device) {
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::vector<std::filesystem::path> places;
    if (!ec)
        places.push_back(program.parent_path().parent_path() / "share/icons/hicolor/64x64/apps/ringboard.png");
#ifdef RINGBOARD_BUILD_ICON
    places.emplace_back(RINGBOARD_BUILD_ICON);
#endif
    for (const std::filesystem::path& place : places) {
        devices::Picture icon;
        if (devices::ReadPng(place.string(), icon) && device.SetWindowIcon(icon)) return;
    }
    engine::Log::Info("ringboard: the window has no icon of its own (none found beside the program)");
}

std::optional<int> RunWindow(const PlayOptions& options, std::string* whyNot) {
    if (std::string reason = WindowUnavailableReason(); !reason.empty()) {
        if (whyNot) *whyNot = reason;
        return std::nullopt;
    }
    if (!options.dataDir.empty()) engine::DataDir::SetOverride(options.dataDir);
    std::string error;
    devices::DesktopOptions windowOptions;
    windowOptions.samples = gMultisampling;
    windowOptions.edgeFilter = gEdgeFilter;
    std::unique_ptr<devices::DesktopDevice> device = devices::DesktopDevice::Create(windowOptions, &error);
    if (!device) {
        if (whyNot) *whyNot = "the window could not be opened: " + error;
        return std::nullopt;
    }
    if (NamesNoWindow(device->videoDriver())) {
        if (whyNot) *whyNot = "the video driver '" + device->videoDriver() + "' shows no window";
        return std::nullopt;
    }
    SetIcon(*device);
    engine::Engine engine(*device);
    if (options.seed) engine::Random::InitState(*options.seed);
    engine::Time::SetTargetFrameRate(60);
    CV::Velk::Debug::DebugTools::Install(engine, CV::Velk::Debug::DebugTools::StartsOpen());
    if (!StartGame()) return 1;
    devices::RunDesktop(engine, *device);
    return 0;
}

int TakeScreenshot(const ScreenshotOptions& options) {
    if (options.out.empty()) {
        std::fprintf(stderr, "ringboard: --screenshot needs a file name\n");
        return 1;
    }
    // Without a scenario the picture is the last frame the game ran, so at least one must run.
    const int fewest = options.scenario.empty() ? 1 : 0;
    if (options.frames && *options.frames < fewest) {
        std::fprintf(stderr, "ringboard: --frames: %s\n",
                     options.scenario.empty()
                         ? "without --scenario the game runs at least 1 frame before the picture (1 to 100000)"
                         : "the frames run after the scenario are 0 or more (0 to 100000)");
        return 1;
    }
    return options.scenario.empty() ? ShootGame(options) : ShootScenario(options);
}

#else

std::string WindowUnavailableReason() { return "this build has no desktop device"; }

std::optional<int> RunWindow(const PlayOptions&, std::string* whyNot) {
    if (whyNot) *whyNot = WindowUnavailableReason();
    return std::nullopt;
}

int TakeScreenshot(const ScreenshotOptions&) {
    std::fprintf(stderr, "ringboard: this build has no desktop device, so it takes no pictures\n");
    return 1;
}

#endif

} // namespace ringboard
