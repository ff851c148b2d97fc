// Kills `ringboard autoplay --data-dir D` with SIGKILL at random moments, some of them during the very
// first start, and checks after each kill what the next start would find: a whole settings file, no
// half-made schema, nothing moved aside, money that is exactly what the stored progress earned, and a
// saved board of the level being played that is a settled one (no two neighbours can pass rings).
// The run after a kill says which saved board it resumed (its information lines): it must be the one
// the kill left.
//
// RINGBOARD_KILLS sets the number of kills (default 40); RINGBOARD_KILL_SEED the random seed (default
// the clock, printed); RINGBOARD_KILL_PROGRAM another ringboard program to kill. The long campaign:
// RINGBOARD_KILLS=600 build/<preset>/tests/kill_tests
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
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
    for (const auto& n : lists.at("gameLevels"))
        names.push_back(n.get<std::string>());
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

pid_t StartAutoplay(const fs::path& dataDir, int seed, const fs::path& errors) {
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(null, STDOUT_FILENO);
        dup2(err >= 0 ? err : null, STDERR_FILENO);
        const std::string dir = dataDir.string(), s = std::to_string(seed);
        const char* program = std::getenv("RINGBOARD_KILL_PROGRAM"); // another build of the program
        if (!program || !*program) program = RINGBOARD_BIN;
        execl(program, program, "autoplay", "--levels", "100000", "--seed", s.c_str(), "--data-dir", dir.c_str(),
              "--verbose", static_cast<char*>(nullptr));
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
    std::string savedLevel; // the level's saved state, empty when none is kept
};

// The saved board's digest as the game computes it: FNV-1a over the compact "board" and "tray".
std::string Digest(const nlohmann::json& state) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char ch : state.at("board").dump() + state.at("tray").dump()) {
        hash ^= ch;
        hash *= 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// The rule of the ends: two holders can pass rings when an open end of one and an open end of the
// other show the same colour. Tips: 0 both open, 1 start closed, 2 end closed, 3 both closed.
bool CanPass(const nlohmann::json& a, const nlohmann::json& b) {
    auto ends = [](const nlohmann::json& h) {
        std::vector<int> shown;
        const auto& rings = h.at("rings");
        const int tips = h.at("tips").get<int>();
        if (rings.empty()) return shown;
        if (tips == 0 || tips == 2) shown.push_back(rings.front().get<int>());
        if (tips == 0 || tips == 1) shown.push_back(rings.back().get<int>());
        return shown;
    };
    for (int x : ends(a))
        for (int y : ends(b))
            if (x == y) return true;
    return false;
}

// What is wrong with a saved board for the level `currentLevel`; empty when it is a settled one.
std::string SettledBoardFault(const nlohmann::json& state, long long currentLevel) {
    if (state.at("level").get<long long>() != currentLevel)
        return "it is of level " + state.at("level").dump() + ", the stored level is " + std::to_string(currentLevel);
    if (state.at("moves").get<int>() < 0 || state.at("blasted").get<int>() < 0) return "negative moves or rings";
    const auto& board = state.at("board");
    for (const auto& a : board) {
        if (a.at("rings").empty()) return "an empty holder";
        for (const auto& b : board) {
            const int dx = b.at("x").get<int>() - a.at("x").get<int>(),
                      dy = b.at("y").get<int>() - a.at("y").get<int>();
            if (dx == 0 && dy == 0 && &a != &b) return "two holders on one cell";
            if (std::abs(dx) + std::abs(dy) == 1 && CanPass(a, b))
                return "the holders on (" + a.at("x").dump() + ", " + a.at("y").dump() + ") and (" +
                       b.at("x").dump() + ", " + b.at("y").dump() + ") can still pass rings: not a settled board";
        }
    }
    return {};
}

// The digest of the board a run said it resumed, empty when it resumed none.
std::string ResumedDigest(const fs::path& errors) {
    std::ifstream in(errors);
    const std::string marker = "resumes its saved board ";
    for (std::string line; std::getline(in, line);)
        if (const size_t at = line.find(marker); at != std::string::npos)
            return line.substr(at + marker.size(), 16);
    return {};
}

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
    one("SELECT count(*) FROM sqlite_master", [&](sqlite3_stmt* st) { s.objects = sqlite3_column_int64(st, 0); });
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
        one("SELECT value FROM kv WHERE key = 'SavedLevelState' AND kind = 2",
            [&](sqlite3_stmt* st) { s.savedLevel = reinterpret_cast<const char*>(sqlite3_column_text(st, 0)); });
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
    int firstStarts = 0, savedBoards = 0, resumesChecked = 0;
    std::string leftBoard; // the digest of the saved board the last kill left in `dir`
    for (int k = 0; k < kills; ++k) {
        // Every fourth kill falls within the very first start of a fresh data directory; the others
        // at any moment of play, carrying on from what the last kill left.
        const bool firstStart = k % 4 == 0;
        if (firstStart) {
            dir = root / ("run" + std::to_string(k));
            ++firstStarts;
            leftBoard.clear();
        }
        const fs::path errors = root / ("kill" + std::to_string(k) + ".err");
        const int delayMs = firstStart ? std::uniform_int_distribution<int>(0, 40)(random)
                                       : std::uniform_int_distribution<int>(20, 1500)(random);
        const pid_t pid = StartAutoplay(dir, static_cast<int>(random() & 0xffff), errors);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_FALSE(WIFEXITED(status))
            << "autoplay ended on its own (status " << WEXITSTATUS(status) << ") before kill " << k;

        SCOPED_TRACE("kill " + std::to_string(k) + " after " + std::to_string(delayMs) + " ms in " + dir.string());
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
        const double expected = (s.gainInitialPrize == 1 ? 0.0 : prizes.initialCoin) + prizes.ForWon(won);
        ASSERT_EQ(s.money, expected) << won << " levels won, GainInitialPrize " << s.gainInitialPrize;
        mostWon = std::max(mostWon, won);

        // The run resumed the board the last kill left, if it got as far as its level.
        if (const std::string resumed = ResumedDigest(errors); !resumed.empty()) {
            ASSERT_FALSE(leftBoard.empty()) << "the run resumed board " << resumed << " where none was saved";
            ASSERT_EQ(resumed, leftBoard) << "the run resumed another board than the one the kill left";
            ++resumesChecked;
        }
        leftBoard.clear();
        if (!s.savedLevel.empty()) {
            const nlohmann::json state = nlohmann::json::parse(s.savedLevel, nullptr, false);
            ASSERT_FALSE(state.is_discarded()) << "the saved board does not read: " << s.savedLevel;
            const std::string fault = SettledBoardFault(state, s.currentLevel);
            ASSERT_TRUE(fault.empty()) << fault << "\n" << s.savedLevel;
            leftBoard = Digest(state);
            ++savedBoards;
        }
    }
    std::printf("kill campaign: %d kills (%d in a first start), up to %lld levels won in one data directory\n",
                kills, firstStarts, mostWon);
    std::printf("kill campaign: %d saved boards left by a kill, %d resumes checked\n", savedBoards, resumesChecked);
    EXPECT_GT(mostWon, 0) << "no level was ever won: the kills checked nothing of the prize rule";
    EXPECT_GT(resumesChecked, 0) << "no run resumed a saved board: the kills checked nothing of the resume";
    fs::remove_all(root);
}

} // namespace
