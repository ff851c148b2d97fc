/*
 * Tests a settings store kept in an SQLite file, where each key holds one int, float or text.
 * Writes made outside a Transaction reach the file at once; those inside one arrive together or
 * not at all. Many tests therefore open a second store on the same file to see what is really
 * stored. The rest is about trouble: foreign or damaged files are moved aside, an unusable path or
 * a full disk turns the store into one in memory, and stored values of the wrong sort read as the
 * default. Prefs and CachedSetting sit on top and follow whichever store is in use.
 */
#include "engine/io/KeyValueStore.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "engine/base/Log.h"
#include "engine/io/DataDir.h"
#include "support/DiskFull.h"

namespace engine {
namespace {
using testsupport::DiskFull;
namespace fs = std::filesystem;
using Kind = KeyValueStore::Kind;

// Binary mode keeps the bytes unchanged, so two results can be compared for identity. A file that
// cannot be opened gives an empty text.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces whatever the file held. The stream is a temporary, so the file is flushed and closed
// before the function returns.
void WriteBytes(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// Padding to four digits, as in "key0007", makes the text order match the number order up to 9999.
std::string fmt_key(int i) { return fmt::format("key{:04}", i); }

// Builds a real SQLite file with the given SQL, to stand for a database of some other program.
void MakeDatabase(const fs::path& file, const char* sql) {
    // sqlite3_open uses an existing file and creates a missing one, so this helper can also add
    // rows to a file that a store has made.
    sqlite3* db = nullptr;
    // A failed ASSERT leaves this helper and not the calling test, which goes on with the failure
    // recorded.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Gives each test a directory of its own and collects the errors logged while it runs. The file
// path is just a name at first: a test decides whether a store, a damaged file or a folder stands
// there.
class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kv-test-XXXXXX").string();
        // mkdtemp fills in the X characters in place, so pattern holds the real directory name
        // afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        file = dir / "settings.sqlite3";
        _logId = Log::Subscribe([this](const std::string& text, const std::string&, LogKind kind) {
            // Warnings and plain messages are dropped; a test that needs them subscribes itself.
            if (kind == LogKind::Error) errors.push_back(text);
        });
    }
    void TearDown() override {
        // Prefs may still point to a store that was local to the test body, so it is reset before
        // the next test can use it.
        Prefs::Use(nullptr);
        DataDir::SetOverride({});
        // The handler captures this fixture and must not outlive it.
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
        // The inner block closes the first store, so the reads after it can come from the file
        // alone.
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
    // The caller's default is returned as given, here a negative number that cannot be mistaken
    // for the built-in 0.
    EXPECT_EQ(store.GetInt("none", -3), -3);
    EXPECT_EQ(store.GetFloat("none"), 0.f);
    EXPECT_EQ(store.GetFloat("none", 2.5f), 2.5f);
    EXPECT_EQ(store.GetString("none"), "");
    EXPECT_EQ(store.GetString("none", "fallback"), "fallback");
    EXPECT_FALSE(store.HasKey("none"));
}

// Runs all nine pairs of a first and a second write to the same key. The later write decides the
// kind, whether or not the kind changes, and the two other getters then give their defaults.
TEST_F(KeyValueStoreTest, AKeyHoldsOneKindAndOtherKindsReadAsTheDefault) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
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
            // Each pair starts from an empty store, so the kind left by the previous pair plays no
            // part.
            store.DeleteAll();
            first.set(store);
            second.set(store);
            // The value written is 5 in every kind and the defaults differ from it, so a silent
            // conversion between kinds would show.
            EXPECT_EQ(store.GetInt("k", -1), second.kind == Kind::Int ? 5 : -1);
            EXPECT_EQ(store.GetFloat("k", -1.f), second.kind == Kind::Float ? 5.f : -1.f);
            EXPECT_EQ(store.GetString("k", "d"), second.kind == Kind::String ? "5" : "d");
            auto keys = store.Keys();
            // The second write replaces the entry; one key never appears once per kind.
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
    // The third text has a zero byte inside. It needs the explicit length, because a C string
    // would end at that byte.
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
        // NaN is kept out of the table because its check asks whether it is NaN and not for exact
        // bits.
        store.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        store.SetInt("", 9); // an empty key is a key like any other
    }
    KeyValueStore store(file);
    // Comparing bits tells -0 from 0, which == does not. The default 7 differs from every listed
    // float, so a lost key cannot pass for a stored value.
    for (size_t i = 0; i < std::size(floats); ++i)
        EXPECT_EQ(std::bit_cast<uint32_t>(store.GetFloat("f" + std::to_string(i), 7.f)),
                  std::bit_cast<uint32_t>(floats[i]))
            << floats[i];
    // The default "d" tells a stored empty text from a missing key.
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
    // Sorting goes by byte value, so the capital "B" comes before "a". A whole float is shown
    // without a point, as "2".
    EXPECT_EQ(lines, (std::vector<std::string>{"B float 2", "a float 0.1", "b string text", "c int -4"}));
}

TEST_F(KeyValueStoreTest, DeleteKeyAndDeleteAll) {
    KeyValueStore store(file);
    store.SetInt("a", 1);
    store.SetString("b", "2");
    store.DeleteKey("a");
    // Deleting an absent key is no error, which the empty error list at the end confirms.
    store.DeleteKey("never there");
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_EQ(store.GetInt("a", -1), -1);
    EXPECT_TRUE(store.HasKey("b"));
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("b"));
    EXPECT_TRUE(store.Keys().empty());
    // Opened while the first store is still open, so the deletes must already be in the file.
    EXPECT_TRUE(KeyValueStore(file).Keys().empty()) << "deletes are stored too";
    EXPECT_TRUE(errors.empty());
}

