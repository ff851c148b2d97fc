/*
 * Checks where a level's numbers come from: the row its index selects, the settings shared by all
 * levels, or the level's own overrides. The fixture hands LevelParameters two shared settings
 * objects, Load fills them, and each test then sets an index or edits a record and reads the
 * values back. Remote data has to be set before Load to take effect. A missing row or settings
 * object must show up as LevelConfigError, which the engine logs when it escapes from a component.
 * The final test covers the prize bonus, which needs neither index nor settings object.
 */
#include "game/board/LevelParameters.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "BoardTestSupport.h"
#include "game/board/LevelContent.h"
#include "game/sdk/RemoteConfigs.h"
#include "game/sdk/SdkState.h"

namespace Main::Scripts::Managers {
namespace {
using boardtest::LogLines;
using engine::LogKind;
using OrvoSDK::RemoteConfigs;
using Remotes::Level_Remote::LevelRemote;
using Remotes::Level_Remote::LevelRemoteSo;
using Remotes::Prizes_Remote::PrizeRemoteSo;

// Shares the two settings objects with params, so a change made through levelSo or prizeSo is
// visible to the parameters under test. Loading is left to each test, because some set remote data
// first and one removes the objects altogether.
class LevelParametersTest : public ::testing::Test {
protected:
    LevelParametersTest() {
        engine::Log::SetConsole(false);
        params.levelRemoteSo = levelSo;
        params.prizeRemoteSo = prizeSo;
    }
    ~LevelParametersTest() override {
        // Remote settings live in process-wide state; without this reset the record set by one
        // test would still apply in the next.
        OrvoSDK::ResetSdkProcessState();
        engine::Log::SetConsole(true);
    }
    void Load() {
        levelSo->LoadRemoteValues();
        prizeSo->LoadRemoteValues();
    }
    std::shared_ptr<LevelRemoteSo> levelSo = std::make_shared<LevelRemoteSo>();
    std::shared_ptr<PrizeRemoteSo> prizeSo = std::make_shared<PrizeRemoteSo>();
    LevelParameters params;
};

TEST_F(LevelParametersTest, WithoutRemoteSettingsTheDefaultJsonRowsApply) {
    Load();
    struct Case {
        int index;
        int goal, colorPercent, closedPercent, minRings, maxRings;
    };
    // Tutorial1, Level4 (three or four rings), Level6 (the first closed ends), Level28 (the last).
    const Case cases[] = {{0, 12, 40, 0, 2, 3}, {5, 50, 40, 0, 3, 4}, {7, 60, 40, 10, 2, 4}, {29, 140, 40, 10, 2, 4}};
    // Rows count from 0 with the tutorials first, so a game level's row is its number plus one:
    // Level4 reads row 5 and Level28 row 29, the last.
    for (const Case& c : cases) {
        params.levelIndex = c.index;
        EXPECT_EQ(params.MergeAmountToBeat(), c.goal) << c.index;
        EXPECT_EQ(params.SameColorPercentage(), c.colorPercent) << c.index;
        EXPECT_EQ(params.OneTipClosedPercentage(), c.closedPercent) << c.index;
        EXPECT_EQ(params.MinRingAmount(), c.minRings) << c.index;
        EXPECT_EQ(params.MaxRingAmount(), c.maxRings) << c.index;
    }
    // The threshold and the coin amounts belong to no row, so they are the same whatever index the
    // loop left behind.
    EXPECT_EQ(params.MinAmountToBlast(), 6);
    EXPECT_EQ(params.CashPrize(), 100);
    EXPECT_EQ(params.InitialCoin(), 100);
}

TEST_F(LevelParametersTest, AnIndexBeyondTheRowsIsAConfigurationErrorNamingTheIndex) {
    Load();
    // With 30 rows the valid indexes are 0 to 29, so 30 is the first one past the end; -1 covers
    // the other side.
    for (int index : {30, 40, -1}) {
        params.levelIndex = index;
        // Written out instead of using EXPECT_THROW because the text of the error is checked too.
        try {
            (void)params.MinRingAmount();
            // Reached only if the read above did not throw.
            ADD_FAILURE() << "no error for index " << index;
        } catch (const LevelConfigError& e) {
            EXPECT_NE(std::string(e.what()).find("Level index " + std::to_string(index)), std::string::npos)
                << e.what();
            EXPECT_NE(std::string(e.what()).find("30 rows"), std::string::npos) << e.what();
        }
        LogLines log;
        // The second way to ask for a row: it logs an error and returns nothing, where the single
        // getters throw.
        EXPECT_FALSE(params.FindLevelData());
        EXPECT_TRUE(log.Has(LogKind::Error, "Level index " + std::to_string(index))) << log.All();
    }
    // Values that need no row still work.
    EXPECT_EQ(params.MinAmountToBlast(), 6);
    EXPECT_EQ(params.CashPrize(), 100);
}

// A rule that reads a missing row fails; the engine logs it and the game goes on.
class RowReader : public engine::Component {
public:
    explicit RowReader(LevelParameters p) : params(std::move(p)) {}
    LevelParameters params;
    int updates = 0;

protected:
    void Update() override {
        // Counted before the read that may throw, so the counter shows attempts and not successes.
        ++updates;
        goal = params.MergeAmountToBeat();
    }
    int goal = 0;
};

TEST_F(LevelParametersTest, InsideTheGameAMissingRowIsLoggedNotACrash) {
    Load();
    devices::HeadlessDevice device;
    engine::Engine eng(device);
    // Has to be set before the component is created, which takes its own copy of the parameters.
    params.levelIndex = 40;
    auto& reader = engine::GameObject::Create("Level").AddComponent<RowReader>(params);
    LogLines log;
    eng.Frame();
    // The second frame shows that a throwing component is not switched off: two updates, two
    // logged exceptions.
    eng.Frame();
    EXPECT_EQ(reader.updates, 2);
    EXPECT_EQ(log.Count(LogKind::Exception), 2);
    EXPECT_TRUE(log.Has(LogKind::Exception, "Level index 40")) << log.All();
}

TEST_F(LevelParametersTest, ARemoteRecordWithoutRowsFailsEveryRowProperty) {
    // The record has a threshold but no rows. The built-in rows do not fill the gap, so even index
    // 0 fails, while the threshold of 5 replaces the usual 6.
    RemoteConfigs::SetRemoteConfigData({{"level_remote", R"({"SameColorAmountToBlast":5})"}});
    Load();
    EXPECT_EQ(params.MinAmountToBlast(), 5);
    for (int index : {0, 1, 7}) {
        params.levelIndex = index;
        EXPECT_THROW((void)params.MergeAmountToBeat(), LevelConfigError) << index;
        EXPECT_THROW((void)params.OneTipClosedPercentage(), LevelConfigError) << index;
    }
}

TEST_F(LevelParametersTest, ValuesAreReadAfreshOnEveryUse) {
    Load();
    params.levelIndex = 2;
    EXPECT_EQ(params.MergeAmountToBeat(), 40);
    // Edits the records after the first read. A value cached by that read would still give 40 here
    // instead of 77.
    levelSo->remoteInfo->LevelDataList[2].BlastAmountToBeat = 77;
    levelSo->remoteInfo->SameColorAmountToBlast = 4;
    prizeSo->remoteInfo->EachLevelCoin = 30;
    EXPECT_EQ(params.MergeAmountToBeat(), 77);
    EXPECT_EQ(params.MinAmountToBlast(), 4);
    EXPECT_EQ(params.CashPrize(), 30);
}

TEST_F(LevelParametersTest, ALevelsOwnOverridesReplaceItsRowAndThreshold) {
    Load();
    LevelContent content;
    content.levelIndex = 99; // beyond the rows, but the level brings its own row
    content.levelData = LevelRemote::LevelData{30, 10, 20, 1, 2};
    content.sameColorAmountToBlast = 3;
    LevelParameters p = LevelParameters::FromContent(content);
    // Present so that the overrides have something to win against: without them index 99 would
    // throw and the threshold would be 6.
    p.levelRemoteSo = levelSo;
    EXPECT_EQ(p.MergeAmountToBeat(), 30);
    EXPECT_EQ(p.SameColorPercentage(), 10);
    EXPECT_EQ(p.OneTipClosedPercentage(), 20);
    EXPECT_EQ(p.MinAmountToBlast(), 3);
}

// A null settings object has to give the same typed error as a missing row, for row values, the
// threshold and the prize alike.
TEST_F(LevelParametersTest, MissingAssetsAreConfigurationErrors) {
    params.levelRemoteSo = nullptr;
    params.prizeRemoteSo = nullptr;
    EXPECT_THROW((void)params.MaxRingAmount(), LevelConfigError);
    EXPECT_THROW((void)params.MinAmountToBlast(), LevelConfigError);
    EXPECT_THROW((void)params.CashPrize(), LevelConfigError);
}

TEST_F(LevelParametersTest, RecordReadingMatchesByNameAndReplacesABadRowWhole) {
    struct Case {
        const char* text;
        int threshold;
        size_t rows;
        int firstGoal;
        int firstMaxRings;
    };
    // The built-in row has a goal of 100 and at most 4 rings. A field that is absent keeps its
    // built-in value, so a goal of 5 alone gives 5 and 4. A field that is present but unusable
    // discards the whole row: a goal of 2 with 2.5 rings gives 100 and 4, not 2 and 4.
    const Case cases[] = {
        {R"({"SameColorAmountToBlast":7,"LevelDataList":[{"BlastAmountToBeat":5},{}]})", 7, 2, 5, 4},
        {R"({"LevelDataList":[{"BlastAmountToBeat":5},3]})", 6, 2, 5, 4},    // a row that is no record: built in
        {R"({"SameColorAmountToBlast":"7","LevelDataList":{}})", 6, 0, 0, 0}, // wrong kinds keep the defaults
        {R"({"Extra":1,"LevelDataList":[{"BlastAmountToBeat":2.0,"MaxRingAmount":4.0}]})", 6, 1, 2, 4},
        // 2.5 is no integer: the whole row is the built-in one, not half of each
        {R"({"LevelDataList":[{"BlastAmountToBeat":2,"MaxRingAmount":2.5}]})", 6, 1, 100, 4},
        {R"({"LevelDataList":[{"BlastAmountToBeat":0}]})", 6, 1, 100, 4},
        {R"({"LevelDataList":[{"MaxRingAmount":2147483647}]})", 6, 1, 100, 4},
        {R"({"SameColorAmountToBlast":0,"LevelDataList":[{"MinRingAmount":4,"MaxRingAmount":3}]})", 6, 1, 100, 4},
    };
    for (const Case& c : cases) {
        // A new record per case, because fields that cannot be read keep what the record already
        // holds.
        LevelRemote record;
        record.ReadJson(nlohmann::json::parse(c.text));
        EXPECT_EQ(record.SameColorAmountToBlast, c.threshold) << c.text;
        ASSERT_EQ(record.LevelDataList.size(), c.rows) << c.text;
        // An empty list is a valid outcome with no first row to look at; the zeros in that case
        // are only fillers.
        if (c.rows > 0) {
            EXPECT_EQ(record.LevelDataList[0].BlastAmountToBeat, c.firstGoal) << c.text;
            EXPECT_EQ(record.LevelDataList[0].MaxRingAmount, c.firstMaxRings) << c.text;
        }
    }
}

} // namespace
} // namespace Main::Scripts::Managers

