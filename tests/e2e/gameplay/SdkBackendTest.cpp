// The SDK against a real backend on loopback: a local HTTP server checks every call's headers and
// recomputes its signature, answers the handshake, takes the session report, and plays a server
// that accepts connections and never answers.
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include <httplib.h>

#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include "e2e/support/LoopbackBackend.h"
#include "engine/base/Hmac.h"
#include "engine/io/Files.h"
#include "engine/scene/Scene.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/board/Level.h"
#include "game/level/ShellScenes.h"
#include "game/sdk/OrvoBase.h"
#include "game/sdk/OrvoNetwork.h"
#include "game/sdk/RemoteConfigs.h"
#include "game/sdk/RequestQueueSystem.h"
#include "game/sdk/SdkFixture.h"
#include "game/sdk/SdkState.h"
#include "game/sdk/Utilities.h"
#include "game/sdk/bridge/OrvoController.h"
#include "game/shell/GameSettings.h"

using namespace OrvoSDK;
using namespace sdktest;

namespace {

// Runs the SDK in process against an HTTP server on loopback and judges it by the calls that
// server recorded. A test picks the base URL first, then starts the SDK alone with AddOrvo or the
// whole game with BootGame, because the handshake uses the address set by then. RunRealUntil pumps
// engine frames while real time passes, so replies can arrive and be handled, and losing focus
// ends the session and triggers its report. Restart stands for the next run on the same stored
// data, while the kill test forks a real process instead.
class SdkBackendTest : public SdkTest {
protected:
    // The scene registry and the settings are static state that outlives the fixture, so both are
    // dropped here to keep one test's scenes and settings from reaching the next.
    ~SdkBackendTest() override {
        engine::SceneManager::ClearRegistry();
        CV::Velk::GameSettings::Unload();
    }
    /// The game as it starts: the start scene with the SDK, its start-up, then the first level.
    void BootGame() {
        // Leftovers go before Register, since clearing the registry afterwards would remove the
        // scenes LoadScene needs. A failed ASSERT here leaves only BootGame, not the calling test.
        OrvoSDK::ResetSdkProcessState();
        engine::SceneManager::ClearRegistry();
        CV::Velk::GameSettings::Unload();
        ASSERT_TRUE(shell::ShellScenes::Register());
        engine::SceneManager::LoadScene(shell::ShellScenes::kStartScene);
        engine->Frame();
        engine->SetFocus(true);
    }
    // Null while no Level exists, which the tests use as the sign that the first level has not
    // loaded yet.
    Main::Scripts::Managers::Level* TheLevel() const {
        return engine::FindObjectOfType<Main::Scripts::Managers::Level>();
    }
    std::string Active() const {
        engine::Scene* scene = engine::SceneManager::GetActiveScene();
        return scene ? scene->name() : std::string();
    }
    void UseBackend(Backend& b) { ASSERT_TRUE(OrvoSettings::SetBaseUrl(b.Base())); }
    // Frames with real time passing, until the condition holds (bounded in real time).
    bool RunRealUntil(const std::function<bool()>& condition, double seconds = 10) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // The short sleep gives the network real time between frames. The condition is evaluated
        // on every pass and once more at the end, so it must be repeatable, and one that turns
        // true in the last frame still counts.
        while (!condition() && std::chrono::steady_clock::now() < deadline) {
            engine->Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return condition();
    }
};

TEST_F(SdkBackendTest, TheHandshakeAndTheSessionReachARealServerSignedAndTheNextRunFallsBackToTheStoredAnswer) {
    Backend backend;
    UseBackend(backend);
    AddOrvo();
    ASSERT_TRUE(RunRealUntil([] { return Orvo::IsInit(); }));
    EXPECT_TRUE(OrvoNetwork::isOpenRequestSuccess());
    EXPECT_EQ(RemoteConfigs::Get<int32_t>("level_frequency"), 9);

    engine->SetFocus(false);
    // The call count alone is not enough: the server records a request before the client has
    // handled its reply, so the posts must have drained too.
    ASSERT_TRUE(RunRealUntil([&] { return backend.Calls().size() >= 4 && OrvoController::PendingPosts() == 0; }));
    auto calls = backend.Calls();
    std::vector<std::string> paths;
    for (auto& c : calls) {
        paths.push_back(c.path);
        EXPECT_EQ(c.type, "application/json");
        EXPECT_EQ(c.appId, kAppId);
        EXPECT_TRUE(c.signatureOk) << c.path;
    }
    // Comparing the whole list checks the order and also that nothing else was sent. It also makes
    // calls[3] below the session report.
    EXPECT_EQ(paths,
              (std::vector<std::string>{"/new/v2/user", "/new/v2/open/init", "/new/v2/open", "/new/v2/data/session"}));
    auto session = nlohmann::json::parse(calls[3].body);
    EXPECT_EQ(session["user_id"], "user-7");
    EXPECT_EQ(session["session_num"], 0);
    EXPECT_GE(session["duration"].get<double>(), 0.0);

    // the next run finds no backend at all: the stored answer supplies the configuration
    Restart();
    // Nothing is expected to listen on this port, so the requests fail. The 9 expected again below
    // then has to come from the answer kept by the first run.
    OrvoSettings::SetBaseUrl("http://127.0.0.1:1/new/v2");
    AddOrvo();
    // IsInit means that the start-up has finished, not that the backend answered: it turns true
    // here although the user request fails.
    ASSERT_TRUE(RunRealUntil([] { return Orvo::IsInit(); }));
    EXPECT_FALSE(OrvoNetwork::isUserRequestSuccess());
    EXPECT_EQ(RemoteConfigs::Get<int32_t>("level_frequency"), 9);
    EXPECT_EQ(OrvoBase::CurrentSession().session_num, 1);
}

TEST_F(SdkBackendTest, ABackendThatNeverAnswersTimesOutAsAConnectionError) {
    Backend backend;
    backend.silent = true;
    UseBackend(backend);
    OrvoSettings::SetTimeouts(1, 0.5);
    LogLines log;
    AddOrvo();
    auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(RunRealUntil([] { return Orvo::IsInit(); }, 10));
    // The wait above allows 10 seconds but the start-up must take less than 5, so a slow timeout
    // shows up as a failed limit of its own.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_TRUE(log.Contains("Request Result ConnectionError"));
    // Only the first request reached the server: by the time the start-up finished, it had neither
    // been repeated nor followed by the other handshake calls.
    EXPECT_EQ(backend.Calls().size(), 1u);
    EXPECT_FALSE(OrvoNetwork::isUserRequestSuccess());
}

TEST_F(SdkBackendTest, AGameOfTwoLevelsReachesTheServerInOrderSignedAndWhole) {
    Backend backend;
    UseBackend(backend);
    BootGame();
    // the start-up waits for the handshake, then loads the first level
    ASSERT_TRUE(RunRealUntil([&] { return TheLevel() != nullptr; }));
    EXPECT_TRUE(Orvo::IsInit());
    for (int level = 1; level <= 2; ++level) {
        ASSERT_TRUE(RunRealUntil([&] { return TheLevel() != nullptr; }));
        // Together with the 30 frames after the hammer report this makes 180 frames before
        // SuccessLevel, 3.0 s at 60 frames a second, which is the level_duration expected below.
        engine->RunFrames(150); // 2.5 s of play
        // a power-up's report, as the power-up buttons make it
        CV::Velk::Analytics::AnalyticsManager::CustomEvent("hammer_clicked", {{"level_no", level}});
        engine->RunFrames(30);
        TheLevel()->SuccessLevel();
        engine->RunFrames(60);
        if (level == 1) {
            // The win alone does not change the scene within these 60 frames, so the test loads
            // the next one itself.
            EXPECT_EQ(Active(), "TutorialScene1");
            engine::SceneManager::LoadScene("TutorialScene2"); // what the success panel's tap loads
            engine->RunFrames(3);
        }
    }
    engine->SetFocus(false);
    ASSERT_TRUE(RunRealUntil([] { return Orvo::NetworkBusyReason().empty(); }));

    std::vector<std::string> paths;
    std::vector<nlohmann::json> bodies;
    for (auto& c : backend.Calls()) {
        EXPECT_TRUE(c.signatureOk) << c.path;
        EXPECT_EQ(c.appId, kAppId);
        // Strips the base path, so "/new/v2/user" becomes "/user".
        paths.push_back(c.path.substr(std::string("/new/v2").size()));
        bodies.push_back(nlohmann::json::parse(c.body));
    }
    // Has to be an ASSERT, because the next check forms an iterator three past the beginning.
    ASSERT_GE(paths.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(paths.begin(), paths.begin() + 3),
              (std::vector<std::string>{"/user", "/open/init", "/open"}));
    std::vector<nlohmann::json> progression, hammers;
    int sessions = 0;
    for (size_t i = 3; i < paths.size(); ++i) {
        EXPECT_EQ(bodies[i]["user_id"], "user-7") << paths[i];
        if (paths[i] == "/data/progression") progression.push_back(bodies[i]);
        // Events of other types are let through uncounted, so only the hammer reports are pinned
        // to two.
        if (paths[i] == "/data/event" && bodies[i]["type"] == "hammer_clicked") hammers.push_back(bodies[i]);
        if (paths[i] == "/data/session") ++sessions;
    }
    EXPECT_EQ(paths.back(), "/data/session");
    EXPECT_EQ(sessions, 1);
    ASSERT_EQ(progression.size(), 4u);
    const char* types[] = {"start", "complete", "start", "complete"};
    const char* levels[] = {"1", "1", "2", "2"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(progression[i]["type"], types[i]);
        EXPECT_EQ(progression[i]["level"], levels[i]);
        EXPECT_EQ(progression[i]["level_try_count"], 1);
    }
    EXPECT_DOUBLE_EQ(progression[1]["level_duration"].get<double>(), 3.0);
    // custom_data is a string holding JSON text with its numbers quoted, hence the search for
    // fragments. The move count is 0 because SuccessLevel was called directly, without a drag.
    EXPECT_NE(progression[1]["custom_data"].get<std::string>().find("\"total_goal_count\": \""), std::string::npos);
    EXPECT_NE(progression[1]["custom_data"].get<std::string>().find("\"move_count\": \"0\""), std::string::npos);
    ASSERT_EQ(hammers.size(), 2u);
    EXPECT_EQ(hammers[1]["custom_data"], "{\"level_no\": \"2\"}");
    // orders rise record by record
    for (size_t i = 1; i < progression.size(); ++i)
        EXPECT_GT(progression[i]["order"].get<int64_t>(), progression[i - 1]["order"].get<int64_t>());
}

TEST_F(SdkBackendTest, OneHundredFiftyRecordsMadeWithTheServerDownReachItOnTheNextRun) {
    OrvoSettings::SetBaseUrl("http://127.0.0.1:1/new/v2");
    AddOrvo();
    ASSERT_TRUE(RunRealUntil([] { return Orvo::IsInit(); }));
    for (int i = 0; i < 150; ++i)
        Orvo::SendCustomEvent("down_" + std::to_string(i), std::to_string(i));
    // Losing focus before the restart gives the queue its chance to be stored, so the next run can
    // send it.
    engine->SetFocus(false);

    Restart();
    Backend backend;
    UseBackend(backend);
    AddOrvo();
    ASSERT_TRUE(RunRealUntil(
        [&] {
            // Counted afresh on each poll from all recorded calls. An empty busy reason is
            // required as well, so the run does not stop with requests still under way.
            int events = 0;
            for (auto& c : backend.Calls())
                events += c.path == "/new/v2/data/event";
            return events >= 150 && Orvo::NetworkBusyReason().empty();
        },
        30));
    std::set<std::string> types;
    for (auto& c : backend.Calls()) {
        EXPECT_TRUE(c.signatureOk);
        if (c.path == "/new/v2/data/event") types.insert(nlohmann::json::parse(c.body)["type"].get<std::string>());
    }
    // Each record has its own type, down_0 to down_149, so 150 distinct types prove that none was
    // lost, even if one had arrived twice.
    EXPECT_EQ(types.size(), 150u);
}

// A process killed between two focus losses: the queue file is whole, and it holds every record made
// more than the journal's interval before the kill.
TEST_F(SdkBackendTest, AKillBetweenFocusLossesLosesOnlyTheLastSecond) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The SDK is started only in the child, after the fork. The child works in the same data
    // directory, which is how the parent can read its queue file later.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        // a run whose backend is down: every record stays on the device
        OrvoSettings::SetBaseUrl("http://127.0.0.1:1/new/v2");
        AddOrvo();
        for (int i = 0; !Orvo::IsInit() && i < 100000; ++i) {
            engine->Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (int n = 0;; ++n) {
            // The record is made before its number goes into the pipe, so the parent's timestamp
            // is never earlier than the making and no record is taken for older than it is.
            Orvo::SendCustomEvent("made", std::to_string(n));
            engine->Frame();
            const std::string line = std::to_string(n) + "\n";
            // _exit leaves without running the test framework's or the fixture's clean-up, which
            // belongs to the parent.
            if (::write(ready[1], line.data(), line.size()) < 0) ::_exit(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ::close(ready[1]);
    // the parent notes when each record was reported made
    std::vector<std::chrono::steady_clock::time_point> made;
    std::string pending;
    const auto start = std::chrono::steady_clock::now();
    char buffer[256];
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(3500)) {
        const ssize_t n = ::read(ready[0], buffer, sizeof buffer);
        if (n <= 0) break;
        // One read may return several lines or part of one, so newlines are counted. The child
        // sends one per record in order, so made[i] belongs to record i.
        for (ssize_t i = 0; i < n; ++i)
            if (buffer[i] == '\n') made.push_back(std::chrono::steady_clock::now());
    }
    ::kill(child, SIGKILL);
    const auto killed = std::chrono::steady_clock::now();
    // Waiting for the child to be gone ensures that nothing still writes the queue file when it is
    // read below.
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    // Guards against an empty check: with too few records, the loop at the end could pass without
    // having tested any.
    ASSERT_GT(made.size(), 20u);

    std::optional<std::string> text = engine::Files::ReadAllText(dir / RequestQueueSystem::QUEUE_DATA_FILE);
    ASSERT_TRUE(text.has_value());
    std::optional<nlohmann::json> j = engine::json::ParseObject(*text);
    ASSERT_TRUE(j.has_value()) << "the file is whole";
    QueueData data;
    data.ReadJson(*j);
    std::set<std::string> kept;
    for (const auto& r : data.queue) {
        // Each queued entry carries its request body as JSON text, so it is parsed a second time.
        // custom_data holds the record's number as a string, which is the key looked up below.
        auto body = nlohmann::json::parse(r.data);
        if (body["type"] == "made") kept.insert(body["custom_data"].get<std::string>());
    }
    // everything made more than the interval (and a margin for the frame) before the kill is there
    const auto allowed = std::chrono::duration<double>(RequestQueueSystem::kPersistIntervalSeconds + 0.3);
    // Records younger than the allowed age are skipped, as the journal may not have reached them;
    // each older one must be in the file.
    for (size_t i = 0; i < made.size(); ++i)
        if (killed - made[i] > allowed)
            EXPECT_TRUE(kept.count(std::to_string(i))) << "record " << i << " was lost";
}

} // namespace
