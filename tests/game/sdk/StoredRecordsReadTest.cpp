// What the SDK stored or was answered, with fields of the wrong kind: each is logged with its path
// and keeps its default, the rest of the record is read, and a stored file that does not read
// whole is kept aside before the SDK writes it again. On the wire the same records read as they
// always did, without a word.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "SdkFixture.h"
#include "engine/io/Files.h"
#include "engine/io/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"
#include "game/sdk/NetworkOfflinePrompt.h"
#include "game/sdk/OrvoSettings.h"
#include "game/sdk/RequestQueueSystem.h"
#include "game/sdk/Utilities.h"
#include "game/sdk/datamodels/Responses.h"

namespace {

using OrvoSDK::QueueData;
using OrvoSDK::Utilities;
using OrvoSDK::DataModels::OrvoRequest;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

class StoredRecordsReadTest : public sdktest::SdkTest {
protected:
    // Writes the queue file into the fixture's data directory, where the SDK looks it up by name.
    // A failed assertion here leaves this helper but not the calling test.
    void Store(const std::string& text) {
        ASSERT_TRUE(engine::Files::WriteAllText(dir / OrvoSDK::RequestQueueSystem::QUEUE_DATA_FILE, text));
    }
    // Picks out the warnings about stored files by how they begin, so that unrelated log lines do
    // not disturb the counts.
    std::vector<std::string> Warnings(const sdktest::LogLines& log) const {
        std::vector<std::string> out;
        for (const auto& [kind, text] : log.lines)
            if (kind == engine::LogKind::Warning && text.starts_with("(Orvo) the stored file"))
                out.push_back(text);
        return out;
    }
};

TEST_F(StoredRecordsReadTest, AStoredRequestWithAFieldOfTheWrongKindIsKeptWithThatFieldsDefault) {
    // The entry is one element of the stored queue, says is a part of the first warning, and check
    // looks at the requests that were read.
    struct Case {
        const char* entry;
        const char* says;
        std::function<void(const std::vector<OrvoRequest>&)> check;
    };
    // A message gives the path from the root of the record, what was expected and what was found,
    // a list being described by its length. 1e30 is a number but far beyond 64 bits, so it is
    // refused like a wrong kind. A bad field costs that field alone, while an element that is no
    // object is dropped.
    const Case cases[] = {
        {R"({"url": "https://b.test/new/v2/progression", "data": "{}", "tryCount": "three", "lastTryTS": 5})",
         "ORVA_REQUEST_QUEUE: queue[0].tryCount: expected a whole number from -2147483648 to 2147483647, found "
         "\"three\"; the field keeps its default",
         [](const std::vector<OrvoRequest>& q) {
             ASSERT_EQ(q.size(), 1u);
             EXPECT_EQ(q[0].tryCount, 0);
             EXPECT_EQ(q[0].lastTryTS, 5);
             EXPECT_EQ(q[0].data, "{}") << "the request itself is kept";
         }},
        {R"({"url": "u", "data": 17})", "queue[0].data: expected text, found 17; the field keeps its default",
         [](const std::vector<OrvoRequest>& q) {
             ASSERT_EQ(q.size(), 1u);
             EXPECT_EQ(q[0].url, "u");
             EXPECT_EQ(q[0].data, "");
         }},
        {R"({"url": "u", "lastTryTS": 1e30})",
         "queue[0].lastTryTS: expected a whole number from -9223372036854775808 to 9223372036854775807, found 1e+30",
         [](const std::vector<OrvoRequest>& q) { EXPECT_EQ(q.at(0).lastTryTS, 0); }},
        {R"({"url": "u", "userId": ["a"]})", "queue[0].userId: expected text, found a list of 1",
         [](const std::vector<OrvoRequest>& q) { EXPECT_EQ(q.at(0).userId, ""); }},
        {R"(7)", "queue[0]: expected a record (an object), found 7; it is left out",
         [](const std::vector<OrvoRequest>& q) { EXPECT_TRUE(q.empty()) << "no empty request is sent for it"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const std::string text = std::string(R"({"queue": [)") + c.entry + "]}";
        Store(text);
        // Removes the copy left by the case before, so that the one compared below must come from
        // this case. On the first pass there is no such file, which remove reports without
        // throwing.
        fs::remove(dir / "ORVA_REQUEST_QUEUE.unreadable");
        sdktest::LogLines log;
        std::optional<QueueData> read;
        // A field of the wrong kind does not make the read fail: the call still returns true and
        // gives a record.
        ASSERT_TRUE(Utilities::TryJsonConvertByFileName(OrvoSDK::RequestQueueSystem::QUEUE_DATA_FILE, read));
        ASSERT_TRUE(read);
        c.check(read->queue);
        const std::vector<std::string> warnings = Warnings(log);
        // One warning for the field and then one for the copy, in that order.
        ASSERT_EQ(warnings.size(), 2u) << ::testing::PrintToString(log.lines);
        EXPECT_THAT(warnings[0], HasSubstr(c.says));
        EXPECT_THAT(warnings[1], HasSubstr("what it held is kept in ORVA_REQUEST_QUEUE.unreadable"));
        // The copy must equal the stored text exactly, bad field included, so nothing is lost when
        // the queue file is written again.
        EXPECT_EQ(engine::Files::ReadAllText(dir / "ORVA_REQUEST_QUEUE.unreadable"), text);
    }
}

TEST_F(StoredRecordsReadTest, AStoredFileThatReadsWholeTellsNothingAndKeepsNoCopy) {
    // Every field has the right kind here, so neither a warning nor a copy may appear.
    Store(R"({"queue": [{"url": "u", "data": "{}", "tryCount": 2, "lastTryTS": 9, "userId": "x", "requestType": 3}]})");
    sdktest::LogLines log;
    std::optional<QueueData> read;
    ASSERT_TRUE(Utilities::TryJsonConvertByFileName(OrvoSDK::RequestQueueSystem::QUEUE_DATA_FILE, read));
    EXPECT_EQ(read->queue.at(0).tryCount, 2);
    EXPECT_TRUE(Warnings(log).empty());
    EXPECT_FALSE(fs::exists(dir / "ORVA_REQUEST_QUEUE.unreadable"));
}

// A queue file that is not JSON is kept aside whole before the SDK writes the file again, and the
// requests in it that still read are kept.
TEST_F(StoredRecordsReadTest, AStoredQueueThatDoesNotParseIsKeptAsideAndItsReadableRequestsAreKept) {
    // The text breaks off inside the second request. The first is complete, and its requestType 5
    // reads as EVENT.
    const std::string damaged = R"({"queue": [{"url": "u", "data": "{}", "requestType": 5}, {"url")";
    Store(damaged);
    // Requests read from the file go to the failed queue, which is why that queue is checked for
    // the one that survived.
    OrvoSDK::RequestQueueSystem::RebuildQueue();
    ASSERT_EQ(OrvoSDK::RequestQueueSystem::failedRequestQueue().size(), 1u);
    EXPECT_EQ(OrvoSDK::RequestQueueSystem::failedRequestQueue()[0].requestType,
              OrvoSDK::DataModels::OrvoRequest::RequestType::EVENT);
    // Saving replaces the damaged queue file. The copy must still hold the old text afterwards,
    // and the new file must read back with the surviving request.
    OrvoSDK::RequestQueueSystem::SaveQueues();
    EXPECT_EQ(engine::Files::ReadAllText(dir / "ORVA_REQUEST_QUEUE.unreadable"), damaged);
    std::optional<QueueData> read;
    ASSERT_TRUE(Utilities::TryJsonConvertByFileName(OrvoSDK::RequestQueueSystem::QUEUE_DATA_FILE, read));
    ASSERT_EQ(read->queue.size(), 1u);
    EXPECT_EQ(read->queue[0].data, "{}");
}

TEST_F(StoredRecordsReadTest, AnAnswerWithAFieldOfTheWrongKindIsNamedAndTheRestIsRead) {
    // The faults sit at different depths: a key inside a list element, a whole list element, a
    // top-level flag and a field of a nested record. The same answer is read below as two record
    // types, each reporting on the fields it has.
    const nlohmann::json answer = nlohmann::json::parse(
        R"({"configs": [{"key": "level_frequency", "value": "7"}, {"key": 3, "value": "x"}, "odd"],
            "user_tag": "tag-a", "is_debug": "yes",
            "compliance_content": {"header": 5, "ok_text": "OK"}})");
    sdktest::LogLines log;
    const auto init = Utilities::ReadReported<OrvoSDK::DataModels::InitResponse>(answer, "an answer of the backend");
    // Three elements come in and two remain: the one with the number as its key stays with an
    // empty key, and "odd" is left out.
    ASSERT_EQ(init.configs.size(), 2u);
    EXPECT_EQ(init.configs[0].value, "7");
    EXPECT_EQ(init.configs[1].key, "");
    EXPECT_EQ(init.user_tag, "tag-a");
    EXPECT_FALSE(init.is_debug);
    // Indexes in the messages are positions in the JSON list, so the element that was left out can
    // still be found as configs[2].
    EXPECT_TRUE(log.Contains("(Orvo) an answer of the backend: configs[1].key: expected text, found 3; the field keeps its "
                             "default"));
    EXPECT_TRUE(log.Contains("(Orvo) an answer of the backend: configs[2]: expected a record (an object), found \"odd\"; "
                             "it is left out"));
    EXPECT_TRUE(log.Contains("(Orvo) an answer of the backend: is_debug: expected true or false, found \"yes\""));

    // The second record type covers the nested compliance_content: its bad header is reported
    // while ok_text beside it is still read.
    const auto user = Utilities::ReadReported<OrvoSDK::DataModels::UserResponse>(answer, "an answer of the backend");
    EXPECT_EQ(user.compliance_content.ok_text, "OK");
    EXPECT_TRUE(log.Contains("(Orvo) an answer of the backend: compliance_content.header: expected text, found 5"));
}

// The local backend reads bodies with the same records and checks their kinds itself: there the
// records read as before, a field of another kind keeping its value, and nothing is logged.
TEST_F(StoredRecordsReadTest, OnTheWireTheRecordsReadAsBeforeWithoutAWord) {
    // Has the same sort of faults as the stored queue above, so that the two ways of reading can
    // be compared.
    const nlohmann::json body =
        nlohmann::json::parse(R"({"queue": [{"url": "u", "data": 17, "tryCount": "three", "lastTryTS": 5}, 7]})");
    sdktest::LogLines log;
    QueueData wire;
    // ReadJson is called directly, without the reporting that ReadReported and
    // TryJsonConvertByFileName add. The element 7 therefore stays as a default request and the
    // queue has two entries, where a reported read would drop it.
    wire.ReadJson(body);
    ASSERT_EQ(wire.queue.size(), 2u) << "an element that is no object reads as a fresh record, as it always did";
    EXPECT_EQ(wire.queue[0].url, "u");
    EXPECT_EQ(wire.queue[0].data, "");
    EXPECT_EQ(wire.queue[0].tryCount, 0);
    EXPECT_EQ(wire.queue[0].lastTryTS, 5);
    // Lines of any kind count here, not just the stored-file warnings.
    EXPECT_TRUE(log.lines.empty()) << ::testing::PrintToString(log.lines);
}

// The SDK's settings asset with a field of the wrong kind or a time-out out of range: the line
// names the asset and the field, and the default stays; a secret is never written.
TEST_F(StoredRecordsReadTest, TheSettingsAssetsFieldsOfTheWrongKindAreNamedAndKeepTheirDefaults) {
    // connect and request are the time-outs expected after the asset is read, so a row with one
    // bad field also shows that the other is unaffected.
    struct Case {
        const char* asset;
        const char* says;
        double connect, request;
    };
    // In the first row "ten" falls back to 10 s while the valid 12 is taken. -1 and 1e9 are
    // numbers but lie outside 0.001 to 3600, so they fall back as well. The message for AppSecret
    // leaves out what was found, since even a value of the wrong kind may be the secret.
    const Case cases[] = {
        {R"({"connectTimeoutSeconds": "ten", "requestTimeoutSeconds": 12})",
         "(Orvo) OrvoSettings: connectTimeoutSeconds: expected a number from 0.001 to 3600, found \"ten\"; using 10 s",
         10, 12},
        {R"({"requestTimeoutSeconds": -1})",
         "(Orvo) OrvoSettings: requestTimeoutSeconds: expected a number from 0.001 to 3600, found -1; using 30 s",
         10, 30},
        {R"({"connectTimeoutSeconds": 1e9})",
         "connectTimeoutSeconds: expected a number from 0.001 to 3600, found 1000000000.0; using 10 s", 10, 30},
        {R"({"AppSecret": 4815162342})", "(Orvo) OrvoSettings: AppSecret: expected text (the value is not shown)",
         10, 30},
    };
    // The secret that the fixture put in the environment is removed before the loop, because the
    // last case is about the AppSecret in the asset.
    const fs::path content = dir / "content";
    fs::create_directories(content);
    ::unsetenv("RINGBOARD_SDK_APP_SECRET");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asset);
        ASSERT_TRUE(engine::Files::WriteAllText(content / "OrvoSettings.json", c.asset));
        // Reset drops what was read from the previous case's asset. The new asset is not read
        // until a getter asks for it, so a log started after the reset still catches the messages.
        engine::Resources::SetContentDir(content);
        OrvoSDK::OrvoSettings::Reset();
        sdktest::LogLines log;
        EXPECT_EQ(OrvoSDK::OrvoSettings::ConnectTimeoutSeconds(), c.connect);
        EXPECT_EQ(OrvoSDK::OrvoSettings::RequestTimeoutSeconds(), c.request);
        EXPECT_EQ(OrvoSDK::OrvoSettings::AppSecret(), "");
        EXPECT_TRUE(log.Contains(c.says)) << ::testing::PrintToString(log.lines);
        // Holds for each case, though the last asset is the one that contains this number.
        EXPECT_FALSE(log.Contains("4815162342"));
    }
    // The content directory lies inside the fixture's temporary directory, which is about to be
    // removed, so the override and the settings read from it are dropped here.
    engine::Resources::SetContentDir({});
    OrvoSDK::OrvoSettings::Reset();
}

