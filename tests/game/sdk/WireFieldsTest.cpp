// Every wire record reads and writes the same fields in the same order: a body in the records'
// JSON form, every field set, reads into the record and writes back byte for byte. The texts
// are the form the backend and the stored files know.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "game/sdk/RequestQueueSystem.h"
#include "game/sdk/datamodels/BaseData.h"
#include "game/sdk/datamodels/OrvoRequest.h"
#include "game/sdk/datamodels/RemoteConfigData.h"
#include "game/sdk/datamodels/Responses.h"

namespace {
using namespace OrvoSDK;
using namespace OrvoSDK::DataModels;

// The common fields, every one set.
const std::string kBase =
    R"("platform":"ios","environment":"production","creation_date":1700000000123,"session_id":17,"session_num":4,"real_time_since_start_up":12.5,"user_id":"u-1","is_debug":true,"idfa":"ad-1","idfv":"dev-1","ab_test_id":"ab-2","user_tag":"tag-3","user_labels":["a","b"],"country_code":"TR","bundle_id":"com.x","app_version":"1.2","build_no":"42","device_model":"Phone 9","os_version":"OS 1","sdk_version":"v0.2.0","engine_version":"e1","lang":"EN","timezone_offset":"03:00:00","connection_type":"wifi","consent_status":"Denied","order":99,"api":"v2")";

// Takes a body through a record of type T and back to text. The parsed nlohmann::json object keeps
// its keys sorted, not in the text's order, so the order of the result comes from the record's own
// writer. Malformed text makes parse throw, which fails the test.
template <JsonRecordType T> std::string RoundTrip(const std::string& text) {
    // The braces start the record from its own defaults, which is what a field absent from the
    // text is left with.
    T record{};
    record.ReadJson(nlohmann::json::parse(text));
    return ToJsonText(record);
}

// A field that the reader skips is written back with its fresh value, and the texts differ as long
// as the body holds another value. Choose non-default values when adding a row, or a missing read
// goes unnoticed.
TEST(WireFieldsTest, EveryRecordReadsAndWritesEachFieldOnceInItsOrder) {
    struct Case {
        const char* record;
        std::string text;
        // A pointer to one instantiation of RoundTrip hides the record type behind a plain
        // text-to-text call, so unrelated records fit in one table.
        std::string (*roundTrip)(const std::string&);
    };
    // The values are picked to show losses. 1700000000123 does not fit in 32 bits, -5 needs a
    // sign, and fractions such as 12.5 and 0.5 are exact in binary, so they print short. Fields
    // like custom_data hold JSON as an escaped string: the space in {"a": "1"} survives because
    // the inner text is carried as it is, not parsed and written again.
    const Case cases[] = {
        {"BaseData", "{" + kBase + "}", RoundTrip<BaseData>},
        {"SessionData", "{" + kBase + R"(,"start_time":5,"end_time":9,"duration":0.5})", RoundTrip<SessionData>},
        {"InitData", "{" + kBase + R"(,"is_first_open":true})", RoundTrip<InitData>},
        {"OpenData", "{" + kBase + R"(,"is_first_open":false,"update_ab":false})", RoundTrip<OpenData>},
        {"ProgressionData",
         "{" + kBase + R"(,"type":"complete","level":"7","level_try_count":3,"level_duration":41.5,"custom_data":"{}"})",
         RoundTrip<ProgressionData>},
        {"EventData", "{" + kBase + R"(,"type":"hammer","level":"8","custom_data":"{\"a\": \"1\"}"})",
         RoundTrip<EventData>},
        {"RevenueData", "{" + kBase + R"(,"type":"ad_impression","level":"2","rev_data":"{}","custom_data":"x"})",
         RoundTrip<RevenueData>},
        {"TransactionData", "{" + kBase + R"(,"type":"spend","amount":-5,"final_amount":70,"source":"shop","level":"3"})",
         RoundTrip<TransactionData>},
        {"MonitoringData",
         "{" + kBase +
             R"(,"type":"error","battery_level":55,"battery_status":"Charging","lowPowerModeEnabled":"no","level":"4",)"
             R"("log_data":"{\"fps\":20.5}"})",
         RoundTrip<MonitoringData<std::string>>},
        {"MmpData", "{" + kBase + R"(,"mmp_user_id":"mmp-1"})", RoundTrip<MmpData>},
        {"OrvoRequest",
         R"({"url":"https://b.test/data/event","data":"{\"user_id\":\"u\"}","tryCount":3,"lastTryTS":1700000000999,)"
         R"("userId":"u","requestType":5})",
         RoundTrip<OrvoRequest>},
        {"QueueData",
         R"({"queue":[{"url":"u1","data":"d1","tryCount":1,"lastTryTS":2,"userId":"a","requestType":2},)"
         R"({"url":"u2","data":"d2","tryCount":0,"lastTryTS":0,"userId":"b","requestType":9}]})",
         RoundTrip<QueueData>},
        {"ComplianceContent",
         R"({"header":"h","content":"c","tos_text":"t","pp_text":"p","tos_url":"tu","pp_url":"pu","ok_text":"ok"})",
         RoundTrip<ComplianceContent>},
        {"UserResponse",
         R"({"user_id":"u-7","compliance_content":{"header":"h","content":"c","tos_text":"t","pp_text":"p",)"
         R"("tos_url":"tu","pp_url":"pu","ok_text":"ok"},"country_code":"DE","is_first_open":true})",
         RoundTrip<UserResponse>},
        {"InitResponse",
         R"({"configs":[{"key":"k1","value":"1"},{"key":"k2","value":"{\"a\":2}"}],"user_tag":"t","ab_test_id":"ab",)"
         R"("update_ab":true,"is_debug":true})",
         RoundTrip<InitResponse>},
        {"InterstitialLogic", R"({"is_first_level_on":true,"time_interval":30.5,"level_frequency":3})",
         RoundTrip<InterstitialLogic>},
        {"NetworkId", R"({"key":"net","value":["a","b"]})", RoundTrip<NetworkId>},
        {"AdConfigData",
         R"({"network_ids":[{"key":"n1","value":["x"]},{"key":"n2","value":[]}],)"
         R"("interstitial_logic":{"is_first_level_on":true,"time_interval":2.5,"level_frequency":4}})",
         RoundTrip<AdConfigData>},
        {"GeoData", R"({"country":"TR","region":"r","city":"c","timezone":"z","eu":"no"})", RoundTrip<GeoData>},
        {"CrashReportData", R"({"time":"t","text":"x"})", RoundTrip<CrashReportData>},
        {"LogData", R"({"log_string":"boom","stack_trace":"at x"})", RoundTrip<LogData>},
        {"FPSData", R"({"fps":24.5})", RoundTrip<FPSData>},
        {"RemoteConfigData", R"({"key":"level_remote","value":"{}"})", RoundTrip<RemoteConfigData>},
        {"Wrapper<int>", R"({"dataArray":[1,2,3]})", RoundTrip<Wrapper<int32_t>>},
        {"Wrapper<record>", R"({"dataArray":[{"key":"a","value":"1"}]})", RoundTrip<Wrapper<RemoteConfigData>>},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run names all the records that
    // differ.
    for (const Case& c : cases)
        EXPECT_EQ(c.roundTrip(c.text), c.text) << c.record;
}

