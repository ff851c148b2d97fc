#pragma once
// Builds a level scene from a content level, part by part (LevelParts, run in the order of
// kLevelParts; the test fixtures build their boards with the same builders): the camera looking
// down on the board at a slight angle (portrait; the tray below the board and the progress bar at
// the top both in view), the board with its tile pictures and ray surfaces, the tray, the
// generator, the inputs, the pools, the progress bar on a screen-space canvas, merge resolution,
// the level, the template curve, the designer's pre-placed holders and the installer that hands
// the nine main components to the scene's container.
//
// Scene names: "TutorialScene<n>" for the tutorial levels and "GameScene<n>" for the game levels,
// numbered from 1 in play order (the level lists of content/GameSettings.json).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/base/Object.h"
#include "engine/scene/Component.h"
#include "engine/scene/Scene.h"
#include "game/board/BoardTemplates.h"
#include "game/board/LevelContent.h"
#include "game/board/LevelParameters.h"
#include "game/level/MainInstaller.h"
#include "game/shell/ShellLook.h"

class ParticlePooler;
class ManualParticlePooler;
namespace CV::Velk::UI::TapFeedback {
class TapFeedbackController;
}
namespace Main::Scripts::Ftue {
class FtueManager;
}
namespace engine {
class Camera;
}
namespace Main::Scripts::RingHolders {
class DragSlot;
}
namespace Main::Scripts::Board {
class LevelResume;
}
namespace CV::Velk::UI {
class UIManager;
class SettingsUI;
namespace InGame {
class InGameUI;
}
} // namespace CV::Velk::UI

namespace Main::Scripts::Board {

/// Authored layout of a level scene (world units unless noted).
struct LevelSceneSettings {
    /// Camera tilt from straight down, in degrees (the top of the screen looks away from the tray).
    float cameraTiltDegrees = 12.f;
    float cameraFieldOfView = 60.f;
    /// Distance from the board's near edge to the tray's row of slots (a scene without a camera;
    /// with one, the tray stands at one height of the screen).
    float trayGap = 1.4f;
    /// Distance between neighbouring tray slots.
    float slotSpacing = 1.35f;
    /// The progress bar's size in reference pixels (the canvas scales from 540 × 960).
    float barWidth = 360.f;
    float barHeight = 36.f;
    /// Rings per colour made when the ring pool starts.
    int ringsPerColor = 24;
    /// How close to a cell's centre a carried holder snaps or a tap picks; unset: 0.6 × the cell size.
    std::optional<float> placeThreshold;
    BoardLook look;
    /// The look of the panels (top bar, result screens, settings).
    shell::ShellLook panelLook;
};

/// What a level scene is built from: a level's content, or a test's own board, turned into the
/// inputs of the part builders.
struct LevelSceneInput {
    std::string name;
    std::shared_ptr<Grid::FGridSo> board;
    int32_t traySlots = 3;
    std::vector<Utilities::MatchColor> levelColors{Utilities::kAllMatchColors.begin(),
                                                   Utilities::kAllMatchColors.end()};
    /// The ring colours of the first three tray holders (the generator uses them when all three are set).
    std::vector<Utilities::MatchColor> firstColorSet, firstColorSet2, firstColorSet3;
    Managers::LevelParameters parameters;
    std::vector<Managers::PreplacedHolder> preplaced;
    /// Power-ups this level unlocks (PowerUpType values).
    std::vector<int32_t> powerUpUnlocks;
    /// A tutorial level: its scene carries the first-move guide.
    bool tutorial = false;