// One way to spoil the settings file: make() leaves the bad file at the given path before a store
// is opened there.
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
             // A fixed pattern of values from 0 to 250, starting 13, 151, so a failing run can be
             // repeated exactly.
             for (size_t i = 0; i < bytes.size(); ++i)
                 bytes[i] = static_cast<char>((i * 7919 + 13) % 251);
             WriteBytes(f, bytes);
         }},
        {"database header then garbage",
         [](const fs::path& f) { WriteBytes(f, std::string("SQLite format 3\0", 16) + std::string(4096, '\x5a')); }},
        {"truncated database",
         [](const fs::path& f) {
             {
                 // Enough rows that cutting the file in half removes real content.
                 KeyValueStore store(f);
                 for (int i = 0; i < 2000; ++i)
                     store.SetString("key" + std::to_string(i), std::string(100, 'v'));
             }
             // Any rows still in the write-ahead log could otherwise fill in for what is cut off.
             // Appending with += keeps the suffix in the same file name, where / would make a
             // subfolder.
             fs::remove(fs::path(f) += "-wal");
             fs::resize_file(f, fs::file_size(f) / 2);
         }},
        {"another program's database",
         [](const fs::path& f) { MakeDatabase(f, "CREATE TABLE scores (name TEXT, points INT);"); }},
        {"our id with the wrong table",
         [](const fs::path& f) {
             // The application id matches but the columns are k and v, so the id alone must not be
             // enough to accept the file.
             MakeDatabase(f, "CREATE TABLE kv (k TEXT, v TEXT); PRAGMA application_id = 1380076374; "
                             "PRAGMA user_version = 1;");
         }},
        {"a newer schema version",
         [](const fs::path& f) {
             // The table and the id are right and just the version is higher. Such a file is set
             // aside like the others, not written to.
             MakeDatabase(f, "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value); "
                             "PRAGMA application_id = 1380076374; PRAGMA user_version = 2;");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the folder so that the suffix ".corrupt-1" is free again for every case.
        fs::remove_all(dir);
        fs::create_directories(dir);
        errors.clear();
        c.make(file);
        // Taken before the store opens the file, to compare with the copy that was moved aside.
        const std::string original = ReadBytes(file);

        {
            KeyValueStore store(file);
            // One error for the whole incident, naming the old path and saying that the file was
            // moved.
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].find("moved it to"), std::string::npos) << errors[0];
            EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];
            EXPECT_FALSE(store.IsInMemory());
            EXPECT_TRUE(store.Keys().empty());
            // The fresh store must be usable at once and keep this value in the file, which the
            // reopen below checks.
            store.SetInt("CurrentLevel", 3);
        }
        EXPECT_EQ(ReadBytes(fs::path(file) += ".corrupt-1"), original) << "nothing of the old file is lost";
        EXPECT_EQ(KeyValueStore(file).GetInt("CurrentLevel"), 3);
        // Still one error after reopening: the replacement file is accepted as a good one.
        EXPECT_EQ(errors.size(), 1u);
    }
}

