// The first tutorial level as the game builds it (the level scene's part builders), played with the
// pointer on the headless device: only the first tray holder moves, the corners refuse a drop, the
// hand guides, a holder on the centre ends it and its merge plays; taps outside play ripple, the
// eleventh reusing the first; a camera rig over the scene blends, switches and shakes.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devices/headless/HeadlessDevice.h"
#include "devices/headless/PointerDriver.h"
#include "engine/Engine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/io/KeyValueStore.h"
#include "engine/scene/Scene.h"
#include "engine/schedule/Time.h"
#include "engine/ui/UI.h"
#include "engine/world/Camera.h"
#include "engine/world/CameraBrain.h"
#include "engine/world/Physics.h"
#include "engine/world/VirtualCamera.h"
#include "game/analytics/RemoteManager.h"
#include "game/board/BoardEvents.h"
#include "game/board/DragInput.h"
#include "game/board/DragSlot.h"
#include "game/board/FGrid.h"
#include "game/board/FTileVisual.h"
#include "game/board/FTileVisualManager.h"
#include "game/board/LevelContent.h"
#include "game/board/MatchManager.h"
#include "game/board/RingHolder.h"
#include "game/feedback/CameraManager.h"
#include "game/feedback/CameraShake.h"
#include "game/feedback/TapFeedback.h"
#include "game/level/LevelScene.h"
#include "game/progress/StoredKeys.h"
#include "game/progress/ViewSettings.h"
#include "game/sdk/SdkState.h"
#include "game/shell/LevelManager.h"
#include "game/shell/LevelOrder.h"
#include "game/tutorial/FtueManager.h"

namespace {

using CV::Velk::UI::TapFeedback::TapFeedback;
using CV::Velk::UI::TapFeedback::TapFeedbackController;
using Main::Scripts::Board::BoardEvents;
using Main::Scripts::Board::LevelScene;
using Main::Scripts::Board::LevelSceneParts;
using Main::Scripts::Ftue::FtueManager;
using Main::Scripts::RingHolders::RingHolder;
using Main::Scripts::Utilities::MatchColor;

class TutorialTest : public ::testing::Test {
protected:
    TutorialTest() : device(1.0 / 60.0, {540, 960}), eng(device), store(engine::KeyValueStore::InMemory()) {
        OrvoSDK::ResetSdkProcessState();
        engine::Log::SetConsole(false);
        engine::Prefs::Use(&store);
        engine::Random::InitState(7);
        shell::StoredKeys::SetGainInitialPrize(false);
        for (const auto& so : CV::Velk::RemoteManager::GameRemoteInfoSos())
            so->LoadRemoteValues();
        engine::SceneManager::ClearRegistry();
        matchEnd = BoardEvents::MatchEnd->Add([this] { ++matchEnds; });
        blast = BoardEvents::Blast->Add([this](glm::ivec2 cell, MatchColor color, int32_t rings) {
            blasts.push_back({cell, color, rings});
        });
        step = FtueManager::TutorialStep->Add([this](const std::string& s) { steps.push_back(s); });
        ripple = TapFeedbackController::RipplePlayed->Add([this](glm::vec2 at) { ripples.push_back(at); });
        logId = engine::Log::Subscribe([this](const std::string& text, const std::string&, engine::LogKind kind) {
            if (kind == engine::LogKind::Error || kind == engine::LogKind::Exception) errors.push_back(text);
            if (text.rfind("Analytics: skin unlock", 0) == 0) handedToBridge.push_back(text);
        });
    }
    ~TutorialTest() override {
        engine::Log::Unsubscribe(logId);
        engine::SceneManager::ClearRegistry();
        engine::Prefs::Use(nullptr);
        OrvoSDK::ResetSdkProcessState();
        engine::Log::SetConsole(true);
    }