namespace {

// Longer and harder levels pay more: the bonus grows with the goal beyond 60 rings and with the
// closed ends, in steps of 5 coins.
TEST(LevelEffortBonusTest, GrowsWithTheGoalAndTheClosedEnds) {
    using Row = Main::Scripts::Managers::LevelParameters::LevelRemote::LevelData;
    struct Case {
        int goal, closedTips, prize, bonus;
    };
    // The results fit half a percent of the prize per ring beyond 60 plus one percent per percent
    // of closed ends: a goal of 200 with 10 closed gives 70 + 10 = 80. With 250 counted as 100,
    // the last case gives 20 + 100 = 120.
    const Case cases[] = {
        {12, 0, 100, 0},    // the tutorial: no bonus
        {60, 0, 100, 0},    // a short open level
        {100, 0, 100, 20},  // 40 rings beyond 60: a fifth of the prize
        {130, 10, 100, 45}, // 35 for the length, 10 for the closed ends
        {200, 10, 100, 80},   {300, 0, 100, 120}, {100, 0, 30, 5},    // 6 coins: rounded to 5
        {100, 0, 0, 0},     // no prize, no bonus
        {100, 250, 100, 120}, // a percentage past 100 counts as 100
    };
    for (const Case& c : cases) {
        // Only the goal and the closed ends are set; the other fields keep their defaults.
        Row row;
        row.BlastAmountToBeat = c.goal;
        row.ClosedTipPercentage = c.closedTips;
        EXPECT_EQ(Main::Scripts::Managers::LevelParameters::EffortBonus(row, c.prize), c.bonus)
            << c.goal << " " << c.closedTips << " " << c.prize;
    }
}

} // namespace
