/*
 * Checks how remote-info assets get their records: from a remote config text under the asset's
 * key, from a default JSON file, or from the values built into the record. Loading first looks for
 * the remote key and uses the default file when the key is absent. Values are then checked field
 * by field, and a bad one is logged and replaced from the next source down. The tests feed in
 * remote texts or write small default files, load, and compare both the record and the exact log
 * lines. Remote configs and the content directory are set through static calls, so the fixtures
 * put them back after each test.
 */
#include "game/analytics/RemoteInfoSO.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/io/Resources.h"
#include "game/analytics/LevelRemote.h"
#include "game/analytics/PowerUpsRemote.h"
#include "game/analytics/PrizeRemote.h"
#include "game/analytics/RemoteManager.h"
#include "game/analytics/SecondChanceRemote.h"
#include "game/analytics/UserJourneySystemSettings.h"
#include "game/sdk/SdkState.h"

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
using Main::Remotes::SecondChanceRemotes::SecondChanceRemoteSo;
using OrvoSDK::RemoteConfigs;

// Collects the warnings and errors logged during its lifetime; other kinds are dropped. The
// callback holds this object's address, so the object must stay where it was made, and the
// destructor has to unsubscribe before the vectors go away. Create it just before the call under
// test, or earlier messages are counted as well.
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

// Resetting the SDK's process state in the destructor keeps the configs of one test from reaching
// the next, even when a failed assertion ends the test early.
class RemoteInfoSOTest : public ::testing::Test {
protected:
    RemoteInfoSOTest() { engine::Log::SetConsole(false); }
    ~RemoteInfoSOTest() override {
        OrvoSDK::ResetSdkProcessState();
        engine::Log::SetConsole(true);
    }
    // Must be called before LoadRemoteValues, since an asset takes its text at that moment. A
    // later call with the same key supplies the text for the next load.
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
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(lines.errors.empty()) << lines.errors.front();

    EXPECT_EQ(level->RemoteInfo().SameColorAmountToBlast, 6);
    ASSERT_EQ(level->RemoteInfo().LevelDataList.size(), 30u);
    EXPECT_EQ(level->RemoteInfo().LevelDataList[0].BlastAmountToBeat, 12);
    EXPECT_EQ(level->RemoteInfo().LevelDataList[5].BlastAmountToBeat, 50);
    EXPECT_EQ(prize->RemoteInfo().InitialCoin, 100);
    EXPECT_EQ(prize->RemoteInfo().EachLevelCoin, 100);
    // The three numbers are HammerPrice, RefreshPrice and MoveOrSwapPrice, in that order, here and
    // in the tests below.
    EXPECT_EQ(powerUps->RemoteInfo(), (PowerUpsRemote{{}, 250, 150, 200}));
    EXPECT_EQ(journey->RemoteInfo(), UserJourneySystemSettings{});
}

TEST_F(RemoteInfoSOTest, TheGameListsItsAssetsUnderDistinctKeys) {
    auto assets = RemoteManager::GameRemoteInfoSos();
    std::vector<std::string> keys;
    for (auto& a : assets)
        keys.push_back(a->RemoteKey());
    // The order is part of the check: the manager's list and this one must match position by
    // position.
    EXPECT_EQ(keys, (std::vector<std::string>{"level_remote", "prize_remote", "power_ups_remote",
                                              "user_journey_system_settings", "second_chance_remote"}));
    // Compares pointers, not contents: a second asset with the same key would be loaded while the
    // levels went on reading the first.
    EXPECT_EQ(assets[0], LevelRemoteSo::Asset()); // the same asset the levels read
}

