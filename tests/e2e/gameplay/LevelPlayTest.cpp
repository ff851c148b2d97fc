// Whole levels on the headless device: a level scene built from content, holders dragged from the
// tray with the pointer through the camera, frames run until the board settles.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "devices/headless/HeadlessDevice.h"
#include "devices/headless/PointerDriver.h"
#include "engine/Engine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/io/KeyValueStore.h"
#include "engine/scene/Container.h"
#include "engine/scene/Scene.h"
#include "engine/schedule/Time.h"
#include "engine/world/Camera.h"
#include "engine/world/Physics.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/analytics/RemoteManager.h"
#include "game/board/BoardEvents.h"
#include "game/board/DragInput.h"
#include "game/board/DragSlot.h"
#include "game/board/FGrid.h"
#include "game/board/FTileVisualManager.h"
#include "game/board/Level.h"
#include "game/board/LevelProgressBar.h"
#include "game/board/MatchManager.h"
#include "game/board/Ring.h"
#include "game/board/RingHolder.h"
#include "game/board/RingHolderGenerator.h"
#include "game/board/TapInput.h"
#include "game/feedback/HapticManager.h"
#include "game/level/LevelScene.h"
#include "game/level/ShellScenes.h"
#include "game/progress/GameEconomy.h"
#include "game/progress/StoredKeys.h"
#include "game/sdk/SdkState.h"
#include "game/shell/GameSettings.h"
#include "game/shell/LevelManager.h"
#include "game/shell/UIManager.h"

namespace {

using Main::Scripts::Board::BoardEvents;
using Main::Scripts::Board::LevelScene;
using Main::Scripts::Board::LevelSceneParts;
using Main::Scripts::RingHolders::RingHolder;
using Main::Scripts::Utilities::MatchColor;
using V = std::vector<MatchColor>;
// One-letter names keep the ring lists below short. A list follows the index order of a holder's
// Rings, so V{R, B, B} is a red ring at index 0 and blue ones at 1 and 2.
constexpr MatchColor R = MatchColor::Red, G = MatchColor::Green, B = MatchColor::Blue;

// Each test loads a small level with Load, drops tray holders with DragToCell and then checks the
// components kept in parts. The engine's preferences, log, random numbers and scene registry are
// reached through static calls, so the constructor sets them up and the destructor puts back what
// would otherwise reach the next test.
class LevelPlayTest : public ::testing::Test {
protected:
    LevelPlayTest() : device(1.0 / 60.0, {540, 960}), eng(device), store(engine::KeyValueStore::InMemory()) {
        engine::Log::SetConsole(false);
        // Preferences go to this fixture's own in-memory store before any stored key is set, so a
        // test starts from default values and writes nothing to disk.
        engine::Prefs::Use(&store);
        OrvoSDK::ResetSdkProcessState();
        // A fixed seed makes the random choices drawn from this generator repeat from run to run.
        engine::Random::InitState(7);
        shell::StoredKeys::SetGainInitialPrize(false);
        // The start scene's remote set-up: no backend, so every record takes its default text.
        for (const auto& so : CV::Velk::RemoteManager::GameRemoteInfoSos())
            so->LoadRemoteValues();
        // The waits in DragToCell depend on this count. The event also comes when a drop merges
        // nothing, as the losing level below needs.
        matchEndListener = BoardEvents::MatchEnd->Add([this] { ++matchEnds; });
        engine::SceneManager::ClearRegistry();
        // Errors are collected rather than asserted here, so a test that cares checks the list at
        // its end and prints the first one.
        logId = engine::Log::Subscribe([this](const std::string& text, const std::string&, engine::LogKind kind) {
            if (kind == engine::LogKind::Error || kind == engine::LogKind::Exception) errors.push_back(text);
        });
    }
    ~LevelPlayTest() override {
        // The log callback captures this fixture, so it has to go before the members it writes to
        // are destroyed.
        engine::Log::Unsubscribe(logId);
        engine::SceneManager::ClearRegistry();
        OrvoSDK::ResetSdkProcessState();
        // Prefs was given the address of store, a member that dies right after this body, so the
        // pointer is taken back first.
        engine::Prefs::Use(nullptr);
        engine::Log::SetConsole(true);
    }