TEST_F(KeyValueStoreTest, MovedAsideFilesAreNumberedWithoutOverwriting) {
    for (int n = 1; n <= 2; ++n) {
        // In the second round this overwrites the fresh database from the first, so a file has to
        // be moved aside again while ".corrupt-1" is taken.
        WriteBytes(file, "not a database " + std::to_string(n));
        KeyValueStore store(file);
        EXPECT_EQ(ReadBytes(fs::path(file) += ".corrupt-" + std::to_string(n)), "not a database " + std::to_string(n));
    }
    EXPECT_EQ(errors.size(), 2u);
}

TEST_F(KeyValueStoreTest, AFileThatCannotBeOpenedIsLeftAloneAndTheStoreLivesInMemory) {
    // Creating the subfolder makes the database path itself a folder, which SQLite cannot open.
    fs::create_directories(file / "inside"); // a folder where the database should be
    KeyValueStore store(file);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("in memory"), std::string::npos) << errors[0];
    EXPECT_TRUE(store.IsInMemory());
    // The folder is neither moved nor deleted; the store merely works without it.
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
    // The contents go with the move, so an in-memory store can be returned from a function or
    // handed on without losing its data.
    KeyValueStore moved = std::move(a);
    EXPECT_EQ(moved.GetInt("k"), 1);
}

TEST_F(KeyValueStoreTest, PrefsRouteToTheStoreInUse) {
    auto store = KeyValueStore::InMemory();
    Prefs::Use(&store);
    Prefs::SetInt("i", 4);
    Prefs::SetFloat("f", 1.5f);
    Prefs::SetString("s", "t");
    // Written through Prefs and read from the store, then the other way round for the next two, to
    // show that there is no copy in between.
    EXPECT_EQ(store.GetInt("i"), 4);
    EXPECT_EQ(Prefs::GetFloat("f"), 1.5f);
    EXPECT_EQ(Prefs::GetString("s"), "t");
    EXPECT_TRUE(Prefs::HasKey("i"));
    Prefs::DeleteKey("i");
    EXPECT_FALSE(store.HasKey("i"));
    // Three keys were written and one was deleted.
    EXPECT_EQ(Prefs::Keys().size(), 2u);
    Prefs::DeleteAll();
    EXPECT_TRUE(store.Keys().empty());
}

