// A real content level built by the level scene and drawn by the desktop renderer offscreen, looked
// at the way a player would: tiles where the board is and the background through its holes, each
// ring's colour where its holder stands (holders the designer placed and one dragged there with the
// pointer), the tint under a carried holder, a blast's rings flying up into the progress bar and its
// fill, and the result overlay over the finished board whose click plays on.
//
// Set RINGBOARD_SHOTS_DIR to a folder to keep the pictures.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <type_traits>
#include <vector>

#include <unistd.h>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/base/Log.h"
#include "engine/io/DataDir.h"
#include "engine/io/KeyValueStore.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UI.h"
#include "engine/world/Camera.h"
#include "engine/world/Render.h"
#include "game/analytics/RemoteManager.h"
#include "game/board/BezierManager.h"
#include "game/board/BoardTemplates.h"
#include "game/board/DragInput.h"
#include "game/board/FGrid.h"
#include "game/board/FTileVisual.h"
#include "game/board/FTileVisualManager.h"
#include "game/board/Level.h"
#include "game/board/LevelContent.h"
#include "game/board/LevelProgressBar.h"
#include "game/board/Ring.h"
#include "game/board/RingHolder.h"
#include "game/board/RingHolderVisual.h"
#include "game/board/RingLook.h"
#include "game/level/LevelScene.h"
#include "game/level/ShellScenes.h"
#include "game/progress/StoredKeys.h"
#include "game/progress/ViewSettings.h"
#include "game/sdk/OrvoAndroidPlugin.h"
#include "game/sdk/bridge/OrvoController.h"
#include "game/shell/InGameUI.h"
#include "game/shell/ResultScreenFade.h"
#include "tools/qa/Snapshot.h"

#ifdef RINGBOARD_HAS_DESKTOP
#include "devices/desktop/DesktopDevice.h"
#include "e2e/support/Pictures.h"
#endif

