// The power-ups' looks on a real level scene, driven through the pointer: the armed hammer dims the
// board's tiles and wobbles every holder it can hit, and all of it stands still again when the
// hammer is put away; a hit swings a hammer over the holder; the refresh sends the tray's holders
// out (out of reach of the pointer while they go) and brings the new ones up into their slots; the
// goal shows under an active power-up's banner.
#include <string>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/KeyValueStore.h"
#include "engine/Physics.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/UI.h"
#include "game/board/DragSlot.h"
#include "game/board/FGrid.h"
#include "game/board/FTile.h"
#include "game/board/FTileVisual.h"
#include "game/board/LevelProgressBar.h"
#include "game/board/FTileVisualManager.h"
#include "game/board/RingHolder.h"
#include "game/powerups/HammerUI.h"
#include "game/powerups/PowerUpFeedback.h"
#include "game/powerups/PowerUpPrefs.h"
#include "game/powerups/RefreshUI.h"
#include "game/shell/ViewSettings.h"
#include "tools/qa/Session.h"
#include "tools/qa/Snapshot.h"

namespace {

using Main::Scripts::QA::ReadBoard;
using Main::Scripts::QA::Session;
using Main::Scripts::QA::SessionOptions;
using Main::Scripts::RingHolders::RingHolder;
using Main::Scripts::UI::PowerUpUIs::PowerUpFeedback;
using Main::Scripts::UI::PowerUpUIs::PowerUpPrefs;
using Main::Scripts::UI::PowerUpUIs::PowerUpType;

// Each test builds a Level, which opens a QA session with a fixed seed, grants two hammers and two
// refreshes, loads the small board below and waits for its set-up. The test then taps UI elements
// by name or a point in the world, steps frames by hand, and compares the counters of the scene's
// PowerUpFeedback with the colours and transforms of the real objects. Frame counts decide what a
// check sees: a few frames catch a move halfway, dozens let it finish. The board's two preplaced
// holders are the numbers the tests lean on, such as two wobbling holders.
std::optional<Main::Scripts::Managers::LevelContent> Board() {
    return Main::Scripts::Managers::LevelContent::FromJson(nlohmann::json::parse(R"({
        "board": {"width": 3, "height": 2}, "levelColors": ["Red", "Blue", "Green"],
        "preplaced": [{"cell": [0, 0], "colors": ["Red", "Blue"]}, {"cell": [2, 1], "colors": ["Green"]}]})"),
                                                           "looks");
}

// The session owns the scene; feedback and the pointers the helpers return are only borrowed from
// it, and a holder's pointer dangles once play destroys that holder.
struct Level {
    Session session;
    PowerUpFeedback* feedback = nullptr;

    // The order matters: the unlocks, counts and motion setting are written before LoadLevel, so
    // the level can find them from its first frame. The motion setting is written even when false,
    // so a Level does not depend on what an earlier one left. The feedback is looked up last, when
    // the scene has been set up.
    explicit Level(bool reduceMotion = false) : session(Options()) {
        PowerUpPrefs::SetPowerUpUnlocked(PowerUpType::Hammer);
        PowerUpPrefs::SetPowerUpCount(PowerUpType::Hammer, 2);
        PowerUpPrefs::SetPowerUpUnlocked(PowerUpType::Refresh);
        PowerUpPrefs::SetPowerUpCount(PowerUpType::Refresh, 2);
        shell::ViewSettings::SetReduceMotion(reduceMotion);
        EXPECT_TRUE(session.LoadLevel("Looks", Board));
        session.engine().Frame();
        EXPECT_TRUE(session.WaitForSetUp());
        feedback = engine::FindObjectOfType<PowerUpFeedback>();
        EXPECT_NE(feedback, nullptr);
    }
    static SessionOptions Options() {
        SessionOptions o;
        o.seed = 5;
        return o;
    }
    void Frames(int n) { session.engine().RunFrames(n); }
    // Tiles whose handle no longer leads to an object are left out, so the result can be shorter
    // than the manager's list and holds no null.
    std::vector<Main::Scripts::Grid::FTileVisual*> Tiles() const {
        std::vector<Main::Scripts::Grid::FTileVisual*> out;
        for (const auto& h : session.parts().tileVisuals->fTileVisuals)
            if (auto* t = h.get()) out.push_back(t);
        return out;
    }
    // Null means either that there is no such cell or that the cell holds nothing.
    RingHolder* HolderOn(int x, int y) const {
        auto* cell = session.parts().grid->GetFTile(x, y);
        return cell ? cell->PlacedRingHolder() : nullptr;
    }
    // The slot must be an existing tray index (the tests use 0 to 2). Null covers an empty slot as
    // well as one holding something other than a RingHolder.
    RingHolder* TrayHolder(size_t slot) const {
        auto* s = session.parts().slots[slot].get();
        return s ? dynamic_cast<RingHolder*>(s->PlacedDragObj()) : nullptr;
    }
};

