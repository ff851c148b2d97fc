// Level rules and progress: the start prize, winning at the goal (once), failing, and what the
// progress bar shows.
#include <gtest/gtest.h>

#include "MatchFixture.h"
#include "engine/UI.h"
#include "game/shell/StoredKeys.h"
#include "game/shell/UIManager.h"

namespace boardtest {
namespace {

using CV::Velk::Analytics::AnalyticsManager;
using CV::Velk::Analytics::EventParameters;
using CV::Velk::Economy::GameEconomy;
using V = std::vector<MatchColor>;

class LevelRulesTest : public MatchFixture {
protected:
    void MakeLevel(int goal = 100) {
        MakeBoard(2, 1, goal);
        auto& input = engine::GameObject::Create("Input").AddComponent<Main::Scripts::Input::DragInput>();
        drag = engine::Handle<Main::Scripts::Input::DragInput>(&input);
        level->_dragInput = drag;
        bar->_dragInput = drag;
        Main::Scripts::Managers::Level::PlayingLevel = true;
    }
    void Sweep() {
        engine::Task<> sweep = grid->CheckEveryTile(false);
        ASSERT_TRUE(eng.RunUntil([&] { return sweep.IsCompleted(); }, 300));
    }
    static std::vector<std::pair<std::string, std::string>> Texts(const EventParameters& p) {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& [name, value] : p) out.emplace_back(name, AnalyticsManager::ToText(value));
        return out;
    }
    using Pairs = std::vector<std::pair<std::string, std::string>>;

    engine::Handle<Main::Scripts::Input::DragInput> drag;
};

TEST_F(LevelRulesTest, ABlastThatReachesTheGoalWinsOnceWithTheBarExactlyAtTheGoal) {
    shell::StoredKeys::SetGainInitialPrize(false);
    MakeLevel(100);
    bar->UpdateFill(96, {});
    PlaceHolder(0, 0, V(6, R));
    PlaceHolder(1, 0, {G, B});
    Sweep();

    EXPECT_FLOAT_EQ(bar->CurrentMergeAmount(), 100.f);
    EXPECT_EQ(level->Result(), "success");
    EXPECT_FLOAT_EQ(GameEconomy::PlayerMoney(), 100.f); // CashPrize
    ASSERT_EQ(AnalyticsManager::Reports().size(), 1u);
    EXPECT_EQ(AnalyticsManager::Reports()[0].kind, "complete");
    EXPECT_EQ(Texts(AnalyticsManager::Reports()[0].parameters),
              (Pairs{{"total_goal_count", "100"}, {"move_count", "0"}}));
    EXPECT_FALSE(drag->IsActive());
    EXPECT_FALSE(Main::Scripts::Managers::Level::PlayingLevel);
    EXPECT_TRUE(grid->GetFTile(0, 0)->IsEmpty());
    EXPECT_TRUE(grid->GetFTile(1, 0)->IsEmpty());
    EXPECT_EQ(SoundCount("success_chord"), 1);

    // a late update (a second colour, a hammered holder) adds to nothing and pays nothing
    bar->UpdateFill(6, {});
    level->SuccessLevel();
    EXPECT_FLOAT_EQ(bar->CurrentMergeAmount(), 100.f);
    EXPECT_FLOAT_EQ(GameEconomy::PlayerMoney(), 100.f);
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
    EXPECT_EQ(Texts(AnalyticsManager::Reports()[0].parameters),
              (Pairs{{"total_goal_count", "100"}, {"goal_count", "37"}, {"move_count", "0"}}));
    EXPECT_FALSE(drag->IsActive());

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
    auto& ui = engine::GameObject::Create("UIManager").AddComponent<CV::Velk::UI::UIManager>();
    MakeLevel(10);
    bar->UpdateFill(12, {});
    EXPECT_EQ(ui.shownPanel(), "success");
    EXPECT_EQ(shell::StoredKeys::CurrentLevel(), 6);
    EXPECT_EQ(shell::StoredKeys::ReachedLevel(), 6);
    EXPECT_FLOAT_EQ(GameEconomy::PlayerMoney(), 100.f);
    EXPECT_EQ(AnalyticsManager::Reports()[0].level, 5); // reported before the numbers advanced
}

struct StartPrizeCase {
    bool flag;
    float money;
};

class LevelStartPrizeTest : public LevelRulesTest, public ::testing::WithParamInterface<StartPrizeCase> {};

TEST_P(LevelStartPrizeTest, TheFirstLevelStartOnADevicePaysTheStartingMoneyOnceAfterHalfASecond) {
    shell::StoredKeys::SetGainInitialPrize(GetParam().flag);
    MakeLevel();
    eng.RunFrames(20); // 1/3 s
    EXPECT_FLOAT_EQ(GameEconomy::PlayerMoney(), 0.f);
    eng.RunFrames(20);
    EXPECT_FLOAT_EQ(GameEconomy::PlayerMoney(), GetParam().money);
    EXPECT_FALSE(shell::StoredKeys::GainInitialPrize());
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelStartPrizeTest,
                         ::testing::Values(StartPrizeCase{true, 100.f}, StartPrizeCase{false, 0.f}));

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
    auto& uiBar = barGo.AddComponent<Main::Scripts::UI::LevelProgressBar>();
    uiBar.fillImage = engine::Handle<engine::Image>(&fill);
    uiBar.currentAmountText = engine::Handle<engine::Text>(&current);
    uiBar.amountToBeatText = engine::Handle<engine::Text>(&goal);

    uiBar._level = level;
    eng.Frame();
    EXPECT_EQ(goal.text(), "40");
    EXPECT_EQ(current.text(), "0");

    RingHolder& h = PlaceHolder(0, 0, {R});
    const engine::Handle<Ring> ring = h.Rings[0];
    h.RemoveRing(*ring);
    uiBar.UpdateFill(10, ring);
    EXPECT_EQ(current.text(), "10");
    EXPECT_EQ(ring->transform().parent(), nullptr); // no longer on a holder
    eng.RunFrames(18);
    EXPECT_NEAR(fill.fillAmount(), 0.25f, 1e-4f);
    ASSERT_TRUE(eng.RunUntil([&] { return !ring->gameObject().activeInHierarchy(); }, 60));
    EXPECT_GE(HapticCount(CV::Velk::Haptic::HapticType::RigidImpact), 1);
    eng.RunFrames(12); // the counter's punch is over
    EXPECT_EQ(texts.transform().localScale(), glm::vec3(1.f));
}

} // namespace
} // namespace boardtest