namespace {

#ifdef RINGBOARD_HAS_DESKTOP

using devices::Picture;
using Main::Scripts::Board::ColorOf;
using Main::Scripts::Board::LevelScene;
using Main::Scripts::Board::LevelSceneParts;
using Main::Scripts::Managers::LevelContent;
using Main::Scripts::Managers::PreplacedHolder;
using Main::Scripts::Utilities::MatchColor;
using Main::Scripts::Utilities::RingHolderTipsType;
using Main::Scripts::RingHolders::RingHolder;
namespace QA = Main::Scripts::QA;

constexpr MatchColor R = MatchColor::Red, G = MatchColor::Green, B = MatchColor::Blue, O = MatchColor::Orange,
                     P = MatchColor::Pink, U = MatchColor::Purple;

// ---------------------------------------------------------------- looking at pixels

using picturetest::CountAround;
using picturetest::Exactly;
using picturetest::Luminance;
using picturetest::PixelAt;

/// A ring's or a tile's colour under the level's light: the colour's shares within 0.06, down to 0.3
/// of its brightness.
bool ShowsColour(const uint8_t* px, const glm::vec4& colour, float tolerance = 0.06f) {
    return picturetest::ShowsColour(px, colour, tolerance, 0.3f);
}

/// Pixels of a horizontal band of the screen (bottom-left origin) that pass a check.
int CountInBand(const Picture& pic, float fromY, float toY, const std::function<bool(const uint8_t*)>& pass) {
    int n = 0;
    for (int y = 0; y < pic.height; ++y) {
        const float screenY = static_cast<float>(pic.height - 1 - y);
        if (screenY < fromY || screenY > toY) continue;
        for (int x = 0; x < pic.width; ++x)
            if (pass(pic.At(x, y))) ++n;
    }
    return n;
}

// ---------------------------------------------------------------- fixture

class LevelScreenshotTest : public picturetest::PictureTest {
protected:
    void SetUp() override {
        OpenDevice();
        if (!device) return;
        engine::Log::SetConsole(false);
        std::error_code ec;
        dataDir = std::filesystem::temp_directory_path(ec) / ("ringboard-levelshot-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dataDir, ec);
        engine::DataDir::SetOverride(dataDir);
        engine::Prefs::Use(&store);
        engine::Prefs::SetInt(shell::StoredKeys::kGainInitialPrize, 0);
        // the power-ups are known already, so no "New power-up!" card stands over the board
        for (const char* key : {"HammerUnlocked", "RefreshUnlocked", "MoveSwapUnlocked"})
            engine::Prefs::SetInt(key, 1);
        engine::SceneManager::ClearRegistry();
        StartEngine();
        // The level parameters as the start-up leaves them without a backend: their defaults.
        for (const auto& so : CV::Velk::RemoteManager::GameRemoteInfoSos())
            if (so) so->LoadRemoteValues();
    }
    void TearDown() override {
        if (!device) return;
        PictureTest::TearDown();
        engine::SceneManager::ClearRegistry();
        engine::Prefs::Use(nullptr);
        engine::DataDir::SetOverride({});
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
        engine::Log::SetConsole(true);
    }

    /// Level2 of the content (a 5 × 5 board with four holes) with the test's own designer holders
    /// and tray colours, so every colour on screen is known.
    static LevelContent Level(std::vector<PreplacedHolder> preplaced, std::vector<std::vector<MatchColor>> tray) {
        std::optional<LevelContent> content = LevelContent::Load("Level2");
        EXPECT_TRUE(content.has_value());
        if (!content) return {};
        content->preplaced = std::move(preplaced);
        content->firstColorSets = std::move(tray);
        return *content;
    }

    /// Registers the level as a scene, loads it and runs frames until the tray is filled and the
    /// designer's holders stand on their cells.
    void Load(const LevelContent& content) {
        engine::SceneManager::Register("LevelShot",
                                       [this, content](engine::Scene&) { parts = LevelScene::Build(content); });
        LevelScene::EnsurePersistentServices();
        engine::SceneManager::LoadScene("LevelShot");
        ASSERT_NE(parts.camera.get(), nullptr);
        eng->RunUntil(
            [this] {
                const QA::BoardView board = QA::ReadBoard(parts);
                size_t held = 0;
                for (const auto& c : board.cells)
                    held += c.holder.has_value();
                return held == expectedOnBoard && std::all_of(board.tray.begin(), board.tray.end(),
                                                              [](const auto& h) { return h.has_value(); });
            },
            180);
        eng->RunFrames(20); // the placement bursts fade
    }

    glm::vec2 OnScreen(const glm::vec3& world) const { return glm::vec2(parts.camera->WorldToScreenPoint(world)); }

    const QA::CellView& CellAt(const QA::BoardView& board, int x, int y) {
        const QA::CellView* c = board.At(x, y);
        EXPECT_NE(c, nullptr) << x << "," << y;
        static const QA::CellView none;
        return c ? *c : none;
    }

    void Press(glm::vec2 p) {
        device->PointerDown(p);
        eng->Frame();
    }
    void MoveTo(glm::vec2 from, glm::vec2 to, int frames) {
        for (int i = 1; i <= frames; ++i) {
            device->PointerMove(glm::mix(from, to, static_cast<float>(i) / static_cast<float>(frames)));
            eng->Frame();
        }
    }
    void Release(glm::vec2 p) {
        device->PointerUp(p);
        eng->Frame();
    }
    /// Carries the holder waiting in a tray slot onto a cell with the pointer, as a player would.
    void DragTrayHolderTo(size_t slot, int x, int y) {
        const QA::BoardView board = QA::ReadBoard(parts);
        ASSERT_LT(slot, board.tray.size());
        ASSERT_TRUE(board.tray[slot].has_value());
        const glm::vec2 from = OnScreen(board.tray[slot]->pickPoint);
        const glm::vec2 to = OnScreen(CellAt(board, x, y).world);
        Press(from);
        MoveTo(from, to, 8);
        Release(to);
    }

    engine::KeyValueStore store = engine::KeyValueStore::InMemory();
    std::filesystem::path dataDir;
    LevelSceneParts parts;
    size_t expectedOnBoard = 0;
    picturetest::ErrorLog log;
    std::vector<std::string>& errors = log.errors;
};

// The board as a player sees it after a move: tiles on the free cells, the background through the
// holes, and every ring in its colour where its holder stands, not where the others stand.
TEST_F(LevelScreenshotTest, TilesHolesAndEveryRingColourWhereItsHolderStands) {
    // designer holders two cells apart, so nothing passes between them
    expectedOnBoard = 3;
    Load(Level({{{0, 4}, {R, G}, RingHolderTipsType::BothOpen},
                {{2, 4}, {B, O}, RingHolderTipsType::StartClosed},
                {{4, 4}, {P, U}, RingHolderTipsType::EndClosed}},
               {{R, B}, {G}, {O}}));
    DragTrayHolderTo(0, 2, 1);
    eng->RunFrames(60);
    Picture pic = Shoot("level-board");
    ASSERT_EQ(pic.width, 540);
    ASSERT_EQ(pic.height, 960);
    EXPECT_TRUE(errors.empty()) << errors.front();

    const QA::BoardView board = QA::ReadBoard(parts);
    ASSERT_TRUE(CellAt(board, 2, 1).holder.has_value()) << "the dragged holder did not land";
    // the background runs from its top colour down to its bottom colour
    const glm::vec4 top = parts.camera->backgroundColor, bottom = parts.camera->backgroundColorBottom;
    ASSERT_GT(bottom.w, 0.f) << "the level's background is a gradient";
    auto backgroundAt = [&](float screenY) {
        return glm::mix(bottom, top, screenY / static_cast<float>(pic.height - 1));
    };

    // not blank
    int drawn = 0;
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x)
            drawn += !Exactly(pic.At(x, y), backgroundAt(static_cast<float>(pic.height - 1 - y)), 2);
    EXPECT_GT(drawn, pic.width * pic.height / 10);

