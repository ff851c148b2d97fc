// What crosses the wire: kinds and URLs, the records' JSON form, the custom JSON, the signature,
// the language codes and the deployment's base URL rule.
#include <gtest/gtest.h>

#include "SdkFixture.h"
#include "engine/base/Hmac.h"
#include "engine/io/KeyValueStore.h"
#include "game/sdk/OrvoBase.h"
#include "game/sdk/Utilities.h"
#include "game/sdk/datamodels/BaseData.h"
#include "game/sdk/datamodels/OrvoRequest.h"

using namespace OrvoSDK;
using namespace OrvoSDK::DataModels;
using Type = OrvoRequest::RequestType;

namespace {

// Adds nothing of its own; it gives these tests their suite name, while device and store come from
// the shared SDK fixture.
class WireTest : public sdktest::SdkTest {};

TEST_F(WireTest, EveryKindHasItsPathUnderTheBaseUrl) {
    struct Case {
        int value;
        const char* path;
    };
    // The kinds are given as numbers because the number itself is written to the wire as
    // requestType, so renumbering the enum would change the meaning of stored requests. No row
    // gives 8 a path.
    const Case cases[] = {{0, "/user"},
                          {1, "/open/init"},
                          {2, "/data/session"},
                          {3, "/open"},
                          {4, "/data/progression"},
                          {5, "/data/event"},
                          {6, "/data/monitoring"},
                          {7, "/data/revenue"},
                          {9, "/data/transaction"},
                          {10, "/mmp"}};
    for (const Case& c : cases)
        EXPECT_EQ(OrvoRequest::GetRequestUrl(static_cast<Type>(c.value)), std::string(sdktest::kBase) + c.path);
    // A kind without a path gives an empty text, not the bare base URL, so a caller can tell that
    // there is nowhere to send it.
    EXPECT_EQ(OrvoRequest::GetRequestUrl(Type::TEST), "");
    // Numbers just past either end of the kinds get the same empty answer, not a neighbour's path.
    EXPECT_EQ(OrvoRequest::GetRequestUrl(static_cast<Type>(11)), "");
    EXPECT_EQ(OrvoRequest::GetRequestUrl(static_cast<Type>(-1)), "");
}

TEST_F(WireTest, NamesInAnyCaseGiveTheirKindAndEverythingElseOpen) {
    EXPECT_EQ(OrvoRequest::GetTypeWithName("session"), Type::SESSION);
    EXPECT_EQ(OrvoRequest::GetTypeWithName("PrOgReSsIoN"), Type::PROGRESSION);
    EXPECT_EQ(OrvoRequest::GetTypeWithName("mmp"), Type::MMP);
    // TEST is a real kind, but its name is not recognised and falls to OPEN like nonsense does.
    // The result alone can't tell an unknown name from "open".
    EXPECT_EQ(OrvoRequest::GetTypeWithName("test"), Type::OPEN);
    EXPECT_EQ(OrvoRequest::GetTypeWithName("nonsense"), Type::OPEN);
    EXPECT_EQ(Utilities::ToLowerString(Type::PROGRESSION), "progression");
}

// A record made or read by itself (as the backend reads them) reads nothing stored; the SDK's
// factories carry the stored player level.
TEST_F(WireTest, AFreshPlayRecordReadsNothingStoredAndTheFactoriesCarryTheStoredLevel) {
    // The level is stored as text under this key, matching the records' text field.
    engine::Prefs::SetString("Orvo_Player_Game_Level", "7");
    // With "7" in the store, a "1" here shows that plain construction takes the built-in default
    // and does not look at the store.
    EXPECT_EQ(ProgressionData().level, "1");
    EXPECT_EQ(EventData().level, "1");
    EXPECT_EQ(RevenueData().level, "1");
    EXPECT_EQ(TransactionData().level, "1");
    EXPECT_EQ(MonitoringData<std::string>().level, "1");
    // The factories are the path that fills in the stored level, so code that constructs a record
    // directly has to set the level itself.
    EXPECT_EQ(ProgressionData::CreateProgressionData().level, "7");
    EXPECT_EQ(EventData::CreateEventData().level, "7");
    EXPECT_EQ(RevenueData::CreateRevenueData().level, "7");
    EXPECT_EQ(TransactionData::CreateTransactionData("coin", 1, 2, "shop").level, "7");
    EXPECT_EQ(MonitoringData<std::string>::CreateMonitoringData().level, "7");
}

TEST_F(WireTest, ARequestCarriesTheRecordsJsonAndUserAndARebuiltUrlFollowsTheBase) {
    EventData e;
    e.user_id = "u1";
    e.type = "hammer_clicked";
    // The request holds the record as JSON text in data and the user's id beside it in userId.
    // That is why data has to be parsed below before its type can be looked up.
    OrvoRequest r(Type::EVENT, e);
    EXPECT_EQ(r.url, std::string(sdktest::kBase) + "/data/event");
    EXPECT_EQ(r.userId, "u1");
    EXPECT_EQ(r.tryCount, 0);
    EXPECT_EQ(r.lastTryTS, 0);
    EXPECT_EQ(nlohmann::json::parse(r.data)["type"], "hammer_clicked");
    std::string text = ToJsonText(r);
    EXPECT_TRUE(text.starts_with("{\"url\":")) << text;
    // The middle of the text is the long escaped data field, so just the start and the tail are
    // compared. The closing brace in the pattern pins requestType as the last field.
    EXPECT_NE(text.find("\"tryCount\":0,\"lastTryTS\":0,\"userId\":\"u1\",\"requestType\":5}"), std::string::npos);
    // This base ends in a slash and the rebuilt URL still has a single one before "data", so both
    // spellings of a base are accepted.
    OrvoSettings::SetBaseUrl("https://other.test/new/v2/");
    r.ReCreateUrl();
    EXPECT_EQ(r.url, "https://other.test/new/v2/data/event");
}

TEST_F(WireTest, AFreshRecordWritesEveryFieldInOrderWithEmptyTextsAndLists) {
    SessionData s;
    // Not all defaults are empty: platform, environment, user_tag and build_no ("-1") have texts
    // of their own. Whole numbers print as 0 and floating ones as 0.0, and the session's own
    // fields follow the common ones.
    EXPECT_EQ(ToJsonText(s),
              "{\"platform\":\"android\",\"environment\":\"development\",\"creation_date\":0,\"session_id\":0,"
              "\"session_num\":0,\"real_time_since_start_up\":0.0,\"user_id\":\"\",\"is_debug\":false,\"idfa\":\"\","
              "\"idfv\":\"\",\"ab_test_id\":\"\",\"user_tag\":\"NO_TAG\",\"user_labels\":[],\"country_code\":\"\","
              "\"bundle_id\":\"\",\"app_version\":\"\",\"build_no\":\"-1\",\"device_model\":\"\",\"os_version\":\"\","
              "\"sdk_version\":\"\",\"engine_version\":\"\",\"lang\":\"\",\"timezone_offset\":\"\","
              "\"connection_type\":\"\",\"consent_status\":\"\",\"order\":0,\"api\":\"\","
              "\"start_time\":0,\"end_time\":0,\"duration\":0.0}");
    // The environment is a shared setting picked up when a record is constructed, so it has to be
    // set before the record is made.
    OrvoBase::Environment = OrvoEnvironment::Production;
    EXPECT_EQ(BaseData().environment, "production");
}

TEST_F(WireTest, TheCommonFieldsComeFromTheDeviceAndTheCountersAdvance) {
    // The device facts are set before the factory runs because the record takes its common fields
    // at creation.
    device->facts.utcOffsetSeconds = -5 * 3600;
    device->facts.language = engine::SystemLanguage::German;
    EventData e = EventData::CreateEventData();
    EXPECT_EQ(e.timezone_offset, "-05:00:00");
    EXPECT_EQ(e.lang, "DE");
    EXPECT_EQ(e.connection_type, "wifi");
    EXPECT_EQ(e.bundle_id, "org.ringboard.game");
    EXPECT_EQ(e.app_version, "0.1.0");
    EXPECT_EQ(e.sdk_version, "v0.2.0");
    EXPECT_EQ(e.api, "v2");
    // The device's own id goes into idfv.
    EXPECT_EQ(e.idfv, device->facts.deviceId);
    EXPECT_EQ(e.consent_status, "NotDetermined");
    EXPECT_EQ(e.level, "1"); // no stored player level yet
    // the session was opened on demand first: order 1 went to it, session number 0
    EXPECT_EQ(OrvoBase::CurrentSession().order, 1);
    EXPECT_EQ(OrvoBase::CurrentSession().session_num, 0);
    EXPECT_EQ(e.order, 2);
    // A session has no separate id: its start time serves as the session_id of the records made in
    // it.
    EXPECT_EQ(e.session_id, OrvoBase::CurrentSession().start_time);
    // The store holds the next number to hand out, not the last one used. The session took order 1
    // and the event 2, which leaves 3; session number 0 is in use, which leaves 1.
    EXPECT_EQ(store.GetInt("ORVO_ORDER"), 3);
    EXPECT_EQ(store.GetInt("ORVO_SESSION_NUM"), 1);
    // An offset that can't be had is an empty optional with the reason kept beside it. The record
    // is still made, with an empty text, and the reason goes to the log.
    device->facts.utcOffsetSeconds.reset();
    device->facts.utcOffsetError = "no zone";
    // The log catcher has to exist before the factory call, or the line would be gone before it
    // listens.
    sdktest::LogLines log;
    EXPECT_EQ(EventData::CreateEventData().timezone_offset, "");
    EXPECT_TRUE(log.Contains("no zone"));
}

TEST_F(WireTest, OffsetsAndDurationsAreWrittenAsDescribed) {
    // Zero and positive offsets carry no plus sign.
    EXPECT_EQ(Utilities::OffsetText(0), "00:00:00");
    EXPECT_EQ(Utilities::OffsetText(3 * 3600), "03:00:00");
    EXPECT_EQ(Utilities::OffsetText(-5 * 3600), "-05:00:00");
    EXPECT_EQ(Utilities::OffsetText(5 * 3600 + 1800), "05:30:00");
    // The sign is written once in front and the parts come from the magnitude: -34200 s is 9 h 30
    // min, giving -09:30:00.
    EXPECT_EQ(Utilities::OffsetText(-(9 * 3600 + 30 * 60)), "-09:30:00");
    struct Case {
        int64_t ms;
        double seconds;
    };
    // 250 ms is 0.25 exactly in single precision: the tie goes to the even tenth
    const Case cases[] = {{1234, 1.2}, {1250, 1.2}, {1350, 1.4}, {250, 0.2}, {0, 0.0}, {61234, 61.2}, {999, 1.0}};
    // 1250 ms is also an exact tie, at 1.25, and goes to 1.2, while 999 ms rounds up to 1.0. The
    // comparison is in double precision, so a single-precision 1.2 merely widened to double would
    // miss.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(SessionData::DurationOf(c.ms), c.seconds) << c.ms;
    SessionData s;
    s.start_time = 1000;
    // Times are in milliseconds and the duration in seconds: 2234 - 1000 = 1234 ms, rounded to
    // 1.2.
    s.AssignEndTimeAndDuration(2234);
    EXPECT_EQ(s.end_time, 2234);
    EXPECT_DOUBLE_EQ(s.duration, 1.2);
}

TEST_F(WireTest, CustomJsonIsWrittenByteForByte) {
    CustomData a;
    a.AddObject("level_no", 12).AddObject("move_count", 7);
    // Values are quoted even when they are numbers, and a space follows the colon but not the
    // comma. ToJsonText writes neither of these ways, so it can't stand in for this writer.
    EXPECT_EQ(Utilities::BuildCustomJson(a), "{\"level_no\": \"12\",\"move_count\": \"7\"}");
    CustomData b;
    b.AddObject("b", 2.5).AddObject("a", 5);
    CustomData c;
    c.AddObject("a", 5).AddObject("b", 2.5);
    // Both objects hold the same entries, added in opposite order, and give the same text, so
    // callers need not care about the order of their AddObject calls.
    EXPECT_EQ(Utilities::BuildCustomJson(b), "{\"a\": \"5\",\"b\": \"2.5\"}");
    EXPECT_EQ(Utilities::BuildCustomJson(c), "{\"a\": \"5\",\"b\": \"2.5\"}");
    EXPECT_EQ(Utilities::BuildCustomJson(CustomData{}), "{}");
    CustomData all;
    all.AddObject("l", int64_t{9000000000})
        .AddObject("f", 0.1f)
        .AddObject("d", 1.0 / 3)
        .AddObject("t", true)
        .AddObject("c", 'x')
        .AddObject("s", "a\"b");
    // The order is neither that of adding (l, f, d, t, c, s) nor alphabetical, and it is part of
    // the expected bytes. Booleans are capitalised, a double stops at 15 digits, and the float
    // prints as 0.1 without its binary tail.
    EXPECT_EQ(Utilities::BuildCustomJson(all),
              "{\"t\": \"True\",\"c\": \"x\",\"s\": \"a\"b\",\"d\": \"0.333333333333333\",\"f\": \"0.1\","
              "\"l\": \"9000000000\"}");
}

TEST_F(WireTest, TheSignatureIsTheKeyedHashOfTheBodyAsSent) {
    std::string body = R"({"a":1})";
    std::string sig = Utilities::SignString(body, "k");
    // The arguments swap places: SignString takes the body first, the HMAC takes the key first.
    // The hash covers the exact bytes, so a body must not be reformatted between signing and
    // sending.
    EXPECT_EQ(sig, engine::Hmac::Sha256Hex("k", body));
    EXPECT_EQ(sig, Utilities::SignString(body, "k"));
    EXPECT_NE(sig, Utilities::SignString(R"({"a":2})", "k"));
}

TEST_F(WireTest, LanguageCodesFollowTheTable) {
    using L = engine::SystemLanguage;
    // IW and IN are the older codes for Hebrew and Indonesian. Replacing them with the newer HE
    // and ID would change what is sent.
    EXPECT_EQ(Utilities::GetISOCODE(L::Hebrew), "IW");
    EXPECT_EQ(Utilities::GetISOCODE(L::Indonesian), "IN");
    EXPECT_EQ(Utilities::GetISOCODE(L::Belarusian), "BY");
    EXPECT_EQ(Utilities::GetISOCODE(L::SerboCroatian), "SH");
    // Both Chinese scripts share one code, so the script can't be recovered from it.
    EXPECT_EQ(Utilities::GetISOCODE(L::ChineseTraditional), "ZH");
    EXPECT_EQ(Utilities::GetISOCODE(L::ChineseSimplified), "ZH");
    // An unknown language reads as English, not as an empty code.
    EXPECT_EQ(Utilities::GetISOCODE(L::Unknown), "EN");
    EXPECT_EQ(Utilities::GetISOCODE(L::Hindi), "HI");
}

TEST_F(WireTest, BareArraysGoThroughTheWrapper) {
    std::vector<RemoteConfigData> list = {{"a", "1"}, {"b", "x"}};
    std::string text = Utilities::ToJsonArray(list);
    // The writer wraps the list in a dataArray object, while the reader below is given the bare
    // array. The two are therefore not shown as inverses of each other.
    EXPECT_EQ(text, R"({"dataArray":[{"key":"a","value":"1"},{"key":"b","value":"x"}]})");
    EXPECT_EQ(Utilities::FromJsonArray<RemoteConfigData>(R"([{"key":"a","value":"1"},{"key":"b","value":"x"}])"), list);
}

TEST(OrvoSettingsTest, TheBaseUrlMustBeHttpsExceptOnLoopback) {
    struct Case {
        const char* url;
        bool ok;
    };
    const Case cases[] = {
        {"https://api.example.test/new/v2", true},
        {"http://127.0.0.1:8080/new/v2", true},
        {"http://localhost:9/new/v2", true},
        {"http://[::1]:9/new/v2", true},
        {"http://example.test/new/v2", false},
        {"http://127.0.0.1.evil.test/new/v2", false},
        {"http://localhost@evil.test/new/v2", false},
        {"ftp://example.test/new/v2", false},
        {"example.test/new/v2", false},
        {"https:///new/v2", false},
    };
    // CheckBaseUrl answers with a text that is empty when the URL is accepted, hence the
    // comparison of empty() with ok.
    for (const Case& c : cases)
        EXPECT_EQ(OrvoSettings::CheckBaseUrl(c.url).empty(), c.ok) << c.url;
}

} // namespace
