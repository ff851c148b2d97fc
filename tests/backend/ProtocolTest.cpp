// The request checks: application, signature, size and record, each refusal with its status.
#include <gtest/gtest.h>

#include "BackendFixture.h"
#include "Protocol.h"

namespace {

using namespace ringboard::backend;
using namespace backendtest;

// The paths are compared as an ordered list, so moving an entry of the endpoint table fails here
// just as adding, dropping or renaming one does.
TEST(ProtocolTest, EveryKindWithAPathHasAnEndpointFoundByPathOrName) {
    std::vector<std::string> paths;
    for (const Endpoint& e : Endpoints())
        paths.push_back(e.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"/user", "/open/init", "/data/session", "/open",
                                               "/data/progression", "/data/event", "/data/monitoring",
                                               "/data/revenue", "/data/transaction", "/mmp"}));
    // A lookup takes either the short name ("progression") or the full path and gives a pointer,
    // so the ASSERT ends the test before the next line would dereference null.
    ASSERT_TRUE(FindEndpoint("progression"));
    EXPECT_EQ(FindEndpoint("progression")->path, "/data/progression");
    EXPECT_EQ(FindEndpoint("/open/init")->kind, Kind::INIT);
    // An unknown name and an unknown path under /data/ both give null; a caller must test the
    // pointer before using it.
    EXPECT_EQ(FindEndpoint("test"), nullptr);
    EXPECT_EQ(FindEndpoint("/data/test"), nullptr);
}

