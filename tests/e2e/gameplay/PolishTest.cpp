// What a player reads and sees around the rules, played through scenarios: the "New power-up!"
// card and the locked power-up's words, the success card's words, the map opened on the current
// level with its path and ticks, the tray at one height and one size on every board, one
// colour-blind symbol per run, the glow of a run one ring short of a blast, hammer mode's dim, the
// first start's colour-blind offer, and reduced motion keeping the coins still.
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "e2e/support/ScenarioReading.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UI.h"
#include "engine/world/Camera.h"
#include "game/board/DragInput.h"
#include "game/board/DragSlot.h"
#include "game/board/FTileVisual.h"
#include "game/board/FTileVisualManager.h"
#include "game/board/Ring.h"
#include "game/board/RingHolder.h"
#include "game/board/RingHolderVisual.h"
#include "game/board/RingLook.h"
#include "game/powerups/NewPowerUpCard.h"
#include "game/powerups/PowerUpLooks.h"
#include "game/shell/ColorBlindOffer.h"
#include "game/shell/GameSettings.h"
#include "game/shell/LevelUI.h"
#include "game/shell/MoneyIconGroup.h"
#include "tools/qa/ScenarioRunner.h"

namespace {

using Main::Scripts::QA::ScenarioOptions;
using Main::Scripts::QA::ScenarioResult;
using Main::Scripts::QA::ScenarioRunner;
using Main::Scripts::RingHolders::RingHolder;
using Main::Scripts::UI::PowerUpUIs::NewPowerUpCard;
using Main::Scripts::UI::PowerUpUIs::PowerUpType;
using json = nlohmann::ordered_json;
using namespace scenariotest;

// Parses the scenario, runs it and hands back the result, so a test can read its snapshots. What a
// snapshot does not carry is read from live objects in `after`, which the runner gets as
// afterSteps. The checks are EXPECT, not ASSERT, because ASSERT cannot be used in a function that
// returns a value; a run that failed therefore still returns to the test.
ScenarioResult Play(const std::string& text, std::function<void()> after = {}) {
    ScenarioOptions options;
    options.afterSteps = std::move(after);
    ScenarioResult r = ScenarioRunner::Run(nlohmann::json::parse(text), options);
    EXPECT_TRUE(r.ran) << r.Text();
    // Both kinds of error count: events of type error, and log events at error level. Only the one
    // exact log text is let through, so a changed wording of it fails the tests that boot.
    for (const auto& e : r.document["events"])
        // a boot without an application id says so once; nothing else is an error
        EXPECT_TRUE(e["type"] != "error" &&
                    !(e["type"] == "log" && e["level"] == "error" && e["text"] != "(Orvo) APP ID empty"))
            << e.dump();
    return r;
}

// Looks for the exact text at any path of the UI. Entries without a text read as an empty string,
// so they never match a real sentence.
bool AnyTextIs(const json& snapshot, const std::string& text) {
    for (const auto& e : snapshot["ui"])
        if (e.value("text", std::string()) == text) return true;
    return false;
}

TEST(PolishTest, AnUnlockedPowerUpIsIntroducedByACardThatGoesByItself) {
    // Nothing is tapped between the snapshots at 1 and 8 seconds, so the card has to leave by
    // itself. Level 3 is where the hammer unlocks, and HammerUnlocked is left out so that the
    // unlock happens in this run.
    const ScenarioResult r = Play(R"({"level": "Level1", "prefs": {"GainInitialPrize": 0, "CurrentLevel": 3},
        "steps": [{"wait": 1.0}, {"snapshot": "shown"}, {"wait": 7.0}, {"snapshot": "gone"}]})");
    const json& shown = Snapshot(r, "shown");
    EXPECT_EQ(TextOf(shown, "NewPowerUpCard/Panel/Ribbon/Label"), "New power-up!");
    EXPECT_EQ(TextOf(shown, "NewPowerUpCard/Panel/Name"), "Hammer");
    EXPECT_EQ(TextOf(shown, "NewPowerUpCard/Panel/WhatItDoes"), NewPowerUpCard::WhatItDoes(PowerUpType::Hammer));
    EXPECT_EQ(TextOf(shown, "NewPowerUpCard/Panel/Free"), "Your first one is free.");
    EXPECT_EQ(shown["prefs"]["HammerCount"], 1) << "the free use is the unlock's own";
    EXPECT_EQ(TextOf(Snapshot(r, "gone"), "NewPowerUpCard/Panel/Name"), "");

