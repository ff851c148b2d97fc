#include "Window.h"

#include <cstdlib>
#include <cstring>

#ifdef RINGBOARD_HAS_DESKTOP
#include "devices/desktop/DesktopDevice.h"
#include "engine/DataDir.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "game/analytics/RemoteManager.h"
#include "game/board/BoardEvents.h"
#include "game/board/LevelScene.h"
#include "game/shell/StoredKeys.h"
#endif

namespace ringboard {

#ifdef RINGBOARD_HAS_DESKTOP

namespace {

// The scene of a level number as the level flow picks it: the tutorial scenes once, then the game
// scenes in a cycle.
std::string SceneFor(int level, const Main::Scripts::Board::LevelSceneList& scenes) {
    const int t = static_cast<int>(scenes.tutorialScenes.size());
    if (level >= 1 && level <= t) return scenes.tutorialScenes[static_cast<size_t>(level - 1)];
    if (scenes.gameSceneList.empty()) return {};
    const int n = static_cast<int>(scenes.gameSceneList.size());
    int r = (level - t) % n;
    if (r <= 0) r += n;
    return scenes.gameSceneList[static_cast<size_t>(r - 1)];
}

// Seconds the finished board stays on screen before the next level's scene is loaded (the result
// panels come with the interface work).
constexpr double kNextLevelDelay = 2.0;

} // namespace

std::string WindowUnavailableReason() {
    if (const char* driver = std::getenv("SDL_VIDEODRIVER");
        driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
        return std::string("the video driver '") + driver + "' shows no window";
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland)) return "there is no display (DISPLAY and WAYLAND_DISPLAY are unset)";
    return {};
}

std::optional<int> RunWindow(const PlayOptions& options, std::string* whyNot) {
    if (std::string reason = WindowUnavailableReason(); !reason.empty()) {
        if (whyNot) *whyNot = reason;
        return std::nullopt;
    }
    if (!options.dataDir.empty()) engine::DataDir::SetOverride(options.dataDir);
    std::string error;
    std::unique_ptr<devices::DesktopDevice> device = devices::DesktopDevice::Create({}, &error);
    if (!device) {
        if (whyNot) *whyNot = "the window could not be opened: " + error;
        return std::nullopt;
    }
    engine::Engine engine(*device);
    if (options.seed) engine::Random::InitState(*options.seed);
    for (const auto& so : CV::Velk::RemoteManager::GameRemoteInfoSos())
        if (so) so->LoadRemoteValues();

    using Main::Scripts::Board::LevelScene;
    const Main::Scripts::Board::LevelSceneList scenes = LevelScene::RegisterScenes();
    auto loadCurrent = [&scenes] {
        const std::string scene = SceneFor(shell::StoredKeys::CurrentLevel(), scenes);
        if (scene.empty()) return false;
        LevelScene::EnsurePersistentServices();
        engine::SceneManager::LoadScene(scene);
        return true;
    };
    if (!loadCurrent()) {
        engine::Log::Error("ringboard: the level list gives no scene to play");
        return 1;
    }

    std::string ended;
    double endedAt = 0;
    const uint64_t listener = Main::Scripts::Board::BoardEvents::LevelEnd.Add([&](const std::string& result) {
        ended = result;
        endedAt = engine::Time::timeAsDouble();
    });
    devices::RunDesktop(engine, *device, -1, [&] {
        if (!ended.empty() && engine::Time::timeAsDouble() - endedAt >= kNextLevelDelay) {
            ended.clear();
            loadCurrent(); // the level flow has already advanced the stored level after a success
        }
        return false;
    });
    Main::Scripts::Board::BoardEvents::LevelEnd.Remove(listener);
    return 0;
}

#else

std::string WindowUnavailableReason() { return "this build has no desktop device"; }

std::optional<int> RunWindow(const PlayOptions&, std::string* whyNot) {
    if (whyNot) *whyNot = WindowUnavailableReason();
    return std::nullopt;
}

#endif

} // namespace ringboard
