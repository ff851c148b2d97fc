/*
 * Pins down the random streams: fixed words for given seeds, the bounds of integer and float
 * ranges, and the spread of points in and on the unit shapes. A stream's state advances as it is
 * drawn from, so the order of draws matters and a saved state replays what followed it.
 * StateGiving builds a state that forces the next word, which lets the float test hit both ends
 * exactly. The last test holds the shared Random source to a separate stream with the same seed.
 */
#include "engine/base/Random.h"

#include <array>
#include <climits>
#include <cmath>
#include <set>

#include <gtest/gtest.h>

namespace engine {
namespace {

// A state whose next word is `word`: with s0 = 0 the step gives s3 ^ (s3 >> 19), which is undone
// by the same shift.
RandomState StateGiving(std::uint32_t word) { return RandomState{0u, 1u, 1u, word ^ (word >> 19)}; }

TEST(RandomStreamTest, KnownSequencePerSeed) {
    // The same words on every platform: xorshift128 from the four-word expansion of the seed.
    struct Case {
        std::int32_t seed;
        std::array<std::uint32_t, 4> words;
    };
    const Case cases[] = {
        {0, {1900725526u, 1900725046u, 559298752u, 107093222u}},
        {42, {4076870683u, 2922739962u, 1700172395u, 2620808347u}},
        {-1, {110471304u, 1451848272u, 305508131u, 3111582328u}},
    };
    for (const Case& c : cases) {
        RandomStream stream(c.seed);
        for (std::uint32_t word : c.words)
            EXPECT_EQ(stream.NextUInt(), word) << "seed " << c.seed;
    }
    RandomStream stream(42);
    // The first four digits are the seed-42 words above modulo 10: 4076870683 gives 3, 2922739962
    // gives 2, 1700172395 gives 5.
    const int digits[] = {3, 2, 5, 7, 4, 2, 5, 6};
    for (int digit : digits)
        EXPECT_EQ(stream.Range(0, 10), digit);
}

TEST(RandomStreamTest, SavedStateReplaysTheSameDraws) {
    RandomStream stream(7);
    stream.Range(0, 100);
    RandomState saved = stream.State();
    float first = stream.Value();
    int second = stream.Range(-50, 50);
    stream.SetState(saved);
    EXPECT_EQ(stream.Value(), first);
    EXPECT_EQ(stream.Range(-50, 50), second);

    RandomStream other(8);
    EXPECT_NE(RandomStream(7).NextUInt(), other.NextUInt());
}

TEST(RandomStreamTest, AllZeroStateIsReseeded) {
    RandomStream stream(5);
    // Xorshift maps an all-zero state to itself and would give zeros forever, so SetState must put
    // in seed 0's state instead.
    stream.SetState(RandomState{});
    EXPECT_EQ(stream.State(), RandomStream(0).State());
    EXPECT_NE(stream.NextUInt(), 0u);
}

TEST(RandomStreamTest, IntegerRangeIncludesMinExcludesMax) {
    RandomStream stream(1);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = stream.Range(3, 8);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 8);
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{3, 4, 5, 6, 7}));
    // An empty range returns its minimum.
    EXPECT_EQ(stream.Range(4, 4), 4);
    EXPECT_EQ(stream.Range(-9, -8), -9);
}

TEST(RandomStreamTest, IntegerRangeWithReversedBoundsKeepsTheFirstIncluded) {
    RandomStream stream(2);
    std::set<int> seen;
    // Going from 5 down to 2 with 2 excluded leaves 5, 4 and 3.
    for (int i = 0; i < 2000; ++i)
        seen.insert(stream.Range(5, 2));
    EXPECT_EQ(seen, (std::set<int>{3, 4, 5}));
}

TEST(RandomStreamTest, IntegerRangeSpanningTheWholeIntRange) {
    RandomStream stream(3);
    bool negative = false, positive = false;
    for (int i = 0; i < 200; ++i) {
        // The width INT_MAX - INT_MIN is 4294967295, which does not fit an int, so the arithmetic
        // has to be unsigned or wider.
        int v = stream.Range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
        negative |= v < 0;
        positive |= v > 0;
    }
    EXPECT_TRUE(negative && positive);
}

TEST(RandomStreamTest, FloatRangeIncludesBothEndsAndSwapsReversedBounds) {
    RandomStream stream;
    stream.SetState(StateGiving(0x7FFFFFu)); // the largest 23-bit draw
    EXPECT_EQ(stream.Value(), 1.0f);
    // A draw moves the state on, so it is set again before the next one.
    stream.SetState(StateGiving(0x7FFFFFu));
    EXPECT_EQ(stream.Range(2.0f, 5.0f), 5.0f);
    stream.SetState(StateGiving(0x7FFFFFu));
    // Unlike the integer form, reversed float bounds are put in order: the largest draw gives 5
    // either way round.
    EXPECT_EQ(stream.Range(5.0f, 2.0f), 5.0f);
    stream.SetState(StateGiving(0u));
    EXPECT_EQ(stream.Value(), 0.0f);
    stream.SetState(StateGiving(0u));
    EXPECT_EQ(stream.Range(-1.5f, 7.0f), -1.5f);
    stream.SetState(StateGiving(0u));
    EXPECT_EQ(stream.Range(7.0f, -1.5f), -1.5f);

    RandomStream spread(4);
    double sum = 0;
    for (int i = 0; i < 10000; ++i) {
        float v = spread.Range(-1.0f, 3.0f);
        ASSERT_GE(v, -1.0f);
        ASSERT_LE(v, 3.0f);
        sum += v;
    }
    // The mean of -1 to 3 is 1; its standard error over 10000 draws is about 0.012, well within
    // the 0.05.
    EXPECT_NEAR(sum / 10000.0, 1.0, 0.05);
}

TEST(RandomStreamTest, PointsInAndOnTheUnitShapes) {
    RandomStream stream(11);
    int inner = 0;
    std::set<int> octants;
    for (int i = 0; i < 2000; ++i) {
        glm::vec2 c = stream.InsideUnitCircle();
        ASSERT_LE(c.x * c.x + c.y * c.y, 1.0f);
        glm::vec3 s = stream.InsideUnitSphere();
        ASSERT_LE(s.x * s.x + s.y * s.y + s.z * s.z, 1.0f);
        if (s.x * s.x + s.y * s.y + s.z * s.z < 0.25f) ++inner; // inside radius ½: 1/8 of the volume
        glm::vec3 o = stream.OnUnitSphere();
        ASSERT_NEAR(std::sqrt(o.x * o.x + o.y * o.y + o.z * o.z), 1.0f, 1e-6f);
        octants.insert((o.x > 0) + 2 * (o.y > 0) + 4 * (o.z > 0));
    }
    // Even filling of the volume puts about 250 of 2000 points inside; a radius drawn uniformly
    // would put half of them there.
    EXPECT_NEAR(inner / 2000.0, 0.125, 0.03);
    EXPECT_EQ(octants.size(), 8u);
}

TEST(RandomTest, SharedSourceIsASeededStream) {
    Random::InitState(42);
    RandomStream reference(42);
    EXPECT_EQ(Random::Range(0, 1000), reference.Range(0, 1000));
    EXPECT_EQ(Random::Value(), reference.Value());
    EXPECT_EQ(Random::State(), reference.State());
    EXPECT_EQ(Random::Stream().State(), reference.State());

    RandomState saved = Random::State();
    float a = Random::Range(0.0f, 10.0f);
    Random::SetState(saved);
    EXPECT_EQ(Random::Range(0.0f, 10.0f), a);
}

} // namespace
} // namespace engine
