// The power-up buttons on a small level scene built by the level scene's part builders (with the
// power-up part): the stored keys, the prices, the click rule, the unlocks, and what the hammer,
// the move-swap and the refresh do to the board and the tray.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "../board/MatchFixture.h"
#include "devices/headless/PointerDriver.h"
#include "engine/ui/UI.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/board/PlaceableDragObject.h"
#include "game/level/LevelPanels.h"
#include "game/powerups/HammerUI.h"
#include "game/powerups/MoveSwapUI.h"
#include "game/powerups/PowerUpEvents.h"
#include "game/powerups/PowerUpPrefs.h"
#include "game/powerups/PowerUpPrices.h"
#include "game/powerups/RefreshUI.h"
#include "game/progress/GameEconomy.h"
#include "game/progress/StoredKeys.h"
#include "game/shell/CurrencyUI.h"
#include "game/shell/MoneyFormatter.h"
#include "game/shell/UIManager.h"

namespace boardtest {
namespace {

namespace PU = Main::Scripts::UI::PowerUpUIs;
using CV::Velk::Analytics::AnalyticsManager;
using CV::Velk::Economy::GameEconomy;
using CV::Velk::Haptic::HapticType;
using PU::PowerUpLook;
using PU::PowerUpPrefs;
using PU::PowerUpType;

// Adds the power-up bar to the board fixture and gives tests two ways to act: on a button directly
// through OnClickedButton, and on the board through real taps. The stored counts, the recorded
// actions and the analytics reports then show what a click did.
class PowerUpFixture : public MatchFixture {
protected:
    static constexpr Main::Scripts::Board::LevelPartBuilder kWithPowerUps[] = {
        Main::Scripts::Board::LevelParts::Camera,      Main::Scripts::Board::LevelParts::Pools,
        Main::Scripts::Board::LevelParts::Board,       Main::Scripts::Board::LevelParts::Tray,
        Main::Scripts::Board::LevelParts::Inputs,      Main::Scripts::Board::LevelParts::Generator,
        Main::Scripts::Board::LevelParts::ProgressBar, Main::Scripts::Board::LevelParts::Rules,
        Main::Scripts::Board::LevelParts::PowerUps,    Main::Scripts::Board::LevelParts::Installer,
    };
    // The same with the interface root and its panels (the money panel among them).
    static constexpr Main::Scripts::Board::LevelPartBuilder kWithPanels[] = {
        Main::Scripts::Board::LevelParts::Camera,      Main::Scripts::Board::LevelParts::Pools,
        Main::Scripts::Board::LevelParts::Board,       Main::Scripts::Board::LevelParts::Tray,
        Main::Scripts::Board::LevelParts::Inputs,      Main::Scripts::Board::LevelParts::Generator,
        Main::Scripts::Board::LevelParts::ProgressBar, Main::Scripts::Board::LevelParts::Rules,
        Main::Scripts::Board::LevelParts::Interface,   Main::Scripts::Board::LevelParts::Panels,
        Main::Scripts::Board::LevelParts::PowerUps,    Main::Scripts::Board::LevelParts::Installer,
    };

    PowerUpFixture() {
        shell::StoredKeys::SetGainInitialPrize(false);
        // Records each action as type and verb, such as "Hammer refused". The subscription is kept
        // in listening, so it lasts beyond this constructor.
        listening.push_back(PU::PowerUpEvents::Action->Add([this](PowerUpType type, const std::string& action) {
            actions.push_back(std::string(PU::ToString(type)) + " " + action);
        }));
    }

    /// A width × height level scene with the power-up bar; the prices are the content's defaults.
    /// With `panels`, the shell's panels too (the money panel spends with its animation).
    void MakeScene(int width, int height, std::vector<int32_t> unlocks = {}, bool panels = false) {
        // The remote record is loaded first, because the prices are copied from it while the scene
        // is made.
        Main::Remotes::PowerUpRemotes::PowerUpsRemoteSo::Asset()->LoadJSONData();
        Main::Scripts::Board::LevelSceneInput input;
        input.name = "PowerUpTest";
        input.board = Main::Scripts::Grid::FGridSo::Rectangle(width, height);
        input.parameters.levelDataOverride = Row{100, 40, 0, 2, 3};
        // Six rings of one colour make a blast, which lets a test set one off with two holders,
        // such as four reds and two more.
        input.parameters.sameColorAmountToBlastOverride = 6;
        input.levelColors = {R, G, B};
        input.powerUpUnlocks = std::move(unlocks);
        if (panels)
            LoadLevelScene(input, kWithPanels);
        else
            LoadLevelScene(input, kWithPowerUps);
        // The components get two frames to start before they are looked up and used.
        eng.RunFrames(2);
        hammer = engine::Handle<PU::HammerUI>(engine::FindObjectOfType<PU::HammerUI>());
        moveSwap = engine::Handle<PU::MoveSwapUI>(engine::FindObjectOfType<PU::MoveSwapUI>());
        refresh = engine::Handle<PU::RefreshUI>(engine::FindObjectOfType<PU::RefreshUI>());
        // A failing ASSERT leaves only the function it stands in, and it needs that function to
        // return void, which is why MakeScene hands its results over through members.
        ASSERT_TRUE(hammer && moveSwap && refresh);
    }

