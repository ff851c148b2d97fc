#pragma once
// Shared fixture of the holder, generator and input tests: a headless engine with stored settings in
// memory, the board's layers and templates, the ring and particle pools, and helpers that make
// holders from the real holder template.
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devices/headless/HeadlessDevice.h"
#include "devices/headless/PointerDriver.h"
#include "engine/Engine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/io/KeyValueStore.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/world/Camera.h"
#include "engine/world/Physics.h"
#include "game/board/BoardTemplates.h"
#include "game/board/DragInput.h"
#include "game/board/DragSlot.h"
#include "game/board/FGrid.h"
#include "game/board/FGridSo.h"
#include "game/board/FTile.h"
#include "game/board/FTileVisual.h"
#include "game/board/FTileVisualManager.h"
#include "game/board/Level.h"
#include "game/board/LevelParameters.h"
#include "game/board/LevelProgressBar.h"
#include "game/board/MatchColor.h"
#include "game/board/MatchManager.h"
#include "game/board/Ring.h"
#include "game/board/RingHolder.h"
#include "game/board/RingHolderGenerator.h"
#include "game/board/RingHolderTipsType.h"
#include "game/board/TapInput.h"
#include "game/feedback/AudioManager.h"
#include "game/feedback/HapticManager.h"
#include "game/framework/ManualParticlePooler.h"
#include "game/framework/ParticlePooler.h"
#include "game/framework/RingPooler.h"
#include "game/level/LevelScene.h"
#include "game/sdk/SdkState.h"

namespace boardtest {

using Main::Scripts::Utilities::MatchColor;
using Main::Scripts::Utilities::RingHolderTipsType;
using Main::Scripts::RingHolders::RingHolder;
using Main::Scripts::Board::BoardTemplates;
using Main::Scripts::Board::BoardLayers;

inline constexpr MatchColor R = MatchColor::Red;
inline constexpr MatchColor G = MatchColor::Green;
inline constexpr MatchColor B = MatchColor::Blue;
inline constexpr MatchColor O = MatchColor::Orange;
inline constexpr MatchColor P = MatchColor::Pink;
inline constexpr MatchColor U = MatchColor::Purple;

/// The colours of a holder's rings, start end first.
inline std::vector<MatchColor> ColorsOf(const RingHolder& holder) {
    std::vector<MatchColor> out;
    for (const auto& r : holder.Rings)
        if (const Ring* ring = r.get()) out.push_back(ring->Color);
    return out;
}

/// Index of each ring of `run` in the holder's stack.
inline std::vector<int> IndicesOf(const RingHolder& holder, const RingHolder::RingList& run) {
    std::vector<int> out;
    for (const auto& r : run)
        for (size_t i = 0; i < holder.Rings.size(); ++i)
            if (holder.Rings[i].get() == r.get()) out.push_back(static_cast<int>(i));
    return out;
}

class BoardFixture : public ::testing::Test {
protected:
    explicit BoardFixture(double step = 1.0 / 60.0)
        : device(step), eng(device), store(engine::KeyValueStore::InMemory()) {
        // BOARD_LOG=1 shows the engine's log while a test runs
        engine::Log::SetConsole(std::getenv("BOARD_LOG") != nullptr);
        engine::Prefs::Use(&store);
        OrvoSDK::ResetSdkProcessState();
        BoardLayers::RegisterLayers();
        engine::Random::InitState(20240611);
        templates = BoardTemplates::CreateAll();
    }
    ~BoardFixture() override {
        OrvoSDK::ResetSdkProcessState();
        engine::Prefs::Use(nullptr);
        engine::Log::SetConsole(true);
    }

    /// The three pools a holder needs, as scene objects of the running scene.
    void MakePools() {
        rings = engine::Handle<RingPooler>(&BoardTemplates::CreateRingPooler(templates, 8));
        particles = engine::Handle<ParticlePooler>(&BoardTemplates::CreateParticlePooler(templates, 4));
        manualParticles =
            engine::Handle<ManualParticlePooler>(&BoardTemplates::CreateManualParticlePooler(templates, 4));
    }

    /// The sound and haptic managers (their objects survive scene loads).
    void MakeFeedback() {
        audio = engine::Handle<feedback::AudioManager>(&feedback::AudioManager::CreateDefault());
        engine::GameObject::Create("HapticManager").AddComponent<feedback::HapticManager>();
    }

    /// How many times the device was asked to play a clip / a haptic preset.
    int SoundCount(const std::string& clip) const {
        int n = 0;
        for (const auto& s : device.sounds)
            n += s.clip == clip ? 1 : 0;
        return n;
    }
    int HapticCount(CV::Velk::Haptic::HapticType type) const {
        int n = 0;
        for (int h : device.haptics)
            n += h == static_cast<int>(type) ? 1 : 0;
        return n;
    }

    /// A holder from the real template at a world position, with its rings and tips.
    RingHolder& MakeHolder(const std::vector<MatchColor>& colors, RingHolderTipsType tips = RingHolderTipsType::BothOpen,
                           glm::vec3 position = glm::vec3(0.f)) {
        engine::GameObject& go = engine::GameObject::Instantiate(templates.holder->gameObject());
        go.transform().SetPosition(position);
        auto* holder = go.GetComponent<RingHolder>();
        holder->_ringPooler = rings;
        holder->Init(colors, tips);
        return *holder;
    }

