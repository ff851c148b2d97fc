/*
 * Takes tagged pools through their cycle: objects made up front, taken with Spawn, handed back
 * with ReleasePooledObject, then kept or destroyed. A pool record gives the tag, the template, the
 * starting count, the hard cap and whether the starting objects are made at once. CountInactive
 * covers resting objects alone, while CountAll also includes those in use, so the checks can tell
 * reuse from new copies.
 */
#include "game/framework/ObjectPoolerAPI.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/framework/FrameworkTestSupport.h"

namespace {

using engine::GameObject;
using frameworktest::LogCapture;

class ObjectPoolerAPITest : public frameworktest::EngineFixture {
protected:
    GameObject& coin = engine::Templates::Create("Coin");
    GameObject& parent = GameObject::Create("Parent");
};

TEST_F(ObjectPoolerAPITest, ObjectsMadeAtStartRestInThePoolForTheFirstSpawns) {
    auto& pooler = GameObject::Create("API").AddComponent<ObjectPoolerAPI>(
        std::vector<ObjectPoolerAPI::PoolClass>{{"Coin", &coin, 3, 10, true}, {"Lazy", &coin, 3, 10, false}});
    auto* pool = pooler.PoolOf("Coin");
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->CountInactive(), 3);
    EXPECT_EQ(pooler.PoolOf("Lazy")->CountAll(), 0);
    // Both records ask for 3 objects, but "Lazy" has its flag off, so the children number 3 and
    // not 6.
    EXPECT_EQ(pooler.transform().childCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(pooler.transform().GetChild(i)->gameObject().activeSelf());

    GameObject* a = pooler.Spawn("Coin", glm::vec3(1, 2, 3));
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->activeSelf());
    EXPECT_EQ(a->transform().position(), glm::vec3(1, 2, 3));
    EXPECT_EQ(pool->CountAll(), 3); // nothing new made
    pooler.Spawn("Coin", &parent.transform());
    pooler.Spawn("Coin", glm::vec3(0.f));
    EXPECT_EQ(pool->CountAll(), 3);
    // All three objects are out by now, so this fourth spawn has to make one; the cap of 10 leaves
    // room.
    pooler.Spawn("Coin", glm::vec3(0.f));
    EXPECT_EQ(pool->CountAll(), 4);
}

TEST_F(ObjectPoolerAPITest, ReleasedObjectsRestUpToTheHardCapAndTheRestAreDestroyed) {
    auto& pooler = GameObject::Create("API").AddComponent<ObjectPoolerAPI>(
        std::vector<ObjectPoolerAPI::PoolClass>{{"Coin", &coin, 1, 2, false}});
    // Handles rather than raw pointers, because one of these objects gets destroyed and its handle
    // is tested afterwards.
    std::vector<engine::Handle<GameObject>> out;
    for (int i = 0; i < 3; ++i)
        out.emplace_back(pooler.Spawn("Coin", glm::vec3(0.f), &parent.transform()));
    EXPECT_EQ(parent.transform().childCount(), 3);
    for (auto& h : out)
        pooler.ReleasePooledObject("Coin", h.get());
    eng.Frame();
    auto* pool = pooler.PoolOf("Coin");
    EXPECT_EQ(pool->CountInactive(), 2);
    EXPECT_FALSE(out[0]->activeSelf());
    EXPECT_FALSE(out[2]); // released into a full pool: destroyed
    // Resting objects are taken under the pooler again and switched on only once placed.
    GameObject* again = pooler.Spawn("Coin", glm::vec3(5, 0, 0), &parent.transform());
    // The object released last comes out first: out[0] and out[1] rest, and out[1] is taken.
    EXPECT_EQ(again, out[1].get());
    EXPECT_TRUE(again->activeSelf());
    EXPECT_EQ(again->transform().parent(), &parent.transform());
    EXPECT_EQ(again->transform().position(), glm::vec3(5, 0, 0));
}

TEST_F(ObjectPoolerAPITest, CallerErrorsAreLoggedAndChangeNothing) {
    LogCapture log;
    auto& pooler = GameObject::Create("API").AddComponent<ObjectPoolerAPI>(
        std::vector<ObjectPoolerAPI::PoolClass>{{"Coin", &coin, 1, 5, true},
                                                {"Coin", &coin, 4, 5, true},
                                                {"Broken", &coin, 1, 0, false}});
    EXPECT_EQ(pooler.PoolOf("Coin")->CountInactive(), 1); // the first record of the tag
    EXPECT_EQ(pooler.PoolOf("Broken"), nullptr);
    // One error for the repeated tag and one for the cap of 0.
    EXPECT_EQ(log.Of(engine::LogKind::Error).size(), 2u);

    EXPECT_EQ(pooler.Spawn("Gem", glm::vec3(0.f)), nullptr);
    GameObject* a = pooler.Spawn("Coin", glm::vec3(0.f));
    pooler.ReleasePooledObject("Coin", a);
    pooler.ReleasePooledObject("Coin", a); // already resting
    pooler.ReleasePooledObject("Gem", a);
    EXPECT_EQ(pooler.PoolOf("Coin")->CountInactive(), 1);
    // Three more than before: the spawn of "Gem", the second release of the same object and the
    // release under "Gem". The first release was valid and logs nothing.
    EXPECT_EQ(log.Of(engine::LogKind::Error).size(), 5u);
}

} // namespace