// A cached switch follows every way its value can change: a write through the settings or straight
// to the store, a delete, another store put in use, a group of writes undone.
TEST_F(KeyValueStoreTest, ACachedSettingFollowsEveryChange) {
    auto first = KeyValueStore::InMemory();
    auto second = KeyValueStore::InMemory();
    second.SetInt("switch", 7);
    Prefs::Use(&first);
    // The second argument is the value to give while the store in use lacks the key, as right here
    // and again after the delete.
    CachedSetting cached("switch", 1);
    EXPECT_EQ(cached.Get(), 1);
    Prefs::SetInt("switch", 0);
    EXPECT_EQ(cached.Get(), 0);
    // This write bypasses Prefs, so the cache cannot rely on Prefs alone to learn of changes.
    first.SetInt("switch", 3);
    EXPECT_EQ(cached.Get(), 3);
    first.DeleteKey("switch");
    EXPECT_EQ(cached.Get(), 1);
    Prefs::Use(&second);
    EXPECT_EQ(cached.Get(), 7);
    // The exception leaves the block while the transaction is open, which undoes the 9. The cache
    // has already handed out that 9 and must go back to 7.
    try {
        KeyValueStore::Transaction group(second);
        second.SetInt("switch", 9);
        EXPECT_EQ(cached.Get(), 9);
        throw std::runtime_error("undo");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(cached.Get(), 7);
    // nothing changed: the same value without a read
    const uint64_t revision = KeyValueStore::Revision();
    EXPECT_EQ(cached.Get(), 7);
    // The counter belongs to the class and not to one store. Reading the cached value leaves it
    // unchanged.
    EXPECT_EQ(KeyValueStore::Revision(), revision);
}

TEST_F(KeyValueStoreTest, PrefsWithoutAStoreOpenTheSettingsFileOfTheDataDirectory) {
    DataDir::SetOverride(dir / "data");
    // With no store set, the next use of Prefs opens the default file, so the override has to be
    // in place by then.
    Prefs::Use(nullptr);
    Prefs::SetInt("CurrentLevel", 12);
    EXPECT_EQ(Prefs::Current().File(), dir / "data" / "settings.sqlite3");
    // Opened separately to prove that the value reached the file and not just the store behind
    // Prefs.
    EXPECT_EQ(KeyValueStore(dir / "data" / "settings.sqlite3").GetInt("CurrentLevel"), 12);

    // After a reset the default store follows a changed data directory.
    DataDir::SetOverride(dir / "other");
    Prefs::Use(nullptr);
    // The 12 written under the first directory must not show up here.
    EXPECT_EQ(Prefs::GetInt("CurrentLevel", -1), -1);
    EXPECT_EQ(Prefs::Current().File(), dir / "other" / "settings.sqlite3");
}

// Values put in the file by hand or by another program: a value that does not fit its reader, or is
// not of its kind at all, is a logged error and reads as the caller's default, never cut or wrapped.
TEST_F(KeyValueStoreTest, AStoredValueThatDoesNotFitItsKindReadsAsTheDefaultWithAnError) {
    { KeyValueStore store(file); }
    // The store just closed has made the table, and these rows go in behind its back as key, kind
    // and value. Kind 0 is int, 1 is float and 2 is text. There are 17 rows, of which five fit
    // their kind.
    MakeDatabase(file, R"sql(
        INSERT INTO kv VALUES ('max', 0, 2147483647), ('min', 0, -2147483648),
            ('2^40', 0, 1099511627776), ('4294967301', 0, 4294967301), ('2^31', 0, 2147483648),
            ('below', 0, -2147483649), ('text', 0, 'abc'), ('digits', 0, '12'), ('real', 0, 1.5),
            ('null', 0, NULL), ('blob', 0, x'0102'),
            ('f ok', 1, 0.25), ('f whole', 1, 3), ('f huge', 1, 1e300), ('f text', 1, 'abc'),
            ('s ok', 2, 'x'), ('s number', 2, 12);
    )sql");
    struct Case {
        const char* key;
        int value; // -7: the default
    };
    // Values just past either end of the int range must fail and not wrap. 4294967301 is 2 to the
    // power 32 plus 5 and would read as 5 if it were cut to 32 bits. "digits" is text that looks
    // like a number, and it is refused too.
    const Case ints[] = {{"max", 2147483647}, {"min", -2147483647 - 1},
                         {"2^40", -7},        {"4294967301", -7},
                         {"2^31", -7},        {"below", -7},
                         {"text", -7},        {"digits", -7},
                         {"real", -7},        {"null", -7},
                         {"blob", -7}};
    KeyValueStore store(file);
    for (const Case& c : ints) {
        SCOPED_TRACE(c.key);
        errors.clear();
        EXPECT_EQ(store.GetInt(c.key, -7), c.value);
        // None of the good rows holds -7, so this value marks the default without doubt.
        if (c.value == -7) {
            ASSERT_EQ(errors.size(), 1u);
            // The error quotes the key, so the bad row can be found in the file.
            EXPECT_NE(errors[0].find(std::string("\"") + c.key + "\""), std::string::npos) << errors[0];
        } else {
            EXPECT_TRUE(errors.empty());
        }
    }
    errors.clear();
    EXPECT_EQ(store.GetFloat("f ok", -7.f), 0.25f);
    // SQLite may hold a whole number under the float kind; it converts without loss and is
    // accepted.
    EXPECT_EQ(store.GetFloat("f whole", -7.f), 3.f);
    EXPECT_TRUE(errors.empty());
    // 1e300 is beyond the float range, so it counts as not fitting and does not turn into
    // infinity.
    EXPECT_EQ(store.GetFloat("f huge", -7.f), -7.f);
    EXPECT_EQ(store.GetFloat("f text", -7.f), -7.f);
    EXPECT_EQ(errors.size(), 2u);
    errors.clear();
    EXPECT_EQ(store.GetString("s ok", "d"), "x");
    EXPECT_EQ(store.GetString("s number", "d"), "d");
    EXPECT_EQ(errors.size(), 1u);

    // A listing leaves out what cannot be read as its kind, naming each.
    errors.clear();
    std::vector<std::string> listed;
    for (const auto& e : store.Keys())
        listed.push_back(e.key);
    EXPECT_EQ(listed, (std::vector<std::string>{"f ok", "f whole", "max", "min", "s ok"}));
    // One error for each row left out: 17 in the file minus the five listed.
    EXPECT_EQ(errors.size(), 12u);
}

// The schema is made in one transaction: a first start that dies at any point leaves either no
// schema or all of it, never a half-made file that the next start takes for another program's.
namespace firststart {
int commitsLeft = -1; // the commit that fails (standing for the process dying there); -1: none
// SQLite calls this before each commit, and a result other than 0 turns the commit into a
// rollback. Starting at 1, the first commit passes and leaves 0, the second fails and leaves -1,
// and from then on commits pass.
int FailingCommit(void*) {
    if (commitsLeft < 0) return 0;
    return commitsLeft-- == 0 ? 1 : 0;
}
// Registered below as an automatic extension, so SQLite runs it for each new connection. That is
// how the hook gets into the connection a store opens for itself.
int InstallHook(sqlite3* db, char**, const sqlite3_api_routines*) {
    sqlite3_commit_hook(db, FailingCommit, nullptr);
    return SQLITE_OK;
}
} // namespace firststart

TEST_F(KeyValueStoreTest, AFirstStartThatDiesWhileMakingTheSchemaLeavesNothingHalfMade) {
    // The registration wants a function without parameters, though SQLite calls it with the three
    // shown above, hence the cast.
    ASSERT_EQ(sqlite3_auto_extension(reinterpret_cast<void (*)()>(firststart::InstallHook)), SQLITE_OK);
    // Fails the first, second and third commit in turn, so the test need not know how many commits
    // making the schema takes.
    for (int failing = 0; failing < 3; ++failing) {
        SCOPED_TRACE(failing);
        fs::remove_all(dir);
        fs::create_directories(dir);
        firststart::commitsLeft = failing;
        { KeyValueStore dying(file); }
        // A store may make fewer commits than the number set, so the counter is switched off
        // before the next store opens.
        firststart::commitsLeft = -1;
        errors.clear();
        KeyValueStore store(file);
        EXPECT_FALSE(store.IsInMemory());
        // A half-made schema would look like another program's database and be moved aside, so the
        // missing copy is the real proof.
        EXPECT_FALSE(fs::exists(fs::path(file) += ".corrupt-1")) << "the next start found a foreign file";
        EXPECT_TRUE(errors.empty()) << errors.front();
        store.SetInt("CurrentLevel", 2);
        EXPECT_EQ(KeyValueStore(file).GetInt("CurrentLevel"), 2);
    }
    // The registration holds for the whole process and would otherwise reach the connections of
    // later tests.
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(firststart::InstallHook));
}