// Reading is lenient: a missing field, an unknown one or a value of the wrong kind neither throws
// nor stops the fields after it from being read.
TEST(WireFieldsTest, AbsentAndUnknownFieldsKeepTheFreshRecordsValues) {
    // "other" is dropped, not carried through to the output. The untouched time_interval comes out
    // as 0.0, since a floating field keeps its decimal point even when it is zero.
    EXPECT_EQ(RoundTrip<InterstitialLogic>(R"({"level_frequency":2,"other":1})"),
              R"({"is_first_level_on":false,"time_interval":0.0,"level_frequency":2})");
    // A string where an object belongs leaves the nested record fresh. It is still written as a
    // full object with empty texts, not as null, and country_code after it is read as usual.
    EXPECT_EQ(RoundTrip<UserResponse>(R"({"compliance_content":"not an object","country_code":"FR"})"),
              R"({"user_id":"","compliance_content":{"header":"","content":"","tos_text":"","pp_text":"",)"
              R"("tos_url":"","pp_url":"","ok_text":""},"country_code":"FR","is_first_open":false})");
    // The 7 is no object, yet it keeps its place as a fresh entry, so the list stays two long. The
    // missing user_tag becomes NO_TAG, which differs from an empty text.
    EXPECT_EQ(RoundTrip<InitResponse>(R"({"configs":[{"key":"a"},7]})"),
              R"({"configs":[{"key":"a","value":""},{"key":"","value":""}],"user_tag":"NO_TAG","ab_test_id":"",)"
              R"("update_ab":false,"is_debug":false})");
}

} // namespace