TEST_F(RemoteInfoSOTest, TheRemoteValueWinsAndIsReadIntoAFreshRecord) {
    PowerUpsRemoteSo powerUps;
    LevelRemoteSo level;
    // Both texts leave fields out on purpose, to show what becomes of the fields they do not name.
    Remote({{"power_ups_remote", R"({"HammerPrice":999})"}, {"level_remote", R"({"SameColorAmountToBlast":5})"}});
    powerUps.LoadRemoteValues();
    level.LoadRemoteValues();
    // Fields the remote text leaves out keep the record's initial values, not the default file's.
    EXPECT_EQ(powerUps.RemoteInfo(), (PowerUpsRemote{{}, 999, 0, 0}));
    EXPECT_EQ(level.RemoteInfo().SameColorAmountToBlast, 5);
    // A list the text does not mention stays empty. It is filled up from the default record only
    // when the text contains the list, even as "[]".
    EXPECT_TRUE(level.RemoteInfo().LevelDataList.empty());
}

TEST_F(RemoteInfoSOTest, AnUnreadableRemoteRecordLeavesTheRecordEmptyAndReadersFallBack) {
    PowerUpsRemoteSo powerUps;
    // The text breaks off after the colon, so it cannot be parsed and no single field can be saved
    // from it.
    Remote({{"power_ups_remote", "{\"HammerPrice\":"}});
    Lines lines;
    powerUps.LoadRemoteValues();
    EXPECT_EQ(lines.warnings.size(), 1u);
    // Checks the stored field itself, because RemoteInfo() would hide the empty record behind its
    // fallback.
    EXPECT_FALSE(powerUps.remoteInfo); // the key was present: the default is not loaded into it
    // Readers still get working values: the default file's, with one error line.
    EXPECT_EQ(powerUps.RemoteInfo().HammerPrice, 250);
    EXPECT_EQ(powerUps.RemoteInfo().MoveOrSwapPrice, 200);
    // Two reads took the fallback but only one error was logged, so readers that ask often do not
    // flood the log.
    ASSERT_EQ(lines.errors.size(), 1u);
    EXPECT_NE(lines.errors[0].find("power_ups_remote"), std::string::npos);
}

TEST_F(RemoteInfoSOTest, BeforeLoadingTheAssetHoldsItsAuthoredRecord) {
    PowerUpsRemoteSo powerUps("k", "remote/PowerUpsRemote");
    EXPECT_EQ(powerUps.RemoteInfo(), PowerUpsRemote{});
    // The third argument is the authored record, which readers see until a load replaces it.
    // Without that argument it is a record with its initial values.
    RemoteInfoSO<PowerUpsRemote> authored("k", "remote/PowerUpsRemote", PowerUpsRemote{{}, 1, 2, 3});
    EXPECT_EQ(authored.RemoteInfo(), (PowerUpsRemote{{}, 1, 2, 3}));
    // Reads the default file over the authored 1, 2, 3; authored values do not win over a file
    // that can be read.
    authored.LoadJSONData();
    EXPECT_EQ(authored.RemoteInfo(), (PowerUpsRemote{{}, 250, 150, 200}));
}

TEST_F(RemoteInfoSOTest, RecordsAreWrittenInTheirCompactJsonForm) {
    LevelRemote level;
    // An empty brace adds a row with the built-in values, which appear in the expected text as
    // 100, 40, 0, 2 and 4.
    level.LevelDataList.push_back({});
    LevelRemoteSo so("k", "f");
    so.remoteInfo = level;
    EXPECT_EQ(so.ConvertCurrentInfoToJSON(),
              R"({"SameColorAmountToBlast":6,"LevelDataList":[{"BlastAmountToBeat":100,"FieldColorPercentage":40,)"
              R"("ClosedTipPercentage":0,"MinRingAmount":2,"MaxRingAmount":4}]})");
    // The shipped journey default is exactly the record's JSON form.
    UserJourneySystemSettingsSO journey;
    auto text = engine::Resources::LoadText("remote/UserJourneySystemSettings");
    ASSERT_TRUE(text);
    // The file may end in line breaks, which the written form does not have. The inner test for
    // empty keeps back() valid if nothing else is left.
    while (!text->empty() && (text->back() == '\n' || text->back() == '\r'))
        text->pop_back();
    EXPECT_EQ(journey.ConvertCurrentInfoToJSON(), *text);
}

