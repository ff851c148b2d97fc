// Kills `ringboard autoplay --data-dir D` with SIGKILL at random moments, some of them during the very
// first start, and checks after each kill what the next start would find: a whole settings file, no
// half-made schema, nothing moved aside, and money that is exactly what the stored progress earned.
//
// RINGBOARD_KILLS sets the number of kills (default 40); RINGBOARD_KILL_SEED the random seed (default
// the clock, printed); RINGBOARD_KILL_PROGRAM another ringboard program to kill. The long campaign:
// RINGBOARD_KILLS=600 build/<preset>/tests/kill_tests
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "game/board/LevelParameters.h"

namespace {
namespace fs = std::filesystem;

int EnvInt(const char* name, int def) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : def;
}

nlohmann::json ReadContent(const fs::path& file) {
    std::ifstream in(fs::path(RINGBOARD_CONTENT_DIR) / file);
    return nlohmann::json::parse(in);
}

// The prizes the levels pay, from the default records (no backend runs in autoplay): the initial
// coins once, and for each level won in play order its prize and its effort bonus.
struct Prizes {
    double initialCoin = 0;
    std::vector<double> perLevel; // level 1 first, one cycle of the game levels after the tutorials
    std::size_t tutorials = 0;

    /// Coins paid for winning levels 1 .. won.
    double ForWon(long long won) const {
        double sum = 0;
        for (long long n = 1; n <= won; ++n) {
            std::size_t i = static_cast<std::size_t>(n - 1);
            if (i >= perLevel.size()) i = tutorials + (i - tutorials) % (perLevel.size() - tutorials);
            sum += perLevel[i];
        }
        return sum;
    }
};
Prizes ReadPrizes() {
    const nlohmann::json prize = ReadContent("remote/PrizeRemote.json");
    const nlohmann::json rows = ReadContent("remote/LevelRemote.json").at("LevelDataList");
    const nlohmann::json lists = ReadContent("GameSettings.json").at("SelectedSceneLoadSettings");
    Prizes p;
    p.initialCoin = prize.at("InitialCoin").get<double>();
    const int32_t each = prize.at("EachLevelCoin").get<int32_t>();
    std::vector<std::string> names = lists.at("tutorialLevels").get<std::vector<std::string>>();
    p.tutorials = names.size();
    for (const auto& n : lists.at("gameLevels")) names.push_back(n.get<std::string>());
    for (const std::string& name : names) {
        const nlohmann::json level = ReadContent("levels/" + name + ".json");
        const nlohmann::json row = level.contains("levelData") ? level.at("levelData")
                                                                : rows.at(level.at("levelIndex").get<std::size_t>());
        Main::Scripts::Managers::LevelParameters::LevelRemote::LevelData data;
        data.BlastAmountToBeat = row.at("BlastAmountToBeat").get<int32_t>();
        data.ClosedTipPercentage = row.at("ClosedTipPercentage").get<int32_t>();
        p.perLevel.push_back(each + Main::Scripts::Managers::LevelParameters::EffortBonus(data, each));
    }
    return p;
}

pid_t StartAutoplay(const fs::path& dataDir, int seed) {
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        const std::string dir = dataDir.string(), s = std::to_string(seed);
        const char* program = std::getenv("RINGBOARD_KILL_PROGRAM"); // another build of the program
        if (!program || !*program) program = RINGBOARD_BIN;
        execl(program, program, "autoplay", "--levels", "100000", "--seed", s.c_str(), "--data-dir",
              dir.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

struct Stored {
    bool exists = false;
    std::string integrity;
    long long objects = 0, applicationId = 0, version = 0;
    double money = 0;
    long long currentLevel = 1, reachedLevel = 1, gainInitialPrize = 1;
};

// Reads the file as the next start would find it (the log of committed writes included).
Stored ReadStore(const fs::path& file) {
    Stored s;
    if (!fs::exists(file)) return s;
    s.exists = true;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        s.integrity = sqlite3_errmsg(db);
        sqlite3_close(db);
        return s;
    }
    auto one = [&](const char* sql, auto read) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            read(stmt);
        sqlite3_finalize(stmt);
    };
    one("PRAGMA integrity_check",
        [&](sqlite3_stmt* st) { s.integrity = reinterpret_cast<const char*>(sqlite3_column_text(st, 0)); });
    one("SELECT count(*) FROM sqlite_master",
        [&](sqlite3_stmt* st) { s.objects = sqlite3_column_int64(st, 0); });
    one("PRAGMA application_id", [&](sqlite3_stmt* st) { s.applicationId = sqlite3_column_int64(st, 0); });
    one("PRAGMA user_version", [&](sqlite3_stmt* st) { s.version = sqlite3_column_int64(st, 0); });
    if (s.objects > 0) {
        one("SELECT value FROM kv WHERE key = 'PlayerMoney' AND kind = 1",
            [&](sqlite3_stmt* st) { s.money = sqlite3_column_double(st, 0); });
        one("SELECT value FROM kv WHERE key = 'CurrentLevel' AND kind = 0",
            [&](sqlite3_stmt* st) { s.currentLevel = sqlite3_column_int64(st, 0); });
        one("SELECT value FROM kv WHERE key = 'ReachedLevel' AND kind = 0",
            [&](sqlite3_stmt* st) { s.reachedLevel = sqlite3_column_int64(st, 0); });
        one("SELECT value FROM kv WHERE key = 'GainInitialPrize' AND kind = 0",
            [&](sqlite3_stmt* st) { s.gainInitialPrize = sqlite3_column_int64(st, 0); });
    }
    sqlite3_close(db);
    return s;
}

