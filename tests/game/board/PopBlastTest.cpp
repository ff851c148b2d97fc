// Pop and blast: when a holder blasts, which ring flies to the bar, how the bar advances, the
// sweep's order, and the removal of emptied and hammered holders.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "MatchFixture.h"

namespace boardtest {
namespace {

using V = std::vector<MatchColor>;
using CV::Velk::Haptic::HapticType;

V Times(int n, MatchColor c) { return V(static_cast<size_t>(n), c); }
V Concat(V a, const V& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct ThresholdCase {
    const char* name;
    V rings;
    V left; // what stays on the holder
    int blasted;
};

class PopThresholdTest : public MatchFixture, public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(PopThresholdTest, AColourBlastsOnceTheHolderHoldsTheThresholdOfIt) {
    const ThresholdCase& c = GetParam();
    MakeBoard(3, 1);
    RingHolder& h = PlaceHolder(0, 0, c.rings);
    engine::Task<> sweep = grid->CheckEveryTile(false);
    ASSERT_TRUE(eng.RunUntil([&] { return sweep.IsCompleted(); }, 300)) << c.name;
    EXPECT_EQ(ColorsOf(h), c.left) << c.name;
    EXPECT_FLOAT_EQ(bar->CurrentMergeAmount(), static_cast<float>(c.blasted)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PopThresholdTest,
    ::testing::Values(ThresholdCase{"five stay", Times(5, R), Times(5, R), 0},
                      ThresholdCase{"six go", Concat(Times(6, R), {B}), {B}, 6},
                      ThresholdCase{"seven go", Concat({G}, Times(7, R)), {G}, 7},
                      ThresholdCase{"separated rings go too", Concat(Concat({R, R, B}, Times(3, R)), {G, R}), {B, G}, 6}),
    [](const ::testing::TestParamInfo<ThresholdCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(MatchFixture, AHolderThatCanStillExchangeDoesNotBlastUnlessTheMergeIsOver) {
    MakeBoard(3, 1);
    RingHolder& h = PlaceHolder(0, 0, Times(6, R));
    PlaceHolder(1, 0, {R});
    engine::Task<> sweep = grid->CheckEveryTile(false);
    ASSERT_TRUE(eng.RunUntil([&] { return sweep.IsCompleted(); }, 300));
    EXPECT_EQ(h.Rings.size(), 6u);
    EXPECT_TRUE(blasts.empty());

    engine::Task<> pop = grid->TryPop(engine::Handle<RingHolder>(&h), 6, true);
    ASSERT_TRUE(eng.RunUntil([&] { return pop.IsCompleted(); }, 300));
    EXPECT_TRUE(h.Rings.empty());
}

struct FlyCase {
    const char* name;
    V rings;
    int flyingIndex; // stack index of the ring that flies to the bar
};

class PopFlyingRingTest : public MatchFixture, public ::testing::WithParamInterface<FlyCase> {};

TEST_P(PopFlyingRingTest, TheHoldersFirstRingFliesWhenTheBlastStartsWithItElseTheLastBlastedRing) {
    const FlyCase& c = GetParam();
    MakeBoard(1, 1);
    RingHolder& h = PlaceHolder(0, 0, c.rings);
    RingHolder::RingList reds;
    for (const auto& r : h.Rings)
        if (r->Color == R) reds.push_back(r);
    const engine::Handle<Ring> expected = h.Rings[static_cast<size_t>(c.flyingIndex)];
    auto data = grid->Pop(reds, h);
    EXPECT_EQ(data.RingCount, static_cast<int>(reds.size())) << c.name;
    EXPECT_EQ(data.Tasks.size(), reds.size()) << c.name;
    EXPECT_EQ(data.UIRing.get(), expected.get()) << c.name;
    eng.RunFrames(40);
    // the others went back to their pool; the flying one stays out for its flight
    EXPECT_TRUE(expected->gameObject().activeInHierarchy()) << c.name;
    for (const auto& r : reds)
        if (r.get() != expected.get()) EXPECT_FALSE(r->gameObject().activeInHierarchy()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, PopFlyingRingTest,
                         ::testing::Values(FlyCase{"starts with the first ring", Concat({R, B}, Times(5, R)), 0},
                                           FlyCase{"first ring is another colour", Concat({B}, Times(6, R)), 6},
                                           FlyCase{"reds split around blue", {B, R, R, R, B, R, R, R, G}, 7}),
                         [](const ::testing::TestParamInfo<FlyCase>& info) {
                             return "Case" + std::to_string(info.index);
                         });

TEST_F(MatchFixture, SixRedAndSixBlueBlastTogetherAndTheBarAdvancesTwiceAHundredMillisecondsApart) {
    MakeBoard(1, 1);
    RingHolder& h = PlaceHolder(0, 0, Concat(Times(6, R), Times(6, B)));
    eng.RunFrames(120); // the rings have settled on the curve
    std::vector<glm::vec3> ringPlaces;
    for (const auto& r : h.Rings)
        ringPlaces.push_back(r->transform().position());
    engine::Task<> sweep = grid->CheckEveryTile(false);
    // both colours start blasting in the same call
    ASSERT_EQ(blasts.size(), 2u);
    EXPECT_EQ(blasts[0].color, R);
    EXPECT_EQ(blasts[1].color, B);
    // each burst shows the effect "Blast " + its colour's name where a ring stood
    std::map<std::string, int> bursts;
    auto watch = [&] {
        for (const char* tag : {"Blast Red", "Blast Green", "Blast Blue"})
            for (const auto& ps : particles->PoolDictionary[tag]) {
                if (!ps || !ps->gameObject().activeInHierarchy()) continue;
                const glm::vec3 at = ps->transform().position();
                const bool onARing = std::any_of(ringPlaces.begin(), ringPlaces.end(),
                                                 [&](const glm::vec3& p) { return glm::distance(p, at) < 0.02f; });
                bursts[tag] += onARing ? 1 : 1000;
            }
        return sweep.IsCompleted();
    };
    ASSERT_TRUE(eng.RunUntil(watch, 300));
    EXPECT_GT(bursts["Blast Red"], 0);
    EXPECT_LT(bursts["Blast Red"], 1000);
    EXPECT_GT(bursts["Blast Blue"], 0);
    EXPECT_LT(bursts["Blast Blue"], 1000);
    EXPECT_EQ(bursts["Blast Green"], 0);
    ASSERT_EQ(progress.size(), 2u);
    EXPECT_FLOAT_EQ(progress[0].total, 6.f);
    EXPECT_FLOAT_EQ(progress[1].total, 12.f);
    EXPECT_GE(progress[1].time - progress[0].time, 0.1 - 1e-6);
    EXPECT_EQ(HolderAt(0, 0), nullptr);
    EXPECT_EQ(SoundCount("blast_burst"), 2);
    EXPECT_GE(HapticCount(HapticType::SoftImpact), 1);
}

TEST_F(MatchFixture, TheSweepGoesColumnByColumnAndFinishesOneHolderBeforeTheNext) {
    MakeBoard(2, 2);
    PlaceHolder(1, 0, Times(6, R));
    PlaceHolder(0, 1, Times(6, B));
    engine::Task<> sweep = grid->CheckEveryTile(false);
    ASSERT_TRUE(eng.RunUntil([&] { return sweep.IsCompleted(); }, 300));
    EXPECT_EQ(log, (std::vector<std::string>{"B01", "P6", "X01", "B10", "P12", "X10"}));
}

TEST_F(MatchFixture, AnEmptiedHolderIsRemovedByTheSweepAndItsCellFreed) {
    MakeBoard(2, 1);
    RingHolder& h = PlaceHolder(0, 0, {R, G});
    const engine::Handle<engine::GameObject> object(&h.gameObject());
    h.RemoveAllRings();
    engine::Task<> sweep = grid->CheckEveryTile(false);
    eng.Frame();
    EXPECT_TRUE(sweep.IsCompleted());
    EXPECT_TRUE(grid->GetFTile(0, 0)->IsEmpty());
    EXPECT_FALSE(object.get());
    EXPECT_EQ(removed, (std::vector<glm::ivec2>{{0, 0}}));
}

TEST_F(MatchFixture, AHammeredHolderBlastsAllItsRingsTowardTheGoal) {
    MakeBoard(2, 1);
    RingHolder& h = PlaceHolder(0, 0, {R, G, B, R});
    const engine::Handle<engine::GameObject> object(&h.gameObject());
    h.MarkToGetDestroyed();
    engine::Task<> sweep = grid->CheckEveryTile(false);
    EXPECT_TRUE(grid->GetFTile(0, 0)->IsEmpty()); // freed at once
    ASSERT_TRUE(eng.RunUntil([&] { return !object.get(); }, 300));
    EXPECT_FLOAT_EQ(bar->CurrentMergeAmount(), 4.f);
    ASSERT_EQ(progress.size(), 1u); // counted once
    EXPECT_GE(HapticCount(HapticType::HeavyImpact), 1);
}

TEST_F(MatchFixture, AHammeredHolderWithABlastableColourCountsEachRingOnce) {
    // Its destruction blasts all its rings; the sweep gives it no pop check of its own, which would
    // blast the six Reds a second time and count them twice.
    MakeBoard(2, 1);
    RingHolder& h = PlaceHolder(0, 0, Concat(Times(6, R), {B}));
    const engine::Handle<engine::GameObject> object(&h.gameObject());
    h.MarkToGetDestroyed();
    engine::Task<> sweep = grid->CheckEveryTile(false);
    ASSERT_TRUE(eng.RunUntil([&] { return !object.get() && sweep.IsCompleted(); }, 300));
    eng.RunFrames(60); // the flight to the bar ends
    EXPECT_FLOAT_EQ(bar->CurrentMergeAmount(), 7.f);
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(SoundCount("blast_burst"), 0); // a hammered holder bursts without the blast sound
}

TEST_F(MatchFixture, TwoHammeredHoldersOfOneSweepEachReportTheirOwnRings) {
    // Both destructions run at once; each reports from its own copy of the pop record, so the first
    // does not report the rings of the second.
    MakeBoard(2, 1);
    RingHolder& first = PlaceHolder(0, 0, {R, G, B, R});
    RingHolder& second = PlaceHolder(1, 0, {G, G, B});
    const engine::Handle<engine::GameObject> a(&first.gameObject()), b(&second.gameObject());
    const engine::Handle<Ring> firstFlying = first.Rings.back(), secondFlying = second.Rings.back();
    first.MarkToGetDestroyed();
    second.MarkToGetDestroyed();
    engine::Task<> sweep = grid->CheckEveryTile(false);
    ASSERT_TRUE(eng.RunUntil([&] { return !a.get() && !b.get() && sweep.IsCompleted(); }, 300));
    eng.RunFrames(60); // both flights end
    ASSERT_EQ(progress.size(), 2u);
    EXPECT_FLOAT_EQ(progress[0].total, 4.f);
    EXPECT_FLOAT_EQ(progress[1].total, 7.f);
    // each holder's own last ring flew into the bar and went back to its pool
    EXPECT_FALSE(firstFlying->gameObject().activeInHierarchy());
    EXPECT_FALSE(secondFlying->gameObject().activeInHierarchy());
    EXPECT_EQ(removed, (std::vector<glm::ivec2>{{0, 0}, {1, 0}}));
}

TEST_F(MatchFixture, AHolderHeldBackByAHammeredNeighbourBlastsOnceTheNeighbourIsGone) {
    // (0, 0) holds six Reds and is looked at first; its neighbour (0, 1) shows Red and is marked by
    // the hammer, so it still matches when (0, 0) is looked at and goes right after. Nothing is left
    // to exchange with, so the same sweep looks at (0, 0) again.
    MakeBoard(1, 2);
    RingHolder& full = PlaceHolder(0, 0, Times(6, R));
    RingHolder& hammered = PlaceHolder(0, 1, {R, G});
    const engine::Handle<engine::GameObject> fullObject(&full.gameObject()), hammeredObject(&hammered.gameObject());
    hammered.MarkToGetDestroyed();
    engine::Task<> sweep = grid->CheckEveryTile(false);
    ASSERT_TRUE(eng.RunUntil([&] { return sweep.IsCompleted() && !hammeredObject.get(); }, 300));
    eng.RunFrames(60);
    EXPECT_FALSE(fullObject.get());
    EXPECT_TRUE(grid->GetFTile(0, 0)->IsEmpty());
    ASSERT_EQ(blasts.size(), 3u); // the hammered holder's Red and Green, then the six Reds
    EXPECT_EQ(blasts[2].cell, glm::ivec2(0, 0));
    EXPECT_EQ(blasts[2].rings, 6);
    EXPECT_FLOAT_EQ(bar->CurrentMergeAmount(), 8.f);
}

TEST_F(MatchFixture, AHolderStillHeldBackByAnotherNeighbourWaitsAfterTheHammeredOneIsGone) {
    // Only the removed neighbour's hold ends: (1, 0) still shows Red beside the six Reds.
    MakeBoard(2, 2);
    RingHolder& full = PlaceHolder(0, 0, Times(6, R));
    RingHolder& hammered = PlaceHolder(0, 1, {R, G});
    PlaceHolder(1, 0, {B, R});
    const engine::Handle<engine::GameObject> hammeredObject(&hammered.gameObject());
    hammered.MarkToGetDestroyed();
    engine::Task<> sweep = grid->CheckEveryTile(false);
    ASSERT_TRUE(eng.RunUntil([&] { return sweep.IsCompleted() && !hammeredObject.get(); }, 300));
    EXPECT_EQ(ColorsOf(full), Times(6, R));
}

TEST_F(MatchFixture, AHammeredHolderDuringAChainLeavesNoBlastDueWhenTheBoardSettles) {
    // The chain gives the Green start of (1, 1) to (0, 1), so (1, 1) shows Red beside the six Reds
    // of (1, 0); the hammer marks (1, 1) while the chain plays. The sweep looks at (1, 0) first
    // (still held back), then destroys (1, 1). When the board settles the six Reds have blasted: no
    // later scan would have swept them, and a full board would fail with a blast due.
    MakeBoard(2, 2);
    RingHolder& full = PlaceHolder(1, 0, Times(6, R));
    RingHolder& hammered = PlaceHolder(1, 1, {G, R, G});
    PlaceHolder(0, 1, {B, G});
    const engine::Handle<engine::GameObject> fullObject(&full.gameObject());
    matches->Check(false);
    ASSERT_TRUE(matches->IsMerging());
    hammered.MarkToGetDestroyed();
    ASSERT_TRUE(Settle());
    eng.RunFrames(60);
    ASSERT_FALSE(transfers.empty());
    EXPECT_EQ(transfers[0].from, glm::ivec2(1, 1));
    EXPECT_FALSE(fullObject.get());
    EXPECT_EQ(ColorsAt(0, 1), (V{B, G, G}));
    EXPECT_FLOAT_EQ(bar->CurrentMergeAmount(), 8.f); // the hammered holder's Red and Green, then the six Reds
}

TEST_F(MatchFixture, DestroyingAHolderWithoutRingsGivesTheBarNothing) {
    MakeBoard(2, 1);
    RingHolder& h = PlaceHolder(0, 0, {R});
    h.RemoveAllRings();
    const engine::Handle<engine::GameObject> object(&h.gameObject());
    engine::Task<> gone = grid->DestroyRingHolder(engine::Handle<RingHolder>(&h));
    ASSERT_TRUE(eng.RunUntil([&] { return gone.IsCompleted(); }, 120));
    eng.Frame();
    EXPECT_FALSE(object.get());
    EXPECT_TRUE(progress.empty());
}

TEST_F(MatchFixture, TryDestroyRingHolderRemovesAtOnceWithoutBlasting) {
    MakeBoard(2, 1);
    RingHolder& h = PlaceHolder(1, 0, {R, R});
    const engine::Handle<engine::GameObject> object(&h.gameObject());
    grid->TryDestroyRingHolder(&h, true);
    EXPECT_TRUE(grid->GetFTile(1, 0)->IsEmpty());
    eng.Frame();
    EXPECT_FALSE(object.get());
    EXPECT_TRUE(blasts.empty());
    EXPECT_FLOAT_EQ(bar->CurrentMergeAmount(), 0.f);
    grid->TryDestroyRingHolder(nullptr, false); // nothing for none
}

} // namespace
} // namespace boardtest
