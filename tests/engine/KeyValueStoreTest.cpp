#include "engine/KeyValueStore.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "engine/DataDir.h"
#include "engine/Log.h"

namespace engine {
namespace {
namespace fs = std::filesystem;
using Kind = KeyValueStore::Kind;

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// Builds a real SQLite file with the given SQL, to stand for a database of some other program.
void MakeDatabase(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kv-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        file = dir / "settings.sqlite3";
        _logId = Log::Subscribe([this](const std::string& text, const std::string&, LogKind kind) {
            if (kind == LogKind::Error) errors.push_back(text);
        });
    }
    void TearDown() override {
        Prefs::Use(nullptr);
        DataDir::SetOverride({});
        Log::Unsubscribe(_logId);
        fs::remove_all(dir);
    }

    fs::path dir, file;
    std::vector<std::string> errors;

private:
    int _logId = 0;
};

TEST_F(KeyValueStoreTest, ValuesSurviveAReopen) {
    {
        KeyValueStore store(file);
        EXPECT_FALSE(store.IsInMemory());
        store.SetInt("CurrentLevel", 7);
        store.SetFloat("Volume", 0.1f);
        store.SetString("UserJourney", R"({"step":2})");
        store.SetInt("Gone", 1);
        store.DeleteKey("Gone");
    }
    KeyValueStore store(file);
    EXPECT_EQ(store.GetInt("CurrentLevel"), 7);
    EXPECT_EQ(store.GetFloat("Volume"), 0.1f);
    EXPECT_EQ(store.GetString("UserJourney"), R"({"step":2})");
    EXPECT_FALSE(store.HasKey("Gone"));
    EXPECT_TRUE(errors.empty());
}

TEST_F(KeyValueStoreTest, AWriteIsOnDiskBeforeTheStoreCloses) {
    KeyValueStore store(file);
    store.SetInt("Money", 250);
    // A second connection sees the write at once: nothing waits for a save or for the store to close.
    KeyValueStore other(file);
    EXPECT_EQ(other.GetInt("Money"), 250);
}

TEST_F(KeyValueStoreTest, MissingKeysGiveTheDefault) {
    auto store = KeyValueStore::InMemory();
    EXPECT_EQ(store.GetInt("none"), 0);
    EXPECT_EQ(store.GetInt("none", -3), -3);
    EXPECT_EQ(store.GetFloat("none"), 0.f);
    EXPECT_EQ(store.GetFloat("none", 2.5f), 2.5f);
    EXPECT_EQ(store.GetString("none"), "");
    EXPECT_EQ(store.GetString("none", "fallback"), "fallback");
    EXPECT_FALSE(store.HasKey("none"));
}

TEST_F(KeyValueStoreTest, AKeyHoldsOneKindAndOtherKindsReadAsTheDefault) {
    struct Case {
        const char* name;
        void (*set)(KeyValueStore&);
        Kind kind;
    };
    const Case cases[] = {
        {"int", [](KeyValueStore& s) { s.SetInt("k", 5); }, Kind::Int},
        {"float", [](KeyValueStore& s) { s.SetFloat("k", 5.f); }, Kind::Float},
        {"string", [](KeyValueStore& s) { s.SetString("k", "5"); }, Kind::String},
    };
    auto store = KeyValueStore::InMemory();
    for (const auto& first : cases) {
        for (const auto& second : cases) {
            SCOPED_TRACE(std::string(first.name) + " then " + second.name);
            store.DeleteAll();
            first.set(store);
            second.set(store);
            EXPECT_EQ(store.GetInt("k", -1), second.kind == Kind::Int ? 5 : -1);
            EXPECT_EQ(store.GetFloat("k", -1.f), second.kind == Kind::Float ? 5.f : -1.f);
            EXPECT_EQ(store.GetString("k", "d"), second.kind == Kind::String ? "5" : "d");
            auto keys = store.Keys();
            ASSERT_EQ(keys.size(), 1u);
            EXPECT_EQ(keys[0].kind, second.kind);
        }
    }
}

TEST_F(KeyValueStoreTest, FloatsAndTextsComeBackExactly) {
    const float floats[] = {0.1f,
                            -2.5f,
                            1e-45f, // the smallest subnormal
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::lowest(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            -0.f};
    const std::string texts[] = {"", "\xE2\x82\xAC 5", std::string("a\0b", 3), std::string(100000, 'z')};
    const int ints[] = {0, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    {
        KeyValueStore store(file);
        for (size_t i = 0; i < std::size(floats); ++i)
            store.SetFloat("f" + std::to_string(i), floats[i]);
        for (size_t i = 0; i < std::size(texts); ++i)
            store.SetString("s" + std::to_string(i), texts[i]);
        for (size_t i = 0; i < std::size(ints); ++i)
            store.SetInt("i" + std::to_string(i), ints[i]);
        store.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        store.SetInt("", 9); // an empty key is a key like any other
    }
    KeyValueStore store(file);
    for (size_t i = 0; i < std::size(floats); ++i)
        EXPECT_EQ(std::bit_cast<uint32_t>(store.GetFloat("f" + std::to_string(i), 7.f)),
                  std::bit_cast<uint32_t>(floats[i]))
            << floats[i];
    for (size_t i = 0; i < std::size(texts); ++i)
        EXPECT_EQ(store.GetString("s" + std::to_string(i), "d"), texts[i]);
    for (size_t i = 0; i < std::size(ints); ++i)
        EXPECT_EQ(store.GetInt("i" + std::to_string(i), 7), ints[i]);
    EXPECT_TRUE(std::isnan(store.GetFloat("nan")));
    EXPECT_EQ(store.GetInt(""), 9);
}

TEST_F(KeyValueStoreTest, KeysListsEverySettingSortedWithItsText) {
    auto store = KeyValueStore::InMemory();
    store.SetString("b", "text");
    store.SetFloat("a", 0.1f);
    store.SetInt("c", -4);
    store.SetFloat("B", 2.f);
    auto keys = store.Keys();
    std::vector<std::string> lines;
    for (const auto& e : keys)
        lines.push_back(e.key + " " + ToString(e.kind) + " " + e.Text());
    EXPECT_EQ(lines, (std::vector<std::string>{"B float 2", "a float 0.1", "b string text", "c int -4"}));
}

TEST_F(KeyValueStoreTest, DeleteKeyAndDeleteAll) {
    KeyValueStore store(file);
    store.SetInt("a", 1);
    store.SetString("b", "2");
    store.DeleteKey("a");
    store.DeleteKey("never there");
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_EQ(store.GetInt("a", -1), -1);
    EXPECT_TRUE(store.HasKey("b"));
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("b"));
    EXPECT_TRUE(store.Keys().empty());
    EXPECT_TRUE(KeyValueStore(file).Keys().empty()) << "deletes are stored too";
    EXPECT_TRUE(errors.empty());
}

struct BadFile {
    const char* name;
    void (*make)(const fs::path&);
};

TEST_F(KeyValueStoreTest, AnUnreadableDatabaseIsMovedAsideAndAFreshOneUsed) {
    const BadFile cases[] = {
        {"text", [](const fs::path& f) { WriteBytes(f, "CurrentLevel=7\n"); }},
        {"garbage bytes",
         [](const fs::path& f) {
             std::string bytes(8192, '\0');
             for (size_t i = 0; i < bytes.size(); ++i)
                 bytes[i] = static_cast<char>((i * 7919 + 13) % 251);
             WriteBytes(f, bytes);
         }},
        {"database header then garbage",
         [](const fs::path& f) {
             WriteBytes(f, std::string("SQLite format 3\0", 16) + std::string(4096, '\x5a'));
         }},
        {"truncated database",
         [](const fs::path& f) {
             {
                 KeyValueStore store(f);
                 for (int i = 0; i < 2000; ++i)
                     store.SetString("key" + std::to_string(i), std::string(100, 'v'));
             }
             fs::remove(fs::path(f) += "-wal");
             fs::resize_file(f, fs::file_size(f) / 2);
         }},
        {"another program's database",
         [](const fs::path& f) { MakeDatabase(f, "CREATE TABLE scores (name TEXT, points INT);"); }},
        {"our id with the wrong table",
         [](const fs::path& f) {
             MakeDatabase(f, "CREATE TABLE kv (k TEXT, v TEXT); PRAGMA application_id = 1380076374; "
                             "PRAGMA user_version = 1;");
         }},
        {"a newer schema version",
         [](const fs::path& f) {
             MakeDatabase(f, "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value); "
                             "PRAGMA application_id = 1380076374; PRAGMA user_version = 2;");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        errors.clear();
        c.make(file);
        const std::string original = ReadBytes(file);

        {
            KeyValueStore store(file);
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].find("moved it to"), std::string::npos) << errors[0];
            EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];
            EXPECT_FALSE(store.IsInMemory());
            EXPECT_TRUE(store.Keys().empty());
            store.SetInt("CurrentLevel", 3);
        }
        EXPECT_EQ(ReadBytes(fs::path(file) += ".corrupt-1"), original) << "nothing of the old file is lost";
        EXPECT_EQ(KeyValueStore(file).GetInt("CurrentLevel"), 3);
        EXPECT_EQ(errors.size(), 1u);
    }
}

TEST_F(KeyValueStoreTest, MovedAsideFilesAreNumberedWithoutOverwriting) {
    for (int n = 1; n <= 2; ++n) {
        WriteBytes(file, "not a database " + std::to_string(n));
        KeyValueStore store(file);
        EXPECT_EQ(ReadBytes(fs::path(file) += ".corrupt-" + std::to_string(n)),
                  "not a database " + std::to_string(n));
    }
    EXPECT_EQ(errors.size(), 2u);
}

TEST_F(KeyValueStoreTest, AFileThatCannotBeOpenedIsLeftAloneAndTheStoreLivesInMemory) {
    fs::create_directories(file / "inside"); // a folder where the database should be
    KeyValueStore store(file);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("in memory"), std::string::npos) << errors[0];
    EXPECT_TRUE(store.IsInMemory());
    EXPECT_TRUE(fs::is_directory(file / "inside"));
    store.SetString("k", "v");
    EXPECT_EQ(store.GetString("k"), "v");
}

