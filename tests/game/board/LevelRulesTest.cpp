// Level rules and progress: the start prize, winning at the goal (once), failing, and what the
// progress bar shows.
#include <filesystem>
#include <optional>
#include <ostream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "MatchFixture.h"
#include "engine/io/KeyValueStore.h"
#include "engine/ui/UI.h"
#include "game/board/LevelResume.h"
#include "game/progress/StoredKeys.h"
#include "game/shell/LevelManager.h"
#include "game/shell/UIManager.h"

namespace boardtest {
namespace {

using CV::Velk::Analytics::AnalyticsManager;
using CV::Velk::Analytics::EventParameters;
using CV::Velk::Economy::GameEconomy;
using V = std::vector<MatchColor>;

// These tests follow a level from its first frame to its stored result. They add rings to the
// progress bar or call the level's end methods, then read the money, the reports and the stored
// level numbers that follow. The fixture loads a board of two cells and leaves out the interface
// manager, so tests that need the stored level to advance create one themselves. Stored values are
// written before the scene is made, because the starting money depends on them soon after the
// start. The storage tests also point the settings at a file and read it through a second
// connection while the result's events are being raised.
class LevelRulesTest : public MatchFixture {
protected:
    // The scene load inside MakeBoard fills `parts`, so the drag handle can be copied only
    // afterwards. PlayingLevel is set by hand because these scene parts contain no interface
    // manager to start the level.
    void MakeLevel(int goal = 100) {
        MakeBoard(2, 1, goal);
        drag = parts.dragInput;
        Main::Scripts::Managers::Level::PlayingLevel = true;
    }
    // Drives the coroutine to its end by running frames, at most 300 of them (5 s at 60 frames a
    // second). The task is kept in a local so that it outlives the wait. A failed ASSERT leaves
    // only this helper, and the calling test carries on.
    void Sweep() {
        engine::Task<> sweep = grid->CheckEveryTile(false);
        ASSERT_TRUE(eng.RunUntil([&] { return sweep.IsCompleted(); }, 300));
    }
    // Turns each value into text, so that parameters of different types compare as plain string
    // pairs. Their order is kept and is therefore part of what the tests check.
    static std::vector<std::pair<std::string, std::string>> Texts(const EventParameters& p) {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& [name, value] : p)
            out.emplace_back(name, AnalyticsManager::ToText(value));
        return out;
    }
    using Pairs = std::vector<std::pair<std::string, std::string>>;