    // tiles at the free cells (those beside a holder may be covered by its rings), the background
    // through the holes
    const glm::vec4 tile = parts.tileVisuals->fTileVisuals.front()->NormalColor();
    int tilesSeen = 0, holesSeen = 0;
    for (const QA::CellView& c : board.cells) {
        const glm::vec2 p = OnScreen(c.world);
        if (!c.active) {
            EXPECT_TRUE(Exactly(PixelAt(pic, p), backgroundAt(p.y))) << "hole " << c.cell.x << "," << c.cell.y;
            ++holesSeen;
            continue;
        }
        const auto* left = board.At(c.cell.x - 1, c.cell.y);
        const auto* right = board.At(c.cell.x + 1, c.cell.y);
        if (!c.Free() || (left && left->holder) || (right && right->holder)) continue;
        EXPECT_GE(CountAround(pic, p, 4, [&](const uint8_t* px) { return ShowsColour(px, tile, 0.03f); }), 40)
            << "tile " << c.cell.x << "," << c.cell.y << " at " << p.x << "," << p.y;
        ++tilesSeen;
    }
    EXPECT_EQ(holesSeen, 4);
    EXPECT_GE(tilesSeen, 10);

    // every ring on the board shows its colour where it stands
    const std::vector<Ring*> rings = engine::FindObjectsOfType<Ring>();
    EXPECT_GE(rings.size(), 10u); // six of the designer's, two dragged, two in the tray
    for (const Ring* ring : rings) {
        const glm::vec2 p = OnScreen(ring->transform().position());
        const glm::vec4 colour = ColorOf(ring->Color);
        EXPECT_GE(CountAround(pic, p, 10, [&](const uint8_t* px) { return ShowsColour(px, colour); }), 15)
            << Main::Scripts::Utilities::ToString(ring->Color) << " ring at " << p.x << "," << p.y;
    }
    // and no colour shows at a holder on the board that has no ring of it
    for (const QA::CellView& c : board.cells) {
        if (!c.holder) continue;
        for (MatchColor colour : Main::Scripts::Utilities::kAllMatchColors) {
            if (std::find(c.holder->rings.begin(), c.holder->rings.end(), colour) != c.holder->rings.end())
                continue;
            EXPECT_LE(CountAround(pic, OnScreen(c.holder->pickPoint), 14,
                                  [&](const uint8_t* px) { return ShowsColour(px, ColorOf(colour)); }),
                      2)
                << Main::Scripts::Utilities::ToString(colour) << " at the holder on " << c.cell.x << "," << c.cell.y;
        }
    }
}

// While a holder is carried, the free cell under it lights up in the hover tint, and only that
// one; once it is put down the tint is gone.
TEST_F(LevelScreenshotTest, ACarriedHolderTintsTheCellUnderIt) {
    Load(Level({}, {{R, B}, {G}, {O}}));
    QA::BoardView board = QA::ReadBoard(parts);
    const glm::vec4 hover = parts.dragInput->hoverColor;
    auto tinted = [&](const uint8_t* px) { return ShowsColour(px, hover, 0.04f); };
    const glm::vec2 from = OnScreen(board.tray[0]->pickPoint);
    const glm::vec2 over = OnScreen(CellAt(board, 2, 2).world);
    const glm::vec2 elsewhere = OnScreen(CellAt(board, 0, 0).world);

    const Picture before = Shoot("level-before-drag");
    EXPECT_EQ(CountAround(before, over, 40, tinted), 0);
    Press(from);
    MoveTo(from, over, 8);
    eng->RunFrames(2);
    Picture carried = Shoot("level-mid-drag");
    EXPECT_NE(parts.dragInput->HoveringTileVisual(), nullptr);
    EXPECT_GE(CountAround(carried, over, 40, tinted), 60);
    EXPECT_EQ(CountAround(carried, elsewhere, 40, tinted), 0);

    Release(over);
    eng->RunFrames(30);
    // the tray's own colours may come close to the tint at their edges; the board has none of it
    auto wholePicture = [&](const Picture& pic) {
        int n = 0;
        for (int y = 0; y < pic.height; ++y)
            for (int x = 0; x < pic.width; ++x)
                n += tinted(pic.At(x, y));
        return n;
    };
    EXPECT_LE(wholePicture(Shoot("level-after-drop")), wholePicture(before) + 5);
}

// A crowded row: three neighbouring holders of six rings each, two with closed ends. Every ring
// stays inside its own cell (its drawn circle, not just its centre), and each closed end shows its
// stopper with a black padlock where the rod ends, inside the tile, in view of the game's camera.
TEST_F(LevelScreenshotTest, CrowdedHoldersKeepTheirRingsInsideTheirCellsAndClosedEndsShow) {
    expectedOnBoard = 3;
    // no two touching ends share a colour, so nothing moves
    Load(Level({{{1, 2}, {R, G, B, O, P, U}, RingHolderTipsType::StartClosed},
                {{2, 2}, {G, B, O, P, R, G}, RingHolderTipsType::BothOpen},
                {{3, 2}, {B, O, P, U, R, B}, RingHolderTipsType::BothClosed}},
               {{R, B, G, O, P}, {G}, {O}}));
    eng->RunFrames(60);
    Picture pic = Shoot("level-crowded");
    EXPECT_TRUE(errors.empty()) << errors.front();
    const QA::BoardView board = QA::ReadBoard(parts);
    const float half = parts.grid->size() * 0.47f; // a tile is 0.94 of a cell

    int checked = 0;
    for (const QA::CellView& c : board.cells) {
        if (!c.holder) continue;
        ASSERT_EQ(c.holder->rings.size(), 6u);
        for (const Ring* ring : engine::FindObjectsOfType<Ring>()) {
            const glm::vec3 at = ring->transform().position();
            if (std::abs(at.x - c.world.x) > 0.5f || std::abs(at.z - c.world.z) > 0.5f) continue;
            const auto* renderer = ring->GetComponent<engine::MeshRenderer>();
            const float outer = renderer->mesh.majorRadius + renderer->mesh.minorRadius;
            for (int k = 0; k < 16; ++k) {
                const float a = 6.2831853f * static_cast<float>(k) / 16.f;
                const glm::vec3 p = ring->transform().TransformPoint({outer * std::cos(a), outer * std::sin(a), 0.f});
                EXPECT_LT(std::abs(p.x - c.world.x), half)
                    << "a ring spills over the tile of " << c.cell.x << "," << c.cell.y;
                EXPECT_LT(std::abs(p.z - c.world.z), half);
            }
            ++checked;
        }
    }
    EXPECT_EQ(checked, 18);

    // the closed ends: the black padlock on the stopper's knob just outside the rod's ends, and
    // the knob stays inside its tile
    auto dark = [&](const uint8_t* px) { return Luminance(px) < 30.f; };
    const float end = Main::Scripts::RingHolders::BezierManager::DefaultCurve().GetPoint(0.f).x -
                      Main::Scripts::RingHolders::RingHolderVisual::kCapOutset;
    EXPECT_LT(std::abs(end) + Main::Scripts::Board::BoardLook{}.tipRadius, half) << "the stopper reaches past the tile";
    const float knobTop = Main::Scripts::RingHolders::BezierManager::DefaultCurve().GetPoint(0.f).y +
                          Main::Scripts::RingHolders::RingHolderVisual::kCapDrop + 0.3f;
    const glm::vec3 startOfLeft = CellAt(board, 1, 2).world + glm::vec3(end, knobTop, 0.f);
    const glm::vec3 endOfRight = CellAt(board, 3, 2).world + glm::vec3(-end, knobTop, 0.f);
    const glm::vec3 endOfLeft = CellAt(board, 1, 2).world + glm::vec3(-end, knobTop, 0.f); // open
    const int closedStart = CountAround(pic, OnScreen(startOfLeft), 8, dark);
    const int closedEnd = CountAround(pic, OnScreen(endOfRight), 8, dark);
    const int open = CountAround(pic, OnScreen(endOfLeft), 8, dark);
    // the padlock is about 11 x 9 pixels at this board's size
    EXPECT_GE(closedStart, 20) << "the closed start shows no padlock";
    EXPECT_GE(closedEnd, 20) << "the closed end shows no padlock";
    EXPECT_LT(open, std::min(closedStart, closedEnd) / 2) << "an open end looks closed";
}

// A carried holder over a free cell floats over that lit cell, lifted a little towards the top of
// the screen, with its shadow on the cell; the drop lands on the cell under the finger, the one lit.
TEST_F(LevelScreenshotTest, ACarriedHolderFloatsOverTheLitCellWithItsShadowOnIt) {
    Load(Level({}, {{R, B, G}, {G}, {O}}));
    QA::BoardView board = QA::ReadBoard(parts);
    const glm::vec2 from = OnScreen(board.tray[0]->pickPoint);
    const auto& cell = CellAt(board, 2, 2);
    const glm::vec2 over = OnScreen(cell.world);
    const Picture before = Shoot("level-before-carry");
    Press(from);
    MoveTo(from, over, 10);
    eng->RunFrames(20); // it has glided onto the lit cell
    Picture carried = Shoot("level-carried");

    RingHolder* holder = nullptr;
    for (RingHolder* h : engine::FindObjectsOfType<RingHolder>())
        if (h->GetComponent<Main::Scripts::RingHolders::RingHolderVisual>()->carried()) holder = h;
    ASSERT_NE(holder, nullptr);
    const glm::vec2 drawnAt = OnScreen(holder->transform().position());
    const float cellOnScreen = glm::distance(OnScreen(cell.world - glm::vec3(0.f, 0.f, 0.5f)),
                                             OnScreen(cell.world + glm::vec3(0.f, 0.f, 0.5f)));
    EXPECT_GT(drawnAt.y, over.y) << "lifted towards the top of the screen";
    EXPECT_LT(glm::distance(drawnAt, over), cellOnScreen * 0.5f) << "drawn within the lit cell";
    // the shadow darkens the tile under the finger
    EXPECT_LT(Luminance(PixelAt(carried, over)), Luminance(PixelAt(before, over)) - 30.f);
    // the rings are drawn where the holder floats, not under the finger
    EXPECT_GE(CountAround(carried, drawnAt, 30, [](const uint8_t* px) { return ShowsColour(px, ColorOf(R)); }), 20);

    Release(over);
    eng->RunFrames(30);
    board = QA::ReadBoard(parts);
    EXPECT_TRUE(CellAt(board, 2, 2).holder.has_value()) << "the drop is decided under the finger";
}

// Colour-blind mode: each ring takes its colour from the palette for colour-vision deficiency and
// carries its colour's symbol, white on a dark outline, on top.
TEST_F(LevelScreenshotTest, ColourBlindModeShowsEachColoursSymbolOnItsRings) {
    shell::ViewSettings::SetColorBlindMode(true);
    expectedOnBoard = 2;
    Load(Level({{{1, 2}, {R, G, B}, RingHolderTipsType::BothOpen}, {{3, 2}, {O, P, U}, RingHolderTipsType::EndClosed}},
               {{R, O}, {G, P}, {B, U}}));
    eng->RunFrames(30);
    Picture pic = Shoot("level-colour-blind");
    EXPECT_TRUE(errors.empty()) << errors.front();
    auto white = [](const uint8_t* px) { return px[0] > 225 && px[1] > 225 && px[2] > 225; };
    int rings = 0;
    for (const Ring* ring : engine::FindObjectsOfType<Ring>()) {
        const auto* look = ring->GetComponent<Main::Scripts::RingHolders::RingLook>();
        ASSERT_NE(look, nullptr);
        EXPECT_TRUE(look->colorBlind());
        EXPECT_EQ(ring->GetComponent<engine::MeshRenderer>()->color,
                  Main::Scripts::Board::ColorBlindColorOf(ring->Color));
        engine::Transform* symbol = ring->transform().Find("Symbol");
        ASSERT_NE(symbol, nullptr);
        if (!ring->transform().parent() || !symbol->gameObject().activeInHierarchy()) continue;
        EXPECT_GE(CountAround(pic, OnScreen(symbol->position()), 5, white), 6)
            << Main::Scripts::Utilities::ToString(ring->Color) << " ring shows no symbol";
        ++rings;
    }
    EXPECT_GE(rings, 12);
    // switched off, the rings go back to the usual palette at once
    shell::ViewSettings::SetColorBlindMode(false);
    for (const Ring* ring : engine::FindObjectsOfType<Ring>())
        EXPECT_EQ(ring->GetComponent<engine::MeshRenderer>()->color, ColorOf(ring->Color));
}

// Six reds meet: the holders blast, their rings fly up over the board into the progress bar (a
// streak of red where nothing red stands), the bar fills by the six, and the cells are free again.
TEST_F(LevelScreenshotTest, ABlastSendsItsRingsFlyingIntoTheBar) {
    expectedOnBoard = 1;
    LevelContent level = Level({{{0, 0}, {R, R, R, R, R}, RingHolderTipsType::BothOpen}}, {{R}, {G}, {B}});
    std::remove_reference_t<decltype(*level.levelData)> goal;
    goal.BlastAmountToBeat = 12; // six blasted: half the bar
    level.levelData = goal;
    Load(level);

    const QA::BoardView board = QA::ReadBoard(parts);
    float farEdge = 0.f; // the highest screen point of the board's cells
    for (const auto& c : board.cells)
        farEdge = std::max(farEdge, OnScreen(c.world + glm::vec3(0, 0, 0.5f)).y);
    const engine::Rect bar = parts.progressBar->GetComponent<engine::RectTransform>()->ScreenRect();
    ASSERT_GT(bar.min.y, farEdge + 40.f);
    auto red = [](const uint8_t* px) { return ShowsColour(px, ColorOf(R), 0.08f); };
    // nothing red between the board and the bar before the move
    EXPECT_EQ(CountInBand(Shoot("level-before-blast"), farEdge + 20.f, bar.min.y - 5.f, red), 0);

    DragTrayHolderTo(0, 1, 0);
    // The bar counts the six as the last of them sets off; it lands about half a second later.
    int mostInFlight = 0, framesSinceCounted = 0;
    for (int frame = 0; frame < 300 && framesSinceCounted < 60; ++frame) {
        eng->Frame();
        if (parts.progressBar->CurrentMergeAmount() >= 6.f) ++framesSinceCounted;
        Picture pic;
        ASSERT_TRUE(device->ReadPicture(pic));
        const int inFlight = CountInBand(pic, farEdge + 20.f, bar.min.y - 5.f, red);
        if (inFlight > mostInFlight) {
            mostInFlight = inFlight;
            if (std::getenv("RINGBOARD_SHOTS_DIR")) Shoot("level-blast-in-flight");
        }
    }
    EXPECT_GE(mostInFlight, 30) << "no ring was seen flying to the bar";
    EXPECT_EQ(parts.progressBar->CurrentMergeAmount(), 6.f);
    eng->RunFrames(30); // the fill tween and the punch end
    Picture after = Shoot("level-after-blast");

    const glm::vec4 fill = parts.progressBar->fillImage->color();
    const float midY = bar.center().y;
    // well past the counter at the bar's left end, and well short of the goal at its right
    EXPECT_TRUE(Exactly(PixelAt(after, {bar.min.x + bar.width() * 0.3f, midY}), fill));
    EXPECT_FALSE(Exactly(PixelAt(after, {bar.min.x + bar.width() * 0.7f, midY}), fill, 20));
    // both holders are gone: their cells show tiles again
    const glm::vec4 tile = parts.tileVisuals->fTileVisuals.front()->NormalColor();
    for (int x : {0, 1}) {
        const glm::vec2 p = OnScreen(CellAt(QA::ReadBoard(parts), x, 0).world);
        EXPECT_GE(CountAround(after, p, 4, [&](const uint8_t* px) { return ShowsColour(px, tile, 0.03f); }), 40)
            << "cell " << x << ",0";
    }
}

// The SDK's consent dialog looks like the game's own cards: the game's dim over the level, a card
// of the game's card colour with rounded corners, the game's green on its OK button.
TEST_F(LevelScreenshotTest, TheConsentDialogLooksLikeTheGamesCards) {
    Load(Level({}, {{R, B}, {G}, {O}}));
    OrvoSDK::OrvoAndroidPlugin::orvoController() =
        OrvoSDK::OrvoController::create(engine::Handle<engine::GameObject>());
    OrvoSDK::OrvoAndroidPlugin::ShowConsentPopUp("Your privacy", "We use data to make the game better.",
                                                 "Terms of use", "Privacy policy", "OK");
    eng->RunFrames(2);
    Picture pic = Shoot("consent-dialog");
    engine::Transform* card = nullptr;
    for (auto* canvas : engine::FindObjectsOfType<engine::Canvas>())
        if (canvas->gameObject().name() == "ConsentDialog") card = canvas->transform().Find("Card");
    ASSERT_NE(card, nullptr);
    const engine::Rect r = card->gameObject().GetComponent<engine::RectTransform>()->ScreenRect();
    const shell::ShellLook look;
    EXPECT_TRUE(Exactly(PixelAt(pic, r.center() + glm::vec2(0.f, -15.f)), look.card, 4)) << "the game's card colour";
    EXPECT_FALSE(Exactly(PixelAt(pic, r.min + glm::vec2(2.f, 2.f)), look.card, 20)) << "a rounded corner";
    engine::Transform* ok = card->Find("OkButton");
    ASSERT_NE(ok, nullptr);
    const glm::vec2 okAt =
        ok->gameObject().GetComponent<engine::RectTransform>()->ScreenRect().center() + glm::vec2(100.f, 0.f);
    EXPECT_TRUE(Exactly(PixelAt(pic, okAt), look.green, 6)) << "the game's green";
}

// The level's end: the result screen dims the board and shows its card; the card's button loads
// the next level's scene after a win and the same level's after a loss, through the real scene list.
TEST_F(LevelScreenshotTest, TheResultScreenCoversTheEndAndItsButtonPlaysOn) {
    struct Case {
        const char* name;
        bool win;
        const char* screen;
        const char* button;
        const char* nextScene;
    } cases[] = {{"won", true, "FullscreenSuccess", "ContinueButton", "TutorialScene2"},
                 {"lost", false, "FullscreenFail", "RetryButton", "TutorialScene1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Prefs::SetInt(shell::StoredKeys::kCurrentLevel, 1);
        engine::SceneManager::ClearRegistry();
        ASSERT_TRUE(shell::ShellScenes::Register());
        shell::ShellScenes::StandInForStartUp();
        Load(Level({}, {{R, B}, {G}, {O}}));
        ASSERT_NE(parts.inGameUI.get(), nullptr);
        // a corner cell of the far row, beside the card
        const glm::vec2 tileAt = OnScreen(CellAt(QA::ReadBoard(parts), 0, 4).world);
        const float before = Luminance(PixelAt(Shoot(std::string("level-before-") + c.name), tileAt));

        if (c.win)
            parts.level->SuccessLevel();
        else
            parts.level->FailLevel();
        engine::Transform* screen = parts.inGameUI->transform().Find(c.screen);
        ASSERT_NE(screen, nullptr);
        auto* fade = screen->gameObject().GetComponent<shell::ResultScreenFade>();
        ASSERT_NE(fade, nullptr);
        EXPECT_TRUE(eng->RunUntil([&] { return fade->shown(); }, 120));
        eng->RunFrames(1);
        Picture shown = Shoot(std::string("level-result-") + c.name);
        EXPECT_LT(Luminance(PixelAt(shown, tileAt)), 0.5f * before) << "the board is not dimmed";
        engine::Transform* card = screen->Find("Card");
        ASSERT_NE(card, nullptr);
        const engine::Rect cardRect = card->gameObject().GetComponent<engine::RectTransform>()->ScreenRect();
        EXPECT_GE(CountAround(shown, cardRect.center() + glm::vec2(150.f, 0.f), 10,
                              [&](const uint8_t* px) { return Exactly(px, shell::ShellLook{}.card, 6); }),
                  300)
            << "the card is not shown";

        // the card's button plays on
        engine::Transform* button = card->Find(c.button);
        ASSERT_NE(button, nullptr);
        const glm::vec2 at = button->gameObject().GetComponent<engine::RectTransform>()->ScreenRect().center();
        Press(at);
        Release(at);
        eng->RunFrames(3);
        ASSERT_NE(engine::SceneManager::GetActiveScene(), nullptr);
        EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), c.nextScene);
        EXPECT_NE(engine::FindObjectOfType<Main::Scripts::Grid::FGrid>(), nullptr);
        parts = {};
    }
}

#else

TEST(LevelScreenshotTest, NeedsTheDesktopDevice) { GTEST_SKIP() << "built without the desktop device"; }

#endif

} // namespace
