// The first tutorial level played with the pointer on the headless device: only the first tray
// holder moves, the corners refuse a drop, the hand guides, and a holder on the centre ends it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devices/headless/HeadlessDevice.h"
#include "devices/headless/PointerDriver.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/analytics/RemoteManager.h"
#include "game/board/BoardEvents.h"
#include "game/board/DragInput.h"
#include "game/board/DragSlot.h"
#include "game/board/FGrid.h"
#include "game/board/FTileVisual.h"
#include "game/board/FTileVisualManager.h"
#include "game/board/Level.h"
#include "game/board/LevelContent.h"
#include "game/shell/LevelScene.h"
#include "game/board/MatchManager.h"
#include "game/board/Ring.h"
#include "game/board/RingHolder.h"
#include "game/feedback/HapticManager.h"
#include "game/feedback/TapFeedback.h"
#include "game/shell/LevelManager.h"
#include "game/shell/StoredKeys.h"
#include "game/tutorial/FtueManager.h"

namespace {

using Main::Scripts::Board::BoardEvents;
using Main::Scripts::Board::LevelScene;
using Main::Scripts::Board::LevelSceneParts;
using Main::Scripts::Ftue::FtueManager;
using Main::Scripts::RingHolders::RingHolder;

class TutorialTest : public ::testing::Test {
protected:
    TutorialTest() : device(1.0 / 60.0, {540, 960}), eng(device), store(engine::KeyValueStore::InMemory()) {
        engine::Log::SetConsole(false);
        engine::Prefs::Use(&store);
        feedback::HapticManager::ResetState();
        engine::Random::InitState(7);
        shell::StoredKeys::SetGainInitialPrize(false);
        Main::Scripts::Managers::Level::PlayingLevel = false;
        CV::Velk::SceneManagement::LevelManager::IsLevelPlaying = false;
        for (const auto& so : CV::Velk::RemoteManager::GameRemoteInfoSos()) so->LoadRemoteValues();
        CV::Velk::Analytics::AnalyticsManager::ClearReports();
        BoardEvents::ClearAll();
        BoardEvents::MatchEnd.Add([this] { ++matchEnds; }, this);
        engine::SceneManager::ClearRegistry();
        stepId = FtueManager::TutorialStep.Add([this](const std::string& s) { steps.push_back(s); });
        logId = engine::Log::Subscribe([this](const std::string& text, const std::string&, engine::LogKind kind) {
            if (kind == engine::LogKind::Error || kind == engine::LogKind::Exception) errors.push_back(text);
        });
    }
    ~TutorialTest() override {
        engine::Log::Unsubscribe(logId);
        BoardEvents::ClearAll();
        engine::SceneManager::ClearRegistry();
        feedback::HapticManager::ResetState();
        CV::Velk::SceneManagement::LevelManager::IsLevelPlaying = false;
        engine::Prefs::Use(nullptr);
        engine::LayerMask::ResetLayerNames();
        engine::Log::SetConsole(true);
    }

    void LoadTutorial() {
        auto content = Main::Scripts::Managers::LevelContent::Load("Tutorial1");
        ASSERT_TRUE(content.has_value());
        engine::SceneManager::Register("Tutorial", [this, c = *content](engine::Scene&) {
            LevelScene::EnsurePersistentServices();
            parts = LevelScene::Build(c);
            ftue = &FtueManager::CreateDefault();
        });
        engine::SceneManager::LoadScene("Tutorial");
        eng.RunFrames(20);
        ASSERT_TRUE(ftue);
    }
    RingHolder* TrayHolder(size_t slot) const {
        auto* s = parts.slots.at(slot).get();
        return s ? dynamic_cast<RingHolder*>(s->PlacedDragObj()) : nullptr;
    }
    Main::Scripts::Grid::FTile& Cell(int x, int y) const { return *parts.grid->GetFTile(x, y); }
    glm::vec4 CellColor(int x, int y) const { return parts.tileVisuals->GetVisual(&Cell(x, y))->Color(); }
    /// Drags a tray holder to a cell and waits until the board is at rest again.
    void Drag(size_t slot, int x, int y) {
        RingHolder* holder = TrayHolder(slot);
        ASSERT_NE(holder, nullptr);
        const glm::vec2 from =
            devices::PointerDriver::ScreenPointOf(holder->transform().position() + glm::vec3(0.f, 0.36f, 0.f));
        const glm::vec2 to = devices::PointerDriver::ScreenPointOf(Cell(x, y).WorldPos());
        pointer.Drag(from, to, 10);
        eng.RunFrames(120);
        eng.RunUntil([&] { return !parts.matchManager->IsMerging(); }, 1800);
        eng.RunFrames(60);
    }
    glm::vec2 HandAt() const { return glm::vec2(ftue->ftueHand->transform().position()); }

