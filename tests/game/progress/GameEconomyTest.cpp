#include "game/progress/GameEconomy.h"

#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include "engine/io/KeyValueStore.h"
#include "game/feedback/FeedbackTestSupport.h"

namespace {
using CV::Velk::Economy::GameEconomy;
using engine::Prefs;
using feedbacktest::FeedbackTest;
using feedbacktest::LogLines;

using GameEconomyTest = FeedbackTest;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kMax = std::numeric_limits<float>::max();

// Stored money that no change through the economy can leave (a value put there by hand, by a tool
// or by a damaged file) reads as 0 with a logged error; a win then adds its prize to 0 rather than
// keeping the bad value or losing the prize to it.
TEST_F(GameEconomyTest, StoredMoneyThatCannotBeRightReadsAsNothingAndAPrizeIsKept) {
    struct Case {
        const char* name;
        std::optional<float> stored;
        float reads;
        float afterAWin; // a prize of 100
        bool error;
    } cases[] = {
        {"absent", std::nullopt, 0.f, 100.f, false},
        {"ordinary", 250.f, 250.f, 350.f, false},
        {"nan", std::numeric_limits<float>::quiet_NaN(), 0.f, 100.f, true},
        {"infinity (1e300 from a scenario)", kInf, 0.f, 100.f, true},
        {"minus infinity", -kInf, 0.f, 100.f, true},
        {"negative", -500.f, 0.f, 100.f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prefs::DeleteAll();
        if (c.stored) Prefs::SetFloat("PlayerMoney", *c.stored);
        LogLines log;
        EXPECT_EQ(GameEconomy::PlayerMoney(), c.reads);
        EXPECT_EQ(log.Count(engine::LogKind::Error), c.error ? 1 : 0);
        EXPECT_EQ(GameEconomy::HasPlayerEnoughMoney(1.f), c.reads >= 1.f);
        GameEconomy::AdjustPlayerMoney(100.f);
        EXPECT_EQ(Prefs::GetFloat("PlayerMoney", -1.f), c.afterAWin);
    }
}

TEST_F(GameEconomyTest, MoneyStaysWithinWhatAFloatHolds) {
    Prefs::SetFloat("PlayerMoney", kMax);
    LogLines log;
    GameEconomy::AdjustPlayerMoney(kMax);
    EXPECT_EQ(Prefs::GetFloat("PlayerMoney"), kMax);
    EXPECT_EQ(log.Count(engine::LogKind::Error), 1);

    // An amount that is no number changes nothing.
    int updates = 0;
    engine::Subscription id = GameEconomy::OnPlayerMoneyUpdate->Add([&] { ++updates; });
    Prefs::SetFloat("PlayerMoney", 40.f);
    GameEconomy::AdjustPlayerMoney(std::numeric_limits<float>::quiet_NaN());
    GameEconomy::AdjustPlayerMoney(kInf);
    EXPECT_EQ(Prefs::GetFloat("PlayerMoney"), 40.f);
    EXPECT_EQ(updates, 0);
    GameEconomy::AdjustPlayerMoney(-100.f); // spending beyond the money stores 0, as ever
    EXPECT_EQ(Prefs::GetFloat("PlayerMoney"), 0.f);
    EXPECT_EQ(updates, 1);
    id.Reset();
}

} // namespace