    // a power-up known before shows no card, and GOT IT closes one at once
    const ScenarioResult known = Play(R"({"level": "Level1", "prefs": {"GainInitialPrize": 0, "CurrentLevel": 3,
        "HammerUnlocked": 1}, "steps": [{"wait": 1.0}, {"snapshot": "known"}]})");
    EXPECT_EQ(TextOf(Snapshot(known, "known"), "NewPowerUpCard/Panel/Name"), "");
    // The snapshot comes 2 frames after the tap at 0.5 s. The first run still shows the card at 1
    // s, so here only the tap can have closed it.
    const ScenarioResult closed = Play(R"({"level": "Level1", "prefs": {"GainInitialPrize": 0, "CurrentLevel": 3},
        "steps": [{"wait": 0.5}, {"tapUI": "GotItButton"}, {"frames": 2}, {"snapshot": "closed"}]})");
    EXPECT_EQ(TextOf(Snapshot(closed, "closed"), "NewPowerUpCard/Panel/Name"), "");
}

// The level files are read once for the answers; other level lists give their own.
TEST(PolishTest, TheUnlockLevelFollowsTheLevelListsItIsAskedOf) {
    using CV::Velk::GameSettings;
    using CV::Velk::SceneManagement::SceneLoadSettingsSO;
    // The selected level lists are shared state outside this test, so they are kept here and put
    // back below. The checks in between are EXPECT, which go on after a failure and so still reach
    // the restore.
    const auto shipped = GameSettings::SelectedSceneLoadSettings();
    ASSERT_TRUE(shipped);
    EXPECT_EQ(NewPowerUpCard::UnlockLevel(PowerUpType::MoveSwap), 5);
    // Without tutorials the numbers start at the first game level: Level3, which brings the
    // move-swap, becomes 1 and Level1, which brings the hammer, becomes 2.
    GameSettings::SetSelectedSceneLoadSettings(std::make_shared<SceneLoadSettingsSO>(SceneLoadSettingsSO::FromJson(
        {{"tutorialLevels", nlohmann::json::array()}, {"gameLevels", {"Level3", "Level1"}}})));
    EXPECT_EQ(NewPowerUpCard::UnlockLevel(PowerUpType::MoveSwap), 1);
    EXPECT_EQ(NewPowerUpCard::UnlockLevel(PowerUpType::Hammer), 2);
    // Level2 brings the refresh and is not in this list, so there is no number to give.
    EXPECT_EQ(NewPowerUpCard::UnlockLevel(PowerUpType::Refresh), std::nullopt);
    GameSettings::SetSelectedSceneLoadSettings(shipped);
    // The first answer comes back with the first lists, so an answer kept from the short list
    // would show up here.
    EXPECT_EQ(NewPowerUpCard::UnlockLevel(PowerUpType::MoveSwap), 5);
    EXPECT_EQ(NewPowerUpCard::UnlockLevel(PowerUpType::Refresh), 4);
}

TEST(PolishTest, ATapOnALockedPowerUpSaysAtWhichLevelItUnlocks) {
    // Tutorial1, Tutorial2, then Level1 (the hammer), Level2 (the refresh), Level3 (the move-swap)
    EXPECT_EQ(NewPowerUpCard::UnlockLevel(PowerUpType::Hammer), 3);
    // The tutorials count too: two of them, then Level2 as the second game level, gives 4.
    EXPECT_EQ(NewPowerUpCard::UnlockLevel(PowerUpType::Refresh), 4);
    EXPECT_EQ(NewPowerUpCard::UnlockLevel(PowerUpType::MoveSwap), 5);
    // HammerUnlocked is set because level 3 would otherwise open the hammer's card, as the first
    // test shows. The move-swap stays locked, and its button is the one tapped.
    const ScenarioResult r = Play(R"({"level": "Level1", "prefs": {"GainInitialPrize": 0, "CurrentLevel": 3,
        "HammerUnlocked": 1}, "steps": [{"wait": 0.5}, {"tapUI": "MoveSwapUI"}, {"wait": 0.3}, {"snapshot": "told"}]})");
    EXPECT_TRUE(AnyTextIs(Snapshot(r, "told"), "Unlocks at level 5"));
}

