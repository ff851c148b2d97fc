// The settings store of the browser build (engine/io/KeyValueSnapshotStore.cpp), run natively against
// a storage that keeps snapshots in memory and can refuse writes, as a full browser storage does.
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/io/KeyValueStore.h"
#include "engine/io/SettingsSnapshot.h"

namespace engine {
namespace {

// Its fields are public so that a test can count saves, damage a stored text or make one kind of
// write fail.
class MemorySnapshots final : public SnapshotStorage {
public:
    std::map<std::string, std::string> texts;
    // Counts accepted saves only: a refused one returns before the count, and copies kept aside
    // are not included.
    int saves = 0;
    bool refuse = false;
    // Separate from `refuse`, so a test can block the copy aside while ordinary saves would still
    // succeed.
    bool refuseAside = false;

    // An unknown name gives nullopt, which stays distinct from a snapshot that is present but
    // empty.
    std::optional<std::string> Load(const std::string& name) override {
        auto it = texts.find(name);
        if (it == texts.end()) return std::nullopt;
        return it->second;
    }
    // A refusal leaves the earlier text under `name` untouched, and `why` may be null.
    bool Save(const std::string& name, std::string_view text, std::string* why) override {
        if (refuse) {
            if (why) *why = "the storage is full";
            return false;
        }
        ++saves;
        texts[name] = std::string(text);
        return true;
    }
    // Returns the name the copy was stored under, or an empty string when it could not be kept.
    // The number is the lowest free one from 1 up, so an earlier copy is never overwritten.
    std::string KeepAside(const std::string& name, std::string_view text) override {
        if (refuseAside) return {};
        for (int n = 1;; ++n) {
            std::string aside = name + ".corrupt-" + std::to_string(n);
            if (texts.contains(aside)) continue;
            texts[aside] = std::string(text);
            return aside;
        }
    }
};

class SnapshotStore : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before a test opens a store, since the stores are given only a name and
        // reach this storage through the static hook.
        SnapshotStorage::Use(&storage);
        Log::SetConsole(false);
        subscriber = Log::Subscribe([this](const std::string& text, const std::string&, LogKind kind) {
            // Plain information is dropped, so an empty `lines` means that nothing was complained
            // about.
            if (kind != LogKind::Log) lines.push_back(text);
        });
        notSaving = KeyValueStore::OnNotSaving->Add([this](const std::string& line) { told.push_back(line); });
    }
    void TearDown() override {
        // The callback holds `this`, and the hook below holds the address of a member, so both are
        // released before the fixture is destroyed.
        Log::Unsubscribe(subscriber);
        Log::SetConsole(true);
        SnapshotStorage::Use(nullptr);
    }
    MemorySnapshots storage;
    std::vector<std::string> lines, told;
    int subscriber = 0;
    // Declared after `told`, so it is destroyed before the list its callback appends to.
    Subscription notSaving;
    const std::string name = "/data/settings.sqlite3";
};

TEST_F(SnapshotStore, EveryWriteIsSavedWholeAndReadsBackAfterAReopen) {
    {
        KeyValueStore store(name);
        store.SetInt("CurrentLevel", 4);
        store.SetFloat("Volume", 0.5f);
        // Tab, quote and newline are the characters the snapshot text uses to separate fields,
        // enclose keys and end rows, so they read back only if they are escaped.
        store.SetString("Name", "tab\there \"quoted\"\nnext line");
        store.SetInt("Gone", 1);
        store.DeleteKey("Gone");
        // Four sets and one delete, each outside a group.
        EXPECT_EQ(storage.saves, 5) << "one save per write";
        EXPECT_TRUE(store.IsSaving());
    }
    KeyValueStore again(name);
    EXPECT_EQ(again.GetInt("CurrentLevel"), 4);
    EXPECT_EQ(again.GetFloat("Volume"), 0.5f);
    EXPECT_EQ(again.GetString("Name"), "tab\there \"quoted\"\nnext line");
    EXPECT_FALSE(again.HasKey("Gone"));
    EXPECT_EQ(again.GetInt("Name", -1), -1) << "another kind reads as the default";
    EXPECT_TRUE(lines.empty());
}

