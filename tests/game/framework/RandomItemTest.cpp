/*
 * Checks random picks, shuffles, weighted choices, chance tests and the marble bag by seeding the
 * shared engine::Random and repeating the draws by hand. RandomItem and Shuffle take one shared
 * draw as a seed and do the rest on a private stream, while the weighted choice draws from the
 * shared source directly. The number and order of shared draws therefore matter: an extra one
 * would shift the later results and break the comparisons.
 */
#include "game/framework/RandomItem.h"

#include <algorithm>
#include <array>
#include <functional>
#include <numeric>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Random.h"
#include "game/framework/MarbleBag.h"

namespace {

using CV::Velk::Utilities::EnumerableExtensions;
using CV::Velk::Utilities::RandomExtensions;

TEST(RandomItemTest, EmptyChoicesFailWithTheirMessage) {
    std::vector<int> list;
    std::array<int, 0> array{};
    std::vector<std::string> texts;
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* message;
    };
    // The two text calls receive the same vector, so their messages depend on the function called
    // and not on the container type.
    const Case cases[] = {
        {"list", [&] { EnumerableExtensions::RandomItem(list); }, "Cannot select a random item from an empty list"},
        {"array", [&] { EnumerableExtensions::RandomItem(array); }, "Cannot select a random item from an empty array"},
        {"span", [&] { EnumerableExtensions::RandomItem(std::span<const int>()); },
         "Cannot select a random item from an empty array"},
        {"text list", [&] { RandomExtensions::GetRandomFromList(texts); },
         "Cannot select a random item from an empty list"},
        {"text array", [&] { RandomExtensions::GetRandomFromArray(texts); },
         "Cannot select a random item from an empty array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Caught by hand because the message is compared as well as the type. A call that returns
        // normally reaches ADD_FAILURE.
        try {
            c.call();
            ADD_FAILURE() << "no error";
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(RandomItemTest, EachCallFollowsOneOfAThousandSeededStreams) {
    const std::vector<int> items = {10, 11, 12, 13, 14, 15, 16};
    engine::Random::InitState(42);
    std::vector<int> picked;
    for (int i = 0; i < 50; ++i)
        picked.push_back(EnumerableExtensions::RandomItem(items));

    // The same draws made by hand: a seed 0..999 from the shared source, then one index from a
    // fresh stream with that seed.
    engine::Random::InitState(42);
    std::vector<int> byHand;
    std::set<int> seeds;
    for (int i = 0; i < 50; ++i) {
        // The upper bound is exclusive, so seeds run from 0 to 999. Each pick spends exactly one
        // shared draw, which keeps this loop in step with the one above.
        int seed = engine::Random::Range(0, 1000);
        seeds.insert(seed);
        engine::RandomStream stream(seed);
        // With 7 items the range gives an index from 0 to 6.
        byHand.push_back(items[static_cast<size_t>(stream.Range(0, static_cast<int>(items.size())))]);
    }
    EXPECT_EQ(picked, byHand);
    EXPECT_GT(seeds.size(), 1u); // calls in a row are independent draws
    EXPECT_GE(*seeds.begin(), 0);
    EXPECT_LT(*seeds.rbegin(), 1000);

    // Replaying the shared source replays the picks; arrays pick the same way.
    engine::Random::InitState(42);
    std::array<int, 7> array = {10, 11, 12, 13, 14, 15, 16};
    EXPECT_EQ(EnumerableExtensions::RandomItem(array), picked[0]);
}

TEST(RandomItemTest, ShuffleIsFisherYatesOnASeededStream) {
    engine::Random::InitState(7);
    std::vector<int> shuffled(10);
    std::iota(shuffled.begin(), shuffled.end(), 0);
    EnumerableExtensions::Shuffle(shuffled);

    engine::Random::InitState(7);
    // The whole shuffle costs one shared draw; the swap positions come from this stream.
    engine::RandomStream stream(engine::Random::Range(0, 1000));
    std::vector<int> expected(10);
    std::iota(expected.begin(), expected.end(), 0);
    // n is the length of the part not yet settled. The first pass draws k from 0..9 and swaps with
    // slot 9, the last draws from 0..1 and swaps with slot 1, nine draws in all.
    for (int n = 10; n > 1;) {
        int k = stream.Range(0, n);
        // Comes after the draw, so k may equal the last open slot and an element can stay where it
        // is.
        --n;
        std::swap(expected[static_cast<size_t>(k)], expected[static_cast<size_t>(n)]);
    }
    EXPECT_EQ(shuffled, expected);
    std::vector<int> sorted = shuffled;
    std::sort(sorted.begin(), sorted.end());
    // Sorting back to 0..9 shows that nothing was lost or doubled.
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    std::vector<int> none;
    std::vector<int> one = {5};
    // Lists of fewer than two elements have nothing to swap and must come through unchanged.
    EnumerableExtensions::Shuffle(none);
    EnumerableExtensions::Shuffle(one);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(one, (std::vector<int>{5}));
}

TEST(RandomItemTest, WeightedChoiceFollowsTheRunningSums) {
    struct Case {
        const char* name;
        std::vector<int> weights;
        std::vector<int> allowed; // items that may come out
    };
    const std::vector<char> items = {'a', 'b', 'c'};
    // An item comes out when the draw lies below the running sum. For {0, 5, 0} the sums are 0, 5,
    // 5, so any draw from 0..4 passes over 'a' and stops at 'b'.
    const Case cases[] = {
        {"only the middle weighs", {0, 5, 0}, {'b'}},
        {"all zero gives the first", {0, 0, 0}, {'a'}},
        {"last only", {0, 0, 1}, {'c'}},
        {"all weigh", {1, 1, 1}, {'a', 'b', 'c'}},
    };
    engine::Random::InitState(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The characters are stored as ints to compare with the allowed list.
        std::set<int> seen;
        // With three equal weights, 200 draws make missing an item vanishingly unlikely, and the
        // fixed seed makes the outcome repeatable.
        for (int i = 0; i < 200; ++i)
            seen.insert(RandomExtensions::GetWeightedRandomItem(items, c.weights));
        EXPECT_EQ(seen, std::set<int>(c.allowed.begin(), c.allowed.end()));
    }
    // r drawn from 0..total-1: weights 2, 3 give 'a' for r 0..1 and 'b' for r 2..4.
    engine::Random::InitState(11);
    std::vector<char> got;
    for (int i = 0; i < 20; ++i)
        got.push_back(RandomExtensions::GetWeightedRandomItem(items, {2, 3, 0}));
    engine::Random::InitState(11);
    // The total is 5, and the last weight of 0 means 'c' cannot come out.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(got[static_cast<size_t>(i)], engine::Random::Range(0, 5) < 2 ? 'a' : 'b');

    // The first call has fewer weights than items, the second a negative weight; both are refused.
    EXPECT_THROW(RandomExtensions::GetWeightedRandomItem(items, {1, 1}), std::invalid_argument);
    EXPECT_THROW(RandomExtensions::GetWeightedRandomItem(items, {1, -1, 1}), std::invalid_argument);
}

TEST(RandomItemTest, TestChanceComparesADrawBelowTheMaximum) {
    engine::Random::InitState(5);
    int hits = 0;
    for (int i = 0; i < 100; ++i) {
        // Without a second argument the maximum is 100, so a chance of 0 cannot hit and 100 cannot
        // miss.
        EXPECT_FALSE(RandomExtensions::TestChance(0));
        EXPECT_TRUE(RandomExtensions::TestChance(100));
        EXPECT_TRUE(RandomExtensions::TestChance(1, 1));
        hits += RandomExtensions::TestChance(1, 2) ? 1 : 0;
    }
    // A chance of 1 in 2 should give about 50 hits in 100; the loose bounds only rule out a badly
    // skewed draw.
    EXPECT_GT(hits, 20);
    EXPECT_LT(hits, 80);
}

TEST(MarbleBagTest, EachMarbleComesOutOnceThenTheDefault) {
    engine::Random::InitState(9);
    std::vector<std::string> marbles = {"red", "green", "blue"};
    MarbleBag<std::string> bag(marbles);
    std::set<std::string> drawn;
    for (int i = 0; i < 3; ++i)
        drawn.insert(bag.PickRandom());
    EXPECT_EQ(drawn, (std::set<std::string>{"red", "green", "blue"}));
    EXPECT_TRUE(marbles.empty()); // the bag draws from the caller's own list
    EXPECT_EQ(bag.PickRandom(), "");

    // Equal marbles: a draw removes the first equal one.
    std::vector<int> twins = {4, 4, 4};
    MarbleBag<int> twinBag(twins);
    EXPECT_EQ(twinBag.PickRandom(), 4);
    // Just one of the three equal marbles leaves the list, not all that match.
    EXPECT_EQ(twins.size(), 2u);
}

} // namespace
