/*
 * Checks how settings held as text become typed values. The lookup tests install a list of key and
 * value pairs, then ask for a key as a boolean, number, string or record, and count the log lines
 * that the lookup itself caused. Three outcomes are kept apart throughout: the key is absent, it
 * is present and readable, or it is present but unreadable. The last tests cover loading the list
 * from JSON and writing one setting back. Installed settings outlive a test body, so the fixture
 * clears them in its destructor.
 */
#include "game/sdk/RemoteConfigs.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "game/sdk/SdkState.h"

namespace OrvoSDK {
namespace {
using DataModels::RemoteConfigData;

// Counts warnings while alive.
class Warnings {
public:
    Warnings() {
        // The callback holds this, so the object must stay where it was built until the destructor
        // unsubscribes it. Log lines of other kinds are ignored.
        id_ = engine::Log::Subscribe([this](const std::string& t, const std::string&, engine::LogKind k) {
            if (k == engine::LogKind::Warning) lines.push_back(t);
            if (k == engine::LogKind::Error) errors.push_back(t);
        });
    }
    ~Warnings() { engine::Log::Unsubscribe(id_); }
    std::vector<std::string> lines, errors;

private:
    int id_ = 0;
};

// A two-field record in the JSON form of records.
struct Sample {
    // The initial values are neither zero nor empty, so a test can tell a field that kept its
    // initial value from one that was zeroed.
    int32_t count = 3;
    std::string label = "none";
    void ReadJson(const nlohmann::json& j) {
        engine::json::Read(j, "count", count);
        engine::json::Read(j, "label", label);
    }
    void WriteJson(engine::json::RecordWriter& w) const {
        w.Field("count", count);
        w.Field("label", label);
    }
};

class RemoteConfigsTest : public ::testing::Test {
protected:
    RemoteConfigsTest() { engine::Log::SetConsole(false); }
    // DefaultsApplyOnlyToAbsentKeys starts by looking a key up with no settings installed, so
    // nothing may be left over from an earlier test.
    ~RemoteConfigsTest() override {
        OrvoSDK::ResetSdkProcessState();
        engine::Log::SetConsole(true);
    }
    void Set(std::vector<RemoteConfigData> configs) { RemoteConfigs::SetRemoteConfigData(std::move(configs)); }
};

TEST_F(RemoteConfigsTest, BooleansTakeTrueAndFalseInAnyCaseAndNothingElse) {
    struct Case {
        const char* text;
        bool value;
        bool warns;
    };
    // " tRuE " shows that surrounding spaces are ignored. "False" and "yes" both give false, so
    // the warning is what tells a real false from unreadable text.
    const Case cases[] = {{"true", true, false},   {"True", true, false},   {"TRUE", true, false},
                          {" tRuE ", true, false}, {"False", false, false}, {"1", false, true},
                          {"yes", false, true},    {"", false, true}};
    for (const Case& c : cases) {
        Set({{"flag", c.text}});
        // Made after Set, and anew for each case, so that it counts the lookup's lines alone.
        Warnings w;
        EXPECT_EQ(RemoteConfigs::Get<bool>("flag"), c.value) << c.text;
        EXPECT_EQ(w.lines.size(), c.warns ? 1u : 0u) << c.text;
    }
}

TEST_F(RemoteConfigsTest, NumbersConvertFromDecimalTextOrWarnAndGiveZero) {
    struct Case {
        const char* text;
        int32_t asInt;
        double asDouble;
        bool intWarns;
        bool doubleWarns;
    };
    // The same text is judged separately for each type: "1e3" is 1000 as a double, but as an
    // int32_t it gives 0 and a warning.
    const Case cases[] = {
        {"42", 42, 42.0, false, false},  {" -7 ", -7, -7.0, false, false},
        {"+5", 5, 5.0, false, false},    {"2.5", 0, 2.5, true, false},
        {"1e3", 0, 1000.0, true, false}, {"2147483648", 0, 2147483648.0, true, false}, // beyond Int32
        {"seven", 0, 0.0, true, true},   {"3,5", 0, 0.0, true, true}, // the decimal separator is a point
        {"12abc", 0, 0.0, true, true},
    };
    for (const Case& c : cases) {
        Set({{"n", c.text}});
        {
            Warnings w;
            EXPECT_EQ(RemoteConfigs::Get<int32_t>("n"), c.asInt) << c.text;
            EXPECT_EQ(w.lines.size(), c.intWarns ? 1u : 0u) << c.text;
        }
        {
            // A second counter, so that a warning from the integer lookup is not counted against
            // the double.
            Warnings w;
            EXPECT_DOUBLE_EQ(RemoteConfigs::Get<double>("n"), c.asDouble) << c.text;
            EXPECT_EQ(w.lines.size(), c.doubleWarns ? 1u : 0u) << c.text;
        }
    }
    // 9000000000 does not fit in 32 bits, so it shows that int64_t has its full range. The string
    // keeps its outer spaces, unlike the text of numbers and booleans.
    Set({{"f", "0.1"}, {"l", "9000000000"}, {"s", " kept as is "}});
    EXPECT_EQ(RemoteConfigs::Get<float>("f"), 0.1f);
    EXPECT_EQ(RemoteConfigs::Get<int64_t>("l"), 9000000000LL);
    EXPECT_EQ(RemoteConfigs::Get<std::string>("s"), " kept as is ");
}

TEST_F(RemoteConfigsTest, DefaultsApplyOnlyToAbsentKeys) {
    EXPECT_EQ(RemoteConfigs::GetWithDefaultValue<int32_t>("lives", 7), 7); // no configs at all
    EXPECT_EQ(RemoteConfigs::Get<int32_t>("lives"), 0);
    Set({{"other", "1"}});
    EXPECT_EQ(RemoteConfigs::GetWithDefaultValue<int32_t>("lives", 7), 7);
    EXPECT_EQ(RemoteConfigs::GetWithDefaultValue<int32_t>("Other", 7), 7); // keys are case-sensitive
    // An unreadable value gives the type's zero and not the caller's 7. The warning must name both
    // the key and the text, so that the bad setting can be found.
    Set({{"lives", "seven"}});
    Warnings w;
    EXPECT_EQ(RemoteConfigs::GetWithDefaultValue<int32_t>("lives", 7), 0); // present but unreadable
    ASSERT_EQ(w.lines.size(), 1u);
    EXPECT_NE(w.lines[0].find("lives"), std::string::npos);
    EXPECT_NE(w.lines[0].find("seven"), std::string::npos);
}

TEST_F(RemoteConfigsTest, TheFirstEntryOfAKeyCounts) {
    // Both ways of looking up are covered: the plain value takes "1.5" over "9", and the record
    // takes count 1 over 2.
    Set({{"speed", "1.5"}, {"speed", "9"}, {"rec", R"({"count":1})"}, {"rec", R"({"count":2})"}});
    EXPECT_EQ(RemoteConfigs::Get<double>("speed"), 1.5);
    std::optional<Sample> record;
    EXPECT_TRUE(RemoteConfigs::Get<Sample>("rec", record));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->count, 1);
}

TEST_F(RemoteConfigsTest, RecordLookUpReadsIntoAFreshRecord) {
    // Filled beforehand, so that a failed lookup which left the old record in place would be
    // noticed.
    std::optional<Sample> record = Sample{99, "stale"};
    EXPECT_FALSE(RemoteConfigs::Get<Sample>("rec", record)); // no configs
    EXPECT_FALSE(record);

    // "bad" is JSON that breaks off, while "list" is valid JSON but not an object. Both must end
    // as unreadable records.
    Set({{"rec", R"({"label":"remote","unknown":[1,2]})"}, {"bad", "{\"count\":"}, {"list", "[1,2]"}});
    EXPECT_TRUE(RemoteConfigs::Get<Sample>("rec", record));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->label, "remote");
    EXPECT_EQ(record->count, 3); // not mentioned: the record's own initial value

