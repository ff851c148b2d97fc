// The end of a level in a scene with its interface: every step of a win or a loss comes in its
// order (the prize, the report, the end of play, the sound, the result screen, then the board's
// own LevelEnd), the prize through the money panel and the result through the interface root.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MatchFixture.h"
#include "engine/ui/UI.h"
#include "game/board/BoardEvents.h"
#include "game/progress/StoredKeys.h"
#include "game/shell/CurrencyUI.h"
#include "game/shell/LevelManager.h"
#include "game/shell/MoneyFormatter.h"
#include "game/shell/UIManager.h"

namespace boardtest {
namespace {

using CV::Velk::Analytics::AnalyticsManager;
using CV::Velk::Economy::GameEconomy;
using CV::Velk::SceneManagement::LevelManager;
using feedback::SoundTag;
namespace Parts = Main::Scripts::Board::LevelParts;

class LevelEndOrderTest : public MatchFixture {
protected:
    /// The board's parts with the interface root and its panels.
    static constexpr Main::Scripts::Board::LevelPartBuilder kWithPanels[] = {
        Parts::Camera,      Parts::Pools, Parts::Board,     Parts::Tray,   Parts::Inputs,    Parts::Generator,
        Parts::ProgressBar, Parts::Rules, Parts::Interface, Parts::Panels, Parts::Preplaced, Parts::Installer,
    };

    void MakeLevelWithPanels() {
        shell::StoredKeys::SetGainInitialPrize(false);
        shell::StoredKeys::SetCurrentLevel(5);
        shell::StoredKeys::SetReachedLevel(5);
        Main::Scripts::Board::LevelSceneInput input;
        input.name = "EndOrder";
        input.board = Main::Scripts::Grid::FGridSo::Rectangle(2, 1);
        input.parameters.levelDataOverride = Row{10, 40, 0, 2, 4};
        Main::Scripts::Board::LevelSceneSettings settings;
        settings.ringsPerColor = 8;
        engine::SceneManager::ClearRegistry();
        engine::SceneManager::Register("EndOrder", [this, input, settings](engine::Scene&) {
            MakeFeedback();
            parts = Main::Scripts::Board::LevelScene::Build(input, settings, &templates, kWithPanels);
            level = parts.level;
            bar = parts.progressBar;
        });
        engine::SceneManager::LoadScene("EndOrder");
        eng.RunFrames(2);
        Main::Scripts::Managers::Level::PlayingLevel = true;
        parts.dragInput->SetIsActive(true);
        AnalyticsManager::ClearReports();
        ASSERT_NE(parts.uiManager.get(), nullptr);
        ASSERT_NE(parts.uiManager->CurrencyUI(), nullptr);
        Record();
    }

    /// Writes each step into `steps` as it happens. The sound has no event of its own: it is
    /// written as soon as the next step sees it asked for (played, or waiting for the blast).
    void Record() {
        auto step = [this](const std::string& name) {
            if (!soundSeen && SoundAsked()) {
                soundSeen = true;
                steps.push_back("sound");
            }
            steps.push_back(name);
        };
        listening.push_back(GameEconomy::OnPlayerMoneyStored->Add(
            [step](float amount, float) { step("prize " + std::to_string(static_cast<int>(amount))); }));
        listening.push_back(
            AnalyticsManager::OnReport->Add([step](const AnalyticsManager::Report& r) { step("report " + r.kind); }));
        listening.push_back(parts.dragInput->FingerUp.Add([step] { step("end of play"); }));
        listening.push_back(LevelManager::Changed->Add([step](const std::string& what) { step("panel " + what); }));
        listening.push_back(Main::Scripts::Board::BoardEvents::LevelEnd->Add([this, step](const std::string& r) {
            step("level end " + r);
            shownAtLevelEnd = parts.uiManager->shownPanel();
        }));
    }
    bool SoundAsked() const {
        if (audio->IsWaiting(SoundTag::Success)) return true;
        for (SoundTag tag : {SoundTag::Success, SoundTag::Fail})
            for (const auto& h : audio->SourcesOf(tag))
                if (h && h->isPlaying()) return true;
        return false;
    }

    std::vector<std::string> steps;
    bool soundSeen = false;
    std::string shownAtLevelEnd;
};

TEST_F(LevelEndOrderTest, AWinPaysReportsEndsPlaySoundsAndThenOpensTheSuccessScreen) {
    MakeLevelWithPanels();
    const float before = GameEconomy::PlayerMoney();
    const int prize = level->CashPrize();
    level->SuccessLevel();

    EXPECT_EQ(steps, (std::vector<std::string>{"prize " + std::to_string(prize), "report complete", "end of play",
                                               "sound", "panel complete", "level end success"}));
    EXPECT_EQ(shownAtLevelEnd, "success");
    EXPECT_EQ(AnalyticsManager::Reports().back().level, 5); // reported before the numbers moved on
    EXPECT_EQ(shell::StoredKeys::CurrentLevel(), 6);
    // the money panel took the prize: stored once, and its counter shows it
    EXPECT_FLOAT_EQ(GameEconomy::PlayerMoney(), before + static_cast<float>(prize));
    eng.RunFrames(5);
    const auto* counter = parts.uiManager->CurrencyUI()->moneyText.get();
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->text(), CV::Velk::Economy::MoneyFormatter::FormatMoney(before + static_cast<float>(prize)));
}

TEST_F(LevelEndOrderTest, ALossEndsPlayReportsSoundsAndThenOpensTheFailureScreen) {
    MakeLevelWithPanels();
    level->FailLevel();

    EXPECT_EQ(steps, (std::vector<std::string>{"end of play", "report fail", "sound", "panel fail", "level end fail"}));
    EXPECT_EQ(shownAtLevelEnd, "fail");
    EXPECT_EQ(shell::StoredKeys::CurrentLevel(), 5);
}

// Without an interface root the level still stores its prize itself, and nothing opens.
TEST_F(LevelEndOrderTest, WithoutAnInterfaceTheLevelStoresItsPrizeItself) {
    shell::StoredKeys::SetGainInitialPrize(false);
    MakeBoard(2, 1, 10);
    Main::Scripts::Managers::Level::PlayingLevel = true;
    ASSERT_FALSE(CV::Velk::UI::UIManager::Instance());
    std::vector<float> stored;
    listening.push_back(GameEconomy::OnPlayerMoneyStored->Add([&](float amount, float) { stored.push_back(amount); }));
    level->SuccessLevel();
    EXPECT_EQ(stored, std::vector<float>{static_cast<float>(level->CashPrize())});
    EXPECT_EQ(shell::StoredKeys::CurrentLevel(), 1); // no result screen moved the level on
}

} // namespace
} // namespace boardtest
