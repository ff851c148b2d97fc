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
#include "engine/Camera.h"
#include "engine/Scene.h"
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
#include "game/board/MatchManager.h"
#include "game/board/RingHolderGenerator.h"
#include "game/board/TapInput.h"
#include "game/shell/MainInstaller.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Random.h"
#include "engine/Transform.h"
#include "game/board/BoardTemplates.h"
#include "game/board/MatchColor.h"
#include "game/board/Ring.h"
#include "game/board/RingHolder.h"
#include "game/board/RingHolderTipsType.h"
#include "game/feedback/AudioManager.h"
#include "game/feedback/HapticManager.h"
#include "game/framework/ManualParticlePooler.h"
#include "game/framework/ParticlePooler.h"
#include "game/framework/RingPooler.h"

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
        feedback::HapticManager::ResetState();
        BoardLayers::RegisterLayers();
        engine::Random::InitState(20240611);
        templates = BoardTemplates::CreateAll();
    }
    ~BoardFixture() override {
        feedback::HapticManager::ResetState();
        engine::Prefs::Use(nullptr);
        engine::LayerMask::ResetLayerNames();
        engine::Log::SetConsole(true);
    }

    /// The three pools a holder needs, as scene objects of the running scene.
    void MakePools() {
        rings = engine::Handle<RingPooler>(&BoardTemplates::CreateRingPooler(templates, 8));
        particles = engine::Handle<ParticlePooler>(&BoardTemplates::CreateParticlePooler(templates, 4));
        manualParticles = engine::Handle<ManualParticlePooler>(&BoardTemplates::CreateManualParticlePooler(templates, 4));
    }

    /// The sound and haptic managers (their objects survive scene loads).
    void MakeFeedback() {
        audio = engine::Handle<feedback::AudioManager>(&feedback::AudioManager::CreateDefault());
        engine::GameObject::Create("HapticManager").AddComponent<feedback::HapticManager>();
    }

    /// How many times the device was asked to play a clip / a haptic preset.
    int SoundCount(const std::string& clip) const {
        int n = 0;
        for (const auto& s : device.sounds) n += s.clip == clip ? 1 : 0;
        return n;
    }
    int HapticCount(CV::Velk::Haptic::HapticType type) const {
        int n = 0;
        for (int h : device.haptics) n += h == static_cast<int>(type) ? 1 : 0;
        return n;
    }

    /// A holder from the real template at a world position, with its rings and tips.
    RingHolder& MakeHolder(const std::vector<MatchColor>& colors,
                           RingHolderTipsType tips = RingHolderTipsType::BothOpen, glm::vec3 position = glm::vec3(0.f)) {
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

/// A small level scene built from the real components: camera looking down at the board, the grid
/// with its tile pictures and ray surfaces, tray slots, generator, drag and tap inputs, pools, merge
/// resolution, the level and the installer that hands them to the scene's container.
class BoardSceneFixture : public BoardFixture {
protected:
    ~BoardSceneFixture() override { engine::SceneManager::ClearRegistry(); }

    /// Builds and loads the scene, then runs one frame (the grid loads, the tray fills).
    void LoadBoard(const BoardSceneSpec& spec = {}) {
        namespace G = Main::Scripts::Grid;
        namespace RH = Main::Scripts::RingHolders;
        namespace In = Main::Scripts::Input;
        engine::SceneManager::ClearRegistry();
        engine::SceneManager::Register("BoardTest", [this, spec](engine::Scene&) {
            auto& camGo = engine::GameObject::Create("Main Camera");
            camGo.SetTag("MainCamera");
            auto& cam = camGo.AddComponent<engine::Camera>();
            camGo.transform().SetPosition({0.f, 9.f, -5.5f});
            camGo.transform().LookAt({0.f, 0.f, -0.7f});
            camera = engine::Handle<engine::Camera>(&cam);

            BoardTemplates::CreateBezierManager();
            rings = engine::Handle<RingPooler>(&BoardTemplates::CreateRingPooler(templates, 12));
            particles = engine::Handle<ParticlePooler>(&BoardTemplates::CreateParticlePooler(templates, 4));
            manualParticles =
                engine::Handle<ManualParticlePooler>(&BoardTemplates::CreateManualParticlePooler(templates, 6));

            auto& gridGo = engine::GameObject::Create("Board");
            auto& fGrid = gridGo.AddComponent<G::FGrid>(spec.board);
            grid = engine::Handle<G::FGrid>(&fGrid);
            BoardTemplates::CreateSurfaces(fGrid);
            auto& tilesGo = engine::GameObject::Create("Tiles");
            auto& visuals = tilesGo.AddComponent<G::FTileVisualManager>();
            tileVisuals = engine::Handle<G::FTileVisualManager>(&visuals);
            BoardTemplates::CreateTileVisuals(fGrid, visuals, *templates.tileVisual);

            auto& trayGo = engine::GameObject::Create("Tray");
            slots.clear();
            for (int i = 0; i < spec.traySlots; ++i) {
                auto& slotGo = engine::GameObject::Create("Slot " + std::to_string(i), &trayGo.transform());
                const float x = (static_cast<float>(i) - static_cast<float>(spec.traySlots - 1) * 0.5f) * 1.3f;
                slotGo.transform().SetPosition({x, 0.f, -2.6f});
                slots.emplace_back(&slotGo.AddComponent<RH::DragSlot>());
            }

            auto& inputGo = engine::GameObject::Create("Input");
            auto& dragInput = inputGo.AddComponent<In::DragInput>();
            dragInput.placeThreshold = spec.placeThreshold;
            dragInput.dragSlots = slots;
            dragInput.defaultLayer = BoardLayers::HolderMask();
            dragInput.dragLayer = BoardLayers::DragSurfaceMask();
            dragInput.gridLayer = BoardLayers::GridMask();
            drag = engine::Handle<In::DragInput>(&dragInput);
            auto& tapInput = inputGo.AddComponent<In::TapInput>();
            tapInput.pickThreshold = spec.placeThreshold;
            tapInput.gridLayer = BoardLayers::GridMask();
            tap = engine::Handle<In::TapInput>(&tapInput);

            auto& genGo = engine::GameObject::Create("Generator");
            auto& gen = genGo.AddComponent<RH::RingHolderGenerator>();
            gen.ringHolderTemplate = templates.holder;
            gen.levelColors = spec.levelColors;
            gen.firstColorSet = spec.firstColorSet;
            gen.firstColorSet2 = spec.firstColorSet2;
            gen.firstColorSet3 = spec.firstColorSet3;
            generator = engine::Handle<RH::RingHolderGenerator>(&gen);

            auto& matchGo = engine::GameObject::Create("MatchManager");
            matches = engine::Handle<MatchManager>(&matchGo.AddComponent<MatchManager>());

            Main::Scripts::Managers::LevelParameters parameters;
            parameters.levelDataOverride = spec.row;
            if (spec.parameters) parameters = *spec.parameters;
            auto& levelGo = engine::GameObject::Create("Level");
            level = engine::Handle<Main::Scripts::Managers::Level>(
                &levelGo.AddComponent<Main::Scripts::Managers::Level>(parameters));

            auto& barGo = engine::GameObject::Create("LevelProgressBar");
            progressBar = engine::Handle<Main::Scripts::UI::LevelProgressBar>(
                &barGo.AddComponent<Main::Scripts::UI::LevelProgressBar>());

            auto& installerGo = engine::GameObject::Create("Installer");
            auto& installer = installerGo.AddComponent<Main::Scripts::Installers::MainInstaller>();
            installer.level = level;
            installer.fTileVisualManager = tileVisuals;
            installer.fGrid = grid;
            installer.ringPooler = rings;
            installer.matchManager = matches;
            installer.dragInput = drag;
            installer.tapInput = tap;
            installer.ringHolderGenerator = generator;
            installer.levelProgressBar = progressBar;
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