    /// Builds and loads a level scene from inline content, then lets the designer's holders land.
    void Load(const char* json) {
        // Parsing gives an optional. The ASSERT macros leave the function with a plain return,
        // which is why this helper and DragToCell return void.
        auto content = Main::Scripts::Managers::LevelContent::FromJson(nlohmann::json::parse(json), "test level");
        ASSERT_TRUE(content.has_value());
        // The builder is kept in the registry and outlives this call, so it holds its own copy of
        // the content. It also captures the fixture in order to fill parts, and the destructor
        // clears the registry for that reason.
        engine::SceneManager::Register("Level", [this, c = *content](engine::Scene&) {
            LevelScene::EnsurePersistentServices();
            parts = LevelScene::Build(c);
        });
        engine::SceneManager::LoadScene("Level");
        // parts is filled by the builder, not by Register, so it may be read only after the load.
        // Twenty frames are a third of a second at the device's 1/60 s step.
        eng.RunFrames(20);
    }

    // Gives null for an empty slot or for a placed object that is not a ring holder. The pointer
    // is borrowed from the scene, and an index past the last slot is rejected by at().
    RingHolder* TrayHolder(size_t slot) const {
        auto* s = parts.slots.at(slot).get();
        return s ? dynamic_cast<RingHolder*>(s->PlacedDragObj()) : nullptr;
    }
    // The result of GetFTile is dereferenced unchecked, so x and y must name a cell of the loaded
    // board.
    Main::Scripts::Grid::FTile& Cell(int x, int y) const { return *parts.grid->GetFTile(x, y); }
    RingHolder* HolderAt(int x, int y) const { return Cell(x, y).PlacedRingHolder(); }
    // A cell without a holder gives an empty list.
    V ColorsAt(int x, int y) const {
        V out;
        if (const RingHolder* h = HolderAt(x, y))
            for (const auto& r : h->Rings)
                out.push_back(r->Color);
        return out;
    }

    /// Carries the holder of a tray slot onto a cell with the pointer, then waits for the board to settle.
    void DragToCell(size_t slot, int x, int y) {
        RingHolder* holder = TrayHolder(slot);
        ASSERT_NE(holder, nullptr);
        // The press is aimed 0.36 units above the holder's position, then projected to the screen,
        // so picking up goes through the camera as a real touch would.
        const glm::vec2 from =
            devices::PointerDriver::ScreenPointOf(holder->transform().position() + glm::vec3(0.f, 0.36f, 0.f));
        const glm::vec2 to = devices::PointerDriver::ScreenPointOf(Cell(x, y).WorldPos());
        // Read before the drag, so that a match end raised while the pointer is still being driven
        // counts too.
        const int before = matchEnds;
        pointer.Drag(from, to, 10);
        // Both conditions are needed: IsMerging is also false before a merge has begun, and the
        // count alone could rise while rings still move. The limit of 1800 frames is 30 s of
        // device time; a drop that leads to no match end runs into it and fails here.
        ASSERT_TRUE(eng.RunUntil([&] { return matchEnds > before && !parts.matchManager->IsMerging(); }, 1800));
        eng.RunFrames(60); // flights and effects end
    }