TEST(KillCampaign, AKillAtAnyMomentLeavesAWholeStoreAndMoneyThatMatchesTheProgress) {
    const int kills = EnvInt("RINGBOARD_KILLS", 40);
    const auto seed = static_cast<uint32_t>(
        EnvInt("RINGBOARD_KILL_SEED",
               static_cast<int>(std::chrono::steady_clock::now().time_since_epoch().count() & 0x7fffffff)));
    std::printf("kill campaign: %d kills, seed %u\n", kills, seed);
    std::mt19937 random(seed);
    const Prizes prizes = ReadPrizes();

    std::string pattern = (fs::temp_directory_path() / "kill-campaign-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path root = pattern;
    fs::path dir;
    long long mostWon = 0;
    int firstStarts = 0;
    for (int k = 0; k < kills; ++k) {
        // Every fourth kill falls within the very first start of a fresh data directory; the others
        // at any moment of play, carrying on from what the last kill left.
        const bool firstStart = k % 4 == 0;
        if (firstStart) {
            dir = root / ("run" + std::to_string(k));
            ++firstStarts;
        }
        const int delayMs = firstStart ? std::uniform_int_distribution<int>(0, 40)(random)
                                       : std::uniform_int_distribution<int>(20, 1500)(random);
        const pid_t pid = StartAutoplay(dir, static_cast<int>(random() & 0xffff));
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_FALSE(WIFEXITED(status))
            << "autoplay ended on its own (status " << WEXITSTATUS(status) << ") before kill " << k;

        SCOPED_TRACE("kill " + std::to_string(k) + " after " + std::to_string(delayMs) + " ms in " +
                     dir.string());
        if (!fs::exists(dir)) continue; // killed before the program made its directory
        for (const auto& entry : fs::directory_iterator(dir))
            ASSERT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos)
                << "a start took the file for a damaged one: " << entry.path();
        const Stored s = ReadStore(dir / "settings.sqlite3");
        if (!s.exists) continue;
        ASSERT_EQ(s.integrity, "ok");
        const bool noSchema = s.objects == 0 && s.applicationId == 0 && s.version == 0;
        const bool schema = s.objects == 1 && s.applicationId == 0x52424b56 && s.version == 1;
        ASSERT_TRUE(noSchema || schema) << "half-made schema: " << s.objects << " objects, application id "
                                        << s.applicationId << ", version " << s.version;
        // Autoplay plays on from the stored level and replays a lost one: every completed level
        // advanced CurrentLevel (and ReachedLevel with it) by one and paid its prize; nothing spends.
        const long long won = s.currentLevel - 1;
        ASSERT_GE(won, 0);
        ASSERT_EQ(s.reachedLevel, s.currentLevel);
        const double expected =
            (s.gainInitialPrize == 1 ? 0.0 : prizes.initialCoin) + prizes.ForWon(won);
        ASSERT_EQ(s.money, expected) << won << " levels won, GainInitialPrize " << s.gainInitialPrize;
        mostWon = std::max(mostWon, won);
    }
    std::printf(
        "kill campaign: %d kills (%d in a first start), up to %lld levels won in one data directory\n", kills,
        firstStarts, mostWon);
    EXPECT_GT(mostWon, 0) << "no level was ever won: the kills checked nothing of the prize rule";
    fs::remove_all(root);
}

} // namespace