// Each row of a table goes through CheckRequest, which answers with a status, a reason and the
// parsed body. Prefs is pointed at a local in-memory store for the length of the test, so the last
// line has to take that pointer back before the store is destroyed.
TEST(ProtocolTest, ChecksRefuseWithTheirStatusAndAShortReason) {
    engine::KeyValueStore prefs = engine::KeyValueStore::InMemory();
    engine::Prefs::Use(&prefs);
    Apps apps;
    // Add gives an empty string on success and the refusal's text otherwise, the convention
    // ReadBody and FaultPlan::Add share.
    ASSERT_EQ(apps.Add(std::string(kApp) + ":" + kSecret), "");
    const std::string event =
        SdkBody("u-1", 4, {{"type", "hammer_clicked"}, {"level", "3"}, {"custom_data", "{}"}}).dump();
    struct Case {
        const char* name;
        const char* path;
        std::string app, body, signature;
        int status;
        const char* reason;
    };
    // The signature is the hex HMAC-SHA256 of the exact body bytes under the application's secret,
    // so it has to be made from the same string that is sent, not from a second dump of changed
    // data.
    auto sign = [](const std::string& body) { return engine::Hmac::Sha256Hex(kSecret, body); };
    const std::string progression = KindBody("/data/progression", "u-1", 5, {{"type", "start"}, {"level", "3"}}).dump();
    const std::string open = KindBody("/open", "u-1", 6).dump();
    // 5000 bytes against the limit of 4096 passed below. The text is not JSON either, yet 413 is
    // expected and not 400, which fixes that the size is checked before the body is parsed.
    std::string large(5000, 'x');
    // The rows also fix the order of the checks: every 400 row carries a valid signature, so a
    // body is judged only after application and signature have passed. In "body changed after
    // signing" one trailing space leaves the JSON's meaning alone but changes the signed bytes,
    // hence 401.
    const std::vector<Case> cases = {
        {"signed event", "/data/event", kApp, event, sign(event), 200, ""},
        {"too large", "/data/event", kApp, large, sign(large), 413, "body too large"},
        {"no app", "/data/event", "", event, sign(event), 401, "no x-app-id"},
        {"unknown app", "/data/event", "other", event, sign(event), 401, "unknown app id"},
        {"no signature", "/data/event", kApp, event, "", 401, "no x-authorization"},
        {"other secret", "/data/event", kApp, event, engine::Hmac::Sha256Hex("guess", event), 401, "bad signature"},
        {"body changed after signing", "/data/event", kApp, event + " ", sign(event), 401, "bad signature"},
        {"upper-case signature", "/data/event", kApp, event,
         [&] {
             // Upper-case hex digits spell the same bytes, but the check accepts the lower-case
             // form only, so this otherwise correct signature is refused.
             std::string s = sign(event);
             // std::toupper is defined only for EOF and values an unsigned char can hold, so each
             // char is cast before the call.
             for (char& c : s)
                 c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
             return s;
         }(),
         401, "bad signature"},
        {"not JSON", "/data/event", kApp, "order=1", sign("order=1"), 400,
         "bad event record: the body is not a JSON object"},
        {"a list", "/data/event", kApp, "[1]", sign("[1]"), 400, "bad event record: the body is not a JSON object"},
        {"order as text", "/data/event", kApp, SdkBody("u-1", 4, {{"order", "4"}}).dump(),
         sign(SdkBody("u-1", 4, {{"order", "4"}}).dump()), 400,
         "bad event record: \"order\" should be an integer, not text"},
        {"duration as text", "/data/session", kApp, SdkBody("u-1", 4, {{"duration", "1.2"}}).dump(),
         sign(SdkBody("u-1", 4, {{"duration", "1.2"}}).dump()), 400,
         "bad session record: \"duration\" should be a number, not text"},
        {"no user", "/data/progression", kApp, SdkBody("", 4).dump(), sign(SdkBody("", 4).dump()), 400,
         "bad progression record: the body has no \"user_id\""},
        {"user call without device", "/user", kApp, SdkBody("", 1, {{"idfv", ""}}).dump(),
         sign(SdkBody("", 1, {{"idfv", ""}}).dump()), 400, "bad user record: the body has no device id (\"idfv\")"},
        {"no order", "/data/event", kApp, R"({"user_id":"u-1","session_id":1})",
         sign(R"({"user_id":"u-1","session_id":1})"), 400,
         "bad event record: the body has no \"order\" or \"session_id\""},
        // a body signed for one endpoint and sent to another
        {"event at mmp", "/mmp", kApp, event, sign(event), 400, "bad mmp record: the body has no \"mmp_user_id\""},
        {"event at session", "/data/session", kApp, event, sign(event), 400,
         "bad session record: the body has no \"duration\""},
        {"event at progression", "/data/progression", kApp, event, sign(event), 400,
         "bad progression record: the body has no \"level_duration\""},
        {"event at user", "/user", kApp, event, sign(event), 400,
         "bad user record: \"custom_data\" belongs to another kind's record"},
        {"progression at event", "/data/event", kApp, progression, sign(progression), 400,
         "bad event record: \"level_duration\" belongs to another kind's record"},
        {"open at init", "/open/init", kApp, open, sign(open), 400,
         "bad init record: \"update_ab\" belongs to another kind's record"},
        {"signed progression", "/data/progression", kApp, progression, sign(progression), 200, ""},
        {"signed open", "/open", kApp, open, sign(open), 200, ""},
    };
    // FindEndpoint's result is dereferenced unchecked here, so a new row must name a path that
    // exists.
    for (const Case& c : cases) {
        Verdict v = CheckRequest(apps, *FindEndpoint(c.path), c.app, c.signature, c.body, 4096);
        EXPECT_EQ(v.status, c.status) << c.name;
        EXPECT_EQ(v.reason, c.reason) << c.name;
        // Whichever check refuses, its reason must not contain the application's secret, since the
        // reason is what the client gets to read.
        EXPECT_EQ(v.reason.find(kSecret), std::string::npos) << c.name;
    }
    // An accepted request also hands back the fields read from its body. The session id,
    // 1700000000000, does not fit in 32 bits, so it needs a 64-bit integer all the way through.
    Verdict ok = CheckRequest(apps, *FindEndpoint("/data/event"), kApp, sign(event), event, 4096);
    EXPECT_EQ(ok.body.userId, "u-1");
    EXPECT_EQ(ok.body.order, 4);
    EXPECT_EQ(ok.body.sessionId, 1700000000000);
    // the user call comes before any user id
    std::string user = SdkBody("", 1).dump();
    // An empty user id is accepted at /user, while the "no user" row above gets 400 for it at
    // /data/progression.
    EXPECT_EQ(CheckRequest(apps, *FindEndpoint("/user"), kApp, sign(user), user, 4096).status, 200);
    engine::Prefs::Use(nullptr);
}

// Every endpoint's record is read at every endpoint: with the ten paths listed in the first test
// that makes 100 pairs, of which only the ten with equal kinds may succeed. A new kind joins by
// itself, and fails here if its record cannot be told from another's.
TEST(ProtocolTest, EveryKindsWholeRecordReadsAtItsOwnEndpointOnly) {
    engine::KeyValueStore prefs = engine::KeyValueStore::InMemory();
    engine::Prefs::Use(&prefs);
    for (const Endpoint& sent : Endpoints()) {
        std::string body =
            KindBody(sent.path, sent.kind == Kind::USER || sent.kind == Kind::INIT ? "" : "u-1", 1).dump();
        for (const Endpoint& at : Endpoints()) {
            Body out;
            // ReadBody is called directly, without application, signature or size limit, so an
            // error here can only come from the body's fields.
            std::string error = ReadBody(at.kind, body, out);
            // the user call's body is the common part alone, which every other record also has
            bool same = sent.kind == at.kind;
            // Comparing both sides as booleans catches both mistakes: a record refused at its own
            // endpoint and one accepted at a foreign one.
            EXPECT_EQ(error.empty(), same) << sent.name << " at " << at.name << ": " << error;
        }
    }
    engine::Prefs::Use(nullptr);
}