// Points the resource loader at a temporary directory, so that a test can supply default files of
// its own, broken ones included.
class BadDefaultsTest : public RemoteInfoSOTest {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so it needs a string it can
        // change, and root may be taken from it only after the call.
        std::string pattern = (fs::temp_directory_path() / "remote-defaults-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before anything reads it.
        std::ofstream(root / "Broken.json") << R"({"HammerPrice": 5,)";
        // This is valid JSON but an array, where a record needs an object.
        std::ofstream(root / "List.json") << "[1, 2]";
        engine::Resources::SetContentDir(root);
    }
    void TearDown() override {
        // The loader is turned back to its usual directory before the temporary one is deleted.
        engine::Resources::SetContentDir({});
        fs::remove_all(root);
    }
    fs::path root;
};

TEST_F(BadDefaultsTest, AnUnreadableDefaultIsLoggedWithItsFileAndKeepsTheRecord) {
    // Three ways to fail: no such file, a text that cannot be parsed, and a text that parses to
    // the wrong kind of value. In each case the authored 7, 8, 9 must survive.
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
    // Written in the test body because the directory exists only once SetUp has run.
    std::ofstream(root / "Prices.json") << R"({"RefreshPrice": 40})";
    auto so = std::make_shared<PowerUpsRemoteSo>("power_ups_remote", "Prices");
    // The empty slot comes first, so the second asset loads only if the manager carries on after
    // reporting the first.
    RemoteManager manager({nullptr, so});
    Lines lines;
    manager.SetupRemote();
    EXPECT_EQ(so->RemoteInfo().RefreshPrice, 40);
    ASSERT_EQ(lines.errors.size(), 1u);
    EXPECT_NE(lines.errors[0].find("slot 0"), std::string::npos);
}

TEST_F(RemoteInfoSOTest, ABadRemoteRowIsLoggedByItsFieldAndTakesTheDefaultRecordsRow) {
    LevelRemoteSo defaults;
    defaults.LoadJSONData();
    const std::vector<LevelRemote::LevelData> shipped = defaults.RemoteInfo().LevelDataList;
    // At least four default rows are needed so that the row past the end is not also one of the
    // special rows 0, 2 and 3.
    ASSERT_GE(shipped.size(), 4u);
    const size_t beyond = shipped.size(); // a row the default record does not have
    // Row 0: a goal of 0 (won at once with "0/0"); row 1 fine; row 2: a negative ring amount;
    // row 3: a text; the last row: no default row to fall back on; the threshold out of range.
    std::string rows;
    // Writes one row more than the default record has: with 30 shipped rows the indices run from 0
    // to 30, and row 30 has no counterpart.
    for (size_t i = 0; i <= beyond; ++i) {
        std::string row = R"({"BlastAmountToBeat":33})";
        if (i == 0) row = R"({"BlastAmountToBeat":0})";
        if (i == 2) row = R"({"MinRingAmount":-2})";
        if (i == 3) row = R"({"ClosedTipPercentage":"5"})";
        // The largest 32-bit signed value still fits the field's type, so it is the range check
        // from 1 to 8 that refuses it.
        if (i == beyond) row = R"({"MaxRingAmount":2147483647})";
        rows += (i ? "," : "") + row;
    }
    Remote({{"level_remote", R"({"SameColorAmountToBlast":-1,"LevelDataList":[)" + rows + "]}"}});
    Lines lines;
    LevelRemoteSo level;
    level.LoadRemoteValues();
    const LevelRemote& r = level.RemoteInfo();
    ASSERT_EQ(r.LevelDataList.size(), beyond + 1);
    // A bad field outside the table is replaced on its own; the table around it is still read from
    // the remote text.
    EXPECT_EQ(r.SameColorAmountToBlast, defaults.RemoteInfo().SameColorAmountToBlast);
    EXPECT_EQ(r.LevelDataList[0], shipped[0]);               // the default file's row 0
    EXPECT_EQ(r.LevelDataList[1].BlastAmountToBeat, 33);     // the remote row
    // One bad field costs the whole row, so a level never mixes remote values with default ones
    // after an error.
    EXPECT_EQ(r.LevelDataList[2], shipped[2]);               // the default file's row 2, whole
    EXPECT_EQ(r.LevelDataList[3], shipped[3]);
    EXPECT_EQ(r.LevelDataList[beyond], LevelRemote::LevelData{}); // the built-in row
    const std::string head = "Remote-info record \"level_remote\" (the remote value): ";
    // The whole vector is compared, so the order counts too: the threshold first, then the rows by
    // rising index, with one line for each bad row and none for row 1.
    const std::vector<std::string> expected = {
        head + "SameColorAmountToBlast: expected a whole number from 1 to 12, found -1; using " +
            std::to_string(defaults.RemoteInfo().SameColorAmountToBlast) + " from the default record",
        head + "LevelDataList[0].BlastAmountToBeat: expected a whole number from 1 to 9999, found 0; using row 0 of "
               "the default record",
        head + "LevelDataList[2].MinRingAmount: expected a whole number from 1 to 8, found -2; using row 2 of the "
               "default record",
        head + "LevelDataList[3].ClosedTipPercentage: expected a whole number from 0 to 100, found \"5\"; using row 3 "
               "of the default record",
        head + "LevelDataList[" + std::to_string(beyond) +
            "].MaxRingAmount: expected a whole number from 1 to 8, found 2147483647; using the built-in row (the default "
            "record has " +
            std::to_string(beyond) + " rows)",
    };
    EXPECT_EQ(lines.errors, expected);
}

