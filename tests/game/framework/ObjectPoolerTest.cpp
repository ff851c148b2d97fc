/*
 * Covers two kinds of pool that share the record of tag, template and starting count. ObjectPooler
 * rotates: a spawned object stays in the queue, so it is handed out again once its turn comes. The
 * ring and interface poolers lend: Spawn takes the object out of the queue, copying the template
 * when the queue is dry, and EnqueueFromPool brings it back, switched off and under the pooler.
 * The tests watch queue counts, parents, world poses and log lines to tell the two apart.
 */
#include "game/framework/ObjectPooler.h"

#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/base/Math.h"
#include "engine/tween/Tween.h"
#include "game/framework/FrameworkTestSupport.h"
#include "game/framework/RingPooler.h"
#include "game/framework/UIPooler.h"

namespace {

using engine::GameObject;
using frameworktest::LogCapture;

/// Stands in for the board's ring; counts how often it is copied.
struct TestRing : engine::Component {
    TestRing() = default;
    TestRing(const TestRing& other) : engine::Component(other) { ++copies; }
    // Shared by all tests in the process and not reset, so a test has to compare it with a value
    // it read earlier.
    static inline int copies = 0;
};
using TestRingPooler = RingPoolerOf<TestRing>;

// Compares within a small distance, since positions and axes that went through rotations and
// parent changes need not match bit for bit.
bool Near(const glm::vec3& a, const glm::vec3& b) { return glm::length(a - b) < 1e-4f; }

class ObjectPoolerTest : public frameworktest::EngineFixture {
protected:
    // The member initializers further down run before this body, so both templates already exist
    // here.
    ObjectPoolerTest() {
        coin.AddComponent<TestRing>(); // something to copy along
        // Off the origin on purpose: a ring spawned under a holder must end at local zero, which a
        // copy that kept the template's position would fail.
        ringTemplate.transform().SetLocalPosition({5, 5, 5});
    }
    GameObject& coin = engine::Templates::Create("Coin");
    GameObject& ringObject = engine::Templates::Create("Red Ring");
    // Has to stay below ringObject, because members are initialized in the order they are
    // declared.
    TestRing& ringTemplate = ringObject.AddComponent<TestRing>();
};

TEST_F(ObjectPoolerTest, ARotatingPoolOfThreeHandsOutTheFirstObjectAgainOnTheFourthSpawn) {
    auto& pooler =
        GameObject::Create("Pools").AddComponent<ObjectPooler>(std::vector<ObjectPooler::Pool>{{"Coin", &coin, 3}});
    ASSERT_EQ(pooler.CountInPool("Coin"), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(pooler.transform().GetChild(i)->gameObject().activeSelf());

    std::vector<GameObject*> spawned;
    // Four spawns against three objects: i = 0, 1, 2 use each object once, and i = 3 gets the
    // first again and moves it to x = 3.
    for (int i = 0; i < 4; ++i)
        spawned.push_back(pooler.Spawn("Coin", glm::vec3(float(i), 0, 0)));
    EXPECT_NE(spawned[0], spawned[1]);
    EXPECT_NE(spawned[1], spawned[2]);
    EXPECT_EQ(spawned[3], spawned[0]);
    EXPECT_TRUE(spawned[3]->activeSelf());
    EXPECT_TRUE(Near(spawned[3]->transform().position(), {3, 0, 0})); // moved to its new place
    EXPECT_EQ(pooler.CountInPool("Coin"), 3);                         // every object stays in the queue
    EXPECT_EQ(pooler.transform().childCount(), 3);
    EXPECT_EQ(ObjectPooler::Instance().get(), &pooler);
}

TEST_F(ObjectPoolerTest, AGrowingPoolMakesACopyWhenDryAndKeepsItOnceGivenBack) {
    // With a starting count of 0 the queue is dry from the outset, so the first Spawn has to copy
    // the template.
    auto& pooler = GameObject::Create("Rings").AddComponent<TestRingPooler>(
        std::vector<TestRingPooler::Pool>{{"Red", &ringTemplate, 0}});
    EXPECT_EQ(pooler.CountInPool("Red"), 0);

    TestRing* first = pooler.Spawn("Red", glm::vec3(1, 0, 0));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->gameObject().activeSelf()); // the template's active state
    EXPECT_EQ(first->transform().parent(), &pooler.transform());
    EXPECT_EQ(pooler.CountInPool("Red"), 0); // out until it is given back

    // Taken out from under the pooler, so that the parent check below proves EnqueueFromPool puts
    // it back. The world position is kept here too, which leaves x = 1 to compare with.
    first->transform().SetParent(nullptr, true);
    pooler.EnqueueFromPool("Red", first);
    EXPECT_EQ(pooler.CountInPool("Red"), 1);
    EXPECT_FALSE(first->gameObject().activeSelf());
    EXPECT_EQ(first->transform().parent(), &pooler.transform());
    EXPECT_TRUE(Near(first->transform().position(), {1, 0, 0})); // world pose kept

    TestRing* again = pooler.Spawn("Red", glm::vec3(0, 0, 0));
    EXPECT_EQ(again, first);
    EXPECT_TRUE(again->gameObject().activeSelf());
    // The first ring is still out, so the queue is dry and a second copy is made.
    TestRing* second = pooler.Spawn("Red", glm::vec3(0, 0, 0));
    EXPECT_NE(second, first);
    pooler.EnqueueFromPool("Red", again);
    pooler.EnqueueFromPool("Red", second);
    EXPECT_EQ(pooler.CountInPool("Red"), 2);
    // First in, first out: the one that rested longest comes next.
    EXPECT_EQ(pooler.Spawn("Red", glm::vec3(0.f)), again);
}

TEST_F(ObjectPoolerTest, AfterWarmUpTakingAndGivingBackMakesNoObjects) {
    auto& pooler = GameObject::Create("Rings").AddComponent<TestRingPooler>(
        std::vector<TestRingPooler::Pool>{{"Red", &ringTemplate, 4}});
    auto& holder = GameObject::Create("Holder");
    // Read after the pooler is built, because filling the pool makes copies of its own.
    const int copies = TestRing::copies;
    // Each round takes all 4 rings and returns all 4, so the 200 spawns never find the queue dry.
    // One ring lost per round would force a copy and change the counter.
    for (int round = 0; round < 50; ++round) {
        std::vector<TestRing*> out;
        for (int i = 0; i < 4; ++i)
            out.push_back(pooler.Spawn("Red", &holder.transform()));
        for (TestRing* r : out)
            pooler.EnqueueFromPool("Red", r);
    }
    EXPECT_EQ(TestRing::copies, copies);
    EXPECT_EQ(pooler.transform().childCount(), 4);
    EXPECT_EQ(holder.transform().childCount(), 0);
}

TEST_F(ObjectPoolerTest, UnknownTagsGiveNothing) {
    LogCapture log;
    auto& objects =
        GameObject::Create("Pools").AddComponent<ObjectPooler>(std::vector<ObjectPooler::Pool>{{"Coin", &coin, 1}});
    auto& rings = GameObject::Create("Rings").AddComponent<TestRingPooler>(
        std::vector<TestRingPooler::Pool>{{"Red", &ringTemplate, 1}});
    EXPECT_EQ(objects.Spawn("Gem", glm::vec3(0.f)), nullptr);
    EXPECT_EQ(rings.Spawn("Blue", &objects.transform()), nullptr);
    EXPECT_TRUE(log.lines.empty()); // no pool, no message, for these two

    // A pool made only at run time has no record to copy from once it runs dry.
    rings.AddToPool("Spare", &ringTemplate, 1);
    TestRing* spare = rings.Spawn("Spare", glm::vec3(0.f));
    ASSERT_NE(spare, nullptr);
    // The only spare ring is out. A dry pool looks up its record for a template, finds none for
    // this tag, and so warns and returns null.
    EXPECT_EQ(rings.Spawn("Spare", glm::vec3(0.f)), nullptr);
    EXPECT_EQ(log.Of(engine::LogKind::Warning), (std::vector<std::string>{"Pool with tag Spare not found."}));
    EXPECT_EQ(rings.GetTemplateByTag("Red"), &ringTemplate);

    // Giving back under a tag without a pool leaves the object where it is.
    rings.EnqueueFromPool("Nope", spare);
    EXPECT_TRUE(spare->gameObject().activeSelf());
    EXPECT_EQ(log.Of(engine::LogKind::Error).size(), 1u);
}

TEST_F(ObjectPoolerTest, ARepeatedTagKeepsTheFirstPoolWithAWarning) {
    LogCapture log;
    auto& pooler = GameObject::Create("Pools").AddComponent<ObjectPooler>(
        std::vector<ObjectPooler::Pool>{{"Coin", &coin, 2}, {"Coin", &coin, 5}});
    EXPECT_EQ(pooler.CountInPool("Coin"), 2);
    // The text opens with "Pools", the name this test gives the pooler's object.
    EXPECT_EQ(log.Of(engine::LogKind::Warning),
              (std::vector<std::string>{"Pools: \"Coin\" Tag has already exists! Skipped."}));
    // AddToPool obeys the same rule as the records: the pool keeps its 2 objects, none of the 9
    // are added, and a second warning is logged.
    pooler.AddToPool("Coin", &coin, 9);
    EXPECT_EQ(pooler.CountInPool("Coin"), 2);
    EXPECT_EQ(log.Of(engine::LogKind::Warning).size(), 2u);
}

TEST_F(ObjectPoolerTest, TheFiveSpawnPlacements) {
    // A parent off the origin, turned a quarter about +Y: its forward axis is +X.
    auto& parent = GameObject::Create("Parent");
    parent.transform().SetPosition({1, 2, 3});
    parent.transform().SetRotation(engine::Mathf::Euler(0, 90, 0));
    // Differs from the parent's position (1, 2, 3), so each case shows which of the two was used.
    const glm::vec3 where(4, 0, -2);
    const glm::quat tilted = engine::Mathf::Euler(30, 0, 0);

    // The expected position and forward axis are in world space, also for objects placed under the
    // parent.
    struct Case {
        const char* name;
        std::function<GameObject*(ObjectPooler&)> spawn;
        bool underParent;
        glm::vec3 position;
        glm::vec3 forward;
    };
    // Computed from the same rotation the spawn receives, so the expectation follows if the tilt
    // is changed.
    const glm::vec3 tiltedForward = tilted * glm::vec3(0, 0, 1);
    // Without a rotation argument the object takes the parent's rotation, or none if no parent is
    // given. A position argument is a world position even with a parent: "position, parent"
    // expects (4, 0, -2) and not an offset from (1, 2, 3).
    const Case cases[] = {
        {"position", [&](ObjectPooler& p) { return p.Spawn("Coin", where); }, false, where, {0, 0, 1}},
        {"position, rotation", [&](ObjectPooler& p) { return p.Spawn("Coin", where, tilted); }, false, where,
         tiltedForward},
        {"parent", [&](ObjectPooler& p) { return p.Spawn("Coin", &parent.transform()); }, true, {1, 2, 3}, {1, 0, 0}},
        {"position, parent",
         [&](ObjectPooler& p) { return p.Spawn("Coin", where, &parent.transform()); },
         true,
         where,
         {1, 0, 0}},
        {"position, rotation, parent",
         [&](ObjectPooler& p) { return p.Spawn("Coin", where, tilted, &parent.transform()); }, true, where,
         tiltedForward},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& pooler = GameObject::Create("Pools").AddComponent<ObjectPooler>(
            std::vector<ObjectPooler::Pool>{{"Coin", &coin, 1}});
        GameObject* go = c.spawn(pooler);
        ASSERT_NE(go, nullptr);
        // An object spawned without a parent stays under the pooler.
        EXPECT_EQ(go->transform().parent(), c.underParent ? &parent.transform() : &pooler.transform());
        EXPECT_TRUE(Near(go->transform().position(), c.position));
        EXPECT_TRUE(Near(go->transform().forward(), c.forward));
        // In the three cases with a parent the object hangs outside the pooler, so it needs
        // destroying by itself. It goes before the pooler because in the other two cases it is the
        // pooler's child.
        engine::DestroyImmediate(go);
        engine::DestroyImmediate(&pooler.gameObject());
    }

    // A ring taken under a holder sits at the holder's origin, along the holder's forward axis.
    auto& rings = GameObject::Create("Rings").AddComponent<TestRingPooler>(
        std::vector<TestRingPooler::Pool>{{"Red", &ringTemplate, 1}});
    TestRing* ring = rings.Spawn("Red", &parent.transform());
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(Near(ring->transform().localPosition(), {0, 0, 0}));
    EXPECT_TRUE(Near(ring->transform().forward(), parent.transform().forward()));
}

TEST_F(ObjectPoolerTest, AGivenBackRingStopsMovingWhereItIs) {
    auto& rings = GameObject::Create("Rings").AddComponent<TestRingPooler>(
        std::vector<TestRingPooler::Pool>{{"Red", &ringTemplate, 1}});
    TestRing* ring = rings.Spawn("Red", glm::vec3(0.f));
    ASSERT_NE(ring, nullptr);
    // The tween's closures copy this handle, so they do not depend on the local pointer to the
    // ring.
    engine::Handle<engine::Transform> t(&ring->transform());
    bool completed = false;
    // A linear move of x from 0 to 10 over one second, left unfinished on purpose when the ring is
    // given back.
    engine::Tweens::To(
        *t, [t] { return t->position(); }, [t](glm::vec3 p) { t->SetPosition(p); }, glm::vec3(10, 0, 0), 1.f)
        .SetEase(engine::Ease::Linear)
        .OnComplete([&] { completed = true; });
    eng.RunFrames(30);
    const glm::vec3 midway = ring->transform().position();
    // The wide bounds only establish that the move is under way, neither barely begun nor nearly
    // done.
    EXPECT_GT(midway.x, 1.f);
    EXPECT_LT(midway.x, 9.f);

    rings.EnqueueFromPool("Red", ring);
    // Twice as many frames as before give a tween that is still alive time to show itself. Jumping
    // to the end would fail the position check, and a late callback would set completed.
    eng.RunFrames(60);
    EXPECT_TRUE(Near(ring->transform().position(), midway)); // stopped, not finished
    EXPECT_FALSE(completed);
    EXPECT_FALSE(ring->gameObject().activeSelf());
    EXPECT_EQ(ring->transform().parent(), &rings.transform());
}

TEST_F(ObjectPoolerTest, UIPoolerBorrowsAndReturnsInterfaceItemsByTransform) {
    auto& panel = engine::Templates::Create("Panel");
    auto& pooler = GameObject::Create("UI").AddComponent<UIPooler>(
        std::vector<UIPooler::Pool>{{"Panel", &panel.transform(), 1}});
    auto& canvas = GameObject::Create("Canvas");
    engine::Transform* a = pooler.Spawn("Panel", &canvas.transform());
    // The pool began with one copy and that one is on the canvas, so this spawn makes another.
    // Both are accepted back, which leaves the pool at 2.
    engine::Transform* b = pooler.Spawn("Panel", &canvas.transform());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(canvas.transform().childCount(), 2);
    pooler.EnqueueFromPool("Panel", a);
    pooler.EnqueueFromPool("Panel", b);
    EXPECT_EQ(pooler.CountInPool("Panel"), 2);
    EXPECT_EQ(canvas.transform().childCount(), 0);
}

TEST_F(ObjectPoolerTest, AnObjectDestroyedWhileResting) {
    auto& pooler =
        GameObject::Create("Pools").AddComponent<ObjectPooler>(std::vector<ObjectPooler::Pool>{{"Coin", &coin, 2}});
    // Destroyed behind the pooler's back, while the queue still has an entry for it.
    engine::DestroyImmediate(&pooler.transform().GetChild(0)->gameObject());
    GameObject* a = pooler.Spawn("Coin", glm::vec3(0.f));
    // Only one object is left, and a rotating pool puts it back in the queue on each spawn, so the
    // second spawn returns it again.
    GameObject* b = pooler.Spawn("Coin", glm::vec3(0.f));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b); // the destroyed one left the queue; the pool goes on with what it has
    EXPECT_EQ(pooler.CountInPool("Coin"), 1);
}

} // namespace