// The same refusal over HTTP: the signature covers the body but not the path, so it stays valid at
// each of these endpoints and only the body's fields can give the record away.
TEST_F(BackendTest, AnEventSignedForItsEndpointIsRefusedAtAnotherAndStoredNowhere) {
    StartServer();
    const std::string event = KindBody("/data/event", "u-1", 7, {{"type", "swap_clicked"}}).dump();
    for (const char* path : {"/mmp", "/data/session", "/data/progression", "/data/revenue"}) {
        auto r = Post(path, event);
        ASSERT_TRUE(r) << path;
        // The status matters beside the text below, because a 401 would also begin with "bad "
        // ("bad signature"); 400 shows that the signature had passed.
        EXPECT_EQ(r->status, 400) << path;
        // rfind with position 0 can match only at the very start, so this tests the prefix.
        EXPECT_EQ(r->body.rfind("bad ", 0), 0u) << path << ": " << r->body;
    }
    EXPECT_TRUE(server->store().AllRecords().empty());
    // The very bytes refused four times are now accepted, and one row results, so the refusals
    // left nothing behind that would count this as a repeat.
    EXPECT_EQ(Post("/data/event", event)->status, 200);
    EXPECT_EQ(server->store().AllRecords().size(), 1u);
}

TEST(ProtocolTest, ApplicationsAreIdColonSecretAndTheSecretMayHoldColons) {
    Apps apps;
    // Commas part the entries and the first colon of each parts id from secret: "b:two:three"
    // gives id "b" and secret "two:three". The comma at the end adds no empty entry and is no
    // error.
    EXPECT_EQ(apps.AddList("a:one,b:two:three,"), "");
    EXPECT_EQ(apps.secrets.at("a"), "one");
    EXPECT_EQ(apps.secrets.at("b"), "two:three");
    // An id already present is refused, not overwritten.
    EXPECT_NE(apps.Add("a:again"), "");
    // One text without a colon, one with an empty id, one with an empty secret; each goes to a
    // fresh Apps so that no earlier entry plays a part.
    for (const char* bad : {"nocolon", ":secret", "id:"})
        EXPECT_NE(Apps{}.Add(bad), "") << bad;
    // a refusal never repeats what was given, so a secret cannot end up in a log
    EXPECT_EQ(Apps{}.Add("id:").find("id:"), std::string::npos);
}

// A value alone holds for every endpoint, "endpoint=value" for one, given by path or by name. For
// merges the two field by field, so setting one fault for an endpoint does not switch off the
// general ones.
TEST(ProtocolTest, FaultsHoldPerEndpointWithThoseOfEveryEndpointAsTheRest) {
    FaultPlan plan;
    EXPECT_EQ(plan.Add("fail-rate", "0.25"), "");
    EXPECT_EQ(plan.Add("delay", "/data/event=150"), "");
    EXPECT_EQ(plan.Add("fail-rate", "event=1"), "");
    // "drop" with just an endpoint means a rate of 1, as read back below.
    EXPECT_EQ(plan.Add("drop", "session"), "");
    // The endpoint's own fail rate of 1 wins over the general 0.25, although the general one was
    // added first.
    Faults event = plan.For("/data/event");
    EXPECT_EQ(event.failRate, 1);
    EXPECT_EQ(event.delayMs, 150);
    Faults user = plan.For("/user");
    EXPECT_EQ(user.failRate, 0.25);
    EXPECT_EQ(user.delayMs, 0);
    // Only the drop rate was set for the session endpoint, so its fail rate still comes from the
    // general 0.25.
    EXPECT_EQ(plan.For("/data/session").dropRate, 1);
    EXPECT_EQ(plan.For("/data/session").failRate, 0.25);
    // A rate has to lie within 0 to 1 and a delay has to be a whole number that is not negative.
    // "nan" needs care: many number parsers take it, and it compares false with both bounds, so a
    // plain "below 0 or above 1" test would let it pass.
    for (auto [what, value] : std::vector<std::pair<const char*, const char*>>{{"fail-rate", "2"},
                                                                               {"fail-rate", "x"},
                                                                               {"fail-rate", "/nope=0.5"},
                                                                               {"delay", "-1"},
                                                                               {"delay", "1.5"},
                                                                               {"drop", "0.5x"},
                                                                               {"fail-rate", "nan"}})
        EXPECT_NE(FaultPlan{}.Add(what, value), "") << what << " " << value;
}

} // namespace