TEST(PolishTest, TheSuccessCardNamesTheLevelAndWhatWasDone) {
    // The seed fixes the tray, on which the ring count in the card's line depends. Each drag waits
    // for the board to settle: the second holder goes to the same cell as the first, and an
    // occupied cell would send it back. The last wait gives the prize time to count up.
    const ScenarioResult r = Play(R"({"seed": 1, "prefs": {"GainInitialPrize": 0, "CurrentLevel": 1},
        "level": "Tutorial1", "steps": [
        {"drag": {"slot": 0, "to": [1, 1]}}, {"settle": true}, {"drag": {"slot": 1, "to": [1, 1]}}, {"settle": true},
        {"drag": {"slot": 2, "to": [2, 0]}}, {"settle": true}, {"wait": 3}, {"snapshot": "won"}]})");
    const json& won = Snapshot(r, "won");
    EXPECT_EQ(TextOf(won, "FullscreenSuccess/Card/Title"), "Level 1 complete!");
    EXPECT_EQ(TextOf(won, "FullscreenSuccess/Card/Line"), "All 12 rings blasted!");
    EXPECT_EQ(TextOf(won, "FullscreenSuccess/Card/Prize/Amount"), "+100") << "counted up by now";
}

TEST(PolishTest, TheMapOpensOnTheCurrentLevelWithAPathAndTicks) {
    // The counters start at values that a good run does not leave. An ASSERT inside the lambda
    // below leaves only the lambda, so the expectations after Play still run and fail on the
    // untouched counts.
    float scrolled = -1.f, wanted = 0.f;
    int ticked = 0, goldDots = 0, greyDots = 0;
    Play(R"({"seed": 1, "prefs": {"GainInitialPrize": 0, "CurrentLevel": 14, "ReachedLevel": 14}, "level": "Level2",
        "steps": [{"tapUI": "SettingsButton"}, {"tapUI": "LevelMapButton"}, {"waitScene": "LevelSelectScene"},
        {"wait": 1.0}]})",
         [&] {
             using CV::Velk::UI::LevelScene::LevelUIController;
             const auto* map = engine::FindObjectOfType<LevelUIController>();
             ASSERT_NE(map, nullptr);
             const auto* content = map->content.get();
             ASSERT_NE(content, nullptr);
             scrolled = content->anchoredPosition().y;
             const auto* view = content->transform().parent()->gameObject().GetComponent<engine::RectTransform>();
             // Entry 14 has 13 whole spacings above it, so its middle lies 13.5 spacings down;
             // taking off half the view's height puts it in the centre. With a spacing of 100 and
             // a view 600 high that would be 1350 - 300 = 1050.
             wanted = map->spacing * 13.5f - view->rect().height() * 0.5f;
             // Twenty entries reach past the current level on purpose, so that both colours of the
             // path and entries without a tick are counted. An id without an entry is skipped and
             // shows up as a count too low.
             for (int id = 1; id <= 20; ++id) {
                 engine::Transform* entry = content->transform().Find("Level " + std::to_string(id));
                 if (!entry) continue;
                 // A tick needs both an active success panel and a Check inside it; the two
                 // conditions together add 1 or 0.
                 if (engine::Transform* won = entry->Find("StatusHolder")->Find("SuccessPanel"))
                     ticked += won->gameObject().activeSelf() && won->Find("Check") != nullptr;
                 // The first dot stands for the whole stretch to the next level. Whatever is not
                 // exactly the map's won colour counts as grey.
                 if (engine::Transform* path = entry->Find("PathToNext"))
                     if (const auto* dot = path->GetChild(0)->gameObject().GetComponent<engine::Image>())
                         (dot->color() == map->pathWonColor ? goldDots : greyDots) += 1;
             }
         });
    EXPECT_NEAR(scrolled, wanted, 1.f) << "level 14 in the middle of the view";
    EXPECT_EQ(ticked, 13) << "levels 1 to 13 are won and ticked";
    EXPECT_EQ(goldDots, 13) << "the path is gold up to the current level";
    // Levels 14 to 20 make seven stretches not yet won; with the 13 gold ones that accounts for
    // all twenty entries.
    EXPECT_EQ(greyDots, 7);
}