    devices::HeadlessDevice device;
    engine::Engine eng;
    engine::KeyValueStore store;
    devices::PointerDriver pointer{device, eng};
    LevelSceneParts parts;
    engine::Handle<FtueManager> ftue;
    std::vector<std::string> steps;
    std::vector<std::string> errors;
    int matchEnds = 0;
    engine::Subscription stepId;
    int logId = 0;
};

TEST_F(TutorialTest, OnlyTheFirstSlotMovesTheCornersRefuseAndTheCentreEndsIt) {
    LoadTutorial();
    EXPECT_EQ(ftue->state(), FtueManager::State::Guiding);
    EXPECT_EQ(steps, (std::vector<std::string>{"tutorial_started"}));
    std::vector<glm::ivec2> corners{{0, 2}, {0, 0}, {2, 0}, {2, 2}};
    EXPECT_EQ(ftue->blocked(), corners);
    for (glm::ivec2 c : corners) {
        EXPECT_FALSE(Cell(c.x, c.y).IsEmpty()) << "blocked by a bare occupant";
        EXPECT_EQ(Cell(c.x, c.y).PlacedRingHolder(), nullptr);
        EXPECT_EQ(CellColor(c.x, c.y), ftue->darkColor) << "dimmed";
    }

    // the second slot's holder cannot be picked up
    RingHolder* second = TrayHolder(1);
    Drag(1, 1, 2);
    EXPECT_EQ(TrayHolder(1), second) << "still in its slot";
    EXPECT_TRUE(Cell(1, 2).IsEmpty());

    // a drop on a corner goes back
    RingHolder* first = TrayHolder(0);
    Drag(0, 2, 2);
    EXPECT_EQ(TrayHolder(0), first);
    EXPECT_EQ(parts.dragInput->MoveCount, 0);

    // the centre ends it: corners free and normal, every filled slot pickable, the hand gone
    Drag(0, 1, 1);
    EXPECT_EQ(parts.dragInput->MoveCount, 1);
    EXPECT_EQ(ftue->state(), FtueManager::State::Done);
    EXPECT_EQ(steps, (std::vector<std::string>{"tutorial_started", "tutorial_completed"}));
    for (glm::ivec2 c : corners) {
        EXPECT_TRUE(Cell(c.x, c.y).IsEmpty());
        EXPECT_EQ(CellColor(c.x, c.y), parts.tileVisuals->GetVisual(&Cell(c.x, c.y))->NormalColor());
        EXPECT_NE(CellColor(c.x, c.y), ftue->darkColor);
    }
    EXPECT_TRUE(ftue->blocked().empty());
    EXPECT_FALSE(ftue->ftueHand->gameObject().activeSelf());
    EXPECT_FALSE(ftue->ftueArrow->activeSelf());
    for (size_t s = 1; s < parts.slots.size(); ++s)
        if (RingHolder* h = TrayHolder(s)) EXPECT_TRUE(h->Collider()->enabled()) << "slot " << s;

    // the merge started by that placement ran: the red run joined the centre's reds
    EXPECT_GT(matchEnds, 0);
    // and the corners take part in later placements
    Drag(1, 0, 0);
    EXPECT_EQ(parts.dragInput->MoveCount, 2);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

TEST_F(TutorialTest, TheHandLoopsFromTheSlotToTheArrowWithItsPauses) {
    LoadTutorial();
    auto* cam = engine::Camera::main();
    const glm::vec2 slot = glm::vec2(cam->WorldToScreenPoint(parts.slots[0]->Pos()));
    const glm::vec2 arrow = glm::vec2(cam->WorldToScreenPoint(ftue->ftueArrow->transform().position()));
    ASSERT_GT(glm::distance(slot, arrow), 100.f);
    // the loop began when the tray was filled, within the first frames; find its start
    std::vector<glm::vec2> path;
    for (int f = 0; f < 60 * 6; ++f) {
        eng.Frame();
        path.push_back(HandAt());
    }
    // it rests on the slot pressed, travels to the arrow, rests open, comes back: both ends reached
    bool reachedArrow = false, backAtSlot = false;
    for (glm::vec2 p : path) {
        if (glm::distance(p, arrow) < 1.f) reachedArrow = true;
        if (reachedArrow && glm::distance(p, slot) < 1.f) backAtSlot = true;
    }
    EXPECT_TRUE(reachedArrow);
    EXPECT_TRUE(backAtSlot);
    // a full loop: 0.5 s pause + 1 s move + 1 s pause + 1 s move = 3.5 s; the longest run of still
    // frames at the arrow is the 1 s pause
    int longest = 0, run = 0;
    for (size_t i = 1; i < path.size(); ++i) {
        run = glm::distance(path[i], arrow) < 1e-3f ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    EXPECT_NEAR(longest, 60, 2);
    EXPECT_EQ(ftue->ftueHandImage->sprite().empty(), false);
}

} // namespace
