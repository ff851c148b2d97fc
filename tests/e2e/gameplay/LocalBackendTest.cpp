// The game's SDK against the local backend (ringboard-backend) on a free loopback port: a
// headless session with the SDK component plays two levels and loses focus; the backend's store
// then holds the signed handshake, the session, the progression records and the custom events
// in order. A wrongly signed request is refused and stored nowhere, and a changed settings file
// changes a level's goal at the game's next start.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include <httplib.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Server.h"
#include "engine/base/Hmac.h"
#include "engine/base/Log.h"
#include "engine/io/KeyValueStore.h"
#include "engine/scene/GameObject.h"
#include "engine/schedule/Time.h"
#include "game/analytics/RemoteManager.h"
#include "game/board/Level.h"
#include "game/board/LevelContent.h"
#include "game/sdk/Orvo.h"
#include "game/sdk/OrvoBase.h"
#include "game/sdk/OrvoNetwork.h"
#include "game/sdk/OrvoSettings.h"
#include "game/sdk/RequestQueueSystem.h"
#include "game/sdk/bridge/OrvoController.h"
#include "game/shell/LevelOrder.h"
#include "tools/qa/AutoplayBot.h"
#include "tools/qa/Session.h"

namespace {

using namespace ringboard::backend;
using Main::Scripts::QA::AutoplayBot;
using Main::Scripts::QA::Session;
using Main::Scripts::QA::SessionOptions;
namespace dm = OrvoSDK::DataModels;

constexpr const char* kApp = "ringboard-e2e";
constexpr const char* kSecret = "e2e-secret-never-shipped";

// The level rows of content/remote/LevelRemote.json with every goal set to `goal`.
std::string LevelRemoteWithGoal(int goal) {
    std::ifstream in(std::string(RINGBOARD_CONTENT_DIR) + "/remote/LevelRemote.json");
    nlohmann::json remote = nlohmann::json::parse(in);
    for (auto& row : remote["LevelDataList"])
        row["BlastAmountToBeat"] = goal;
    nlohmann::json settings = nlohmann::json::array({{{"key", "level_remote"}, {"value", remote}}});
    return settings.dump(1);
}

class LocalBackendTest : public ::testing::Test {
protected:
    LocalBackendTest() : prefs(engine::KeyValueStore::InMemory()) {
        dir = std::filesystem::temp_directory_path() / ("ringboard-local-backend-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "game");
        configs = dir / "remote.json";
        WriteConfigs(LevelRemoteWithGoal(7));
        Options o;
        o.port = 0;
        o.db = (dir / "backend.sqlite3").string();
        o.configs = configs.string();
        o.quiet = true;
        EXPECT_EQ(o.apps.Add(std::string(kApp) + ":" + kSecret), "");
        std::string error;
        // The records the backend reads find this store, not the game's.
        engine::Prefs::Use(&prefs);
        server = Server::Create(o, error);
        EXPECT_TRUE(server && server->Start(error)) << error;
        engine::Prefs::Use(nullptr);
        ::setenv("RINGBOARD_SDK_APP_ID", kApp, 1);
        ::setenv("RINGBOARD_SDK_APP_SECRET", kSecret, 1);
    }
    ~LocalBackendTest() override {
        server.reset();
        OrvoSDK::ResetSdkState();
        ::unsetenv("RINGBOARD_SDK_APP_ID");
        ::unsetenv("RINGBOARD_SDK_APP_SECRET");
        std::filesystem::remove_all(dir);
    }
    void WriteConfigs(const std::string& text) { std::ofstream(configs, std::ios::trunc) << text; }

    /// A start of the game: a fresh process state over the same data folder, the SDK component in
    /// its first scene, the handshake with the backend, then the remote-info records loaded as
    /// the start-up sequence loads them.
    std::unique_ptr<Session> StartGame() {
        OrvoSDK::ResetSdkState();
        SessionOptions so;
        so.dataDir = dir / "game";
        so.seed = 11;
        auto session = std::make_unique<Session>(so);
        EXPECT_TRUE(OrvoSDK::OrvoSettings::SetBaseUrl(server->BaseUrl()));
        auto& go = engine::GameObject::Create("Orvo");
        go.AddComponent<OrvoSDK::Orvo>(OrvoSDK::Orvo{});
        session->engine().SetFocus(true);
        EXPECT_TRUE(RunRealUntil(*session, [] { return OrvoSDK::Orvo::IsInit(); }));
        EXPECT_TRUE(OrvoSDK::OrvoNetwork::isOpenRequestSuccess());
        for (const auto& so2 : CV::Velk::RemoteManager::GameRemoteInfoSos())
            if (so2) so2->LoadRemoteValues();
        return session;
    }
    // Frames with real time passing (the transfers run in real time), bounded.
    static bool RunRealUntil(Session& s, const std::function<bool()>& condition, double seconds = 15) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!condition() && std::chrono::steady_clock::now() < deadline) {
            s.engine().Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return condition();
    }
    static std::string LevelName(int number) {
        auto list = shell::ShippedLevels();
        return list ? shell::EntryForLevel(number, list->tutorialLevels, list->gameLevels) : "";
    }
    static bool Load(Session& s, int number) {
        std::string name = LevelName(number);
        return s.LoadLevel("Level " + std::to_string(number),
                           [name] { return Main::Scripts::Managers::LevelContent::Load(name); });
    }

