/*
 * Checks the typed settings accessors against the raw key-value store. Most tests write on one
 * side, through StoredKeys or Prefs, and read on the other, so the key names and the stored format
 * are pinned together with the behaviour. The setters also have effects beyond the store: level
 * numbers log a line, and switching vibration on raises an event that the haptics answer. Those
 * tests check the order of the effects by reading the store from inside the log or event callback.
 */
#include "game/progress/StoredKeys.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/io/KeyValueStore.h"
#include "engine/scene/Scene.h"
#include "game/feedback/FeedbackTestSupport.h"
#include "game/sdk/SdkState.h"

namespace {
using engine::Prefs;
using feedbacktest::FeedbackTest;
using feedbacktest::LogLines;

using StoredKeysTest = FeedbackTest;

TEST_F(StoredKeysTest, AFreshInstallReadsTheDefaults) {
    EXPECT_EQ(StoredKeys::CurrentLevel(), 1);
    EXPECT_EQ(StoredKeys::ReachedLevel(), 1);
    EXPECT_EQ(StoredKeys::CurrentLeague(), 0);
    EXPECT_TRUE(StoredKeys::VibrationState());
    EXPECT_TRUE(StoredKeys::GainInitialPrize());
    EXPECT_EQ(StoredKeys::GetPromptShownCount("starter_pack"), 0);
    // Has to stay the last check: it covers every getter called above, so one that wrote its
    // default back while reading would leave a key here.
    EXPECT_TRUE(Prefs::Keys().empty()); // reading stores nothing
}

TEST_F(StoredKeysTest, ValuesAreReadFromTheStoreEveryTime) {
    Prefs::SetInt("CurrentLevel", 9);
    Prefs::SetInt("ReachedLevel", 12);
    Prefs::SetInt("CurrentLeague", 3);
    EXPECT_EQ(StoredKeys::CurrentLevel(), 9);
    EXPECT_EQ(StoredKeys::ReachedLevel(), 12);
    EXPECT_EQ(StoredKeys::CurrentLeague(), 3);
    // The key has been read once as 9 by now, so a getter that kept its first answer would still
    // return 9 instead of 10.
    Prefs::SetInt("CurrentLevel", 10);
    EXPECT_EQ(StoredKeys::CurrentLevel(), 10);
}

// A switch is on exactly when the stored value is 1.
TEST_F(StoredKeysTest, FlagsAreOnExactlyWhenTheStoredValueIsOne) {
    struct Case {
        int stored;
        bool on;
    } cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}, {11, false}};
    // The values 2, -1 and 11 tell "equal to 1" apart from "not zero", which would call all three
    // on.
    for (auto c : cases) {
        Prefs::SetInt("VibrationState", c.stored);
        Prefs::SetInt("GainInitialPrize", c.stored);
        EXPECT_EQ(StoredKeys::VibrationState(), c.on) << c.stored;
        EXPECT_EQ(StoredKeys::GainInitialPrize(), c.on) << c.stored;
    }
}

TEST_F(StoredKeysTest, FlagsStoreOneOrZero) {
    StoredKeys::SetGainInitialPrize(false);
    // The fallback -5 is a value no setter stores, so a key that was never written shows up as -5
    // and can't pass for a stored 0.
    EXPECT_EQ(Prefs::GetInt("GainInitialPrize", -5), 0);
    StoredKeys::SetGainInitialPrize(true);
    EXPECT_EQ(Prefs::GetInt("GainInitialPrize", -5), 1);
    StoredKeys::SetVibrationState(false);
    EXPECT_EQ(Prefs::GetInt("VibrationState", -5), 0);
    StoredKeys::SetVibrationState(true);
    EXPECT_EQ(Prefs::GetInt("VibrationState", -5), 1);
}

// Each level-number write logs its line first, while the old value is still stored.
TEST_F(StoredKeysTest, LevelNumberWritesLogBeforeTheyStore) {
    // The old value is also the fallback for the absent key: before the store the callback reads
    // 1, 1 or 0, and after it 7. A setter that stored first would therefore record 7.
    struct Case {
        const char* key;
        void (*set)(int);
        int old;
    } cases[] = {{"CurrentLevel", StoredKeys::SetCurrentLevel, 1},
                 {"ReachedLevel", StoredKeys::SetReachedLevel, 1},
                 {"CurrentLeague", StoredKeys::SetCurrentLeague, 0}};
    for (auto c : cases) {
        LogLines log;
        std::vector<int> storedWhenLogged;
        log.onLine = [&](const std::string&) { storedWhenLogged.push_back(Prefs::GetInt(c.key, c.old)); };
        c.set(7);
        // An ASSERT because the next lines index the first entry. The log is new for each case, so
        // exactly one line belongs to this setter.
        ASSERT_EQ(log.lines.size(), 1u) << c.key;
        EXPECT_EQ(log.lines[0].first, engine::LogKind::Log);
        EXPECT_EQ(log.lines[0].second, std::string("-----> ") + c.key + " Set :  7");
        EXPECT_EQ(storedWhenLogged, std::vector<int>{c.old});
        EXPECT_EQ(Prefs::GetInt(c.key, -1), 7);
    }
}

TEST_F(StoredKeysTest, SwitchingVibrationOnPlaysAMediumImpact) {
    StoredKeys::SetVibrationState(false);
    EXPECT_TRUE(device.haptics.empty());
    StoredKeys::SetVibrationState(true);
    EXPECT_EQ(device.haptics, std::vector<int>{5});
}

// The haptic is the haptics' answer to the switch's event: they listen from the start of the
// process (before this test's listener, and through process resets), with no manager object, and
// the event comes after the store.
TEST_F(StoredKeysTest, TheSwitchedOnEventComesAfterTheStoreAndTheHapticsHearItFirst) {
    StoredKeys::SetVibrationState(false);
    OrvoSDK::ResetSdkProcessState();
    ASSERT_TRUE(engine::FindObjectsOfType<feedback::HapticManager>().empty());
    std::vector<std::pair<int, size_t>> seen; // stored value, haptics played so far
    engine::Subscription listening = StoredKeys::VibrationSwitchedOn.Add([&] {
        seen.push_back({Prefs::GetInt("VibrationState", -1), device.haptics.size()});
    });
    StoredKeys::SetVibrationState(false);
    EXPECT_TRUE(seen.empty());
    StoredKeys::SetVibrationState(true);
    // One entry means one event. The pair {1, 1} says that 1 was already stored and one haptic
    // already played when this listener ran; an event before the store would give {0, 1}, and a
    // listener ahead of the haptics {1, 0}.
    EXPECT_EQ(seen, (std::vector<std::pair<int, size_t>>{{1, 1}}));
    EXPECT_EQ(device.haptics, std::vector<int>{5});
}

TEST_F(StoredKeysTest, PromptCountsAreKeptPerPrompt) {
    StoredKeys::IncreasePromptShownCount("no_ads");
    StoredKeys::IncreasePromptShownCount("no_ads");
    EXPECT_EQ(StoredKeys::GetPromptShownCount("no_ads"), 2);
    EXPECT_EQ(Prefs::GetInt("prompt_shown_count_no_ads", 0), 2);
    // A name that is only the beginning of a counted one has its own count, so "no_ad" stays at 0
    // while "no_ads" is at 2.
    EXPECT_EQ(StoredKeys::GetPromptShownCount("no_ad"), 0);
    EXPECT_EQ(StoredKeys::GetPromptShownCount(""), 0);
}

} // namespace