// A designer's table with fewer rows than the levels use (one row, as in a first remote.json):
// the levels beyond it take the default record's rows, row by row, said once as a warning.
TEST_F(RemoteInfoSOTest, AShortRemoteLevelTableTakesTheDefaultRecordsRowsBeyondItsEnd) {
    LevelRemoteSo defaults;
    defaults.LoadJSONData();
    const std::vector<LevelRemote::LevelData> shipped = defaults.RemoteInfo().LevelDataList;
    ASSERT_GE(shipped.size(), 3u);
    // One row and no rows at all take the same path: rows from the remote list come first and
    // default rows follow at their own indices, not from the start again.
    for (const char* rows : {R"([{"BlastAmountToBeat":20}])", "[]"}) {
        Remote({{"level_remote", std::string(R"({"SameColorAmountToBlast":6,"LevelDataList":)") + rows + "}"}});
        Lines lines;
        LevelRemoteSo level;
        level.LoadRemoteValues();
        const LevelRemote& r = level.RemoteInfo();
        ASSERT_EQ(r.LevelDataList.size(), shipped.size()) << rows;
        const size_t own = std::string(rows) == "[]" ? 0 : 1;
        if (own) EXPECT_EQ(r.LevelDataList[0].BlastAmountToBeat, 20);
        for (size_t i = own; i < shipped.size(); ++i)
            EXPECT_EQ(r.LevelDataList[i], shipped[i]) << i;
        EXPECT_TRUE(lines.errors.empty());
        ASSERT_EQ(lines.warnings.size(), 1u) << rows;
        // Rows are counted from 0. With one remote row and 30 shipped ones the text ends in "rows
        // 1 to 29 are taken from it", and with an empty list in "rows 0 to 29".
        EXPECT_EQ(lines.warnings[0], "Remote-info record \"level_remote\" (the remote value): LevelDataList has " +
                                         std::to_string(own) + (own == 1 ? " row" : " rows") +
                                         ", fewer than the " + std::to_string(shipped.size()) +
                                         " of the default record: rows " + std::to_string(own) + " to " +
                                         std::to_string(shipped.size() - 1) + " are taken from it");
    }
}