TEST(PolishTest, TheTrayStandsAtOneHeightAndOneSizeOnEveryBoard) {
    struct Tray {
        float rowY = 0.f, plateShare = 0.f;
    };
    // Plays one level and measures its first tray slot as the main camera shows it. All three
    // power-ups are set as unlocked so that no introduction card comes up. If an ASSERT in the
    // inner lambda fails, the zeros of Tray remain and the share check fails as well.
    auto measure = [](const std::string& level) {
        Tray t;
        Play(R"({"level": ")" + level + R"(", "prefs": {"GainInitialPrize": 0, "HammerUnlocked": 1, "RefreshUnlocked": 1,
            "MoveSwapUnlocked": 1}, "steps": [{"wait": 1.5}]})",
             [&t] {
                 const auto* drag = engine::FindObjectOfType<Main::Scripts::Input::DragInput>();
                 engine::Camera* cam = engine::Camera::main();
                 ASSERT_TRUE(drag && cam);
                 const auto* slot = drag->DragSlots().front().get();
                 // The slot hands out a general drag object, so the cast also checks that a ring
                 // holder is waiting there; an empty slot stops the measuring.
                 auto* holder = dynamic_cast<RingHolder*>(slot->PlacedDragObj());
                 ASSERT_NE(holder, nullptr);
                 t.rowY = cam->WorldToViewportPoint(slot->Pos()).y;
                 // Half the plate's width in world units, at the scale the holder is drawn: at a
                 // scale of 0.5 it would be 0.43 * 0.5 = 0.215 to each side of the slot.
                 const float half = 0.43f * holder->transform().localScale().x; // the plate is 0.86 of a cell
                 const glm::vec3 a = cam->WorldToViewportPoint(slot->Pos() - glm::vec3(half, 0.f, 0.f));
                 const glm::vec3 b = cam->WorldToViewportPoint(slot->Pos() + glm::vec3(half, 0.f, 0.f));
                 // Viewport coordinates run from 0 to 1 across the screen, so the difference is
                 // directly the share of the screen's width, whatever the resolution or the
                 // camera's distance.
                 t.plateShare = b.x - a.x;
             });
        return t;
    };
    const Tray small = measure("Tutorial1"); // 3 x 3
    const Tray wide = measure("Level12");    // 7 x 7
    const Tray rooms = measure("Level10");   // 7 x 4
    // The small board is the measure for the row's height, so its own height check holds
    // trivially; its plate share is still a real check.
    for (const Tray& t : {small, wide, rooms}) {
        EXPECT_NEAR(t.rowY, small.rowY, 0.002f) << "the tray's row at one height of the screen";
        EXPECT_NEAR(t.plateShare, 0.2f, 0.01f) << "a tray holder a fifth of the screen wide";
    }
}

TEST(PolishTest, ColourBlindSymbolsShowOncePerRunAndARunShortOfABlastGlows) {
    // -1 means the lambda never ran; it sets both to 0 before counting, so a true count of none
    // can be told apart.
    int symbols = -1, glows = -1;
    Play(R"({"level": "Level4", "prefs": {"GainInitialPrize": 0, "ColorBlindMode": 1, "HammerUnlocked": 1,
        "RefreshUnlocked": 1, "MoveSwapUnlocked": 1},
        "steps": [{"tray": [{"colors": ["Red", "Red", "Red", "Red", "Red", "Blue", "Blue"]}, null, null]},
        {"drag": {"slot": 0, "to": [0, 0]}}, {"settle": true}]})",
         [&] {
             symbols = 0;
             glows = 0;
             for (RingHolder* h : engine::FindObjectsOfType<RingHolder>()) {
                 // Only holders on the board count; one waiting in the tray would add symbols of
                 // its own.
                 if (!h->IsPlaced()) continue;
                 for (const auto& ring : h->Rings)
                     if (const auto* look = ring->GetComponent<Main::Scripts::RingHolders::RingLook>())
                         symbols += look->symbolShown();
                 const auto* visual = h->GetComponent<Main::Scripts::RingHolders::RingHolderVisual>();
                 // Both ends are asked and the answers added as 0 or 1, so a glow at the wrong end
                 // in addition to the right one would give 2.
                 glows += visual->nearBlastGlow(true) + visual->nearBlastGlow(false);
             }
         });
    EXPECT_EQ(symbols, 2) << "one for the run of reds, one for the run of blues";
    // The two blues at the other end are four short of six and must stay dark.
    EXPECT_EQ(glows, 1) << "five reds at the open start: one short of six";
}