    /// The first tutorial scene, built as the game registers it: the first tutorial level of the
    /// level list through the level scene's part builders.
    void LoadTutorialScene1() {
        auto list = shell::ShippedLevels();
        ASSERT_TRUE(list.has_value());
        ASSERT_FALSE(list->tutorialLevels.empty());
        auto content = Main::Scripts::Managers::LevelContent::Load(list->tutorialLevels.front());
        ASSERT_TRUE(content.has_value());
        const std::string scene = LevelScene::TutorialSceneName(1);
        engine::SceneManager::Register(scene, [this, c = *content](engine::Scene&) {
            LevelScene::EnsurePersistentServices();
            parts = LevelScene::Build(c);
        });
        engine::SceneManager::LoadScene(scene);
        eng.RunFrames(20);
        ASSERT_TRUE(parts.ftue) << "the tutorial part made the guide";
        ASSERT_TRUE(parts.tapFeedback) << "the ripple part made the controller";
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
    FtueManager& Ftue() const { return *parts.ftue; }
    glm::vec2 HandAt() const { return glm::vec2(Ftue().ftueHand->transform().position()); }

    struct Blast {
        glm::ivec2 cell;
        MatchColor color;
        int32_t rings;
    };

    devices::HeadlessDevice device;
    engine::Engine eng;
    engine::KeyValueStore store;
    devices::PointerDriver pointer{device, eng};
    LevelSceneParts parts;
    std::vector<std::string> steps, errors, handedToBridge;
    std::vector<Blast> blasts;
    std::vector<glm::vec2> ripples;
    int matchEnds = 0;
    engine::Subscription matchEnd, blast, step, ripple;
    int logId = 0;
};

TEST_F(TutorialTest, OnlyTheFirstSlotMovesTheCornersRefuseAndTheCentreEndsIt) {
    LoadTutorialScene1();
    EXPECT_EQ(Ftue().state(), FtueManager::State::Guiding);
    EXPECT_EQ(steps, (std::vector<std::string>{"tutorial_started"}));
    const std::vector<glm::ivec2> corners{{0, 2}, {0, 0}, {2, 0}, {2, 2}};
    EXPECT_EQ(Ftue().blocked(), corners);
    for (glm::ivec2 c : corners) {
        EXPECT_FALSE(Cell(c.x, c.y).IsEmpty()) << "blocked by a bare occupant";
        EXPECT_EQ(Cell(c.x, c.y).PlacedRingHolder(), nullptr);
        EXPECT_EQ(CellColor(c.x, c.y), Ftue().darkColor) << "dimmed";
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
    EXPECT_EQ(matchEnds, 0);

    // the centre ends it: corners free and normal, every filled slot pickable, the hand gone
    Drag(0, 1, 1);
    EXPECT_EQ(parts.dragInput->MoveCount, 1);
    EXPECT_EQ(Ftue().state(), FtueManager::State::Done);
    EXPECT_EQ(steps, (std::vector<std::string>{"tutorial_started", "tutorial_completed"}));
    EXPECT_EQ(handedToBridge, (std::vector<std::string>{"Analytics: skin unlock tutorial_started at 0 (not sent)",
                                                        "Analytics: skin unlock tutorial_completed at 0 (not sent)"}));
    for (glm::ivec2 c : corners) {
        EXPECT_TRUE(Cell(c.x, c.y).IsEmpty());
        EXPECT_EQ(CellColor(c.x, c.y), parts.tileVisuals->GetVisual(&Cell(c.x, c.y))->NormalColor());
    }
    EXPECT_TRUE(Ftue().blocked().empty());
    EXPECT_FALSE(Ftue().ftueHand->gameObject().activeSelf());
    EXPECT_FALSE(Ftue().ftueArrow->activeSelf());
    for (size_t s = 1; s < parts.slots.size(); ++s)
        if (RingHolder* h = TrayHolder(s)) EXPECT_TRUE(h->Collider()->enabled()) << "slot " << s;

    // the merge that placement started ran as in any level: the centre's three reds met the three
    // reds of its neighbour and the six blasted
    EXPECT_GT(matchEnds, 0);
    ASSERT_FALSE(blasts.empty());
    EXPECT_EQ(blasts.front().color, MatchColor::Red);
    EXPECT_EQ(blasts.front().rings, 6);
    // and the corners take part in later placements
    Drag(1, 0, 0);
    EXPECT_EQ(parts.dragInput->MoveCount, 2);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

// The guide says what to do in words: "Drag it here" by the target while guiding, "A cap closes
// this end" by the designer's capped holder, and once the first move is made, what makes rings
// blast, for a few seconds. The hand steps aside while a holder is carried, and draws under the
// panels.
TEST_F(TutorialTest, TheGuideSpeaksInWordsAndItsHandStepsAsideWhileAHolderIsCarried) {
    LoadTutorialScene1();
    auto shownText = [](const engine::Handle<engine::RectTransform>& caption) -> std::string {
        const engine::RectTransform* rect = caption.get();
        if (!rect || !rect->gameObject().activeInHierarchy()) return {};
        const auto* text = rect->gameObject().GetComponentInChildren<engine::Text>();
        return text ? text->text() : std::string();
    };
    EXPECT_EQ(shownText(Ftue().dragCaption), "Drag it here");
    EXPECT_EQ(shownText(Ftue().capCaption), "A cap closes this end") << "the designer's holder has a capped end";
    EXPECT_EQ(shownText(Ftue().blastCaption), "");
    const auto* canvas = Ftue().ftueHand->gameObject().GetComponentInParent<engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_LT(canvas->sortingOrder(), 10) << "under the in-game panel's top bar and result screens";

    // carrying the guided holder: the hand is invisible, and back once it is put down
    RingHolder* holder = TrayHolder(0);
    ASSERT_NE(holder, nullptr);
    const glm::vec2 from =
        devices::PointerDriver::ScreenPointOf(holder->transform().position() + glm::vec3(0.f, 0.36f, 0.f));
    pointer.Press(from);
    pointer.MoveTo(from + glm::vec2(0.f, 60.f), 4);
    EXPECT_TRUE(parts.dragInput->IsDragging());
    EXPECT_EQ(Ftue().ftueHandImage->color().w, 0.f) << "hidden while a holder is carried";
    pointer.MoveTo(from, 4);
    pointer.Release();
    eng.RunFrames(2);
    EXPECT_EQ(Ftue().ftueHandImage->color().w, 1.f);

    // the first move made: the last words show, then go
    pointer.Drag(from, devices::PointerDriver::ScreenPointOf(Cell(1, 1).WorldPos()), 10);
    ASSERT_TRUE(eng.RunUntil([&] { return Ftue().state() == FtueManager::State::Done; }, 60));
    eng.RunFrames(2);
    EXPECT_EQ(shownText(Ftue().dragCaption), "");
    EXPECT_EQ(shownText(Ftue().capCaption), "");
    EXPECT_EQ(shownText(Ftue().blastCaption), "Six of one colour blast!");
    eng.RunFrames(static_cast<int>(FtueManager::kBlastCaptionSeconds * 60.f));
    EXPECT_EQ(shownText(Ftue().blastCaption), "");
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

TEST_F(TutorialTest, TheHandLoopsFromTheSlotToTheArrowWithItsPauses) {
    LoadTutorialScene1();
    auto* cam = engine::Camera::main();
    const glm::vec2 slot = glm::vec2(cam->WorldToScreenPoint(parts.slots[0]->Pos()));
    const glm::vec2 arrow = glm::vec2(cam->WorldToScreenPoint(Ftue().ftueArrow->transform().position()));
    ASSERT_GT(glm::distance(slot, arrow), 100.f);
    std::vector<glm::vec2> path;
    std::vector<std::string> pictures;
    for (int f = 0; f < 60 * 6; ++f) {
        eng.Frame();
        path.push_back(HandAt());
        pictures.push_back(Ftue().ftueHandImage->sprite());
    }
    // it rests on the slot pressed, travels to the arrow, rests open, comes back: both ends reached
    bool reachedArrow = false, backAtSlot = false;
    for (glm::vec2 p : path) {
        if (glm::distance(p, arrow) < 1.f) reachedArrow = true;
        if (reachedArrow && glm::distance(p, slot) < 1.f) backAtSlot = true;
    }
    EXPECT_TRUE(reachedArrow);
    EXPECT_TRUE(backAtSlot);
    // the longest still run at the arrow is the 1 s pause (open hand), at the slot the 0.5 s one
    // (pressed hand)
    auto longestStill = [&](glm::vec2 at, const std::string& picture) {
        int longest = 0, run = 0;
        for (size_t i = 1; i < path.size(); ++i) {
            run = glm::distance(path[i], at) < 1e-3f && glm::distance(path[i - 1], at) < 1e-3f && pictures[i] == picture
                      ? run + 1
                      : 0;
            longest = std::max(longest, run);
        }
        return longest;
    };
    EXPECT_NEAR(longestStill(arrow, Ftue().ftueHandIdle), 60, 2);
    EXPECT_NEAR(longestStill(slot, Ftue().ftueHandClick), 30, 2);
    // each press on the slot shows a tap ripple at the fingertip, although the level is playing
    ASSERT_TRUE(CV::Velk::SceneManagement::LevelManager::IsLevelPlaying);
    ASSERT_GE(ripples.size(), 2u);
    EXPECT_LT(glm::distance(ripples.front(), slot), 1.f);
}

// With the settings panel's reduce-motion switch on (ViewSettings), the hand stands at one end or
// the other and never between, and the arrow does not nod.
TEST_F(TutorialTest, WithReducedMotionTheHandJumpsAndTheArrowStaysStill) {
    shell::ViewSettings::SetReduceMotion(true);
    LoadTutorialScene1();
    auto* cam = engine::Camera::main();
    const glm::vec2 slot = glm::vec2(cam->WorldToScreenPoint(parts.slots[0]->Pos()));
    const glm::vec2 arrow = glm::vec2(cam->WorldToScreenPoint(Ftue().ftueArrow->transform().position()));
    bool reachedArrow = false;
    int between = 0;
    float nod = 0.f;
    for (int f = 0; f < 60 * 6; ++f) {
        eng.Frame();
        const glm::vec2 at = HandAt();
        const bool atArrow = glm::distance(at, arrow) < 1.f;
        reachedArrow = reachedArrow || atArrow;
        between += !atArrow && glm::distance(at, slot) >= 1.f;
        engine::Transform* picture = Ftue().ftueArrow->transform().Find("Picture");
        ASSERT_NE(picture, nullptr);
        nod = std::max(nod, std::abs(engine::RectTransform::Of(picture->gameObject()).anchoredPosition().y));
    }
    EXPECT_TRUE(reachedArrow);
    EXPECT_EQ(between, 0);
    EXPECT_EQ(nod, 0.f);
}

TEST_F(TutorialTest, ElevenQuickTapsOutsidePlayReuseTheFirstRipple) {
    LoadTutorialScene1();
    Drag(0, 1, 1); // the guide is done: its hand presses no more
    ASSERT_EQ(Ftue().state(), FtueManager::State::Done);
    ripples.clear();

    // a tap during play shows nothing
    const glm::vec2 above{270.f, 900.f}; // over the progress bar's row, off the board
    pointer.Tap(above);
    EXPECT_TRUE(ripples.empty());

    // outside play (before the start tap, after the end) every press ripples
    CV::Velk::SceneManagement::LevelManager::IsLevelPlaying = false;
    const auto& made = parts.tapFeedback->particleList();
    ASSERT_EQ(made.size(), static_cast<size_t>(TapFeedbackController::kRippleCount));
    // the guide's presses used some ripples already: the first tap takes the one used longest ago
    TapFeedback& first = *parts.tapFeedback->particleQueue().front();
    for (int i = 0; i < 10; ++i)
        pointer.Tap(above + glm::vec2(0.f, -10.f * static_cast<float>(i)));
    ASSERT_EQ(ripples.size(), 10u);
    for (const auto& r : made)
        EXPECT_TRUE(r->isPlaying()) << "ten taps in 20 frames: all ten still run";
    EXPECT_EQ(glm::vec2(first.transform().position()), above);
    const float firstBefore = first.currentTime();
    EXPECT_GT(firstBefore, 0.2f);
    pointer.Tap({100.f, 500.f});
    ASSERT_EQ(ripples.size(), 11u);
    EXPECT_LT(first.currentTime(), 0.05f) << "the eleventh restarted the first ripple";
    EXPECT_TRUE(first.isPlaying());
    EXPECT_EQ(glm::vec2(first.transform().position()), glm::vec2(100.f, 500.f));
    EXPECT_EQ(parts.tapFeedback->particleQueue().back().get(), &first);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

TEST_F(TutorialTest, ACameraRigOverTheSceneBlendsSwitchesAndShakes) {
    using CV::Velk::CameraControl::CameraManager;
    using CV::Velk::Utilities::CameraShake;
    LoadTutorialScene1();
    // the level's camera driven by two virtual cameras: the level's own view and a closer one
    engine::Camera& cam = *parts.camera;
    const glm::vec3 home = cam.transform().position();
    auto& brain = cam.gameObject().AddComponent<engine::CameraBrain>();
    auto makeVirtual = [&](const std::string& name, glm::vec3 at) -> engine::VirtualCamera& {
        auto& go = engine::GameObject::Create(name);
        go.transform().SetPosition(at);
        go.transform().SetRotation(cam.transform().rotation());
        return go.AddComponent<engine::VirtualCamera>();
    };
    auto& level = makeVirtual("LevelView", home);
    auto& close = makeVirtual("CloseView", home + glm::vec3(0.f, -4.f, 0.f));
    auto& side = makeVirtual("SideView", home + glm::vec3(6.f, 0.f, 0.f));
    auto& noise = level.gameObject().AddComponent<engine::CameraNoise>();
    auto& shake = level.gameObject().AddComponent<CameraShake>();
    auto& managerGo = engine::GameObject::Create("CameraManager");
    managerGo.SetActive(false);
    auto& manager = managerGo.AddComponent<CameraManager>();
    manager.cameraBrain = &brain;
    manager.virtualCameras = {{"Level", &level}, {"Close", &close}, {"Side", &side}};
    managerGo.SetActive(true);
    eng.Frame();
    EXPECT_EQ(cam.transform().position(), home);

    // a switch blends over its time (1 s of 60 frames, linear)
    manager.AssignCamera("Close", 1.f, 0.f, engine::CameraBlendStyle::Linear);
    eng.RunFrames(2); // the delay of 0 ends in the next frame; the blend starts there
    ASSERT_TRUE(manager.IsBlending);
    eng.RunFrames(30);
    const float halfway = home.y - cam.transform().position().y;
    EXPECT_GT(halfway, 1.5f);
    EXPECT_LT(halfway, 2.5f);
    EXPECT_TRUE(brain.IsBlending());

    // a second switch stops the first where it is and blends on from there
    manager.AssignCamera("Side", 0.5f, 0.f, engine::CameraBlendStyle::Linear);
    eng.RunFrames(2);
    EXPECT_EQ(manager.currentCameraTag(), "Side");
    eng.RunFrames(40);
    EXPECT_FALSE(manager.IsBlending);
    EXPECT_NEAR(glm::distance(cam.transform().position(), side.transform().position()), 0.f, 1e-4f);
    EXPECT_EQ(close.priority, 0);
    EXPECT_EQ(side.priority, 1);

    // Shake(2, 1, false) holds the gain for a second, then the gains rest
    manager.AssignCamera("Level", 0.f);
    eng.RunFrames(3);
    shake.Shake(2.f, 1.f, false);
    for (int k = 1; k < 60; ++k) {
        eng.Frame();
        ASSERT_FLOAT_EQ(noise.amplitudeGain, 2.f) << "frame " << k;
    }
    eng.RunFrames(2);
    EXPECT_FLOAT_EQ(noise.amplitudeGain, 0.f);
    eng.Frame();
    EXPECT_FLOAT_EQ(noise.frequencyGain, 1.f);
    eng.RunFrames(2);
    EXPECT_EQ(cam.transform().position(), home) << "the shaken camera back exactly in place";
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

} // namespace