TEST_F(RemoteInfoSOTest, NegativeOrWronglyTypedPrizesAndPricesAreLoggedAndTakeTheDefaultRecords) {
    PrizeRemoteSo prize;
    PowerUpsRemoteSo powerUps;
    UserJourneySystemSettingsSO journey;
    // Mixes the kinds of bad value: a negative number, a fraction, a text for a number, one bad
    // element in a list, and a number where a switch is expected.
    Remote({{"prize_remote", R"({"InitialCoin":-50,"EachLevelCoin":25.5})"},
            {"power_ups_remote", R"({"HammerPrice":"cheap","RefreshPrice":10})"},
            {"user_journey_system_settings", R"({"regularInterDelay":[1,-2],"appOpenAdsEnabled":1})"}});
    Lines lines;
    prize.LoadRemoteValues();
    powerUps.LoadRemoteValues();
    journey.LoadRemoteValues();
    EXPECT_EQ(prize.RemoteInfo().InitialCoin, 100);
    // A fraction is refused, not rounded: 25.5 becomes the default 100, not 25 or 26.
    EXPECT_EQ(prize.RemoteInfo().EachLevelCoin, 100);
    // Shows the difference between wrong and absent: the bad HammerPrice takes the default file's
    // 250, while MoveOrSwapPrice, which the text does not name, stays at the record's initial 0.
    EXPECT_EQ(powerUps.RemoteInfo(), (PowerUpsRemote{{}, 250, 10, 0}));
    // A single bad element replaces the whole list, so the valid 1 in front of it is dropped too.
    EXPECT_EQ(journey.RemoteInfo().regularInterDelay, (std::vector<int32_t>{60, 60, 60}));
    EXPECT_TRUE(journey.RemoteInfo().appOpenAdsEnabled);
    // The errors stand in load order: two for the prizes, one for the prices and two for the
    // journey settings. The indices below depend on it.
    ASSERT_EQ(lines.errors.size(), 5u);
    EXPECT_EQ(lines.errors[0], "Remote-info record \"prize_remote\" (the remote value): InitialCoin: expected a whole "
                               "number from 0 to 1000000000, found -50; using 100 from the default record");
    EXPECT_NE(lines.errors[1].find("EachLevelCoin: expected a whole number from 0 to 1000000000, found 25.5"),
              std::string::npos);
    EXPECT_NE(lines.errors[2].find("HammerPrice: expected a whole number from 0 to 1000000000, found \"cheap\"; "
                                   "using 250 from the default record"),
              std::string::npos);
    EXPECT_NE(lines.errors[3].find("regularInterDelay[1]: expected a whole number from 0 to 86400, found -2; using "
                                   "[60,60,60]"),
              std::string::npos);
    EXPECT_NE(lines.errors[4].find("appOpenAdsEnabled: expected true or false, found 1"), std::string::npos);
}

TEST_F(RemoteInfoSOTest, TheSecondChanceIsOnByDefaultAndASwitchOfAnotherKindKeepsItOn) {
    {
        // This load must come before the first Remote call in the test; after that the key is
        // present and the default file would no longer be used.
        SecondChanceRemoteSo chance;
        chance.LoadRemoteValues();
        EXPECT_TRUE(chance.RemoteInfo().OfferWhenOutOfRoom) << "the default file switches it on";
    }
    {
        SecondChanceRemoteSo chance;
        // A real false is obeyed without complaint, so the fallback to true is for values of the
        // wrong type alone.
        Remote({{"second_chance_remote", R"({"OfferWhenOutOfRoom":false})"}});
        chance.LoadRemoteValues();
        EXPECT_FALSE(chance.RemoteInfo().OfferWhenOutOfRoom);
    }
    SecondChanceRemoteSo chance;
    // A number is not read as a switch. Taking 0 for false would turn the offer off here; instead
    // the default's true stays in force and the mistake is logged.
    Remote({{"second_chance_remote", R"({"OfferWhenOutOfRoom":0})"}});
    Lines lines;
    chance.LoadRemoteValues();
    EXPECT_TRUE(chance.RemoteInfo().OfferWhenOutOfRoom);
    ASSERT_EQ(lines.errors.size(), 1u);
    EXPECT_NE(lines.errors[0].find("OfferWhenOutOfRoom: expected true or false, found 0"), std::string::npos)
        << lines.errors[0];
}

