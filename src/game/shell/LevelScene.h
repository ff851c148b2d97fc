#pragma once
// Builds a level scene from a content level: the camera looking down on the board at a slight
// angle (portrait; the tray below the board and the progress bar at the top both in view), the
// board with its tile pictures and ray surfaces, the tray, the generator, the inputs, the pools, the
// progress bar on a screen-space canvas, merge resolution, the level, the template curve, the
// designer's pre-placed holders and the installer that hands the nine main components to the
// scene's container.
//
// Scene names: "TutorialScene<n>" for the tutorial levels and "GameScene<n>" for the game levels,
// numbered from 1 in play order (content/levels/LevelList.json).
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/Object.h"
#include "engine/Scene.h"
#include "game/board/BoardTemplates.h"
#include "game/board/LevelContent.h"

class MatchManager;
class ParticlePooler;
class ManualParticlePooler;
namespace engine {
class Camera;
}
namespace Main::Scripts::Managers {
class Level;
}
namespace Main::Scripts::Grid {
class FGrid;
class FTileVisualManager;
} // namespace Main::Scripts::Grid
namespace Main::Scripts::Input {
class DragInput;
class TapInput;
} // namespace Main::Scripts::Input
namespace Main::Scripts::RingHolders {
class RingHolderGenerator;
class DragSlot;
} // namespace Main::Scripts::RingHolders
namespace Main::Scripts::UI {
class LevelProgressBar;
}
namespace Main::Scripts::Installers {
class MainInstaller;
}

namespace Main::Scripts::Board {

/// Authored layout of a level scene (world units unless noted).
struct LevelSceneSettings {
    /// Camera tilt from straight down, in degrees (the top of the screen looks away from the tray).
    float cameraTiltDegrees = 12.f;
    float cameraFieldOfView = 60.f;
    /// Extra room around the board and tray in the camera's view (fraction of their extent).
    float cameraMargin = 0.12f;
    /// Distance from the board's near edge to the tray's row of slots.
    float trayGap = 1.4f;
    /// Distance between neighbouring tray slots.
    float slotSpacing = 1.35f;
    /// The progress bar's size in reference pixels (the canvas scales from 540 × 960).
    float barWidth = 360.f;
    float barHeight = 36.f;
    /// Rings per colour made when the ring pool starts.
    int ringsPerColor = 24;
    BoardLook look;
};

/// Everything the builder made, for tests and tools.
struct LevelSceneParts {
    BoardTemplateSet templates;
    engine::Handle<engine::Camera> camera;
    engine::Handle<Grid::FGrid> grid;
    engine::Handle<Grid::FTileVisualManager> tileVisuals;
    engine::Handle<Input::DragInput> dragInput;
    engine::Handle<Input::TapInput> tapInput;
    engine::Handle<RingHolders::RingHolderGenerator> generator;
    std::vector<engine::Handle<RingHolders::DragSlot>> slots;
    engine::Handle<RingPooler> ringPooler;
    engine::Handle<ParticlePooler> particlePooler;
    engine::Handle<ManualParticlePooler> manualParticlePooler;
    engine::Handle<UI::LevelProgressBar> progressBar;
    engine::Handle<MatchManager> matchManager;
    engine::Handle<Managers::Level> level;
    engine::Handle<Installers::MainInstaller> installer;
    std::vector<engine::Handle<engine::GameObject>> preplaced;
};

/// The scenes of the shipped levels, in play order.
struct LevelSceneList {
    std::vector<std::string> tutorialScenes;
    std::vector<std::string> gameSceneList;
};

class LevelScene {
public:
    /// Builds the level's objects into the scene being built (call from a scene builder).
    static LevelSceneParts Build(const Managers::LevelContent& content, const LevelSceneSettings& settings = {});
    /// A scene builder for a content level read now (bad content is logged; the scene stays empty).
    static engine::SceneBuilder BuilderFor(std::string levelName, LevelSceneSettings settings = {});
    /// Registers one scene per level of content/levels/LevelList.json; nothing when the list is bad.
    static LevelSceneList RegisterScenes(const LevelSceneSettings& settings = {});

    /// The persistent start part that sounds and haptics need: the audio manager with the game's
    /// sounds and a haptic manager, each created once and kept across scene loads.
    static void EnsurePersistentServices();

    static std::string TutorialSceneName(int number) { return "TutorialScene" + std::to_string(number); }
    static std::string GameSceneName(int number) { return "GameScene" + std::to_string(number); }
};

} // namespace Main::Scripts::Board