TEST(PolishTest, HammerModeDimsTheBoardAndBringsItBack) {
    float dimmed = -1.f, tileShare = -1.f;
    // HammerCount is 1 so that the tap starts hammer mode; with none left it would be a purchase.
    // The second of waiting lets the dimming run to its end.
    Play(R"({"level": "Level4", "prefs": {"GainInitialPrize": 0, "HammerUnlocked": 1, "HammerCount": 1,
        "RefreshUnlocked": 1, "MoveSwapUnlocked": 1}, "steps": [{"tapUI": "HammerUI"}, {"wait": 1.0}]})",
         [&] {
             const auto* looks = engine::FindObjectOfType<Main::Scripts::UI::PowerUpUIs::PowerUpLooks>();
             ASSERT_NE(looks, nullptr);
             dimmed = looks->dim();
             const auto* tiles = engine::FindObjectOfType<Main::Scripts::Grid::FTileVisualManager>();
             const auto* tile = tiles->fTileVisuals.front().get();
             // Dividing by the tile's own normal colour gives the share of brightness left,
             // independent of which colour the tile has. One channel is enough for that.
             tileShare = tile->Color().x / tile->NormalColor().x;
         });
    EXPECT_FLOAT_EQ(dimmed, 1.f);
    EXPECT_NEAR(tileShare, Main::Scripts::UI::PowerUpUIs::PowerUpLooks::kDimmedShare, 0.01f);
    float after = -1.f;
    // The lambda runs once, after the last step, so the state after closing needs a second run
    // from the start with the same steps and two more.
    Play(R"({"level": "Level4", "prefs": {"GainInitialPrize": 0, "HammerUnlocked": 1, "HammerCount": 1,
        "RefreshUnlocked": 1, "MoveSwapUnlocked": 1}, "steps": [{"tapUI": "HammerUI"}, {"wait": 1.0},
        {"tapUI": "HammerCloseButton"}, {"wait": 1.0}]})",
         [&] {
             const auto* tiles = engine::FindObjectOfType<Main::Scripts::Grid::FTileVisualManager>();
             const auto* tile = tiles->fTileVisuals.front().get();
             after = tile->Color().x / tile->NormalColor().x;
         });
    EXPECT_FLOAT_EQ(after, 1.f) << "the board is bright again once the hammer is put away";
}

TEST(PolishTest, TheFirstStartOffersColourBlindModeOnce) {
    // A real boot with no prefs is a first start. The card is read before the tap, and 2 frames
    // after it both the closed card and the saved answer are read.
    const ScenarioResult first = Play(R"({"boot": true, "steps": [{"waitScene": "TutorialScene1"}, {"wait": 0.5},
        {"snapshot": "asked"}, {"tapUI": "TurnOnButton"}, {"frames": 2}, {"snapshot": "answered"}]})");
    const json& asked = Snapshot(first, "asked");
    EXPECT_EQ(TextOf(asked, "ColorBlindOfferCard/Panel/Title"), "Colour-blind mode?");
    const json& answered = Snapshot(first, "answered");
    EXPECT_EQ(TextOf(answered, "ColorBlindOfferCard/Panel/Title"), "");
    EXPECT_EQ(answered["prefs"]["ColorBlindMode"], 1);
    // That the question was asked is saved under its own key beside the mode. The second run sets
    // just this one, without the mode, and must stay quiet.
    EXPECT_EQ(answered["prefs"][shell::ColorBlindOffer::kOfferedKey], 1);
    // offered before: not again
    const ScenarioResult again = Play(R"({"boot": true, "prefs": {"ColorBlindOffered": 1}, "steps": [
        {"waitScene": "TutorialScene1"}, {"wait": 0.5}, {"snapshot": "quiet"}]})");
    EXPECT_EQ(TextOf(Snapshot(again, "quiet"), "ColorBlindOfferCard/Panel/Title"), "");
}

TEST(PolishTest, ReducedMotionKeepsTheCoinsStillAndTheCountTheSame) {
    int flying = -1;
    // The same seed and moves as in the success card's test, but the snapshot comes 0.8 s after
    // the board settles instead of 3 s, while coins and counting would still be under way.
    const ScenarioResult r =
        Play(R"({"seed": 1, "prefs": {"GainInitialPrize": 0, "CurrentLevel": 1, "ReduceMotion": 1},
        "level": "Tutorial1", "steps": [
        {"drag": {"slot": 0, "to": [1, 1]}}, {"settle": true}, {"drag": {"slot": 1, "to": [1, 1]}}, {"settle": true},
        {"drag": {"slot": 2, "to": [2, 0]}}, {"settle": true}, {"wait": 0.8}, {"snapshot": "won"}]})",
             [&] {
                 flying = 0;
                 // Icons that exist but are inactive add 0, so the sum counts only those in view.
                 for (auto* icon : engine::FindObjectsOfType<CV::Velk::UI::Currency::MoneyIconAnimations>())
                     flying += icon->gameObject().activeInHierarchy();
             });
    EXPECT_EQ(flying, 0) << "no coin flies with reduced motion";
    EXPECT_EQ(TextOf(Snapshot(r, "won"), "FullscreenSuccess/Card/Prize/Amount"), "+100") << "shown at once";
}

} // namespace
