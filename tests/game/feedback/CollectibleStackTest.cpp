/*
 * Tests a trail of objects that follows a leader: how it grows one object at a time, is cut,
 * renumbered and animated. Make builds a template, a leader and a handler, and counts the
 * handler's list updates. A test then asks the handler for a change and runs frames until the
 * waits, the following or the tweens have had time to show. The frame counts rest on the fixture's
 * step of 1/32 s.
 */
#include "game/feedback/CollectibleStackHandler.h"

#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "engine/schedule/Time.h"
#include "engine/tween/TweenManager.h"
#include "game/feedback/FeedbackTestSupport.h"

namespace {
using engine::GameObject;
using feedbacktest::FeedbackTest;

class CollectibleStackTest : public FeedbackTest {
protected:
    CollectibleStackHandler& Make(CollectWay way = CollectWay::back) {
        auto& tmpl = engine::Templates::Create("Coin");
        // The model is a child of the template, so that scaling it in an animation leaves the
        // root, which follows the leader, untouched.
        auto& model = GameObject::Create("Model", &tmpl.transform());
        tmpl.AddComponent<StackObject>().modelHolder = &model.transform();
        leader = &GameObject::Create("Player");
        auto& go = GameObject::Create("Stack");
        // Inactive until direction, leader and template are set, since the handler takes its way
        // vector from collectWay when it comes alive.
        go.SetActive(false);
        auto& h = go.AddComponent<CollectibleStackHandler>();
        h.collectWay = way;
        h.initTransform = &leader->transform();
        h.stackObject = &tmpl;
        go.SetActive(true);
        h.OnStackListUpdated.Add([this] { ++updates; }, this);
        return h;
    }
    std::vector<int> Indexes(const CollectibleStackHandler& h) {
        std::vector<int> out;
        for (auto& s : h.stackList)
            out.push_back(s->stackIndex());
        return out;
    }
    GameObject* leader = nullptr;
    int updates = 0;
};

TEST_F(CollectibleStackTest, TheGrowthDirectionGivesTheWayVector) {
    const std::pair<CollectWay, glm::vec3> cases[] = {{CollectWay::up, {0, 1, 0}},
                                                      {CollectWay::back, {0, 0, -1}},
                                                      {CollectWay::forward, {0, 0, 1}},
                                                      {CollectWay::left, {-1, 0, 0}},
                                                      {CollectWay::right, {1, 0, 0}}};
    for (auto [way, v] : cases)
        EXPECT_EQ(Make(way).wayVector, v) << static_cast<int>(way);
}

TEST_F(CollectibleStackTest, AddingMakesOneObjectEveryEightyMillisecondsAndTheTrailFollows) {
    auto& h = Make(CollectWay::back);
    leader->transform().SetPosition({2, 0, 5});
    h.AddCollectableAsync(3);
    EXPECT_EQ(h.stackList.size(), 1u) << "the first at once";
    EXPECT_EQ(h.stackList[0]->transform().position(), glm::vec3(2, 0, 5)) << "made at the leader";
    // A wait of 80 ms is 2.56 frames, so it ends in the third frame after each object is made.
    engine.RunFrames(2); // 62.5 ms
    EXPECT_EQ(h.stackList.size(), 1u);
    engine.RunFrames(1); // 93.75 ms
    EXPECT_EQ(h.stackList.size(), 2u);
    engine.RunFrames(3);
    EXPECT_EQ(h.stackList.size(), 3u);
    EXPECT_EQ(Indexes(h), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(updates, 3);
    EXPECT_TRUE(h.isAdding()) << "each object is followed by its wait";
    // The last object has its wait as well, so three objects keep the handler adding for 9 frames.
    engine.RunFrames(3);
    EXPECT_FALSE(h.isAdding());

    // the trail settles behind the leader, `distance` apart along -Z
    leader->transform().SetPosition({0, 0, 0});
    // 6.25 s, enough for the followers to close in. Object i rests at -1.2 * i, so the first sits
    // on the leader and the third at -2.4.
    engine.RunFrames(200);
    for (int i = 0; i < 3; ++i) {
        glm::vec3 p = h.stackList[static_cast<size_t>(i)]->transform().position();
        EXPECT_NEAR(p.x, 0.f, 1e-3f);
        EXPECT_NEAR(p.z, -1.2f * static_cast<float>(i), 1e-3f) << i;
    }
    EXPECT_NEAR(h.LastCollectablePos().z, -2.4f, 1e-3f);
}

TEST_F(CollectibleStackTest, CutsRemoveTheLastOrLeaveTheCutPartBehind) {
    auto& h = Make();
    h.AddCollectableAsync(4);
    engine.RunFrames(20);
    ASSERT_EQ(h.stackList.size(), 4u);
    // Handles turn empty when their object is destroyed, which tells a removed object from one
    // that was only let go.
    engine::Handle<StackObject> last = h.stackList[3], third = h.stackList[2], second = h.stackList[1];

    h.RemoveAtFromGivenIndexOfList(9);
    EXPECT_EQ(h.stackList.size(), 4u) << "past the end: nothing";
    h.RemoveAtFromGivenIndexOfList(3);
    engine.Frame();
    EXPECT_EQ(h.stackList.size(), 3u);
    EXPECT_FALSE(last) << "the last one is destroyed";

    glm::vec3 left = third->transform().position();
    // Cutting at 1 takes objects 1 and 2 off the list but destroys neither; only a cut at the last
    // index destroys.
    h.RemoveAtFromGivenIndexOfList(1);
    EXPECT_EQ(h.stackList.size(), 1u);
    ASSERT_TRUE(second);
    ASSERT_TRUE(third) << "a cut in the middle leaves its objects";
    leader->transform().SetPosition({0, 0, 30});
    engine.RunFrames(50);
    EXPECT_EQ(third->transform().position(), left) << "no longer following";
    EXPECT_NEAR(h.stackList[0]->transform().position().z, 30.f, 1e-2f);
}

TEST_F(CollectibleStackTest, TheMexicanWaveStartsAtTheLastObject) {
    auto& h = Make();
    h.AddCollectableAsync(3);
    engine.RunFrames(10);
    for (auto& s : h.stackList)
        EXPECT_NE(&s->Model(), &h.stackObject->transform().GetChild(0)->gameObject().transform()) << "its own model";
    // Object i starts (2 - i)/15 s after the call: the last at 0, the middle at 0.067 s and the
    // first at 0.133 s. In frames of 1/32 s the middle one starts in the third and the first in
    // the fifth.
    h.DoMexicanWave();
    auto scale = [&](int i) { return h.stackList[static_cast<size_t>(i)]->Model().localScale().x; };
    engine.Frame(); // 1/32 s: only the last has begun
    EXPECT_GT(scale(2), 1.f);
    EXPECT_FLOAT_EQ(scale(1), 1.f);
    EXPECT_FLOAT_EQ(scale(0), 1.f);
    engine.RunFrames(2); // 3/32 s > 1/15 s: the middle one too
    EXPECT_GT(scale(1), 1.f);
    EXPECT_FLOAT_EQ(scale(0), 1.f);
    engine.RunFrames(2); // 5/32 s > 2/15 s
    EXPECT_GT(scale(0), 1.f);
    engine.RunFrames(20);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(scale(i), 1.f) << "back to size";
}

TEST_F(CollectibleStackTest, RemovingAnObjectStopsItsTweensAndRenumbers) {
    auto& h = Make();
    h.AddCollectableAsync(3);
    engine.RunFrames(10);
    h.stackList[1]->CollectAnimation(0.f);
    engine.Frame();
    EXPECT_EQ(engine::Tweens::TotalPlaying(), 1);
    int before = updates;
    // Unlike the cut above, this takes out a single object and keeps those after it. Its tween is
    // gone before another frame runs, so no animation is left acting on a removed object, and the
    // old index 2 becomes 1.
    h.RemoveAtGivenIndexOfList(1);
    EXPECT_EQ(engine::Tweens::TotalPlaying(), 0);
    EXPECT_EQ(Indexes(h), (std::vector<int>{0, 1}));
    EXPECT_EQ(updates, before + 1);
}

} // namespace