    // Declaration order matters: eng is built on device, and pointer is built from both.
    // Destruction runs the other way round, so the scene parts are released while the engine still
    // exists.
    devices::HeadlessDevice device;
    engine::Engine eng;
    engine::KeyValueStore store;
    devices::PointerDriver pointer{device, eng};
    LevelSceneParts parts;
    int matchEnds = 0;
    engine::Subscription matchEndListener;
    std::vector<std::string> errors;
    int logId = 0;
};

// Dropping blue and green between the two holders sends the blue ring left and draws the right
// cell's green ring in. The five rings stay five: red, blue, blue on the left and two greens in
// the middle, while the right cell loses its only ring and becomes free.
TEST_F(LevelPlayTest, TheWorkedExampleLeavesTwoHoldersAndAFreeCell) {
    Load(R"({"board": {"width": 3, "height": 1}, "traySlots": 3,
             "firstColorSets": [["Blue", "Green"], ["Red"], ["Red"]],
             "preplaced": [{"cell": [0, 0], "colors": ["Red", "Blue"]}, {"cell": [2, 0], "colors": ["Green"]}]})");
    ASSERT_EQ(ColorsAt(0, 0), (V{R, B}));
    DragToCell(0, 1, 0);
    EXPECT_EQ(ColorsAt(0, 0), (V{R, B, B}));
    EXPECT_EQ(ColorsAt(1, 0), (V{G, G}));
    EXPECT_TRUE(Cell(2, 0).IsEmpty());
    EXPECT_EQ(parts.dragInput->MoveCount, 1);
    EXPECT_FALSE(parts.level->HasEnded());
    EXPECT_TRUE(parts.dragInput->IsActive());
    EXPECT_TRUE(Main::Scripts::Managers::Level::PlayingLevel); // started with the scene, still on
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

// One red joins five, and the six blast together. The goal is 5, so the bar is expected to read 5
// and not 6.
TEST_F(LevelPlayTest, BlastingUpToTheGoalWinsTheLevel) {
    Load(R"({"board": {"width": 2, "height": 1}, "traySlots": 3,
             "firstColorSets": [["Red"], ["Blue"], ["Green"]],
             "preplaced": [{"cell": [0, 0], "colors": ["Red", "Red", "Red", "Red", "Red"]}],
             "levelData": {"BlastAmountToBeat": 5, "FieldColorPercentage": 40, "ClosedTipPercentage": 0,
                           "MinRingAmount": 2, "MaxRingAmount": 3}})");
    DragToCell(0, 1, 0);
    EXPECT_FLOAT_EQ(parts.progressBar->CurrentMergeAmount(), 5.f);
    EXPECT_EQ(parts.level->Result(), "success");
    // The store began empty with the initial prize switched off, so the whole 100 comes from the
    // win.
    EXPECT_FLOAT_EQ(CV::Velk::Economy::GameEconomy::PlayerMoney(), 100.f);
    const auto& reports = CV::Velk::Analytics::AnalyticsManager::Reports();
    // Fatal, because the entries are read by index right after it.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].kind, "start"); // the level started with its scene
    EXPECT_EQ(reports[1].kind, "complete");
    EXPECT_EQ(CV::Velk::Analytics::AnalyticsManager::ToText(reports[1].parameters[1].second), "1"); // move_count
    EXPECT_FALSE(parts.dragInput->IsActive());
    EXPECT_FALSE(Main::Scripts::Managers::Level::PlayingLevel);
    EXPECT_TRUE(Cell(0, 0).IsEmpty());
    EXPECT_TRUE(Cell(1, 0).IsEmpty());
    auto ui = CV::Velk::UI::UIManager::Instance();
    ASSERT_TRUE(ui);
    EXPECT_EQ(ui->shownPanel(), "success");
    // The win moves the stored level from 1 to 2; the lost level further down leaves it at 1.
    EXPECT_EQ(shell::StoredKeys::CurrentLevel(), 2);
}

// Blue lands beside red on a board of two cells: nothing can merge, no cell is free, and the level
// fails even though the tray still has holders.
TEST_F(LevelPlayTest, FillingTheLastCellWithNothingToMergeLosesTheLevel) {
    Load(R"({"board": {"width": 2, "height": 1}, "traySlots": 3,
             "firstColorSets": [["Blue"], ["Green"], ["Red"]],
             "preplaced": [{"cell": [0, 0], "colors": ["Red"]}]})");
    DragToCell(0, 1, 0);
    EXPECT_EQ(parts.level->Result(), "fail");
    const auto& reports = CV::Velk::Analytics::AnalyticsManager::Reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].kind, "start");
    EXPECT_EQ(reports[1].kind, "fail");
    EXPECT_FALSE(parts.dragInput->IsActive());
    EXPECT_EQ(CV::Velk::UI::UIManager::Instance()->shownPanel(), "fail");
    EXPECT_EQ(shell::StoredKeys::CurrentLevel(), 1);
}

