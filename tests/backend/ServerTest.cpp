// The backend over HTTP on loopback: the handshake's answers, refusals that store nothing, the
// remote settings file read again when it changes, injected faults and the status page.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "BackendFixture.h"

namespace {

using namespace ringboard::backend;
using namespace backendtest;

// A device is recognised by its idfv, and the user id it was given has to outlast the server, so
// the test asks before a restart, after it, and from a second device.
TEST_F(BackendTest, TheUserCallGivesEachDeviceOneStableUserAndFirstOpenOnlyOnce) {
    auto o = DefaultOptions();
    o.country = "TR";
    OrvoSDK::DataModels::ComplianceContent consent;
    consent.header = "Your data";
    consent.ok_text = "OK";
    o.consent = consent;
    StartServer(o);
    auto first = Post("/user", SdkBody("", 1).dump());
    ASSERT_TRUE(first);
    ASSERT_EQ(first->status, 200);
    // country_code and compliance_content come straight from the options set above.
    auto a = nlohmann::json::parse(first->body);
    EXPECT_TRUE(a["is_first_open"].get<bool>());
    EXPECT_EQ(a["country_code"], "TR");
    EXPECT_EQ(a["compliance_content"]["header"], "Your data");
    std::string user = a["user_id"];
    EXPECT_FALSE(user.empty());

    StartServer(o); // a restart over the same store
    // The order is 9 instead of 1, which makes this a new call from the known device and not a
    // resend of the first; it still gets the old user id, now with is_first_open false.
    auto again = nlohmann::json::parse(Post("/user", SdkBody("", 9).dump())->body);
    EXPECT_EQ(again["user_id"], user);
    EXPECT_FALSE(again["is_first_open"].get<bool>());
    // Only the idfv differs from the very first call, and that alone has to yield another user.
    auto other = nlohmann::json::parse(Post("/user", SdkBody("", 1, {{"idfv", "device-2"}}).dump())->body);
    EXPECT_NE(other["user_id"], user);
    // the user rows carry the user id the backend gave
    for (const StoredRecord& r : server->store().Records("user", "", 10))
        EXPECT_FALSE(r.userId.empty());
}

// Each request breaks one rule, and the store is looked at only after all of them, so a single
// refusal that wrote a record or a device would show.
TEST_F(BackendTest, RefusedRequestsAreAnsweredWithAReasonAndStoredNowhere) {
    auto o = DefaultOptions();
    o.maxBodyBytes = 2048;
    StartServer(o);
    const std::string event = KindBody("/data/event", "u-1", 3, {{"type", "swap_clicked"}}).dump();
    // Post signs with the secret given as its third argument, so this is a well-formed record
    // under the wrong key.
    auto wrong = Post("/data/event", event, "not-the-secret");
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->status, 401);
    EXPECT_EQ(wrong->body, "bad signature\n");
    EXPECT_EQ(Post("/data/event", event, kSecret, "stranger")->status, 401);
    // The lone brace is signed correctly and so gets as far as the JSON check: 400, not 401.
    EXPECT_EQ(Post("/data/event", "{", kSecret)->status, 400);
    // The type alone, 3000 characters, takes this otherwise valid record over the 2048 bytes set
    // above. For this one and the 5000 spaces below the ASSERTs demand that the 413 really reaches
    // the client.
    auto large = Post("/data/event", KindBody("/data/event", "u-1", 4, {{"type", std::string(3000, 'x')}}).dump());
    ASSERT_TRUE(large);
    EXPECT_EQ(large->status, 413);
    auto huge = Post("/data/event", std::string(5000, ' '));
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->status, 413);
    EXPECT_EQ(Post("/data/nothing", event)->status, 404);
    EXPECT_TRUE(server->store().AllRecords().empty());
    EXPECT_EQ(server->store().DeviceCount(), 0);

    // The record refused under the wrong secret is accepted once signed properly, so a refused
    // attempt does not use up its order number.
    EXPECT_EQ(Post("/data/event", event)->status, 200);
    std::vector<StoredRecord> all = server->store().AllRecords();
    ASSERT_EQ(all.size(), 1u);
    // The body is kept byte for byte. Parsing and writing it anew could change spacing or key
    // order, and the stored signature checked on the next line would no longer fit.
    EXPECT_EQ(all[0].body, event);
    EXPECT_TRUE(engine::Hmac::VerifySha256Hex(kSecret, all[0].body, all[0].signature));
}