// Searches depth first, testing an object before its children and taking children in order, so the
// first match on that path wins. Gives null when no object has the name.
engine::GameObject* FindNamed(engine::GameObject& root, const std::string& name) {
    if (root.name() == name) return &root;
    for (int i = 0; i < root.transform().childCount(); ++i)
        if (auto* g = FindNamed(root.transform().GetChild(i)->gameObject(), name)) return g;
    return nullptr;
}

TEST_F(StoredRecordsReadTest, TheOfflinePromptsTextsOfTheWrongKindAreNamedAndKeepTheirDefaults) {
    const fs::path content = dir / "content";
    fs::create_directories(content);
    ASSERT_TRUE(engine::Files::WriteAllText(content / "NetworkOfflinePrompt.json",
                                            R"({"title": 3, "message": "Check the network.", "button": false})"));
    engine::Resources::SetContentDir(content);
    // Started before Create, because the prompt's texts are read, and the bad ones reported, while
    // it is being built.
    sdktest::LogLines log;
    engine::GameObject& root = engine::GameObject::Create("Root");
    engine::GameObject* prompt = OrvoSDK::NetworkOfflinePrompt::Create(root.transform());
    // Put back before the first assertion that could end the test early, so the override is undone
    // whatever the outcome.
    engine::Resources::SetContentDir({});
    ASSERT_NE(prompt, nullptr);
    // A missing label or text component gives "(none)", so the comparison fails with a readable
    // message instead of following a null pointer.
    auto textOf = [&](const char* name) {
        engine::GameObject* label = FindNamed(*prompt, name);
        engine::Text* text = label ? label->GetComponent<engine::Text>() : nullptr;
        return text ? text->text() : std::string("(none)");
    };
    EXPECT_EQ(textOf("Title"), "No connection");
    EXPECT_EQ(textOf("Message"), "Check the network.");
    EXPECT_TRUE(log.Contains("(Orvo) NetworkOfflinePrompt: title: expected text, found 3; using \"No connection\""))
        << ::testing::PrintToString(log.lines);
    // The button's fallback is checked through the log line alone; its label is not looked up.
    EXPECT_TRUE(log.Contains("(Orvo) NetworkOfflinePrompt: button: expected text, found false; using \"Retry\""));
}

} // namespace