// Flips one byte in the middle of the file (a damaged page) after filling a store with `count` keys.
void DamageOnePage(const fs::path& file, int count) {
    {
        KeyValueStore store(file);
        for (int i = 0; i < count; ++i)
            store.SetString(fmt_key(i), std::string(200, static_cast<char>('a' + i % 26)));
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // Moves all rows from the write-ahead log into the main file and gives up the log, so no
    // intact copy of the page remains outside the bytes changed below.
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode = DELETE;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    std::string bytes = ReadBytes(file);
    const size_t page = 4096;
    const size_t pages = bytes.size() / page;
    // Makes sure the middle page lies well away from the first, which holds the file header;
    // damage there would spoil the whole file and not one page.
    ASSERT_GT(pages, 8u);
    // A leaf page in the middle: overwrite its cell pointers so the page cannot be read.
    const size_t at = (pages / 2) * page;
    // An SQLite leaf page has an 8-byte header followed by 2-byte cell pointers. These 32 bytes
    // are the first 16 pointers; each becomes 65535, far outside a page of 4096 bytes.
    for (size_t i = 8; i < 40; ++i)
        bytes[at + i] = '\xff';
    WriteBytes(file, bytes);
}

TEST_F(KeyValueStoreTest, ADamagedStoreGivesEveryReadableKeyToTheFreshOne) {
    const int count = 300;
    DamageOnePage(file, count);
    // Read after the damage, so the copy moved aside must match the damaged state.
    const std::string original = ReadBytes(file);
    std::vector<std::string> warnings;
    // The fixture keeps errors alone, and the recovery is reported as a warning. Opening the store
    // does the recovery, so listening ends right after it.
    const int id = Log::Subscribe([&](const std::string& text, const std::string&, LogKind kind) {
        if (kind == LogKind::Warning) warnings.push_back(text);
    });
    KeyValueStore store(file);
    Log::Unsubscribe(id);
    EXPECT_EQ(ReadBytes(fs::path(file) += ".corrupt-1"), original) << "the damaged file is kept as it was";
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("moved it to"), std::string::npos) << errors[0];

    int recovered = 0;
    for (int i = 0; i < count; ++i) {
        // Real values are 200 equal letters, so "lost" cannot be one of them.
        std::string value = store.GetString(fmt_key(i), "lost");
        if (value == "lost") continue;
        EXPECT_EQ(value, std::string(200, static_cast<char>('a' + i % 26)));
        ++recovered;
    }
    // More than 240 of the 300 keys must come back. The upper bound below shows that the damage
    // really hit some rows, as a full recovery would mean the test spoiled nothing.
    EXPECT_GT(recovered, count * 8 / 10) << "most rows of a store with one damaged page are readable";
    EXPECT_LT(recovered, count) << "the damaged page's rows cannot be read";
    ASSERT_EQ(warnings.size(), 1u);
    // The number in the message must equal the number counted here.
    EXPECT_NE(warnings[0].find(fmt::format("recovered {} keys", recovered)), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("lost"), std::string::npos) << warnings[0];
    // What was recovered is stored: it is there after a restart.
    EXPECT_EQ(KeyValueStore(file).Keys().size(), static_cast<size_t>(recovered));
}

