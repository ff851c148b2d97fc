// The level flow's rule from a level number to the tutorial or game level it plays.
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/shell/LevelOrder.h"

namespace {

TEST(LevelOrderTest, TutorialsOnceThenTheGameLevelsInACycleAndNumbersBelowOnePlayLevelOne) {
    const std::vector<std::string> tutorials = {"T1", "T2", "T3"};
    const std::vector<std::string> games = {"G1", "G2", "G3", "G4", "G5"};
    struct Case {
        int32_t number;
        const char* entry;
    } cases[] = {{1, "T1"},
                 {3, "T3"},
                 {4, "G1"},
                 {8, "G5"},
                 {9, "G1"},
                 {13, "G5"},
                 {0, "T1"},
                 {-1, "T1"},
                 {-7, "T1"},
                 {INT_MIN, "T1"},
                 // INT_MAX is game level 2147483644 = 5 × 429496728 + 4 of the cycle: the fourth
                 {INT_MAX, "G4"}};
    for (const Case& c : cases)
        EXPECT_EQ(shell::EntryForLevel(c.number, tutorials, games), c.entry) << c.number;
}

TEST(LevelOrderTest, AnEmptyListGivesNothingAndWithoutTutorialsTheGameListStartsAtLevelOne) {
    const std::vector<std::string> games = {"G1", "G2"};
    EXPECT_EQ(shell::EntryForLevel(1, {}, games), "G1");
    EXPECT_EQ(shell::EntryForLevel(0, {}, games), "G1");
    EXPECT_EQ(shell::EntryForLevel(INT_MIN, {}, games), "G1");
    EXPECT_EQ(shell::EntryForLevel(INT_MAX, {}, games), "G1"); // odd
    EXPECT_EQ(shell::EntryForLevel(INT_MAX - 1, {}, games), "G2");
    EXPECT_EQ(shell::EntryForLevel(2, {"T1", "T2"}, {}), "T2");
    EXPECT_EQ(shell::EntryForLevel(3, {"T1", "T2"}, {}), "");
    EXPECT_EQ(shell::EntryForLevel(1, {}, {}), "");

    const std::optional<shell::LevelPlace> place = shell::PlaceOfLevel(7, 2, 3);
    ASSERT_TRUE(place.has_value());
    EXPECT_FALSE(place->tutorial);
    EXPECT_EQ(place->index, 1u); // 7 − 2 = 5th game level, the second of the cycle
}

} // namespace