TEST(PowerUpLookTest, TheArmedHammerDimsTheBoardAndWobblesItsHoldersUntilPutAway) {
    Level level;
    RingHolder* a = level.HolderOn(0, 0);
    RingHolder* b = level.HolderOn(2, 1);
    ASSERT_TRUE(a && b);
    // Taken before the hammer is armed, because the check at the end asks for exactly this
    // rotation again.
    const glm::quat restA = a->transform().localRotation();
    const std::vector<Main::Scripts::Grid::FTileVisual*> tiles = level.Tiles();
    ASSERT_FALSE(tiles.empty());

    ASSERT_EQ(level.session.TapUI("HammerUI"), "");
    level.Frames(60); // the banner has slid in
    EXPECT_TRUE(level.feedback->HammerLookShown());
    EXPECT_EQ(level.feedback->Wobbling(), 2u);
    EXPECT_FALSE(level.session.Busy()) << "a wobble holds up no one waiting for the board to rest: "
                                       << level.session.BusyReason();
    for (auto* t : tiles) {
        // Brightness is compared as the sum of red, green and blue; alpha is left out, so fading a
        // tile would not pass as dimming it.
        const glm::vec4 now = t->Color(), normal = t->NormalColor();
        EXPECT_LT(now.x + now.y + now.z, normal.x + normal.y + normal.z) << "each tile is darker";
    }
    // the holders turn back and forth about the vertical, out of step with each other
    const glm::quat seen = a->transform().localRotation();
    level.Frames(7);
    // The dot product of two unit quaternions is the cosine of half the angle between them, so
    // 0.99 allows a turn of about 16 degrees in these 7 frames. The absolute value is needed
    // because a quaternion and its negative are the same rotation. The next check makes sure the
    // holder moved at all.
    EXPECT_GT(std::abs(glm::dot(seen, a->transform().localRotation())), 0.99f);
    EXPECT_NE(seen, a->transform().localRotation());

    ASSERT_EQ(level.session.TapUI("HammerCloseButton"), "");
    level.Frames(2);
    EXPECT_FALSE(level.feedback->HammerLookShown());
    EXPECT_EQ(level.feedback->Wobbling(), 0u);
    // Exact equality on purpose: the rest pose has to be put back, not merely approached, or small
    // errors could add up over repeated uses.
    EXPECT_EQ(a->transform().localRotation(), restA) << "back as it stood";
    for (auto* t : tiles) EXPECT_EQ(t->Color(), t->NormalColor());
}

TEST(PowerUpLookTest, AHitSwingsAHammerOverTheHolderAndTheBoardStopsWobbling) {
    Level level;
    ASSERT_EQ(level.session.TapUI("HammerUI"), "");
    level.Frames(20);
    level.session.TapWorld(ReadBoard(level.session.parts()).At(0, 0)->world);
    // Checked before another frame is run by the test, while the swing is still there to be
    // counted.
    EXPECT_EQ(level.feedback->Swings(), 1u);
    EXPECT_EQ(engine::FindObjectOfType<Main::Scripts::UI::PowerUpUIs::PowerUpFeedback>(), level.feedback);
    level.Frames(1);
    EXPECT_FALSE(level.feedback->HammerLookShown()) << "the hammer has acted";
    ASSERT_TRUE(level.session.Settle(10));
    EXPECT_EQ(level.feedback->Swings(), 0u) << "the swing has faded";
    EXPECT_TRUE(ReadBoard(level.session.parts()).At(0, 0)->Free());
}