TEST_F(KeyValueStoreTest, InMemoryStoresAreSeparate) {
    auto a = KeyValueStore::InMemory();
    auto b = KeyValueStore::InMemory();
    EXPECT_TRUE(a.IsInMemory());
    a.SetInt("k", 1);
    EXPECT_FALSE(b.HasKey("k"));
    KeyValueStore moved = std::move(a);
    EXPECT_EQ(moved.GetInt("k"), 1);
}

TEST_F(KeyValueStoreTest, PrefsRouteToTheStoreInUse) {
    auto store = KeyValueStore::InMemory();
    Prefs::Use(&store);
    Prefs::SetInt("i", 4);
    Prefs::SetFloat("f", 1.5f);
    Prefs::SetString("s", "t");
    EXPECT_EQ(store.GetInt("i"), 4);
    EXPECT_EQ(Prefs::GetFloat("f"), 1.5f);
    EXPECT_EQ(Prefs::GetString("s"), "t");
    EXPECT_TRUE(Prefs::HasKey("i"));
    Prefs::DeleteKey("i");
    EXPECT_FALSE(store.HasKey("i"));
    EXPECT_EQ(Prefs::Keys().size(), 2u);
    Prefs::DeleteAll();
    EXPECT_TRUE(store.Keys().empty());
}

TEST_F(KeyValueStoreTest, PrefsWithoutAStoreOpenTheSettingsFileOfTheDataDirectory) {
    DataDir::SetOverride(dir / "data");
    Prefs::Use(nullptr);
    Prefs::SetInt("CurrentLevel", 12);
    EXPECT_EQ(Prefs::Current().File(), dir / "data" / "settings.sqlite3");
    EXPECT_EQ(KeyValueStore(dir / "data" / "settings.sqlite3").GetInt("CurrentLevel"), 12);

    // After a reset the default store follows a changed data directory.
    DataDir::SetOverride(dir / "other");
    Prefs::Use(nullptr);
    EXPECT_EQ(Prefs::GetInt("CurrentLevel", -1), -1);
    EXPECT_EQ(Prefs::Current().File(), dir / "other" / "settings.sqlite3");
}

} // namespace
} // namespace engine