    engine::Handle<Main::Scripts::Input::DragInput> drag;
};

TEST_F(LevelRulesTest, ABlastThatReachesTheGoalWinsOnceWithTheBarExactlyAtTheGoal) {
    shell::StoredKeys::SetGainInitialPrize(false);
    MakeLevel(100);
    // With 96 already counted, the blast of six Red rings would make 102. The bar is expected to
    // stop at 100, so the surplus of two must be dropped.
    bar->UpdateFill(96, {});
    PlaceHolder(0, 0, V(6, R));
    // Two rings of different colours stay below the blast threshold of 6, yet this cell too is
    // expected to be empty once the level is won.
    PlaceHolder(1, 0, {G, B});
    Sweep();

    EXPECT_FLOAT_EQ(bar->CurrentMergeAmount(), 100.f);
    EXPECT_EQ(level->Result(), "success");
    EXPECT_EQ(level->CashPrize(), 120);                  // the prize and the effort bonus of a 100-ring goal
    EXPECT_FLOAT_EQ(GameEconomy::PlayerMoney(), 120.f); // paid once
    ASSERT_EQ(AnalyticsManager::Reports().size(), 1u);
    EXPECT_EQ(AnalyticsManager::Reports()[0].kind, "complete");
    // No move is counted, because PlaceHolder puts the holders straight onto their cells without
    // any drag.
    EXPECT_EQ(Texts(AnalyticsManager::Reports()[0].parameters),
              (Pairs{{"total_goal_count", "100"}, {"move_count", "0"}}));
    EXPECT_FALSE(drag->IsActive());
    EXPECT_FALSE(Main::Scripts::Managers::Level::PlayingLevel);
    EXPECT_TRUE(grid->GetFTile(0, 0)->IsEmpty());
    EXPECT_TRUE(grid->GetFTile(1, 0)->IsEmpty());
    // the chord waits for the winning blast to ring out, then sounds once
    bool blastSounding = false;
    for (const auto& h : audio->SourcesOf(feedback::SoundTag::RingBlast))
        blastSounding = blastSounding || (h && h->isPlaying());
    // The sweep may finish after the blast sound has already ended, so the chord's absence is
    // checked only while a blast source is still playing.
    if (blastSounding) EXPECT_EQ(SoundCount("success_chord"), 0);
    ASSERT_TRUE(eng.RunUntil([&] { return SoundCount("success_chord") > 0; }, 120));
    // Two more seconds give a wrongly repeated chord time to show up in the count.
    eng.RunFrames(120);
    EXPECT_EQ(SoundCount("success_chord"), 1);

    // a late update (a second colour, a hammered holder) adds to nothing and pays nothing
    bar->UpdateFill(6, {});
    // The level is also told directly that it was won, so the guard against a second payment is
    // tested on both paths: through the bar and through the level.
    level->SuccessLevel();
    EXPECT_FLOAT_EQ(bar->CurrentMergeAmount(), 100.f);
    EXPECT_FLOAT_EQ(GameEconomy::PlayerMoney(), 120.f);
    EXPECT_EQ(AnalyticsManager::Reports().size(), 1u);
    EXPECT_EQ(progress.size(), 2u); // the first update's and the winning one's
}

TEST_F(LevelRulesTest, TheFailureReportCarriesTheRingsBlastedSoFarAndTheResultStands) {
    shell::StoredKeys::SetGainInitialPrize(false);
    MakeLevel(100);
    bar->UpdateFill(37, {});
    level->FailLevel();
    EXPECT_EQ(level->Result(), "fail");
    ASSERT_EQ(AnalyticsManager::Reports().size(), 1u);
    EXPECT_EQ(AnalyticsManager::Reports()[0].kind, "fail");
    EXPECT_EQ(AnalyticsManager::Reports()[0].level, shell::StoredKeys::CurrentLevel());
    // Unlike the report of a win, this one carries goal_count, the 37 rings on the bar when the
    // level failed.
    EXPECT_EQ(Texts(AnalyticsManager::Reports()[0].parameters),
              (Pairs{{"total_goal_count", "100"}, {"goal_count", "37"}, {"move_count", "0"}}));
    EXPECT_FALSE(drag->IsActive());

    // 37 + 70 = 107 would pass the goal of 100, but after the failure the bar must stay at 37 and
    // neither end method may report or pay again.
    bar->UpdateFill(70, {}); // would reach the goal
    level->SuccessLevel();
    level->FailLevel();
    EXPECT_FLOAT_EQ(bar->CurrentMergeAmount(), 37.f);
    EXPECT_EQ(AnalyticsManager::Reports().size(), 1u);
    EXPECT_FLOAT_EQ(GameEconomy::PlayerMoney(), 0.f);
}

TEST_F(LevelRulesTest, TheResultGoesToTheInterfaceRootWhichAdvancesTheStoredLevel) {
    shell::StoredKeys::SetGainInitialPrize(false);
    shell::StoredKeys::SetCurrentLevel(5);
    shell::StoredKeys::SetReachedLevel(5);
    MakeLevel(10);
    // MakeLevel has set PlayingLevel, so both flags are cleared here. Otherwise the checks below
    // could not tell whether the interface root sets them.
    Main::Scripts::Managers::Level::PlayingLevel = false;
    CV::Velk::SceneManagement::LevelManager::IsLevelPlaying = false;
    // The interface root starts the level as soon as its object is made.
    auto& ui = engine::GameObject::Create("UIManager").AddComponent<CV::Velk::UI::UIManager>();
    EXPECT_TRUE(ui.isStarted());
    EXPECT_TRUE(Main::Scripts::Managers::Level::PlayingLevel);
    EXPECT_TRUE(CV::Velk::SceneManagement::LevelManager::IsLevelPlaying);
    ASSERT_EQ(AnalyticsManager::Reports().size(), 1u);
    EXPECT_EQ(AnalyticsManager::Reports()[0].kind, "start");
    EXPECT_EQ(AnalyticsManager::Reports()[0].level, 5); // the stored ReachedLevel

    // No frame runs between this call and the checks, so the panel, the payment, the level numbers
    // and the report must all be finished when UpdateFill returns.
    bar->UpdateFill(12, {});
    EXPECT_EQ(ui.shownPanel(), "success");
    EXPECT_EQ(shell::StoredKeys::CurrentLevel(), 6);
    EXPECT_EQ(shell::StoredKeys::ReachedLevel(), 6);
    EXPECT_FLOAT_EQ(GameEconomy::PlayerMoney(), 100.f);
    EXPECT_FALSE(Main::Scripts::Managers::Level::PlayingLevel);
    EXPECT_FALSE(CV::Velk::SceneManagement::LevelManager::IsLevelPlaying);
    ASSERT_EQ(AnalyticsManager::Reports().size(), 2u);
    EXPECT_EQ(AnalyticsManager::Reports()[1].kind, "complete");
    EXPECT_EQ(AnalyticsManager::Reports()[1].level, 5); // reported before the numbers advanced
}

TEST_F(LevelRulesTest, AnInstallerReferenceLeftUnsetIsLoggedByNameAndTheOthersAreStillBound) {
    MakeLevel();
    std::vector<std::string> errors;
    // Subscribing after MakeLevel keeps messages from the scene's own setup out of the list, which
    // is compared as a whole, order included.
    const int id = engine::Log::Subscribe([&](const std::string& text, const std::string&, engine::LogKind kind) {
        if (kind == engine::LogKind::Error) errors.push_back(text);
    });
    auto& installer = engine::GameObject::Create("Installer").AddComponent<Main::Scripts::Installers::MainInstaller>();
    installer.bindings.level = level;
    installer.bindings.grid = grid;
    installer.bindings.ringPooler = rings;
    installer.bindings.matchManager = matches;
    installer.bindings.dragInput = drag;
    installer.bindings.progressBar = bar;
    engine::Container container;
    installer.InstallBindings(container);
    // The listener holds a reference to the local `errors`, so it is removed before that list goes
    // out of scope.
    engine::Log::Unsubscribe(id);
    EXPECT_EQ(errors, (std::vector<std::string>{"MainInstaller: the reference 'FTileVisualManager' is not set",
                                                "MainInstaller: the reference 'TapInput' is not set",
                                                "MainInstaller: the reference 'RingHolderGenerator' is not set"}));
    EXPECT_EQ(container.Resolve<MatchManager>().get(), matches.get());
    EXPECT_EQ(container.Resolve<Main::Scripts::UI::LevelProgressBar>().get(), bar.get());
    // A reference that is not set must leave no binding at all, rather than one that resolves to
    // null.
    EXPECT_FALSE(container.HasBinding<Main::Scripts::Input::TapInput>());
}

struct StartPrizeCase {
    bool flag;
    // The player's money expected once the half second has passed.
    float money;
};

class LevelStartPrizeTest : public LevelRulesTest, public ::testing::WithParamInterface<StartPrizeCase> {};

TEST_P(LevelStartPrizeTest, TheFirstLevelStartOnADevicePaysTheStartingMoneyOnceAfterHalfASecond) {
    shell::StoredKeys::SetGainInitialPrize(GetParam().flag);
    MakeLevel();
    // MakeBoard has already run one frame, so the checks fall after 21 and 41 frames, about 0.35 s
    // and 0.68 s, on either side of the half second.
    eng.RunFrames(20); // 1/3 s
    EXPECT_FLOAT_EQ(GameEconomy::PlayerMoney(), 0.f);
    eng.RunFrames(20);
    EXPECT_FLOAT_EQ(GameEconomy::PlayerMoney(), GetParam().money);
    EXPECT_FALSE(shell::StoredKeys::GainInitialPrize());
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelStartPrizeTest,
                         ::testing::Values(StartPrizeCase{true, 100.f}, StartPrizeCase{false, 0.f}));

// The settings in a file of their own for one test, with a second connection that sees the file as
// the next start would: what a process killed at that moment would leave.
class FileSettings {
public:
    FileSettings() {
        std::string pattern = (std::filesystem::temp_directory_path() / "level-store-XXXXXX").string();
        // mkdtemp writes the unique name over the six X characters in place, which is why it needs
        // the string's writable buffer.
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary directory");
        _dir = pattern;
        _store.emplace(_dir / "settings.sqlite3");
        // Prefs receives a raw pointer into this object, so the object must stay where it is for
        // as long as the settings are in use.
        engine::Prefs::Use(&*_store);
    }
    // The order matters: Prefs drops its pointer before the store is destroyed, and the store
    // closes its file before the directory is deleted.
    ~FileSettings() {
        engine::Prefs::Use(nullptr);
        _store.reset();
        std::filesystem::remove_all(_dir);
    }
    struct View {
        float money;
        int currentLevel, reachedLevel, gainInitialPrize;
        bool operator==(const View&) const = default;
    };
    // GoogleTest finds this operator and prints readable values when a comparison of two views
    // fails.
    friend std::ostream& operator<<(std::ostream& out, const View& v) {
        return out << "money " << v.money << ", CurrentLevel " << v.currentLevel << ", ReachedLevel "
                   << v.reachedLevel << ", GainInitialPrize " << v.gainInitialPrize;
    }
    const std::filesystem::path& Dir() const { return _dir; }
    /// The stored progress as another process reads it from the file now.
    View AfterAKill() const {
        // A new connection is opened on each call, and it sees only what has been committed.
        // Writes in a transaction that is still open do not appear.
        engine::KeyValueStore next(_dir / "settings.sqlite3");
        // The second arguments are what a key that was never written reads as: no money, level 1
        // and the starting money still due.
        return {next.GetFloat("PlayerMoney", 0.f), next.GetInt("CurrentLevel", 1), next.GetInt("ReachedLevel", 1),
                next.GetInt("GainInitialPrize", 1)};
    }

private:
    std::filesystem::path _dir;
    // Optional, so that the constructor can create the directory before opening the store and the
    // destructor can close it early.
    std::optional<engine::KeyValueStore> _store;
};

// A kill between the prize and the level numbers would pay the prize again when the level is
// replayed: the file holds both or neither.
TEST_F(LevelRulesTest, ALevelsPrizeAndItsLevelNumbersAreStoredTogether) {
    // Created before any stored value is set, so that the values below go into the file.
    FileSettings settings;
    shell::StoredKeys::SetGainInitialPrize(false);
    shell::StoredKeys::SetCurrentLevel(5);
    shell::StoredKeys::SetReachedLevel(5);
    MakeLevel(10);
    // The interface root is what advances the stored level numbers, so without it only the prize
    // would be stored.
    engine::GameObject::Create("UIManager").AddComponent<CV::Velk::UI::UIManager>();
    std::vector<FileSettings::View> between; // seen from the file while the level's end is being stored
    engine::Subscription paid =
        GameEconomy::OnPlayerMoneyUpdate->Add([&] { between.push_back(settings.AfterAKill()); });
    engine::Subscription completed = CV::Velk::SceneManagement::LevelManager::LevelComplete->Add(
        [&] { between.push_back(settings.AfterAKill()); });

    bar->UpdateFill(12, {});
    // Both listeners refer to locals of this test, so they are detached as soon as the level's end
    // has been handled.
    paid.Reset();
    completed.Reset();

    const FileSettings::View before{0.f, 5, 5, 0};
    // Exactly two looks are expected, one from the payment and one from the completion event. Both
    // must still find the old values, which shows that nothing was committed in between.
    ASSERT_EQ(between.size(), 2u);
    EXPECT_EQ(between[0], before);
    EXPECT_EQ(between[1], before);
    EXPECT_EQ(settings.AfterAKill(), (FileSettings::View{100.f, 6, 6, 0}));
}

// A won or lost level is not resumed: its saved board goes in the transaction of its result, so a
// kill never leaves the prize paid and the board still there to win again.
class FinishedLevelTest : public LevelRulesTest {
protected:
    // Ends the level by a win or a loss and checks the saved board at two moments: present in the
    // file while the result's events are raised, gone once the call has returned. Only the
    // presence of the keys is checked, so their contents do not matter.
    void Finish(bool win) {
        using Main::Scripts::Board::LevelResume;
        FileSettings settings;
        shell::StoredKeys::SetGainInitialPrize(false);
        engine::Prefs::SetString(LevelResume::kStateKey, "{}");
        engine::Prefs::SetString(LevelResume::kChargedUsesKey, "[0]");
        MakeLevel(10);
        engine::GameObject::Create("UIManager").AddComponent<CV::Velk::UI::UIManager>();
        std::vector<bool> savedBetween; // the board as another process would find it meanwhile
        auto look = [&] {
            engine::KeyValueStore next(settings.Dir() / "settings.sqlite3");
            savedBetween.push_back(next.HasKey(LevelResume::kStateKey));
        };
        // A win is observed through the payment and a loss through LevelFail, since a lost level
        // pays nothing.
        engine::Subscription paid = GameEconomy::OnPlayerMoneyUpdate->Add(look);
        engine::Subscription failed = CV::Velk::SceneManagement::LevelManager::LevelFail->Add(look);
        if (win)
            bar->UpdateFill(12, {});
        else
            level->FailLevel();
        paid.Reset();
        failed.Reset();
        // Without a single look the loop below would pass without having checked anything.
        ASSERT_FALSE(savedBetween.empty());
        for (bool saved : savedBetween)
            EXPECT_TRUE(saved) << "the board went before the result was stored";
        engine::KeyValueStore after(settings.Dir() / "settings.sqlite3");
        EXPECT_FALSE(after.HasKey(LevelResume::kStateKey));
        EXPECT_FALSE(after.HasKey(LevelResume::kChargedUsesKey));
    }
};

TEST_F(FinishedLevelTest, AWonLevelsSavedBoardGoesWithItsPrize) { Finish(true); }
TEST_F(FinishedLevelTest, ALostLevelsSavedBoardGoesWithItsResult) { Finish(false); }

// A kill between paying the starting money and clearing its flag would pay it on every restart.
TEST_F(LevelRulesTest, TheStartingMoneyAndItsFlagAreStoredTogether) {
    FileSettings settings;
    shell::StoredKeys::SetGainInitialPrize(true);
    MakeLevel();
    std::vector<FileSettings::View> between;
    engine::Subscription paid =
        GameEconomy::OnPlayerMoneyUpdate->Add([&] { between.push_back(settings.AfterAKill()); });
    // Together with MakeBoard's frame this makes 41 frames, enough to pass the half second after
    // which the money is paid.
    eng.RunFrames(40);
    paid.Reset();
    ASSERT_EQ(between.size(), 1u);
    // At the moment of payment the file must still show no money and the flag set. The new amount
    // and the cleared flag appear together afterwards.
    EXPECT_EQ(between[0], (FileSettings::View{0.f, 1, 1, 1}));
    EXPECT_EQ(settings.AfterAKill(), (FileSettings::View{100.f, 1, 1, 0}));
}

TEST_F(LevelRulesTest, TheBarShowsTheGoalAndTotalFillsAndTakesTheFlyingRingBack) {
    shell::StoredKeys::SetGainInitialPrize(false);
    MakeLevel(40);
    auto& camGo = engine::GameObject::Create("Main Camera");
    camGo.SetTag("MainCamera");
    camGo.AddComponent<engine::Camera>();
    camGo.transform().SetPosition({0.f, 8.f, -3.f});
    camGo.transform().LookAt({0.f, 0.f, 0.f});

    auto& canvas = engine::UI::CreateElement("Canvas");
    canvas.AddComponent<engine::Canvas>(engine::RenderMode::ScreenSpaceOverlay);
    auto& barGo = engine::UI::CreateElement("LevelBar", &canvas.transform());
    auto& fill = engine::UI::CreateElement("Fill", &barGo.transform()).AddComponent<engine::Image>();
    auto& texts = engine::UI::CreateElement("Texts", &barGo.transform());
    auto& current = engine::UI::CreateElement("Current", &texts.transform()).AddComponent<engine::Text>();
    auto& goal = engine::UI::CreateElement("Goal", &texts.transform()).AddComponent<engine::Text>();
    // This is a second bar beside the scene's own. Its images, texts and level are assigned by
    // hand before the first frame, after which the goal must be shown.
    auto& uiBar = barGo.AddComponent<Main::Scripts::UI::LevelProgressBar>();
    uiBar.fillImage = engine::Handle<engine::Image>(&fill);
    uiBar.currentAmountText = engine::Handle<engine::Text>(&current);
    uiBar.amountToBeatText = engine::Handle<engine::Text>(&goal);

    uiBar._level = level;
    eng.Frame();
    EXPECT_EQ(goal.text(), "40");
    EXPECT_EQ(current.text(), "0");

    RingHolder& h = PlaceHolder(0, 0, {R});
    // The handle is copied first, because RemoveRing takes the ring out of the list it is read
    // from.
    const engine::Handle<Ring> ring = h.Rings[0];
    h.RemoveRing(*ring);
    auto* cam = engine::Camera::main();
    ASSERT_NE(cam, nullptr);
    // Measured before the flight begins, as the reference for the distance check after landing.
    const float depth = glm::distance(cam->transform().position(), ring->transform().position());
    uiBar.UpdateFill(10, ring);
    EXPECT_EQ(current.text(), "10");
    EXPECT_EQ(ring->transform().parent(), nullptr); // no longer on a holder
    // The text changes at once, while the fill is given 18 frames (0.3 s) to reach its share of
    // the goal: 10 / 40 = 0.25.
    eng.RunFrames(18);
    EXPECT_NEAR(fill.fillAmount(), 0.25f, 1e-4f);
    ASSERT_TRUE(eng.RunUntil([&] { return !ring->gameObject().activeInHierarchy(); }, 60));
    // It landed on the bar's screen point, as far from the camera as it started, and went back to
    // its pool on arrival.
    const glm::vec3 landed = cam->WorldToScreenPoint(ring->transform().position());
    EXPECT_NEAR(landed.x, uiBar.ScreenTarget().x, 0.5f);
    EXPECT_NEAR(landed.y, uiBar.ScreenTarget().y, 0.5f);
    EXPECT_NEAR(glm::distance(cam->transform().position(), ring->transform().position()), depth, 1e-3f);
    EXPECT_GE(HapticCount(CV::Velk::Haptic::HapticType::RigidImpact), 1);
    // the counter's parent punches, then is back at scale 1
    float largest = 0.f;
    // The peak may fall on any of these 12 frames, so the largest scale is kept. The comparison
    // after the loop is exact, so the punch must end on 1 itself and not merely near it.
    for (int i = 0; i < 12; ++i) {
        eng.Frame();
        largest = std::max(largest, texts.transform().localScale().x);
    }
    EXPECT_GT(largest, 1.1f);
    EXPECT_EQ(texts.transform().localScale(), glm::vec3(1.f));
}

} // namespace
} // namespace boardtest