TEST_F(RemoteInfoSOTest, ARemoteValueBeyondTheDoubleRangeOrNestedTooDeepIsAWarningNotAnAbort) {
    // The first number lies beyond the largest double, about 1.8e308. The second text is well
    // formed and has a valid price, but its 100000 nested arrays pass the depth limit of 64, and
    // that rejects the whole record, price included.
    for (const std::string& text :
         {std::string(R"({"HammerPrice":1e400})"),
          R"({"HammerPrice":1,"x":)" + std::string(100000, '[') + std::string(100000, ']') + "}"}) {
        PowerUpsRemoteSo powerUps;
        Remote({{"power_ups_remote", text}});
        Lines lines;
        powerUps.LoadRemoteValues();
        // The message is cut to 40 characters because the second text is over 200000 long.
        ASSERT_EQ(lines.warnings.size(), 1u) << text.substr(0, 40);
        EXPECT_TRUE(lines.warnings[0].find("number overflow") != std::string::npos ||
                    lines.warnings[0].find("deeper than 64") != std::string::npos)
            << lines.warnings[0];
        EXPECT_FALSE(powerUps.remoteInfo);
        EXPECT_EQ(powerUps.RemoteInfo().HammerPrice, 250); // the default file's, logged
    }
}

TEST_F(BadDefaultsTest, DefaultFilesAreCheckedFieldByFieldAgainstTheBuiltInValues) {
    std::ofstream(root / "Huge.json") << R"({"HammerPrice": 1e400})";
    // Seventy levels are just past the limit of 64, so default files are held to the same depth as
    // remote texts.
    std::ofstream(root / "Deep.json") << std::string(70, '[') + std::string(70, ']');
    std::ofstream(root / "Rows.json") << R"({"LevelDataList":[{"BlastAmountToBeat":-4},{"BlastAmountToBeat":7}]})";
    for (const char* file : {"Huge", "Deep"}) {
        RemoteInfoSO<PowerUpsRemote> so("power_ups_remote", file, PowerUpsRemote{{}, 7, 8, 9});
        Lines lines;
        so.LoadRemoteValues();
        ASSERT_FALSE(lines.errors.empty()) << file;
        EXPECT_NE(lines.errors.back().find(file), std::string::npos) << lines.errors.back();
        // A file that cannot be parsed is given up as a whole, and the record keeps its authored
        // values.
        EXPECT_EQ(so.RemoteInfo(), (PowerUpsRemote{{}, 7, 8, 9})) << file;
    }
    LevelRemoteSo level("level_remote", "Rows");
    Lines lines;
    level.LoadRemoteValues();
    // The table keeps its two rows. Only a remote table is filled up from the default record; the
    // default file itself has no longer table behind it.
    ASSERT_EQ(level.RemoteInfo().LevelDataList.size(), 2u);
    // For the default file the next source down is the built-in row, so the bad row 0 gets that,
    // while the sound row 1 keeps its 7.
    EXPECT_EQ(level.RemoteInfo().LevelDataList[0], LevelRemote::LevelData{});
    EXPECT_EQ(level.RemoteInfo().LevelDataList[1].BlastAmountToBeat, 7);
    ASSERT_EQ(lines.errors.size(), 1u);
    EXPECT_EQ(lines.errors[0], "Remote-info record \"level_remote\" (the default JSON \"Rows\"): "
                               "LevelDataList[0].BlastAmountToBeat: expected a whole number from 1 to 9999, found -4; "
                               "using the built-in row");
}

} // namespace
} // namespace CV::Velk
