#include "game/analytics/RemoteInfoSO.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ProcessState.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "game/analytics/PowerUpsRemote.h"
#include "game/analytics/RemoteManager.h"
#include "game/analytics/UserJourneySystemSettings.h"
#include "game/board/LevelRemote.h"
#include "game/board/PrizeRemote.h"

namespace CV::Velk {
namespace {
namespace fs = std::filesystem;
using Analytics::UserJourneySystemSettings;
using Analytics::UserJourneySystemSettingsSO;
using Main::Remotes::Level_Remote::LevelRemote;
using Main::Remotes::Level_Remote::LevelRemoteSo;
using Main::Remotes::PowerUpRemotes::PowerUpsRemote;
using Main::Remotes::PowerUpRemotes::PowerUpsRemoteSo;
using Main::Remotes::Prizes_Remote::PrizeRemoteSo;
using OrvoSDK::RemoteConfigs;

class Lines {
public:
    Lines() {
        id_ = engine::Log::Subscribe([this](const std::string& t, const std::string&, engine::LogKind k) {
            if (k == engine::LogKind::Warning) warnings.push_back(t);
            if (k == engine::LogKind::Error) errors.push_back(t);
        });
    }
    ~Lines() { engine::Log::Unsubscribe(id_); }
    std::vector<std::string> warnings, errors;

private:
    int id_ = 0;
};

class RemoteInfoSOTest : public ::testing::Test {
protected:
    RemoteInfoSOTest() { engine::Log::SetConsole(false); }
    ~RemoteInfoSOTest() override {
        engine::ResetProcessState();
        engine::Log::SetConsole(true);
    }
    void Remote(std::vector<OrvoSDK::DataModels::RemoteConfigData> configs) {
        RemoteConfigs::SetRemoteConfigData(std::move(configs));
    }
};

TEST_F(RemoteInfoSOTest, WithoutConfigsEveryGameAssetLoadsItsDefaultJson) {
    auto level = std::make_shared<LevelRemoteSo>();
    auto prize = std::make_shared<PrizeRemoteSo>();
    auto powerUps = std::make_shared<PowerUpsRemoteSo>();
    auto journey = std::make_shared<UserJourneySystemSettingsSO>();
    RemoteManager manager({level, prize, powerUps, journey}); // SetupRemote needs no scene
    Lines lines;
    manager.SetupRemote();
    EXPECT_TRUE(lines.errors.empty()) << lines.errors.front();

    EXPECT_EQ(level->RemoteInfo().SameColorAmountToBlast, 6);
    ASSERT_EQ(level->RemoteInfo().LevelDataList.size(), 30u);
    EXPECT_EQ(level->RemoteInfo().LevelDataList[0].BlastAmountToBeat, 12);
    EXPECT_EQ(level->RemoteInfo().LevelDataList[5].BlastAmountToBeat, 50);
    EXPECT_EQ(prize->RemoteInfo().InitialCoin, 100);
    EXPECT_EQ(prize->RemoteInfo().EachLevelCoin, 100);
    EXPECT_EQ(powerUps->RemoteInfo(), (PowerUpsRemote{{}, 250, 150, 200}));
    EXPECT_EQ(journey->RemoteInfo(), UserJourneySystemSettings{});
}

TEST_F(RemoteInfoSOTest, TheGameListsItsFourAssetsUnderDistinctKeys) {
    auto assets = RemoteManager::GameRemoteInfoSos();
    std::vector<std::string> keys;
    for (auto& a : assets)
        keys.push_back(a->RemoteKey());
    EXPECT_EQ(keys, (std::vector<std::string>{"level_remote", "prize_remote", "power_ups_remote",
                                              "user_journey_system_settings"}));
    EXPECT_EQ(assets[0], LevelRemoteSo::Asset()); // the same asset the levels read
}

TEST_F(RemoteInfoSOTest, TheRemoteValueWinsAndIsReadIntoAFreshRecord) {
    PowerUpsRemoteSo powerUps;
    LevelRemoteSo level;
    Remote({{"power_ups_remote", R"({"HammerPrice":999})"},
            {"level_remote", R"({"SameColorAmountToBlast":5})"}});
    powerUps.LoadRemoteValues();
    level.LoadRemoteValues();
    // Fields the remote text leaves out keep the record's initial values, not the default file's.
    EXPECT_EQ(powerUps.RemoteInfo(), (PowerUpsRemote{{}, 999, 0, 0}));
    EXPECT_EQ(level.RemoteInfo().SameColorAmountToBlast, 5);
    EXPECT_TRUE(level.RemoteInfo().LevelDataList.empty());
}

TEST_F(RemoteInfoSOTest, AnUnreadableRemoteRecordLeavesTheRecordEmptyAndReadersFallBack) {
    PowerUpsRemoteSo powerUps;
    Remote({{"power_ups_remote", "{\"HammerPrice\":"}});
    Lines lines;
    powerUps.LoadRemoteValues();
    EXPECT_EQ(lines.warnings.size(), 1u);
    EXPECT_FALSE(powerUps.remoteInfo); // the key was present: the default is not loaded into it
    // Readers still get working values: the default file's, with one error line.
    EXPECT_EQ(powerUps.RemoteInfo().HammerPrice, 250);
    EXPECT_EQ(powerUps.RemoteInfo().MoveOrSwapPrice, 200);
    ASSERT_EQ(lines.errors.size(), 1u);
    EXPECT_NE(lines.errors[0].find("power_ups_remote"), std::string::npos);
}

TEST_F(RemoteInfoSOTest, BeforeLoadingTheAssetHoldsItsAuthoredRecord) {
    PowerUpsRemoteSo powerUps("k", "remote/PowerUpsRemote");
    EXPECT_EQ(powerUps.RemoteInfo(), PowerUpsRemote{});
    RemoteInfoSO<PowerUpsRemote> authored("k", "remote/PowerUpsRemote", PowerUpsRemote{{}, 1, 2, 3});
    EXPECT_EQ(authored.RemoteInfo(), (PowerUpsRemote{{}, 1, 2, 3}));
    authored.LoadJSONData();
    EXPECT_EQ(authored.RemoteInfo(), (PowerUpsRemote{{}, 250, 150, 200}));
}

TEST_F(RemoteInfoSOTest, RecordsAreWrittenInTheirCompactJsonForm) {
    LevelRemote level;
    level.LevelDataList.push_back({});
    LevelRemoteSo so("k", "f");
    so.remoteInfo = level;
    EXPECT_EQ(
        so.ConvertCurrentInfoToJSON(),
        R"({"SameColorAmountToBlast":6,"LevelDataList":[{"BlastAmountToBeat":100,"FieldColorPercentage":40,)"
        R"("ClosedTipPercentage":0,"MinRingAmount":2,"MaxRingAmount":4}]})");
    // The shipped journey default is exactly the record's JSON form.
    UserJourneySystemSettingsSO journey;
    auto text = engine::Resources::LoadText("remote/UserJourneySystemSettings");
    ASSERT_TRUE(text);
    while (!text->empty() && (text->back() == '\n' || text->back() == '\r'))
        text->pop_back();
    EXPECT_EQ(journey.ConvertCurrentInfoToJSON(), *text);
}

class BadDefaultsTest : public RemoteInfoSOTest {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "remote-defaults-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        std::ofstream(root / "Broken.json") << R"({"HammerPrice": 5,)";
        std::ofstream(root / "List.json") << "[1, 2]";
        engine::Resources::SetContentDir(root);
    }
    void TearDown() override {
        engine::Resources::SetContentDir({});
        fs::remove_all(root);
    }
    fs::path root;
};

TEST_F(BadDefaultsTest, AnUnreadableDefaultIsLoggedWithItsFileAndKeepsTheRecord) {
    for (const char* file : {"Missing", "Broken", "List"}) {
        RemoteInfoSO<PowerUpsRemote> so("power_ups_remote", file, PowerUpsRemote{{}, 7, 8, 9});
        Lines lines;
        so.LoadRemoteValues(); // no configs: the default file is used
        ASSERT_FALSE(lines.errors.empty()) << file;
        EXPECT_NE(lines.errors.back().find(file), std::string::npos) << lines.errors.back();
        EXPECT_EQ(so.RemoteInfo(), (PowerUpsRemote{{}, 7, 8, 9})) << file;
    }
}

TEST_F(BadDefaultsTest, AnEmptyManagerSlotIsReportedAndTheOthersLoad) {
    std::ofstream(root / "Prices.json") << R"({"RefreshPrice": 40})";
    auto so = std::make_shared<PowerUpsRemoteSo>("power_ups_remote", "Prices");
    RemoteManager manager({nullptr, so});
    Lines lines;
    manager.SetupRemote();
    EXPECT_EQ(so->RemoteInfo().RefreshPrice, 40);
    ASSERT_EQ(lines.errors.size(), 1u);
    EXPECT_NE(lines.errors[0].find("slot 0"), std::string::npos);
}

} // namespace
} // namespace CV::Velk