// A client that lost an answer sends the record again; it must get the same success as the first
// time, or it could never stop resending.
TEST_F(BackendTest, ARepeatedRecordIsAnsweredAsASuccessStoredOnceAndCountedOnTheStatusPage) {
    StartServer();
    const std::string event = KindBody("/data/event", "u-1", 3, {{"type", "swap_clicked"}}).dump();
    for (int i = 0; i < 3; ++i) {
        auto r = Post("/data/event", event);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);
        EXPECT_EQ(r->body, "{\"status\":\"ok\"}");
    }
    // Only the order differs from the record above, and that is enough to make it a new one. Four
    // posts so far: two rows, two repeats.
    EXPECT_EQ(Post("/data/event", KindBody("/data/event", "u-1", 4, {{"type", "swap_clicked"}}).dump())->status, 200);
    EXPECT_EQ(server->store().AllRecords().size(), 2u);
    EXPECT_EQ(server->store().Repeats(), 2);
    EXPECT_EQ(server->ApiSummary()["repeats"], 2);
    EXPECT_EQ(server->ApiSummary()["writer"]["writes"], 4); // repeats pass the writer too
    EXPECT_EQ(server->ApiSummary()["store_engine"], "sqlite");
    EXPECT_NE(server->StatusPageHtml().find("repeats answered, not stored again <b>2</b>"), std::string::npos);
    // the handshake's records too: a user call sent twice gives one row and the same user
    const std::string user = SdkBody("", 1).dump();
    // Both posts send the same string, so the second is a repeat, and it must still be answered
    // with the user id given the first time.
    auto a = Post("/user", user), b = Post("/user", user);
    EXPECT_EQ(nlohmann::json::parse(a->body)["user_id"], nlohmann::json::parse(b->body)["user_id"]);
    EXPECT_EQ(server->store().Records("user", "", 10).size(), 1u);
    // Two repeats from the event and one from the user call.
    EXPECT_EQ(server->store().Repeats(), 3);
}

// The file is written three times while one server runs: a list, an object with extra fields, and
// a broken edit. The first two have to show in the next answer, the third must not.
TEST_F(BackendTest, TheInitAnswerCarriesTheSettingsFileAsItIsNowAndKeepsTheLastGoodOne) {
    auto o = DefaultOptions();
    o.configs = (dir / "remote.json").string();
    WriteFile(o.configs,
              R"([{"key":"level_frequency","value":3},{"key":"level_remote","value":{"SameColorAmountToBlast":5}}])");
    StartServer(o);
    // Each call posts the same arguments, so the answer has to be built from the settings of the
    // moment; replaying the first one would fail the later checks.
    auto init = [&] {
        auto r = Post("/open/init", SdkBody("", 2, {{"is_first_open", true}}).dump());
        EXPECT_EQ(r->status, 200);
        return nlohmann::json::parse(r->body);
    };
    auto first = init();
    ASSERT_EQ(first["configs"].size(), 2u);
    // Values reach the client as text whatever their type in the file: the number 3 becomes "3",
    // and the object becomes its compact JSON.
    EXPECT_EQ(first["configs"][0]["value"], "3");
    EXPECT_EQ(first["configs"][1]["value"], R"({"SameColorAmountToBlast":5})");

    WriteFile(o.configs,
              R"({"configs":[{"key":"level_frequency","value":"4"}],"user_tag":"designers","ab_test_id":"b"})");
    auto second = init();
    // The new file replaces the old settings as a whole, so level_remote, which it no longer
    // names, is gone and one entry remains.
    ASSERT_EQ(second["configs"].size(), 1u);
    EXPECT_EQ(second["configs"][0]["value"], "4");
    EXPECT_EQ(second["user_tag"], "designers");

    WriteFile(o.configs, R"([{"key":"level_frequency"}])"); // a half-saved edit
    auto third = init();
    // The entry without a value is rejected, and the answer keeps the "4" of the last file that
    // could be read.
    EXPECT_EQ(third["configs"][0]["value"], "4");
    nlohmann::json settings = server->ApiSettings();
    // The reason is reported as JSON with plain quotes and on the status page with the quotes
    // escaped, hence the two spellings searched for.
    EXPECT_NE(settings["error"].get<std::string>().find("has no \"value\""), std::string::npos) << settings.dump();
    EXPECT_NE(server->StatusPageHtml().find("has no &quot;value&quot;"), std::string::npos);
}