    devices::HeadlessDevice device;
    engine::Engine eng;
    engine::KeyValueStore store;
    Main::Scripts::Board::BoardTemplateSet templates;
    engine::Handle<RingPooler> rings;
    engine::Handle<ParticlePooler> particles;
    engine::Handle<ManualParticlePooler> manualParticles;
    engine::Handle<feedback::AudioManager> audio;
};

/// What the board scene of BoardSceneFixture is made of.
struct BoardSceneSpec {
    std::shared_ptr<Main::Scripts::Grid::FGridSo> board = Main::Scripts::Grid::FGridSo::Rectangle(3, 3);
    int traySlots = 3;
    std::vector<MatchColor> levelColors = {R, G, B};
    /// The three preset lists of the first fill (all non-empty to be used).
    std::vector<MatchColor> firstColorSet, firstColorSet2, firstColorSet3;
    /// The level parameter row the level uses.
    Main::Remotes::Level_Remote::LevelRemote::LevelData row{100, 40, 0, 2, 3};
    /// The level's parameters as a whole (its index and records); `row` is ignored when set.
    std::optional<Main::Scripts::Managers::LevelParameters> parameters;
    float placeThreshold = 0.6f;
};

/// A small level scene built by the level scene's own part builders: camera, board with its tile
/// pictures and ray surfaces, tray slots, generator, drag and tap inputs, pools, progress bar, merge
/// resolution, the level and the installer that hands them to the scene's container.
class BoardSceneFixture : public BoardFixture {
protected:
    ~BoardSceneFixture() override { engine::SceneManager::ClearRegistry(); }

    /// Builds and loads the scene, then runs one frame (the grid loads, the tray fills).
    void LoadBoard(const BoardSceneSpec& spec = {}) {
        Main::Scripts::Board::LevelSceneInput input;
        input.name = "BoardTest";
        input.board = spec.board;
        input.traySlots = spec.traySlots;
        input.levelColors = spec.levelColors;
        input.firstColorSet = spec.firstColorSet;
        input.firstColorSet2 = spec.firstColorSet2;
        input.firstColorSet3 = spec.firstColorSet3;
        input.parameters.levelDataOverride = spec.row;
        if (spec.parameters) input.parameters = *spec.parameters;
        Main::Scripts::Board::LevelSceneSettings settings;
        settings.placeThreshold = spec.placeThreshold;
        settings.ringsPerColor = 12;
        engine::SceneManager::ClearRegistry();
        engine::SceneManager::Register("BoardTest", [this, input, settings](engine::Scene&) {
            parts = Main::Scripts::Board::LevelScene::Build(input, settings, &templates);
            camera = parts.camera;
            rings = parts.ringPooler;
            particles = parts.particlePooler;
            manualParticles = parts.manualParticlePooler;
            grid = parts.grid;
            tileVisuals = parts.tileVisuals;
            slots = parts.slots;
            drag = parts.dragInput;
            tap = parts.tapInput;
            generator = parts.generator;
            matches = parts.matchManager;
            level = parts.level;
            progressBar = parts.progressBar;
        });
        engine::SceneManager::LoadScene("BoardTest");
        eng.Frame();
    }

    RingHolder* TrayHolder(size_t slot) const {
        auto* s = slots.at(slot).get();
        return s ? dynamic_cast<RingHolder*>(s->PlacedDragObj()) : nullptr;
    }
    Main::Scripts::Grid::FTile& Cell(int x, int y) const { return *grid->GetFTile(x, y); }
    /// Where the pointer presses to pick a tray holder up: the middle of its pick volume.
    static glm::vec2 PickPoint(const RingHolder& holder) {
        return devices::PointerDriver::ScreenPointOf(holder.transform().position() + glm::vec3(0.f, 0.36f, 0.f));
    }
    static glm::vec2 CellPoint(const Main::Scripts::Grid::FTile& cell) {
        return devices::PointerDriver::ScreenPointOf(cell.WorldPos());
    }

    Main::Scripts::Board::LevelSceneParts parts;
    engine::Handle<engine::Camera> camera;
    engine::Handle<Main::Scripts::Grid::FGrid> grid;
    engine::Handle<Main::Scripts::Grid::FTileVisualManager> tileVisuals;
    std::vector<engine::Handle<Main::Scripts::RingHolders::DragSlot>> slots;
    engine::Handle<Main::Scripts::Input::DragInput> drag;
    engine::Handle<Main::Scripts::Input::TapInput> tap;
    engine::Handle<Main::Scripts::RingHolders::RingHolderGenerator> generator;
    engine::Handle<MatchManager> matches;
    engine::Handle<Main::Scripts::Managers::Level> level;
    engine::Handle<Main::Scripts::UI::LevelProgressBar> progressBar;
    devices::PointerDriver pointer{device, eng};
};

} // namespace boardtest