    engine::KeyValueStore prefs;
    std::filesystem::path dir, configs;
    std::unique_ptr<Server> server;
};

TEST_F(LocalBackendTest, TwoLevelsAndAFocusLossReachTheStoreSignedInOrderAndForgedRequestsDoNot) {
    {
        std::unique_ptr<Session> game = StartGame();
        for (int number : {1, 2}) {
            ASSERT_TRUE(Load(*game, number)) << LevelName(number);
            game->engine().Frame();
            EXPECT_EQ(game->parts().level->GetLevelData().BlastAmountToBeat, 7);
            // the level reports its own start and end through the analytics bridge
            auto outcome = AutoplayBot::PlayLevel(*game);
            ASSERT_TRUE(outcome.result == "success" || outcome.result == "fail") << outcome.result;
            OrvoSDK::Orvo::SendCustomEvent(
                "level_moves", dm::CustomData().AddObject("level_no", number).AddObject("move_count", outcome.moves));
        }
        game->engine().SetFocus(false);
        ASSERT_TRUE(RunRealUntil(*game, [&] {
            return server->store().Records("session", "", 1).size() == 1 &&
                   OrvoSDK::OrvoController::PendingPosts() == 0;
        }));
    }

    std::vector<StoredRecord> all = server->store().AllRecords();
    std::vector<std::string> kinds;
    std::set<int64_t> orders;
    for (const StoredRecord& r : all) {
        kinds.push_back(r.kind);
        EXPECT_TRUE(engine::Hmac::VerifySha256Hex(kSecret, r.body, r.signature)) << r.kind << " #" << r.id;
        EXPECT_EQ(r.appId, kApp);
        EXPECT_TRUE(orders.insert(r.order).second) << "order " << r.order << " twice";
    }
    ASSERT_GE(kinds.size(), 3u);
    // the handshake, one call after the other, in increasing order
    EXPECT_EQ(std::vector<std::string>(kinds.begin(), kinds.begin() + 3),
              (std::vector<std::string>{"user", "init", "open"}));
    EXPECT_LT(all[0].order, all[1].order);
    EXPECT_LT(all[1].order, all[2].order);
    const std::string user = all[0].userId;
    ASSERT_FALSE(user.empty());
    for (const StoredRecord& r : all)
        EXPECT_EQ(r.userId, user) << r.kind;

    // progression in the order the game made it
    std::vector<StoredRecord> progression = server->store().Records("progression", "", 10);
    std::sort(progression.begin(), progression.end(), [](auto& a, auto& b) { return a.order < b.order; });
    ASSERT_EQ(progression.size(), 4u);
    std::vector<std::string> steps;
    for (const StoredRecord& r : progression) {
        auto body = nlohmann::json::parse(r.body);
        steps.push_back(body["type"].get<std::string>() + " " + body["level"].get<std::string>());
        EXPECT_GT(r.order, all[2].order);
    }
    EXPECT_EQ(steps[0], "start 1");
    EXPECT_TRUE(steps[1] == "complete 1" || steps[1] == "fail 1") << steps[1];
    // the SDK's player level moves on with a complete only
    EXPECT_EQ(steps[2], steps[1] == "complete 1" ? "start 2" : "start 1");
    EXPECT_EQ(server->store().Records("event", "", 10).size(), 2u);

    // one session, reported at the focus loss, after everything else of it
    std::vector<SessionRow> sessions = server->store().Sessions(10);
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_TRUE(sessions[0].reported);
    StoredRecord session = server->store().Records("session", "", 1).front();
    EXPECT_LT(session.order, all[0].order); // the session was opened, and numbered, before the handshake
    EXPECT_EQ(session.sessionId, all[0].sessionId);
    EXPECT_EQ(server->ApiFunnel().size(), 2u);

    // a forged copy of a stored event: refused, and nothing new anywhere in the store
    StoredRecord event = server->store().Records("event", "", 1).front();
    httplib::Client client("127.0.0.1", server->port());
    auto forged = client.Post("/new/v2/data/event",
                              {{"x-app-id", kApp}, {"x-authorization", engine::Hmac::Sha256Hex("guessed", event.body)}},
                              event.body, "application/json");
    ASSERT_TRUE(forged);
    EXPECT_EQ(forged->status, 401);
    EXPECT_EQ(server->store().AllRecords().size(), all.size());
}

TEST_F(LocalBackendTest, AChangedSettingsFileChangesALevelsGoalAtTheGamesNextStart) {
    {
        std::unique_ptr<Session> game = StartGame();
        ASSERT_TRUE(Load(*game, 1));
        EXPECT_EQ(game->parts().level->GetLevelData().BlastAmountToBeat, 7);
        // the designer saves a new goal while the game runs: this run keeps what it started with
        WriteConfigs(LevelRemoteWithGoal(9));
        ASSERT_TRUE(Load(*game, 1));
        EXPECT_EQ(game->parts().level->GetLevelData().BlastAmountToBeat, 7);
        game->engine().SetFocus(false);
    }
    std::unique_ptr<Session> next = StartGame();
    ASSERT_TRUE(Load(*next, 1));
    EXPECT_EQ(next->parts().level->GetLevelData().BlastAmountToBeat, 9);
    EXPECT_EQ(server->ApiSettings()["init_answer"]["configs"][0]["key"], "level_remote");
}

} // namespace