TEST_F(KeyValueStoreTest, TheWritesOfATransactionReachTheFileTogether) {
    KeyValueStore store(file);
    KeyValueStore other(file); // another process's view of the file
    store.SetInt("CurrentLevel", 4);
    {
        KeyValueStore::Transaction batch(store);
        store.SetFloat("PlayerMoney", 100.f);
        {
            // A nested transaction joins the outer one: when it ends, the other connection still
            // sees level 4. The file changes when the outer one ends.
            KeyValueStore::Transaction inner(store);
            store.SetInt("CurrentLevel", 5);
        }
        // The key does not exist; deleting it must not disturb the batch.
        store.DeleteKey("Gone");
        EXPECT_EQ(store.GetInt("CurrentLevel"), 5) << "the batch reads its own writes";
        EXPECT_EQ(other.GetInt("CurrentLevel"), 4);
        EXPECT_FALSE(other.HasKey("PlayerMoney"));
    }
    // Both values appear in the second connection once the batch has ended without an exception.
    EXPECT_EQ(other.GetInt("CurrentLevel"), 5);
    EXPECT_EQ(other.GetFloat("PlayerMoney"), 100.f);
    EXPECT_TRUE(errors.empty());
}

TEST_F(KeyValueStoreTest, ATransactionEndedByAnExceptionKeepsNothing) {
    KeyValueStore store(file);
    store.SetInt("CurrentLevel", 4);
    try {
        // Declared inside the try block, so the throw destroys it on the way out and its writes
        // are undone. The store itself lives outside and stays open.
        KeyValueStore::Transaction batch(store);
        store.SetInt("CurrentLevel", 5);
        store.SetFloat("PlayerMoney", 100.f);
        throw std::runtime_error("level parameters missing");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(store.GetInt("CurrentLevel"), 4);
    EXPECT_FALSE(store.HasKey("PlayerMoney"));
    store.SetInt("After", 1); // the store goes on as before
    // A transaction left open by mistake would keep this write from the second connection.
    EXPECT_EQ(KeyValueStore(file).GetInt("After"), 1);
}

TEST_F(KeyValueStoreTest, AProcessKilledInsideATransactionLeavesNoneOfIt) {
    { KeyValueStore(file).SetInt("CurrentLevel", 4); }
    // No store is open in this process at the fork, because an SQLite connection must not be
    // carried into a child. The child opens its own.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        KeyValueStore store(file);
        KeyValueStore::Transaction batch(store);
        store.SetFloat("PlayerMoney", 100.f);
        store.SetInt("CurrentLevel", 5);
        // SIGKILL cannot be caught, so no destructor runs and nothing gets the chance to commit or
        // roll back.
        raise(SIGKILL);
        // Reached only if the signal could not be sent; it keeps the child from running on into
        // the other tests.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Confirms that the child died by a signal and did not end normally, or the checks below would
    // test something else.
    ASSERT_TRUE(WIFSIGNALED(status));
    KeyValueStore store(file);
    // The next process to open the file finds the last committed state, without an error.
    EXPECT_EQ(store.GetInt("CurrentLevel"), 4);
    EXPECT_FALSE(store.HasKey("PlayerMoney"));
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// The file refuses a write in the middle of a batch: the batch goes on in memory whole, and one
// that then ends by an exception still keeps none of its writes.
TEST_F(KeyValueStoreTest, ABatchTheFileRefusesGoesOnInMemoryAndStaysAllOrNothing) {
    engine::Subscription quiet = KeyValueStore::OnNotSaving->Add([](std::string) {});
    {
        KeyValueStore store(file);
        store.SetInt("CurrentLevel", 4);
        {
            // Declared before the batch and so destroyed after it: the disk is still full when the
            // batch ends.
            DiskFull full(1);
            KeyValueStore::Transaction batch(store);
            store.SetInt("CurrentLevel", 5);
            store.SetFloat("PlayerMoney", 100.f);
            store.SetString("Name", std::string(5000, 'x')); // a page of its own: the file must grow
            // Deletes a key set earlier in the same batch, so the result in memory is right only
            // if the order of the writes is kept.
            store.DeleteKey("CurrentLevel");
            store.SetInt("ReachedLevel", 6);
        }
        EXPECT_FALSE(store.IsSaving());
        // The store was opened on a file and has changed to memory while running.
        EXPECT_TRUE(store.IsInMemory());
        EXPECT_FALSE(store.HasKey("CurrentLevel"));
        EXPECT_EQ(store.GetFloat("PlayerMoney"), 100.f);
        EXPECT_EQ(store.GetString("Name").size(), 5000u);
        EXPECT_EQ(store.GetInt("ReachedLevel"), 6);

        // The store has already left its file here, so this rollback takes place in memory and
        // brings back the 6.
        try {
            KeyValueStore::Transaction batch(store);
            store.SetInt("ReachedLevel", 9);
            throw std::runtime_error("the level's end failed");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(store.GetInt("ReachedLevel"), 6) << "a batch ended by an exception keeps nothing, also in memory";
    }
    KeyValueStore again(file);
    EXPECT_EQ(again.GetInt("CurrentLevel"), 4) << "the file keeps its last saved state";
    EXPECT_FALSE(again.HasKey("ReachedLevel"));
}

TEST_F(KeyValueStoreTest, AStoreThatCannotWriteSaysOnceThatProgressIsNotSaved) {
    std::vector<std::string> told;
    // The event is shared by all stores, so the list also receives the message of the second store
    // further down.
    engine::Subscription listening = KeyValueStore::OnNotSaving->Add([&](std::string line) { told.push_back(line); });
    {
        KeyValueStore store(file);
        store.SetInt("CurrentLevel", 4);
        EXPECT_TRUE(store.IsSaving());
        {
            DiskFull full(1);
            // The first refused write. The next one and the batch come after the change to memory
            // and must work without another message.
            store.SetInt("CurrentLevel", 5);
            store.SetInt("CurrentLevel", 6);
            KeyValueStore::Transaction batch(store);
            store.SetFloat("PlayerMoney", 100.f);
            store.SetInt("ReachedLevel", 7);
        }
        EXPECT_FALSE(store.IsSaving());
        EXPECT_FALSE(store.NotSavingReason().empty());
        // The run goes on in memory with everything: the refused write, the later ones and the
        // batch, whole.
        EXPECT_TRUE(store.IsInMemory());
        // The latest of the three writes to this key: 4 reached the file, 5 was refused there and
        // 6 replaced it in memory.
        EXPECT_EQ(store.GetInt("CurrentLevel"), 6);
        EXPECT_EQ(store.GetInt("ReachedLevel"), 7);
        EXPECT_EQ(store.GetFloat("PlayerMoney"), 100.f);
        EXPECT_FALSE(errors.empty()) << "the refused write is logged";
    }
    // Several writes failed to reach the file, yet the player hears of it once.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("progress is not being saved"), std::string::npos) << told[0];
    EXPECT_NE(told[0].find(file.string()), std::string::npos) << told[0];
    EXPECT_EQ(KeyValueStore(file).GetInt("CurrentLevel"), 4) << "the file keeps its last saved state";
    EXPECT_FALSE(KeyValueStore(file).HasKey("ReachedLevel"));

    // A store that cannot use its file at all lives in memory and says so too.
    fs::remove(file);
    // Turns the path into a folder, as in the earlier test, so the new store cannot open a file
    // from the start.
    fs::create_directories(file / "inside");
    KeyValueStore memory(file);
    EXPECT_FALSE(memory.IsSaving());
    // The message comes once per store, so the second store adds its own.
    EXPECT_EQ(told.size(), 2u);
    EXPECT_TRUE(KeyValueStore::InMemory().IsSaving()) << "a store meant to live in memory is not at fault";
}

} // namespace
} // namespace engine