// The two faults stand for different losses: a failed request leaves no record, while a dropped
// one is stored and only its answer is missing, which is the case that leads a client to send a
// repeat.
TEST_F(BackendTest, InjectedFailuresStoreNothingAndDroppedRequestsAreStoredButNeverAnswered) {
    auto o = DefaultOptions();
    // Each fault is bound to one endpoint by name, so the three requests below do not disturb each
    // other.
    ASSERT_EQ(o.faults.Add("fail-rate", "event=1"), "");
    ASSERT_EQ(o.faults.Add("drop", "session"), "");
    ASSERT_EQ(o.faults.Add("delay", "progression=300"), "");
    StartServer(o);
    auto failed = Post("/data/event", KindBody("/data/event", "u", 1, {{"type", "x"}}).dump());
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->status, 500);
    EXPECT_TRUE(server->store().Records("event", "", 5).empty());

    // The last argument, 0.5, limits how long the client waits in seconds; without an answer in
    // that time the result is empty.
    auto dropped = Post("/data/session", KindBody("/data/session", "u", 2).dump(), kSecret, kApp, 0.5);
    EXPECT_FALSE(dropped); // the client gave up waiting
    EXPECT_EQ(server->store().Records("session", "", 5).size(), 1u);

    // A steady clock is used because a change of the system time during the wait would falsify the
    // measurement.
    auto started = std::chrono::steady_clock::now();
    auto slow =
        Post("/data/progression", KindBody("/data/progression", "u", 3, {{"type", "start"}, {"level", "1"}}).dump());
    ASSERT_TRUE(slow);
    EXPECT_EQ(slow->status, 200);
    // The bound is 10 ms below the injected 300 to leave room for timer rounding.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(290));
    EXPECT_EQ(server->ApiSummary()["faults"]["/data/event"]["fail_rate"], 1.0);
}

// Two progression records and an event whose type is a script tag are followed through the page
// and the JSON endpoints; what a client sent must reach the page only as text.
TEST_F(BackendTest, TheStatusPageShowsWhatArrivedEscapedAndTheApiGivesItAsJson) {
    StartServer();
    ASSERT_EQ(Post("/data/progression",
                   KindBody("/data/progression", "u-9", 1, {{"type", "start"}, {"level", "4"}}).dump())
                  ->status,
              200);
    ASSERT_EQ(Post("/data/progression", KindBody("/data/progression", "u-9", 2,
                                                 {{"type", "complete"}, {"level", "4"}, {"level_duration", 42.0}})
                                            .dump())
                  ->status,
              200);
    ASSERT_EQ(
        Post("/data/event", KindBody("/data/event", "u-9", 3, {{"type", "<script>alert(1)</script>"}}).dump())->status,
        200);
    auto page = Client().Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    // The policy forbids scripts and loads of every sort and allows inline styles alone, so the
    // page has to carry its styling itself.
    EXPECT_EQ(page->get_header_value("Content-Security-Policy"), "default-src 'none'; style-src 'unsafe-inline'");
    // This holds for the whole page, so the page cannot use a plain script tag of its own either.
    EXPECT_EQ(page->body.find("<script>"), std::string::npos);
    EXPECT_NE(page->body.find("&lt;script&gt;"), std::string::npos);
    EXPECT_NE(page->body.find("42.0 s"), std::string::npos);
    EXPECT_EQ(page->body.find("http://", page->body.find("<style>")), page->body.find("http://127.0.0.1")); // no external asset
    EXPECT_EQ(page->body.find(kSecret), std::string::npos);

    auto funnel = nlohmann::json::parse(Client().Get("/api/funnel")->body);
    ASSERT_EQ(funnel.size(), 1u);
    // Start and complete of level 4 come together in one funnel row.
    EXPECT_EQ(funnel[0]["level"], "4");
    EXPECT_EQ(funnel[0]["completes"], 1);
    auto records = nlohmann::json::parse(Client().Get("/api/records?kind=event&limit=1")->body);
    ASSERT_EQ(records.size(), 1u);
    // JSON carries the type unescaped, since escaping belongs to the HTML page; whoever shows this
    // value as HTML has to escape it.
    EXPECT_EQ(records[0]["body"]["type"], "<script>alert(1)</script>");
    auto summary = nlohmann::json::parse(Client().Get("/api/summary")->body);
    EXPECT_EQ(summary["records"]["progression"], 2);
    // The summary lists applications by id, and the next line makes sure that no secret goes with
    // them.
    EXPECT_EQ(summary["apps"], nlohmann::json::array({kApp}));
    EXPECT_EQ(summary.dump().find(kSecret), std::string::npos);
    auto sessions = nlohmann::json::parse(Client().Get("/api/sessions")->body);
    // All three records of u-9 fall into one session.
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0]["user_id"], "u-9");
}

// Create refuses bad options by returning nothing and filling in the error. The options are reset
// before each case so that only one thing is wrong at a time.
TEST_F(BackendTest, PlainHttpIsServedOnLoopbackOnlyAndAnAppIsRequired) {
    std::string error;
    auto o = DefaultOptions();
    o.host = "0.0.0.0";
    EXPECT_FALSE(Server::Create(o, error));
    EXPECT_NE(error.find("loopback"), std::string::npos);
    o = DefaultOptions();
    o.apps = {};
    EXPECT_FALSE(Server::Create(o, error));
    EXPECT_NE(error.find("RINGBOARD_BACKEND_APPS"), std::string::npos);
    o = DefaultOptions();
    // Both files are absent. The server must not fall back to plain HTTP when the certificate it
    // was told to use cannot be loaded.
    o.cert = (dir / "missing.pem").string();
    o.key = (dir / "missing.key").string();
    EXPECT_FALSE(Server::Create(o, error));
}

} // namespace