TEST_F(SnapshotStore, AGroupOfWritesIsSavedOnceAtItsEndOrNotAtAll) {
    KeyValueStore store(name);
    store.SetInt("PlayerMoney", 100);
    const int before = storage.saves;
    {
        // A group has no commit call: leaving the scope normally saves it, and leaving by an
        // exception undoes it.
        KeyValueStore::Transaction group(store);
        store.SetInt("PlayerMoney", 150);
        store.SetInt("CurrentLevel", 2);
        {
            KeyValueStore::Transaction inner(store);
            store.SetInt("ReachedLevel", 2);
        }
        // The inner group has already closed here, so only the end of the outermost one saves.
        EXPECT_EQ(storage.saves, before) << "nothing saved while the group is open";
        EXPECT_EQ(store.GetInt("PlayerMoney"), 150) << "reads see the group's writes";
    }
    EXPECT_EQ(storage.saves, before + 1);
    // A second store on the same name sees only what reached the storage, so this shows that the
    // inner group's write was part of the single save.
    EXPECT_EQ(KeyValueStore(name).GetInt("ReachedLevel"), 2);

    try {
        KeyValueStore::Transaction group(store);
        store.SetInt("PlayerMoney", 999);
        store.SetInt("CurrentLevel", 3);
        // Unwinding destroys `group`, which puts the values in memory back to 150 and 2 as well as
        // skipping the save.
        throw std::runtime_error("the level's end failed half-way");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(store.GetInt("PlayerMoney"), 150) << "undone";
    EXPECT_EQ(store.GetInt("CurrentLevel"), 2);
    EXPECT_EQ(storage.saves, before + 1) << "nothing of the undone group was saved";
}

TEST_F(SnapshotStore, ARefusedSaveKeepsTheRunInMemoryAndTheStorageItsLastSnapshot) {
    KeyValueStore store(name);
    store.SetInt("PlayerMoney", 100);
    // Set after the first write, so the storage already holds a snapshot with PlayerMoney 100 and
    // no CurrentLevel. The refusal then hits the save at the group's end, and unlike an exception
    // it does not undo the group.
    storage.refuse = true;
    {
        KeyValueStore::Transaction group(store);
        store.SetInt("PlayerMoney", 150);
        store.SetInt("CurrentLevel", 2);
    }
    EXPECT_FALSE(store.IsSaving());
    EXPECT_EQ(store.NotSavingReason(), "the storage is full");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("progress is not being saved"), std::string::npos) << told[0];
    EXPECT_EQ(store.GetInt("PlayerMoney"), 150) << "the run keeps the group whole";
    EXPECT_EQ(store.GetInt("CurrentLevel"), 2);
    store.SetInt("CurrentLevel", 3);
    EXPECT_EQ(told.size(), 1u) << "said once";
    // The values 150 and 3 exist only in `store`, and a new store starts from the last text that
    // was accepted.
    storage.refuse = false;
    KeyValueStore reopened(name);
    EXPECT_EQ(reopened.GetInt("PlayerMoney"), 100) << "the storage keeps the last saved snapshot";
    EXPECT_FALSE(reopened.HasKey("CurrentLevel"));
}

TEST_F(SnapshotStore, ADamagedSnapshotIsKeptAsideAndItsReadableRowsKept) {
    {
        KeyValueStore store(name);
        store.SetInt("CurrentLevel", 5);
        store.SetInt("PlayerMoney", 320);
        store.SetString("Name", "x");
    }
    // cut off inside the last row, as a torn copy would be
    std::string text = storage.texts[name];
    // Eight characters of the row remain, i, a tab, a quote and Playe, and everything after them
    // goes, the end line included. The test relies on PlayerMoney being stored after Name although
    // it was written before it.
    text = text.substr(0, text.find("i\t\"PlayerMoney\"") + 8);
    storage.texts[name] = text;
    // Opening does the whole recovery: it keeps the damaged text aside, reports it, and saves the
    // readable rows under the original name.
    KeyValueStore store(name);
    EXPECT_EQ(store.GetInt("CurrentLevel"), 5) << "whole rows are recovered";
    EXPECT_EQ(store.GetString("Name"), "x");
    EXPECT_FALSE(store.HasKey("PlayerMoney")) << "the torn row is lost";
    EXPECT_EQ(storage.texts[name + ".corrupt-1"], text) << "the damaged text is kept";
    EXPECT_TRUE(store.IsSaving());
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[0].find("is damaged (some rows do not read)"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("recovered 2 rows"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("line 4"), std::string::npos) << lines[1];
    SettingsSnapshot::Salvage salvage;
    SettingsSnapshot::Read(storage.texts[name], salvage);
    EXPECT_FALSE(salvage.damaged) << "the recovered rows are saved as a whole snapshot";
}

// Without a copy aside, the damaged snapshot is the only record of its torn rows: it is not written
// over, and the run goes on in memory.
TEST_F(SnapshotStore, ADamagedSnapshotThatCannotBeKeptAsideIsLeftAsItIs) {
    {
        KeyValueStore store(name);
        store.SetInt("CurrentLevel", 5);
        store.SetInt("PlayerMoney", 320);
    }
    std::string text = storage.texts[name];
    text = text.substr(0, text.find("i\t\"PlayerMoney\"") + 8);
    storage.texts[name] = text;
    // `refuse` stays false, so the storage would accept a save: the text stays unchanged below
    // because the store itself holds back.
    storage.refuseAside = true;
    KeyValueStore store(name);
    EXPECT_EQ(store.GetInt("CurrentLevel"), 5) << "whole rows are still read";
    // Already true before the first write, so the later SetInt changes only the value in memory.
    EXPECT_FALSE(store.IsSaving());
    store.SetInt("CurrentLevel", 6);
    EXPECT_EQ(storage.texts[name], text) << "the damaged snapshot is not written over";
    ASSERT_EQ(told.size(), 1u);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("could not be kept aside"), std::string::npos) << lines[0];
}

TEST_F(SnapshotStore, AStoredValueItsKindCannotHoldReadsAsTheDefaultAndIsSaid) {
    // A well-formed snapshot with an end line for its two rows, so it is the values that fail and
    // not the format: 99999999999 is above 2147483647, and 1e60 is above the largest float, about
    // 3.4e38.
    storage.texts[name] = "ringboard settings 1\ni\t\"PlayerMoney\"\t99999999999\nf\t\"Volume\"\t1e60\nend 2\n";
    KeyValueStore store(name);
    EXPECT_EQ(store.GetInt("PlayerMoney", 7), 7);
    EXPECT_EQ(store.GetFloat("Volume", 0.25f), 0.25f);
    // One line for each bad value, and none about a damaged snapshot.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("beyond 32 bits"), std::string::npos) << lines[0];
    EXPECT_TRUE(store.Keys().empty()) << "neither is listed";
}

} // namespace
} // namespace engine