    // Writes the stored values only and does not tell the buttons. A test that checks a look
    // before clicking calls UpdateUI afterwards.
    static void Give(PowerUpType type, int count) {
        PowerUpPrefs::SetPowerUpUnlocked(type);
        PowerUpPrefs::SetPowerUpCount(type, count);
    }

    /// A click, then a little more than the click filter's half second.
    void Click(PU::PowerUpUI& ui) {
        ui.OnClickedButton();
        // 36 frames at 1/60 s are 0.6 s, so the next click on the button is not filtered out.
        // Tests that need the state right after a click call OnClickedButton themselves.
        eng.RunFrames(36);
    }
    /// A finger's tap on a board cell through the main camera.
    void TapCell(int x, int y) {
        pointer.Tap(devices::PointerDriver::ScreenPointOf(grid->GetFTile(x, y)->WorldPos()));
    }

    // Keeps the order of the reports and leaves out other kinds, so a test can compare the whole
    // list of names.
    std::vector<std::string> CustomEvents() const {
        std::vector<std::string> out;
        for (const auto& r : AnalyticsManager::Reports())
            if (r.kind == "custom") out.push_back(r.name);
        return out;
    }

    devices::PointerDriver pointer{device, eng};
    // MakeScene looks these up again each time it runs, so after a second load they refer to the
    // buttons of the new scene.
    engine::Handle<PU::HammerUI> hammer;
    engine::Handle<PU::MoveSwapUI> moveSwap;
    engine::Handle<PU::RefreshUI> refresh;
    std::vector<std::string> actions;
};

// ---------------------------------------------------------------- stored keys and prices

TEST_F(PowerUpFixture, EachPowerUpHasItsOwnCountAndUnlockKey) {
    struct Case {
        PowerUpType type;
        const char* count;
        const char* unlocked;
    };
    for (const Case& c : {Case{PowerUpType::Hammer, "HammerCount", "HammerUnlocked"},
                          Case{PowerUpType::Refresh, "RefreshCount", "RefreshUnlocked"},
                          Case{PowerUpType::MoveSwap, "MoveSwapCount", "MoveSwapUnlocked"}}) {
        EXPECT_FALSE(PowerUpPrefs::GetPowerUpUnlocked(c.type));
        EXPECT_EQ(PowerUpPrefs::GetPowerUpCount(c.type), 0);
        PowerUpPrefs::SetPowerUpUnlocked(c.type);
        EXPECT_EQ(engine::Prefs::GetInt(c.unlocked), 1);
        // The count goes 0, 1, 2 and then down to -1. Taking away a use does not check that there
        // is one, so callers have to look at the count first.
        PowerUpPrefs::IncreasePowerUpCount(c.type);
        PowerUpPrefs::IncreasePowerUpCount(c.type);
        EXPECT_EQ(engine::Prefs::GetInt(c.count), 2);
        PowerUpPrefs::DecreasePowerUpCount(c.type);
        PowerUpPrefs::DecreasePowerUpCount(c.type);
        PowerUpPrefs::DecreasePowerUpCount(c.type);
        EXPECT_EQ(engine::Prefs::GetInt(c.count), -1) << "no floor";
        engine::Prefs::SetInt(c.unlocked, 7);
        EXPECT_TRUE(PowerUpPrefs::GetPowerUpUnlocked(c.type)) << "any value but 0 is unlocked";
    }
    // The setter named after one power-up and the getter by type share a key. The move-swap count
    // is still the -1 that the loop left.
    PowerUpPrefs::SetHammerCount(4);
    EXPECT_EQ(PowerUpPrefs::GetPowerUpCount(PowerUpType::Hammer), 4);
    EXPECT_EQ(PowerUpPrefs::MoveSwapCount(), -1);
}

TEST_F(PowerUpFixture, ATypeOutsideTheEnumerationIsRefusedNamingPowerUpType) {
    // The enumeration has three types, so 3 is one past the last of them; -1, further down, tries
    // the other side.
    const auto bad = static_cast<PowerUpType>(3);
    const std::vector<std::function<void()>> calls = {
        [&] { PowerUpPrefs::GetPowerUpUnlocked(bad); },
        [&] { PowerUpPrefs::SetPowerUpUnlocked(bad); },
        [&] { PowerUpPrefs::GetPowerUpCount(bad); },
        [&] { PowerUpPrefs::SetPowerUpCount(bad, 1); },
        [&] { PowerUpPrefs::IncreasePowerUpCount(bad); },
        [&] { PowerUpPrefs::DecreasePowerUpCount(bad); },
        [&] { PU::PowerUpPrices::GetPrice(bad); },
        [&] { PU::PowerUpPrices::GetPrice(static_cast<PowerUpType>(-1)); },
    };
    for (size_t i = 0; i < calls.size(); ++i) {
        // The exception is caught by hand because its text matters too: it has to name the
        // parameter. An exception of another type is not caught here and fails the test.
        try {
            calls[i]();
            ADD_FAILURE() << "call " << i << " did not throw";
        } catch (const std::out_of_range& e) {
            EXPECT_NE(std::string(e.what()).find("powerUpType"), std::string::npos) << e.what();
        }
    }
    // The type is checked before anything is written, so the refused setters leave no key behind,
    // not even one that belongs to a real power-up.
    for (const char* key :
         {"HammerCount", "RefreshCount", "MoveSwapCount", "HammerUnlocked", "RefreshUnlocked", "MoveSwapUnlocked"})
        EXPECT_FALSE(engine::Prefs::HasKey(key)) << key << ": nothing was stored";
}

TEST_F(PowerUpFixture, ThePricesComeFromTheRemoteRecordWhenTheSceneIsMade) {
    EXPECT_EQ(PU::PowerUpPrices::GetPrice(PowerUpType::Hammer), 0) << "0 until a prices object is made";
    MakeScene(2, 2);
    const auto& record = Main::Remotes::PowerUpRemotes::PowerUpsRemoteSo::Asset()->RemoteInfo();
    EXPECT_EQ(PU::PowerUpPrices::GetPrice(PowerUpType::Hammer), record.HammerPrice);
    EXPECT_EQ(PU::PowerUpPrices::GetPrice(PowerUpType::Refresh), record.RefreshPrice);
    EXPECT_EQ(PU::PowerUpPrices::GetPrice(PowerUpType::MoveSwap), record.MoveOrSwapPrice);
    // Without this the three comparisons above would also hold for an empty record, as 0 equals 0.
    EXPECT_GT(record.HammerPrice, 0);
}

// ---------------------------------------------------------------- the click rule

TEST_F(PowerUpFixture, ALockedPowerUpRefusesWithAShakeAndTheFailureHaptic) {
    MakeScene(2, 2);
    // With 1000 to spend, the refusal can only come from the lock and not from the price.
    GameEconomy::AdjustPlayerMoney(1000.f);
    hammer->UpdateUI();
    EXPECT_EQ(hammer->Look(), PowerUpLook::Locked);
    Click(*hammer);
    EXPECT_FALSE(hammer->IsPowerUpActive);
    EXPECT_FLOAT_EQ(GameEconomy::PlayerMoney(), 1000.f);
    EXPECT_EQ(HapticCount(HapticType::Failure), 1);
    EXPECT_EQ(actions, std::vector<std::string>{"Hammer refused"});
    // Click has already run 36 frames; ten more bring the shake to its end.
    eng.RunFrames(10); // the shake's end
    // The comparison is exact, so the shake has to finish by setting the identity rotation and not
    // merely come close to it.
    EXPECT_EQ(hammer->transform().localRotation(), glm::quat(1.f, 0.f, 0.f, 0.f)) << "the shake ends upright";
}

TEST_F(PowerUpFixture, WithUsesLeftAClickActivatesWithoutSpendingAndASecondClickCloses) {
    MakeScene(2, 2);
    Give(PowerUpType::Hammer, 2);
    GameEconomy::AdjustPlayerMoney(500.f);
    hammer->UpdateUI();
    EXPECT_EQ(hammer->Look(), PowerUpLook::Have);
    EXPECT_EQ(hammer->powerUpAmountText->text(), "2");
    // Called directly instead of through Click, so the checks below see the state in the same
    // frame, before any animation has run.
    hammer->OnClickedButton();
    EXPECT_TRUE(hammer->IsPowerUpActive);
    EXPECT_EQ(hammer->Look(), PowerUpLook::Active);
    EXPECT_FALSE(parts.dragInput->IsActive()) << "dragging is off while the hammer waits";
    EXPECT_FALSE(bar->transform().GetChild(0)->gameObject().activeSelf()) << "the banner takes the bar's place";
    // One second is more than the click filter needs, so the next click is taken as the one that
    // closes.
    eng.RunFrames(60);
    const int selections = HapticCount(HapticType::Selection);
    Click(*hammer);
    EXPECT_FALSE(hammer->IsPowerUpActive);
    EXPECT_TRUE(parts.dragInput->IsActive());
    EXPECT_EQ(HapticCount(HapticType::Selection), selections + 1);
    // Activating a power-up costs nothing by itself; a use is taken when it acts on the board.
    // Opening and closing therefore leaves both uses and the money alone.
    EXPECT_EQ(PowerUpPrefs::GetPowerUpCount(PowerUpType::Hammer), 2);
    EXPECT_FLOAT_EQ(GameEconomy::PlayerMoney(), 500.f);
    EXPECT_FALSE(hammer->activeUI->activeSelf()) << "the banner has gone up again";
    EXPECT_TRUE(bar->transform().GetChild(0)->gameObject().activeSelf());
}

TEST_F(PowerUpFixture, ABoughtUseIsSpentThroughTheMoneyPanelWithItsAnimation) {
    MakeScene(2, 2, {}, true);
    auto manager = CV::Velk::UI::UIManager::Instance();
    ASSERT_TRUE(manager && manager->CurrencyUI());
    PowerUpPrefs::SetPowerUpUnlocked(PowerUpType::MoveSwap);
    // Set after MakeScene, since making the scene writes the prices from the remote record over
    // whatever was there.
    PU::PowerUpPrices::MoveSwapPrice = 100;
    // AdjustPlayerMoney adds to the balance, so the current money is taken off to end at exactly
    // 150, whatever the player had.
    GameEconomy::AdjustPlayerMoney(150.f - GameEconomy::PlayerMoney());
    eng.RunFrames(120); // the counter catches up with the money set here
    moveSwap->OnClickedButton();
    EXPECT_FLOAT_EQ(GameEconomy::PlayerMoney(), 50.f) << "stored at once";
    EXPECT_TRUE(manager->CurrencyUI()->isMoneyCounting) << "the counter counts down to it";
    // No uses were left, so the click bought one: the count goes from 0 to 1, and stays there
    // because activating does not consume it.
    EXPECT_EQ(PowerUpPrefs::GetPowerUpCount(PowerUpType::MoveSwap), 1);
    EXPECT_TRUE(moveSwap->IsPowerUpActive);
    EXPECT_EQ(moveSwap->Look(), PowerUpLook::Active);
    EXPECT_EQ(moveSwap->powerUpAmountText->text(), "1") << "the active look shows the use just bought";
    moveSwap->OnClickedClose();
    EXPECT_EQ(PowerUpPrefs::GetPowerUpCount(PowerUpType::MoveSwap), 1) << "closing keeps the bought use";
}

TEST_F(PowerUpFixture, APurchaseStoresTheMoneyAndTheBoughtUseInOneCommit) {
    MakeScene(2, 2, {}, true);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("ringboard-powerup-buy-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        engine::KeyValueStore file(dir / "settings.sqlite3");
        engine::KeyValueStore other(dir / "settings.sqlite3"); // what a process ending now would leave
        // Prefs changes over once the scene exists, so what the scene stored while loading stays
        // in the fixture's store and the file starts without any keys.
        engine::Prefs::Use(&file);
        // The unlock has to be stored again, as this file knows nothing of it, and a locked hammer
        // would refuse the purchase.
        PowerUpPrefs::SetPowerUpUnlocked(PowerUpType::Hammer);
        PU::PowerUpPrices::HammerPrice = 100;
        GameEconomy::AdjustPlayerMoney(150.f);
        // the file as it stands when the money has been taken
        std::vector<std::pair<float, int>> seen;
        const engine::Subscription watching = GameEconomy::OnPlayerMoneyUpdate->Add(
            [&] { seen.emplace_back(other.GetFloat("PlayerMoney"), other.GetInt("HammerCount")); });
        hammer->OnClickedButton();
        // Undone before the ASSERT below, which could leave the test early and destroy file while
        // Prefs still uses it.
        engine::Prefs::Use(&store);
        ASSERT_FALSE(seen.empty());
        // The first update is the one that comes while the purchase is under way. The reader still
        // finds the old 150 and no use, so ending the process at this point would lose neither
        // money nor a use.
        EXPECT_EQ(seen.front(), (std::pair<float, int>{150.f, 0})) << "the spend waits for the use it buys";
        // 150 - 100 = 50, in the file together with the use it paid for.
        EXPECT_FLOAT_EQ(other.GetFloat("PlayerMoney"), 50.f);
        EXPECT_EQ(other.GetInt("HammerCount"), 1);
        EXPECT_TRUE(hammer->IsPowerUpActive);
    }
    std::filesystem::remove_all(dir);
}

TEST_F(PowerUpFixture, WhileOnePowerUpIsActiveAClickOnAnotherIsIgnored) {
    MakeScene(2, 2);
    Give(PowerUpType::Hammer, 1);
    Give(PowerUpType::Refresh, 1);
    // Click lets 0.6 s pass, so the half-second filter cannot be the reason why the click on the
    // refresh does nothing.
    Click(*hammer);
    ASSERT_TRUE(hammer->IsPowerUpActive);
    Click(*refresh);
    EXPECT_EQ(PowerUpPrefs::GetPowerUpCount(PowerUpType::Refresh), 1);
    // The ignored click is not reported either: an accepted refresh would have left
    // "shuffle_clicked" here.
    EXPECT_TRUE(CustomEvents().empty());
}

TEST_F(PowerUpFixture, ClicksLessThanHalfASecondApartCountOnce) {
    MakeScene(2, 2);
    Give(PowerUpType::Hammer, 1);
    hammer->OnClickedButton();
    // The first click is at 0 s, the second at 0.3 s is dropped, and the third at 0.6 s counts
    // although it follows the second by only 0.3 s. A dropped click therefore does not start the
    // half second again.
    eng.RunFrames(18); // 0.3 s
    hammer->OnClickedButton();
    EXPECT_TRUE(hammer->IsPowerUpActive) << "the second click did not close it";
    eng.RunFrames(18);
    hammer->OnClickedButton();
    EXPECT_FALSE(hammer->IsPowerUpActive);
}

// ---------------------------------------------------------------- unlocks

TEST_F(PowerUpFixture, ALevelThatUnlocksAPowerUpGivesOneFreeUseOnceAndLaterLoadsChangeNothing) {
    // The level names the move-swap as its unlock. The load stores the unlock and one use, and the
    // button already shows them without a call to UpdateUI.
    MakeScene(2, 2, {static_cast<int32_t>(PowerUpType::MoveSwap)});
    EXPECT_EQ(engine::Prefs::GetInt("MoveSwapUnlocked"), 1);
    EXPECT_EQ(engine::Prefs::GetInt("MoveSwapCount"), 1);
    EXPECT_EQ(moveSwap->Look(), PowerUpLook::Have);
    EXPECT_EQ(moveSwap->powerUpAmountText->text(), "1");
    EXPECT_EQ(hammer->Look(), PowerUpLook::Locked);

    // The second load finds the power-up unlocked and adds no use. Otherwise replaying the level
    // would give a free one each time.
    MakeScene(2, 2, {static_cast<int32_t>(PowerUpType::MoveSwap)});
    EXPECT_EQ(engine::Prefs::GetInt("MoveSwapCount"), 1);
}

// ---------------------------------------------------------------- hammer

TEST_F(PowerUpFixture, TheHammerDestroysATappedHolderWithItsRingsAndReportsTheLevel) {
    MakeScene(3, 3);
    // Set so that the report can be told from a default: it has to carry this 5 as level_no.
    shell::StoredKeys::SetCurrentLevel(5);
    Give(PowerUpType::Hammer, 1);
    RingHolder& h = PlaceHolder(1, 1, {R, G, B, R});
    // The handle turns empty when the object is destroyed, so it can be asked later, when the
    // reference h no longer refers to anything.
    const engine::Handle<engine::GameObject> object(&h.gameObject());
    Click(*hammer);
    TapCell(1, 1);
    // The cell is free right after the tap, while the object itself may live on for its animation;
    // the RunUntil below waits for that.
    EXPECT_TRUE(grid->GetFTile(1, 1)->IsEmpty()) << "destroyed at once: no chain was playing";
    EXPECT_EQ(PowerUpPrefs::GetPowerUpCount(PowerUpType::Hammer), 0);
    EXPECT_FALSE(hammer->IsPowerUpActive);
    EXPECT_TRUE(parts.dragInput->IsActive());
    // All four rings count toward the goal, whatever their colours. The limit of 300 frames is 5
    // s, after which the test fails instead of hanging.
    ASSERT_TRUE(eng.RunUntil([&] { return !object.get() && bar->CurrentMergeAmount() == 4.f; }, 300));
    ASSERT_EQ(AnalyticsManager::Reports().size(), 1u);
    EXPECT_EQ(AnalyticsManager::Reports()[0].name, "hammer_clicked");
    ASSERT_EQ(AnalyticsManager::Reports()[0].parameters.size(), 1u);
    EXPECT_EQ(AnalyticsManager::Reports()[0].parameters[0].first, "level_no");
    EXPECT_EQ(AnalyticsManager::ToText(AnalyticsManager::Reports()[0].parameters[0].second), "5");
    EXPECT_GE(HapticCount(HapticType::MediumImpact), 1);
}

TEST_F(PowerUpFixture, TheHammerOnlyMarksAHolderWhileAChainPlaysAndIgnoresAHolderMarkedAlready) {
    MakeScene(3, 3);
    Give(PowerUpType::Hammer, 2);
    PlaceHolder(0, 0, {R, B});
    PlaceHolder(1, 0, {B, G});
    RingHolder& target = PlaceHolder(2, 2, {G, U, G}, RingHolderTipsType::BothClosed);
    // The neighbours in the bottom row both hold blue, which starts a chain. The target is out of
    // their reach in the opposite corner, so the hammer alone decides what happens to it.
    matches->Check(false);
    ASSERT_TRUE(matches->IsMerging());
    // Not Click, as its 36 frames could let the chain finish before the tap.
    hammer->OnClickedButton();
    TapCell(2, 2);
    // While a chain plays the holder must stay on the board, because the chain is still working on
    // it. The tap leaves a mark, and the holder is removed once the chain is done.
    EXPECT_TRUE(target.MarkedToGetDestroyed);
    EXPECT_EQ(HolderAt(2, 2), &target) << "only marked";
    EXPECT_EQ(PowerUpPrefs::GetPowerUpCount(PowerUpType::Hammer), 1) << "the use counts at once";
    // Passes the half-second filter, so the second activation is a real one and the tap below does
    // reach the marked holder.
    eng.RunFrames(36);
    hammer->OnClickedButton();
    TapCell(2, 2);
    // The hammer stays active and keeps its last use, so the player can still spend it on another
    // holder.
    EXPECT_TRUE(hammer->IsPowerUpActive) << "a marked holder takes no second hammer";
    EXPECT_EQ(PowerUpPrefs::GetPowerUpCount(PowerUpType::Hammer), 1);
    ASSERT_TRUE(Settle());
    eng.RunFrames(60);
    EXPECT_EQ(HolderAt(2, 2), nullptr);
    // The marked holder's three rings reach the bar although it was destroyed late.
    EXPECT_FLOAT_EQ(bar->CurrentMergeAmount(), 3.f);
}

TEST_F(PowerUpFixture, AHammerThatLandsDuringTheClosingSweepStillDestroysItsHolder) {
    MakeScene(3, 3);
    Give(PowerUpType::Hammer, 1);
    // the sweep looks at (0, 0) first and at the blast on the right column last
    RingHolder& target = PlaceHolder(0, 0, {G, U, G}, RingHolderTipsType::BothClosed);
    const engine::Handle<engine::GameObject> object(&target.gameObject());
    // Four reds beside two reds come to six, the number set in MakeScene, so the chain ends in a
    // blast.
    PlaceHolder(2, 1, {R, R, R, R});
    PlaceHolder(2, 2, {R, R});
    matches->Check(false);
    ASSERT_TRUE(eng.RunUntil([&] { return !blasts.empty(); }, 600)) << "six reds blast in the chain's sweep";
    ASSERT_TRUE(matches->IsMerging()) << "the sweep waits for the blast";
    // The click and the tap follow at once, while the sweep is still waiting for the blast. By
    // then it has already passed (0, 0), so a mark set now has to be picked up by something later
    // than that first look.
    hammer->OnClickedButton();
    TapCell(0, 0);
    EXPECT_TRUE(target.MarkedToGetDestroyed) << "only marked while the sweep runs";
    EXPECT_EQ(PowerUpPrefs::GetPowerUpCount(PowerUpType::Hammer), 0);
    ASSERT_TRUE(Settle());
    eng.RunFrames(60);
    EXPECT_EQ(HolderAt(0, 0), nullptr) << "the use spent, the holder gone";
    EXPECT_FALSE(object.get());
    // Six blasted reds plus the three rings of the hammered holder make 9.
    EXPECT_FLOAT_EQ(bar->CurrentMergeAmount(), 6.f + 3.f) << "its rings count toward the goal";
}

TEST_F(PowerUpFixture, AfterTheLevelEndsNoPowerUpReachesTheBoardAndClosingOneLeavesTheTrayShut) {
    MakeScene(3, 3);
    Give(PowerUpType::MoveSwap, 2);
    RingHolder& picked = PlaceHolder(2, 2, {G, B}, RingHolderTipsType::BothClosed);
    Click(*moveSwap);
    TapCell(2, 2);
    ASSERT_EQ(moveSwap->PickedRingHolder(), &picked);
    // The level ends while a holder is picked and the power-up is active, the state in which a
    // further tap would normally move it.
    level->SuccessLevel();
    // before any result screen is up, a tap on a free cell moves nothing
    TapCell(0, 1);
    eng.RunFrames(40);
    // The position is compared as well as the count: after 40 frames, longer than a flight, the
    // holder has not left its cell.
    EXPECT_EQ(picked.transform().position(), grid->GetFTile(2, 2)->WorldPos());
    EXPECT_EQ(PowerUpPrefs::GetPowerUpCount(PowerUpType::MoveSwap), 2);
    // closing the power-up does not bring the drag back: no holder goes behind the result screen
    moveSwap->OnClickedClose();
    // In a running level, closing a power-up switches dragging on again. Here the end of the level
    // takes precedence.
    EXPECT_FALSE(parts.dragInput->IsActive());
    // A real drag from the tray to a free cell makes sure that input is refused in practice and
    // not just flagged as off.
    pointer.DragWorld(parts.slots[0]->Pos(), grid->GetFTile(0, 1)->WorldPos(), 8);
    eng.RunFrames(10);
    EXPECT_EQ(parts.dragInput->MoveCount, 0);
    EXPECT_FALSE(parts.slots[0]->IsEmpty) << "the holder is still in its slot";
    EXPECT_EQ(PowerUpPrefs::GetPowerUpCount(PowerUpType::MoveSwap), 2);
}

// ---------------------------------------------------------------- move-swap

TEST_F(PowerUpFixture, APickedHolderKeepsItsMarkOnASecondTapAndLosesItWhenThePowerUpCloses) {
    MakeScene(3, 3);
    Give(PowerUpType::MoveSwap, 1);
    RingHolder& a = PlaceHolder(0, 0, {R, G});
    Click(*moveSwap);
    TapCell(0, 0);
    // The second tap neither drops the pick nor swaps the holder with itself, yet it is reported
    // like the first, hence two events.
    TapCell(0, 0);
    EXPECT_EQ(moveSwap->PickedRingHolder(), &a);
    EXPECT_TRUE(a.pickedGo->activeSelf());
    EXPECT_EQ(CustomEvents(), (std::vector<std::string>{"swap_clicked", "swap_clicked"}));
    moveSwap->OnClickedClose();
    EXPECT_FALSE(moveSwap->IsPowerUpActive);
    EXPECT_FALSE(a.pickedGo->activeSelf());
    // Closing clears the pick along with its mark, so the next activation does not start with a
    // holder from the last one.
    EXPECT_EQ(moveSwap->PickedRingHolder(), nullptr);
}

TEST_F(PowerUpFixture, PickedThenClosedNothingMovesAndTheCountStays) {
    MakeScene(3, 3);
    Give(PowerUpType::MoveSwap, 1);
    RingHolder& a = PlaceHolder(0, 0, {R, G});
    const glm::vec3 at = a.transform().position();
    Click(*moveSwap);
    TapCell(0, 0);
    moveSwap->OnClickedClose();
    // One second is about twice the length of a flight, so a move started by mistake would have
    // ended and would show.
    eng.RunFrames(60);
    EXPECT_EQ(HolderAt(0, 0), &a);
    EXPECT_EQ(a.transform().position(), at);
    EXPECT_EQ(PowerUpPrefs::GetPowerUpCount(PowerUpType::MoveSwap), 1);
}

TEST_F(PowerUpFixture, ATapOnABlockedCellDoesNothingWhileAHolderIsPicked) {
    MakeScene(3, 3);
    Give(PowerUpType::MoveSwap, 1);
    RingHolder& a = PlaceHolder(0, 0, {R, G});
    // This object fills its cell without being a ring holder, so the cell is neither free to move
    // to nor a partner for a swap.
    engine::GameObject& blockerGo = engine::GameObject::Create("Blocker");
    auto& blocker = blockerGo.AddComponent<Main::Scripts::Grid::PlaceableDragObject>();
    Main::Scripts::Grid::IPlaceableTile* cell[] = {grid->GetFTile(2, 0)};
    blocker.Place(cell);
    Click(*moveSwap);
    TapCell(0, 0);
    TapCell(2, 0);
    eng.RunFrames(60);
    EXPECT_TRUE(moveSwap->IsPowerUpActive);
    // The tap is ignored rather than treated as a cancel: the pick stays and the player can choose
    // another cell.
    EXPECT_EQ(moveSwap->PickedRingHolder(), &a);
    EXPECT_EQ(HolderAt(0, 0), &a);
    EXPECT_EQ(PowerUpPrefs::GetPowerUpCount(PowerUpType::MoveSwap), 1);
}

TEST_F(PowerUpFixture, ASwapPutsEachHolderOnTheOthersCellAfterItsFlightAndScansLikeAPlacement) {
    MakeScene(3, 3);
    Give(PowerUpType::MoveSwap, 1);
    RingHolder& a = PlaceHolder(0, 0, {R, G});
    RingHolder& b = PlaceHolder(2, 2, {B, B});
    // Taken before the swap, so the check below measures just the scans that the swap causes.
    const int64_t scans = matches->ScanCount();
    Click(*moveSwap);
    TapCell(0, 0);
    TapCell(2, 2);
    EXPECT_FALSE(moveSwap->IsPowerUpActive) << "inactive at once while they fly";
    EXPECT_EQ(PowerUpPrefs::GetPowerUpCount(PowerUpType::MoveSwap), 0);
    // The use is gone and the power-up closed, but both cells keep their holders until the flight
    // lands.
    EXPECT_EQ(HolderAt(0, 0), &a) << "the board changes when the flight ends";
    // 0.51 s at 60 frames a second is 30.6, so the flight ends in the 31st frame; the 32nd is the
    // spare one.
    eng.RunFrames(32); // 0.51 s and a frame
    EXPECT_EQ(HolderAt(0, 0), &b);
    EXPECT_EQ(HolderAt(2, 2), &a);
    EXPECT_EQ(a.transform().position(), grid->GetFTile(2, 2)->WorldPos());
    EXPECT_EQ(b.transform().position(), grid->GetFTile(0, 0)->WorldPos());
    // One scan covers both holders, after both have landed. Scanning after each would look at a
    // board with the swap half done.
    EXPECT_EQ(matches->ScanCount(), scans + 1);
    EXPECT_TRUE(matches->NewObjPlaced());
    // A swap is not a drag, so it does not count as one of the player's moves.
    EXPECT_EQ(parts.dragInput->MoveCount, 0);
}

TEST_F(PowerUpFixture, AMoveTakesAFreeCellAndAFlightWhoseCellWasTakenMeanwhileGoesBack) {
    MakeScene(3, 3);
    Give(PowerUpType::MoveSwap, 2);
    RingHolder& a = PlaceHolder(0, 0, {R, G});
    Click(*moveSwap);
    TapCell(0, 0);
    // The tapped cell is free, so this is a move and not a swap: the holder's old cell is left
    // empty and the count goes from 2 to 1.
    TapCell(1, 2);
    eng.RunFrames(32);
    EXPECT_EQ(HolderAt(1, 2), &a);
    EXPECT_TRUE(grid->GetFTile(0, 0)->IsEmpty());
    EXPECT_EQ(PowerUpPrefs::GetPowerUpCount(PowerUpType::MoveSwap), 1);

    Click(*moveSwap);
    TapCell(1, 2);
    TapCell(2, 0);
    // The target was free when it was tapped, so the flight has begun and the use is taken. On
    // landing the cell has to be looked at again, or two holders would share it.
    RingHolder& other = PlaceHolder(2, 0, {B}); // lands there while the holder flies
    // Long enough for the way there, about 31 frames, and for the return.
    eng.RunFrames(70);
    EXPECT_EQ(HolderAt(2, 0), &other);
    EXPECT_EQ(HolderAt(1, 2), &a) << "back on its own cell";
    EXPECT_EQ(a.transform().position(), grid->GetFTile(1, 2)->WorldPos());
    // The count went from 1 to 0 at the tap and is back at 1, as the move did not take place.
    EXPECT_EQ(PowerUpPrefs::GetPowerUpCount(PowerUpType::MoveSwap), 1) << "the use is given back";
}

// ---------------------------------------------------------------- refresh

TEST_F(PowerUpFixture, ARefreshReplacesTheTrayAndWithItsLastUseShowsTheAllSpentLook) {
    MakeScene(3, 3);
    Give(PowerUpType::Refresh, 1);
    refresh->UpdateUI();
    // Handles are used because the old holders are destroyed, and plain pointers could not tell
    // that.
    std::vector<engine::Handle<engine::GameObject>> before;
    for (const auto& slot : parts.slots)
        before.emplace_back(&dynamic_cast<RingHolder*>(slot->PlacedDragObj())->gameObject());
    // A refresh needs no target on the board, so this one click activates it, uses it and closes
    // it.
    Click(*refresh);
    for (size_t i = 0; i < parts.slots.size(); ++i) {
        EXPECT_FALSE(before[i].get()) << "slot " << i << ": the old holder is gone";
        ASSERT_NE(parts.slots[i]->PlacedDragObj(), nullptr) << "slot " << i;
    }
    EXPECT_EQ(PowerUpPrefs::GetPowerUpCount(PowerUpType::Refresh), 0);
    EXPECT_FALSE(refresh->IsPowerUpActive);
    // With no uses left the button offers the next one, so its text shows the price instead of a
    // count.
    EXPECT_EQ(refresh->Look(), PowerUpLook::AllSpent);
    EXPECT_EQ(refresh->priceText->text(),
              CV::Velk::Economy::MoneyFormatter::FormatMoney(PU::PowerUpPrices::GetPrice(PowerUpType::Refresh)));
    EXPECT_EQ(CustomEvents(), std::vector<std::string>{"shuffle_clicked"});
    // The order is fixed: the use is reported while the power-up is still active, before it is
    // closed.
    EXPECT_EQ(actions, (std::vector<std::string>{"Refresh activated", "Refresh used", "Refresh deactivated"}));
}

} // namespace
} // namespace boardtest