// The drop fills both cells for a moment, just as in the losing level above. The red ring then
// moves left to make three, and its emptied cell must be free before the board is judged full, or
// the level would end here.
TEST_F(LevelPlayTest, AHolderThatGivesAwayItsLastRingFreesItsCellBeforeTheFailureCheck) {
    Load(R"({"board": {"width": 2, "height": 1}, "traySlots": 3,
             "firstColorSets": [["Red"], ["Green"], ["Blue"]],
             "preplaced": [{"cell": [0, 0], "colors": ["Red", "Red"]}]})");
    DragToCell(0, 1, 0);
    EXPECT_EQ(ColorsAt(0, 0), (V{R, R, R}));
    EXPECT_TRUE(Cell(1, 0).IsEmpty());
    EXPECT_FALSE(parts.level->HasEnded());
}

// The board holds five reds and six blues, and the dropped red completes the second six. Progress
// carries running totals, so the steps read 6 and then 12; the goal of 100 keeps the level from
// ending.
TEST_F(LevelPlayTest, SixRedAndSixBlueOnOneHolderAdvanceTheBarTwiceAHundredMillisecondsApart) {
    std::vector<std::pair<float, double>> steps;
    // Subscribed before the level loads so that no step is missed. The handle is declared after
    // steps, which the callback writes to, and so is destroyed before it.
    auto listening190 = BoardEvents::Progress->Add(
        [&](float total) { steps.emplace_back(total, engine::Time::realtimeSinceStartup()); });
    Load(R"({"board": {"width": 2, "height": 1}, "traySlots": 3,
             "firstColorSets": [["Red"], ["Green"], ["Green"]],
             "preplaced": [{"cell": [0, 0], "colors": ["Red", "Red", "Red", "Red", "Red",
                                                     "Blue", "Blue", "Blue", "Blue", "Blue", "Blue"]}],
             "levelData": {"BlastAmountToBeat": 100, "FieldColorPercentage": 40, "ClosedTipPercentage": 0,
                           "MinRingAmount": 2, "MaxRingAmount": 3}})");
    DragToCell(0, 1, 0);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_FLOAT_EQ(steps[0].first, 6.f);
    EXPECT_FLOAT_EQ(steps[1].first, 12.f);
    // Only a lower bound is checked, since the second step can land no finer than on a frame. A
    // tenth of a second is exactly six frames, so the small tolerance absorbs rounding in the
    // subtraction.
    EXPECT_GE(steps[1].second - steps[0].second, 0.1 - 1e-6);
    EXPECT_TRUE(Cell(0, 0).IsEmpty());
    EXPECT_FALSE(parts.level->HasEnded());
}