    static LevelSceneInput FromContent(const Managers::LevelContent& content);
    /// A fingerprint of what a saved state of this level depends on (board, tray, colours, the
    /// designer's holders): another content gives another text.
    std::string ContentFingerprint() const;
};

/// Everything the part builders made, for the builders that come after them, tests and tools. The
/// nine main components come from MainBindings (the installer binds exactly those).
struct LevelSceneParts : Installers::MainBindings {
    /// The level's name (its content level, or the test's board).
    std::string name;
    BoardTemplateSet templates;
    engine::Handle<engine::Camera> camera;
    std::vector<engine::Handle<RingHolders::DragSlot>> slots;
    engine::Handle<ParticlePooler> particlePooler;
    engine::Handle<ManualParticlePooler> manualParticlePooler;
    engine::Handle<Installers::MainInstaller> installer;
    std::vector<engine::Handle<engine::GameObject>> preplaced;
    /// The interface root and its panels (empty without the Interface / Panels parts).
    engine::Handle<CV::Velk::UI::UIManager> uiManager;
    engine::Handle<CV::Velk::UI::InGame::InGameUI> inGameUI;
    engine::Handle<CV::Velk::UI::SettingsUI> settingsUI;
    engine::Handle<CV::Velk::UI::TapFeedback::TapFeedbackController> tapFeedback;
    /// The first-move guide; empty outside the tutorial scenes.
    engine::Handle<Ftue::FtueManager> ftue;
    /// Keeps the level's state as it is played; the scene was built from a saved state when it
    /// says Resumed().
    engine::Handle<LevelResume> resume;
};

/// A part builder: makes one part of a level scene in the scene being built, reading the input, the
/// settings and the parts made before it, and records what it made in `parts`.
using LevelPartBuilder = void (*)(const LevelSceneInput& input, const LevelSceneSettings& settings,
                                  LevelSceneParts& parts);

/// The part builders of a level scene. A new part (a button row, a panel, an effect) is one more
/// function here and one more entry in kLevelParts, after the parts it reads.
namespace LevelParts {
/// The camera over the board and the tray (computed from the layout, not from other parts).
void Camera(const LevelSceneInput&, const LevelSceneSettings&, LevelSceneParts&);
/// The template curve and the ring, particle and ring-add pools.
void Pools(const LevelSceneInput&, const LevelSceneSettings&, LevelSceneParts&);
/// The grid with its ray surfaces and tile pictures.
void Board(const LevelSceneInput&, const LevelSceneSettings&, LevelSceneParts&);
/// The tray's row of slots below the board.
void Tray(const LevelSceneInput&, const LevelSceneSettings&, LevelSceneParts&);
/// Drag and tap input (reads the tray's slots).
void Inputs(const LevelSceneInput&, const LevelSceneSettings&, LevelSceneParts&);
/// The tray's holder generator.
void Generator(const LevelSceneInput&, const LevelSceneSettings&, LevelSceneParts&);
/// The progress bar on a screen-space canvas.
void ProgressBar(const LevelSceneInput&, const LevelSceneSettings&, LevelSceneParts&);
/// Merge resolution and the level's rules.
void Rules(const LevelSceneInput&, const LevelSceneSettings&, LevelSceneParts&);
/// The interface root (UIManager). Without the panels it starts the level itself.
void Interface(const LevelSceneInput&, const LevelSceneSettings&, LevelSceneParts&);
/// The panels on the interface root: the in-game panel (top bar with the level label, the restart
/// and settings buttons; the tap-to-start area; the success and failure screens) and the settings
/// panel (game/level/LevelPanels.cpp). Reads the interface root.
void Panels(const LevelSceneInput&, const LevelSceneSettings&, LevelSceneParts&);
/// The level's saved state: read (and the board built from it once the scene starts) when it
/// belongs to this level and fits its board, and kept as the level is played (reads the board,
/// the tray, the generator, the progress bar and the rules).
void Resume(const LevelSceneInput&, const LevelSceneSettings&, LevelSceneParts&);
/// The designer's holders on their cells (reads the board); none for a level resumed from its
/// saved state, whose board already holds them as they were left.
void Preplaced(const LevelSceneInput&, const LevelSceneSettings&, LevelSceneParts&);
/// The tap ripples on taps outside play (LevelFeedbackParts.cpp).
void TapRipples(const LevelSceneInput&, const LevelSceneSettings&, LevelSceneParts&);
/// The toast messages of the level (LevelFeedbackParts.cpp).
void Toasts(const LevelSceneInput&, const LevelSceneSettings&, LevelSceneParts&);
/// The first-move guide of a tutorial level; nothing in the other levels (LevelFeedbackParts.cpp).
void Tutorial(const LevelSceneInput&, const LevelSceneSettings&, LevelSceneParts&);
/// The installer with the nine bindings (reads every part that makes one of them).
void Installer(const LevelSceneInput&, const LevelSceneSettings&, LevelSceneParts&);
/// The power-up buttons in a bar at the bottom, their banners, the prices and the level's unlocks
/// (made with the power-ups, game/level/PowerUpParts.cpp).
void PowerUps(const LevelSceneInput&, const LevelSceneSettings&, LevelSceneParts&);
/// The level's offers: the rewarded offer of a power-up the player cannot pay for
/// (RewardedPowerUpOffer), the settings panel's upgrades button with its upgrade shop, and the
/// coin-bonus upgrade's share of the level prize (LevelPrizeBonus). Made with the offers,
/// game/level/OfferParts.cpp; reads the settings panel.
void Offers(const LevelSceneInput&, const LevelSceneSettings&, LevelSceneParts&);
} // namespace LevelParts

/// The level scene's part builders in build order.
inline constexpr LevelPartBuilder kLevelParts[] = {
    LevelParts::Camera,    LevelParts::Pools,      LevelParts::Board,       LevelParts::Tray,
    LevelParts::Inputs,    LevelParts::Generator,  LevelParts::ProgressBar, LevelParts::Rules,
    LevelParts::Resume,    LevelParts::Interface,  LevelParts::Panels,      LevelParts::PowerUps,
    LevelParts::Preplaced, LevelParts::TapRipples, LevelParts::Toasts,      LevelParts::Tutorial,
    LevelParts::Installer, LevelParts::Offers,
};

class LevelScene {
public:
    /// Builds the level's objects into the scene being built (call from a scene builder).
    static LevelSceneParts Build(const Managers::LevelContent& content, const LevelSceneSettings& settings = {});
    /// Runs the part builders in order on `input`; the shared templates unless `templates` are given.
    static LevelSceneParts Build(const LevelSceneInput& input, const LevelSceneSettings& settings,
                                 const BoardTemplateSet* templates = nullptr,
                                 std::span<const LevelPartBuilder> builders = kLevelParts);
    /// Told what a level scene's builder made, after it made it (tools follow the scenes with it).
    using BuiltHook = std::function<void(const LevelSceneParts&)>;
    /// A scene builder for a content level read when the scene is built (bad content is logged; the
    /// scene stays empty), with the persistent sound and haptic services.
    static engine::SceneBuilder BuilderFor(std::string levelName, LevelSceneSettings settings = {},
                                           BuiltHook onBuilt = {});

    /// The persistent start part that sounds and haptics need: the audio manager with the game's
    /// sounds and a haptic manager, each created once and kept across scene loads.
    static void EnsurePersistentServices();

    static std::string TutorialSceneName(int number) { return "TutorialScene" + std::to_string(number); }
    static std::string GameSceneName(int number) { return "GameScene" + std::to_string(number); }
};

} // namespace Main::Scripts::Board