    EXPECT_FALSE(RemoteConfigs::Get<Sample>("missing", record));
    EXPECT_FALSE(record);

    for (const char* key : {"bad", "list"}) {
        Warnings w;
        // Filled again for each key, so that the empty result below must come from the lookup.
        record = Sample{};
        EXPECT_TRUE(RemoteConfigs::Get<Sample>(key, record)) << key; // present counts, even unreadable
        EXPECT_FALSE(record) << key;
        EXPECT_EQ(w.lines.size(), 1u) << key;
    }
}

TEST_F(RemoteConfigsTest, TheScenarioListReplacesTheSettingsOrIsRefusedWhole) {
    // Values need not be text in this form: the number 12 reads back as an integer, the object as
    // a record, and false becomes the text "False".
    auto list = nlohmann::json::parse(R"([{"key":"a","value":"True"},{"key":"b","value":12},
        {"key":"c","value":{"count":5}},{"key":"d","value":false}])");
    ASSERT_TRUE(RemoteConfigs::SetRemoteConfigDataFromJson(list));
    EXPECT_TRUE(RemoteConfigs::Get<bool>("a"));
    EXPECT_EQ(RemoteConfigs::Get<int32_t>("b"), 12);
    EXPECT_EQ(RemoteConfigs::Get<std::string>("d"), "False");
    std::optional<Sample> record;
    ASSERT_TRUE(RemoteConfigs::Get<Sample>("c", record));
    EXPECT_EQ(record->count, 5);

    // The refused shapes in turn: an object instead of a list, an entry without a key, one without
    // a value, and one whose key is a number.
    for (const char* bad : {R"({"key":"a"})", R"([{"value":"1"}])", R"([{"key":"x"}])", R"([{"key":3,"value":"1"}])"}) {
        Warnings w;
        EXPECT_FALSE(RemoteConfigs::SetRemoteConfigDataFromJson(nlohmann::json::parse(bad))) << bad;
        EXPECT_EQ(w.errors.size(), 1u) << bad;
        EXPECT_EQ(RemoteConfigs::remoteConfigData().size(), 4u) << bad; // nothing lost
    }
}

TEST_F(RemoteConfigsTest, ASettingIsWrittenAsItsRecord) {
    RemoteConfigData data{"level_remote", R"({"a":1})"};
    // The value is itself JSON text, so its quotes are escaped inside the outer record. Reading
    // the result back must undo that exactly.
    EXPECT_EQ(ToJsonText(data), R"({"key":"level_remote","value":"{\"a\":1}"})");
    RemoteConfigData back;
    back.ReadJson(nlohmann::json::parse(ToJsonText(data)));
    EXPECT_EQ(back, data);
}

} // namespace
} // namespace OrvoSDK