TEST_F(LevelPlayTest, TheInstallerHandsTheNineComponentsToTheScenesContainer) {
    // No colour sets are given here, so the holder checked at the end comes from the generator's
    // own choice.
    Load(R"({"board": {"width": 2, "height": 2}, "traySlots": 3})");
    engine::Container& container = engine::SceneManager::GetActiveScene()->container();
    EXPECT_EQ(container.Resolve<Main::Scripts::Managers::Level>().get(), parts.level.get());
    EXPECT_EQ(container.Resolve<Main::Scripts::Grid::FTileVisualManager>().get(), parts.tileVisuals.get());
    EXPECT_EQ(container.Resolve<Main::Scripts::Grid::FGrid>().get(), parts.grid.get());
    EXPECT_EQ(container.Resolve<RingPooler>().get(), parts.ringPooler.get());
    EXPECT_EQ(container.Resolve<MatchManager>().get(), parts.matchManager.get());
    EXPECT_EQ(container.Resolve<Main::Scripts::Input::DragInput>().get(), parts.dragInput.get());
    EXPECT_EQ(container.Resolve<Main::Scripts::Input::TapInput>().get(), parts.tapInput.get());
    EXPECT_EQ(container.Resolve<Main::Scripts::RingHolders::RingHolderGenerator>().get(), parts.generator.get());
    EXPECT_EQ(container.Resolve<Main::Scripts::UI::LevelProgressBar>().get(), parts.progressBar.get());
    // the components that ask for them got these instances, the generator's holders too
    EXPECT_EQ(parts.matchManager->_fGrid.get(), parts.grid.get());
    EXPECT_EQ(parts.matchManager->_level.get(), parts.level.get());
    EXPECT_EQ(parts.grid->_levelProgressBar.get(), parts.progressBar.get());
    EXPECT_EQ(parts.progressBar->_level.get(), parts.level.get());
    EXPECT_EQ(parts.level->_dragInput.get(), parts.dragInput.get());
    // Holders are created while the scene runs, so this shows that they too receive the scene's
    // grid and pooler.
    ASSERT_NE(TrayHolder(0), nullptr);
    EXPECT_EQ(TrayHolder(0)->_fGrid.get(), parts.grid.get());
    EXPECT_EQ(TrayHolder(0)->_ringPooler.get(), parts.ringPooler.get());
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

// Unlike the other tests, this one loads registered scenes by name, one tutorial and one game
// level, and finds their components by type, because parts is filled only by Load.
TEST_F(LevelPlayTest, TheShippedLevelsAreRegisteredAndFramedForAPortraitScreen) {
    ASSERT_TRUE(shell::ShellScenes::Register());
    const auto lists = CV::Velk::GameSettings::SelectedSceneLoadSettings();
    ASSERT_TRUE(lists);
    // The sizes are fatal checks because entries 1 and 5 are indexed below.
    ASSERT_EQ(lists->tutorialScenes.size(), 2u);
    ASSERT_EQ(lists->gameSceneList.size(), 28u);
    EXPECT_EQ(lists->tutorialScenes[1].Name(), "TutorialScene2");
    for (const std::string& name : {lists->tutorialScenes[0].Name(), lists->gameSceneList[5].Name()}) {
        EXPECT_TRUE(engine::SceneManager::Exists(name)) << name;
        engine::SceneManager::LoadScene(name);
        eng.RunFrames(3);
        auto* grid = engine::FindObjectOfType<Main::Scripts::Grid::FGrid>();
        auto* cam = engine::Camera::main();
        auto* bar = engine::FindObjectOfType<Main::Scripts::UI::LevelProgressBar>();
        auto* drag = engine::FindObjectOfType<Main::Scripts::Input::DragInput>();
        ASSERT_TRUE(grid && cam && bar && drag) << name;
        ASSERT_TRUE(grid->Initialized()) << name;
        // The extremes start beyond reach, so the first cell replaces both. Screen y grows
        // upwards, which makes the board's top its largest y.
        float boardTop = 0.f, boardBottom = 1e9f;
        for (const auto& cell : grid->FGridSoTiles()) {
            const glm::vec3 p = cam->WorldToScreenPoint(cell->WorldPos());
            // The limits are the 540 by 960 screen given to the device in the constructor.
            EXPECT_TRUE(p.x > 0 && p.x < 540 && p.y > 0 && p.y < 960) << name;
            boardTop = std::max(boardTop, p.y);
            boardBottom = std::min(boardBottom, p.y);
        }
        for (const auto& slot : drag->DragSlots()) {
            const glm::vec3 p = cam->WorldToScreenPoint(slot->Pos());
            // No upper limit for y is needed here, as the next check holds the slot under the
            // lowest cell.
            EXPECT_TRUE(p.x > 0 && p.x < 540 && p.y > 0) << name;
            EXPECT_LT(p.y, boardBottom) << name; // the tray is below the board
            EXPECT_NE(dynamic_cast<RingHolder*>(slot->PlacedDragObj()), nullptr) << name; // the tray is full
        }
        EXPECT_GT(bar->ScreenTarget().y, boardTop) << name; // the bar is above the board
        EXPECT_LT(bar->ScreenTarget().y, 960.f) << name;
    }
}

} // namespace