TEST(PowerUpLookTest, TheRefreshSendsTheTrayOutAndBringsTheNewHoldersUpIntoTheirSlots) {
    Level level;
    RingHolder* old = level.TrayHolder(0);
    ASSERT_NE(old, nullptr);
    // The handle turns false when the object is destroyed, which is how its end is seen below. The
    // raw pointer is only compared as an address after the tap.
    engine::Handle<engine::GameObject> oldGo = old->gameObject().handle();
    std::vector<glm::vec3> slotPlaces;
    for (const auto& slot : level.session.parts().slots) slotPlaces.push_back(slot->transform().position());

    ASSERT_EQ(level.session.TapUI("RefreshUI"), "");
    // One holder leaves and one enters for each of the three slots, both counted straight after
    // the tap.
    EXPECT_EQ(level.feedback->Leaving(), 3u);
    EXPECT_EQ(level.feedback->Entering(), 3u);
    // the old holder is out of play at once and out of the pointer's reach while it goes
    ASSERT_TRUE(oldGo);
    for (auto* c : oldGo->GetComponentsInChildren<engine::Collider>(true)) EXPECT_FALSE(c->enabled());
    EXPECT_NE(level.TrayHolder(0), old);
    RingHolder* fresh = level.TrayHolder(2);
    ASSERT_NE(fresh, nullptr);
    level.Frames(4);
    // Four frames in, the holder must still be clearly away from its slot; a holder placed there
    // at once would fail here.
    EXPECT_GT(glm::length(fresh->transform().position() - slotPlaces[2]), 0.3f) << "still on its way up";

    level.Frames(40);
    EXPECT_FALSE(oldGo) << "gone once it has shrunk away";
    EXPECT_EQ(level.feedback->Leaving(), 0u);
    EXPECT_EQ(level.feedback->Entering(), 0u);
    for (size_t i = 0; i < slotPlaces.size(); ++i) {
        RingHolder* h = level.TrayHolder(i);
        ASSERT_NE(h, nullptr);
        // The slot positions were recorded before the tap, so this also catches a slot that moved
        // along with its holder.
        EXPECT_LT(glm::length(h->transform().position() - slotPlaces[i]), 1e-4f) << "slot " << i;
    }
}

TEST(PowerUpLookTest, WithReducedMotionTheHammerOnlyDimsAndTheTrayChangesAtOnce) {
    Level level(true);
    RingHolder* a = level.HolderOn(0, 0);
    const glm::quat rest = a->transform().localRotation();
    ASSERT_EQ(level.session.TapUI("HammerUI"), "");
    level.Frames(20);
    EXPECT_TRUE(level.feedback->HammerLookShown());
    EXPECT_EQ(level.feedback->Wobbling(), 0u);
    EXPECT_EQ(a->transform().localRotation(), rest);
    ASSERT_EQ(level.session.TapUI("HammerCloseButton"), "");
    level.Frames(40); // past the click filter
    ASSERT_EQ(level.session.TapUI("RefreshUI"), "");
    // At this same point after the tap the test with full motion counts three and three; zero
    // shows that no movement was started.
    EXPECT_EQ(level.feedback->Leaving(), 0u);
    EXPECT_EQ(level.feedback->Entering(), 0u);
    // Put back by hand, since Level has no destructor that would do it.
    shell::ViewSettings::SetReduceMotion(false);
}

TEST(PowerUpLookTest, TheGoalShowsUnderAnActivePowerUpsBanner) {
    Level level;
    ASSERT_EQ(level.session.TapUI("HammerUI"), "");
    level.Frames(60);
    engine::GameObject* banner = engine::FindObjectOfType<Main::Scripts::UI::PowerUpUIs::HammerUI>()->activeUI.get();
    ASSERT_NE(banner, nullptr);
    engine::Transform* goal = banner->transform().Find("Goal/Text");
    ASSERT_NE(goal, nullptr);
    EXPECT_TRUE(goal->gameObject().activeInHierarchy());
    const auto* text = goal->gameObject().GetComponent<engine::Text>();
    ASSERT_NE(text, nullptr);
    // Nothing has been merged yet, hence the 0. The target is read from the progress bar, so the
    // test holds for whatever goal the level gets, and the cast drops any fraction: 12.0 would
    // read as 12.
    EXPECT_EQ(text->text(), "0 / " + std::to_string(static_cast<int>(level.session.parts().progressBar->mergeAmountToBeat())));
}

} // namespace
