/*
 * Checks ray casts against box and sphere colliders, the set of live colliders behind them, and
 * the layer names that build the masks. A test places objects, mostly with Box, and casts the
 * fixture's forward ray or one of its own; the collider, distance, point and normal in RaycastHit
 * are compared with values worked out by hand. Colliders join and leave the live set as objects
 * are switched, copied or destroyed, and casts must follow at once. Layer names and the global
 * trigger setting are static state shared by tests, so the code here puts them back.
 */
#include "engine/world/Physics.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "engine/base/Math.h"
#include "engine/world/Camera.h"
#include "support/VectorNear.h"

using namespace enginetest;
using engine::BoxCollider;
using engine::GameObject;
using engine::LayerMask;
using engine::Physics;
using engine::Ray;
using engine::RaycastHit;
using engine::SphereCollider;

namespace {

using testsupport::ExpectNear;

// Starts from known layer names, with 8 and 9 as the test's own, and resets them afterwards so
// that later tests do not find them taken.
class PhysicsTest : public EngineTest {
protected:
    PhysicsTest() {
        engine::Log::ResetCounts();
        LayerMask::ResetLayerNames();
        LayerMask::SetLayerName(8, "Holder");
        LayerMask::SetLayerName(9, "Grid");
    }
    ~PhysicsTest() override { LayerMask::ResetLayerNames(); }

    // The collider keeps its default size, a cube of side 1 centred on the object. Its front face
    // is thus half a unit before the given position, which the expected distances build on. The
    // object can be reached through the returned collider.
    BoxCollider& Box(const char* name, const glm::vec3& position, int layer = 0) {
        auto& go = GameObject::Create(name);
        go.transform().SetPosition(position);
        go.SetLayer(layer);
        return go.AddComponent<BoxCollider>();
    }

    // looking down +Z from the origin
    const Ray forward{{0, 0, 0}, {0, 0, 1}};
};

TEST_F(PhysicsTest, NearestHitWinsAndRaycastAllListsNearestFirst) {
    // Created out of order on purpose: a result in order of creation would begin with the far box.
    // The one called aside spans x from 4.5 to 5.5 and is missed by a ray along x = 0.
    Box("far", {0, 0, 9});
    auto& near = Box("near", {0, 0, 3});
    Box("middle", {0, 0, 6});
    Box("aside", {5, 0, 1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(forward, hit));
    EXPECT_EQ(hit.collider.get(), &near);
    EXPECT_EQ(hit.gameObject(), &near.gameObject());
    EXPECT_EQ(hit.transform(), &near.transform());
    // The centre is at 3 and the front face at 3 - 0.5 = 2.5. The normal points back against the
    // ray.
    EXPECT_FLOAT_EQ(hit.distance, 2.5f);
    ExpectNear(hit.point, {0, 0, 2.5f});
    ExpectNear(hit.normal, {0, 0, -1});

    auto all = Physics::RaycastAll(forward);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].gameObject()->name(), "near");
    EXPECT_EQ(all[1].gameObject()->name(), "middle");
    EXPECT_EQ(all[2].gameObject()->name(), "far");
}

TEST_F(PhysicsTest, LayerMasksSelectWhatTheRayMaySee) {
    Box("holder", {0, 0, 3}, LayerMask::NameToLayer("Holder"));
    Box("grid", {0, 0, 6}, LayerMask::NameToLayer("Grid"));
    // Nearest of the three, so it wins whenever its layer is in the mask. That separates AllLayers
    // from DefaultRaycastLayers in the cases below.
    Box("ignored", {0, 0, 1}, LayerMask::NameToLayer("Ignore Raycast"));
    struct Case {
        int mask;
        const char* expected; // nullptr: no hit
    };
    const Case cases[] = {
        {LayerMask::GetMask({"Grid"}), "grid"},
        {LayerMask::GetMask({"Holder", "Grid"}), "holder"},
        {LayerMask::GetMask({"Default"}), nullptr},
        {0, nullptr},
        {Physics::DefaultRaycastLayers, "holder"}, // a cast without a mask skips "Ignore Raycast"
        {Physics::AllLayers, "ignored"},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        bool got = Physics::Raycast(forward, hit, Physics::Infinity, c.mask);
        if (!c.expected) {
            EXPECT_FALSE(got) << c.mask;
            // A miss has no object to compare, so the name check is skipped.
            continue;
        }
        ASSERT_TRUE(got) << c.mask;
        EXPECT_EQ(hit.gameObject()->name(), c.expected) << c.mask;
    }
    EXPECT_EQ(Physics::RaycastAll(forward, Physics::Infinity, LayerMask::GetMask({"Grid"})).size(), 1u);
}

TEST_F(PhysicsTest, MaxDistanceIsInclusiveAndCutsFartherHits) {
    Box("a", {0, 0, 5.5f}); // front face at 5
    RaycastHit hit;
    // The limit equals the distance to the face, and the hit still counts; a limit of 4.99 loses
    // it, and a negative one allows no hit.
    EXPECT_TRUE(Physics::Raycast(forward, hit, 5.f));
    EXPECT_FALSE(Physics::Raycast(forward, hit, 4.99f));
    EXPECT_FALSE(Physics::Raycast(forward, hit, -1.f));
    EXPECT_TRUE(Physics::RaycastAll(forward, 4.99f).empty());
}

TEST_F(PhysicsTest, InactiveObjectsAndDisabledCollidersAreNeverHit) {
    auto& parent = GameObject::Create("parent");
    auto& child = GameObject::Create("child", &parent.transform());
    child.transform().SetPosition({0, 0, 3});
    auto& box = child.AddComponent<BoxCollider>();
    EXPECT_TRUE(Physics::Raycast(forward));

    // Switching off the parent must take the child's collider out too, although the child's own
    // active flag is untouched.
    parent.SetActive(false);
    EXPECT_FALSE(Physics::Raycast(forward));
    parent.SetActive(true);
    EXPECT_TRUE(Physics::Raycast(forward));

    box.SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast(forward));
    // Disabled colliders leave the live set altogether; they are not merely passed over by the
    // cast.
    EXPECT_EQ(Physics::liveColliderCount(), 0);
    box.SetEnabled(true);
    EXPECT_TRUE(Physics::Raycast(forward));

    // a collider added to an inactive object waits for the object
    auto& off = GameObject::Create("off");
    off.SetActive(false);
    // At z = 1 this box would be hit before the child at z = 3, so hitting the child proves that
    // it is not live.
    off.transform().SetPosition({0, 0, 1});
    off.AddComponent<BoxCollider>();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(forward, hit));
    EXPECT_EQ(hit.gameObject(), &child);

    engine::Destroy(&child);
    // Destroy is deferred, so the collider still answers in this frame and disappears once the
    // frame has run.
    EXPECT_TRUE(Physics::Raycast(forward)); // destroyed at the end of the frame
    engine.Frame();
    EXPECT_FALSE(Physics::Raycast(forward));
    EXPECT_FALSE(hit.collider); // a kept hit reads as empty once its collider is gone
    EXPECT_EQ(hit.gameObject(), nullptr);
}

TEST_F(PhysicsTest, ManyCollidersComingAndGoingKeepTheRegistryExact) {
    // Boxes are 3 apart and 1 wide, so ray i can meet box i and no other. After the removals 1, 2,
    // 4 and 6 are left, and each ray must report its own box, which would show a wrong entry being
    // removed or an index gone stale.
    std::vector<BoxCollider*> boxes;
    for (int i = 0; i < 8; ++i)
        boxes.push_back(&Box("b", {static_cast<float>(i) * 3.f, 0, 5}));
    // remove from the middle, the front and the back in turn
    for (int i : {3, 0, 7, 5})
        boxes[i]->SetEnabled(false);
    EXPECT_EQ(Physics::liveColliderCount(), 4);
    for (int i = 0; i < 8; ++i) {
        Ray down({static_cast<float>(i) * 3.f, 0, 0}, {0, 0, 1});
        RaycastHit hit;
        bool got = Physics::Raycast(down, hit);
        bool on = boxes[i]->enabled();
        EXPECT_EQ(got, on) << i;
        if (got) EXPECT_EQ(hit.collider.get(), boxes[i]) << i;
    }
    // Half of these colliders are already out of the live set. Destroying them must not take out
    // anything a second time, so the count ends at exactly 0.
    for (auto* b : boxes)
        engine::DestroyImmediate(&b->gameObject());
    EXPECT_EQ(Physics::liveColliderCount(), 0);
}

TEST_F(PhysicsTest, BoxTurnsAndScalesWithItsTransform) {
    auto& parent = GameObject::Create("parent");
    parent.transform().SetLocalScale({4, 1, 3});
    auto& go = GameObject::Create("box", &parent.transform());
    // The parent's z scale of 3 multiplies the local offset: 10 / 3 × 3 = 10.
    go.transform().SetLocalPosition({0, 0, 10.f / 3.f}); // world centre (0, 0, 10)
    go.transform().SetLocalRotation(engine::Mathf::Euler(0, 45, 0));
    auto& box = go.AddComponent<BoxCollider>(glm::vec3(0, 0, 0), glm::vec3(1, 1, 1));
    // half extents 2 × 0.5 × 1.5 along the box's own axes, turned 45° about Y: the ray along +Z
    // crosses the x slab from 10 - 2√2 and the z slab from 10 - 1.5√2, so it enters by the -z face
    const float s = std::sqrt(0.5f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(forward, hit));
    // A ray is inside the box once it is inside every slab, so the later entry counts: about 7.88
    // for z against 7.17 for x.
    EXPECT_NEAR(hit.distance, 10.f - 1.5f * std::sqrt(2.f), 1e-4f);
    ExpectNear(hit.point, {0, 0, hit.distance});
    // The box's -z axis turned by 45° about Y, with both components -√½.
    ExpectNear(hit.normal, {-s, 0, -s});

    // the centre is in local space, scaled like the box
    box.center = {0, 1, 0};
    EXPECT_FALSE(Physics::Raycast(forward));
    EXPECT_TRUE(Physics::Raycast(Ray({0, 1, 0}, {0, 0, 1})));
}

TEST_F(PhysicsTest, BoxHitAgreesWithAnExactSlabForAnAxisAlignedScaledBox) {
    auto& go = GameObject::Create("board");
    go.transform().SetPosition({1, -0.5f, 2});
    go.transform().SetLocalScale({4, 0.1f, 6});
    // The centre offset is scaled as well: 0.5 × 6 = 3 puts the world centre at z = 2 + 3 = 5.
    go.AddComponent<BoxCollider>(glm::vec3(0.f, 0.f, 0.5f), glm::vec3(1.f));
    // from above: the top face is at y = -0.5 + 0.05
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray({2, 10, 4}, {0, -1, 0}), hit));
    EXPECT_NEAR(hit.distance, 10.f - (-0.45f), 1e-4f);
    ExpectNear(hit.normal, {0, 1, 0});
    // x spans 1 ± 2, z spans 5 ± 3 (centre 0.5 local → 3 world)
    EXPECT_TRUE(Physics::Raycast(Ray({2.99f, 10, 7.99f}, {0, -1, 0})));
    EXPECT_FALSE(Physics::Raycast(Ray({3.01f, 10, 4}, {0, -1, 0})));
    EXPECT_FALSE(Physics::Raycast(Ray({2, 10, 8.01f}, {0, -1, 0})));
    EXPECT_FALSE(Physics::Raycast(Ray({2, 10, 1.99f}, {0, -1, 0})));
}

TEST_F(PhysicsTest, SphereRadiusGrowsWithTheLargestScaleAxis) {
    auto& go = GameObject::Create("ball");
    go.transform().SetPosition({0, 0, 10});
    // A sphere stays round under uneven scale: the largest axis, 3, applies in all directions,
    // giving 0.5 × 3 = 1.5.
    go.transform().SetLocalScale({1, 3, 2});
    go.AddComponent<SphereCollider>(glm::vec3(0, 0, 0), 0.5f); // radius 1.5 in the world
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(forward, hit));
    EXPECT_NEAR(hit.distance, 8.5f, 1e-4f);
    ExpectNear(hit.normal, {0, 0, -1});
    // grazing off-centre ray: hit point on the surface
    ASSERT_TRUE(Physics::Raycast(Ray({1.2f, 0, 0}, {0, 0, 1}), hit));
    // At x = 1.2 the surface is √(1.5² - 1.2²) = 0.9 before the centre, so the ray enters at z =
    // 9.1. The check needs just the distance from the centre, which is the radius.
    EXPECT_NEAR(glm::length(hit.point - glm::vec3(0, 0, 10)), 1.5f, 1e-4f);
    EXPECT_FALSE(Physics::Raycast(Ray({1.51f, 0, 0}, {0, 0, 1})));
    EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 20}, {0, 0, 1}))); // behind the ray's origin
}

TEST_F(PhysicsTest, RaysStartingInsideAColliderDoNotHitIt) {
    // The box reaches 2 and the ball 3 units around the origin, so the ray starts inside both.
    // Their exit surfaces must not count as hits, which leaves the box beyond.
    Box("around", {0, 0, 0}).size = {4, 4, 4};
    auto& ball = GameObject::Create("ball");
    ball.AddComponent<SphereCollider>().radius = 3.f;
    Box("beyond", {0, 0, 10});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(forward, hit));
    EXPECT_EQ(hit.gameObject()->name(), "beyond");
}

TEST_F(PhysicsTest, TriggersFollowTheQuery) {
    auto& trigger = Box("trigger", {0, 0, 2});
    trigger.isTrigger = true;
    Box("solid", {0, 0, 6});
    RaycastHit hit;
    // Without a trigger argument the cast follows Physics::queriesHitTriggers, which lets triggers
    // be hit at this point. An explicit Ignore or Collide overrides that setting in either
    // direction, as the calls below show.
    ASSERT_TRUE(Physics::Raycast(forward, hit));
    EXPECT_EQ(hit.gameObject()->name(), "trigger");
    ASSERT_TRUE(Physics::Raycast(forward, hit, Physics::Infinity, Physics::AllLayers,
                                 engine::QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.gameObject()->name(), "solid");
    Physics::queriesHitTriggers = false;
    ASSERT_TRUE(Physics::Raycast(forward, hit));
    EXPECT_EQ(hit.gameObject()->name(), "solid");
    ASSERT_TRUE(Physics::Raycast(forward, hit, Physics::Infinity, Physics::AllLayers,
                                 engine::QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.gameObject()->name(), "trigger");
    // The flag is static and outlives the test, so it is turned back on for the tests that follow.
    Physics::queriesHitTriggers = true;
}

TEST_F(PhysicsTest, CopiesOfATemplateCarryLiveColliders) {
    auto& original = GameObject::Create("holder");
    original.AddComponent<BoxCollider>().size = {2, 2, 2};
    auto& copy = GameObject::Instantiate(original);
    // Both objects begin at the same place. Moving the original to x = 10 leaves the copy as the
    // single box on the ray.
    copy.transform().SetPosition({0, 0, 5});
    original.transform().SetPosition({10, 0, 0});
    EXPECT_EQ(Physics::liveColliderCount(), 2);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(forward, hit));
    EXPECT_EQ(hit.gameObject(), &copy);
    // The size of 2 came along with the copy: its front face is at 5 - 1 = 4, where a default box
    // would give 4.5.
    EXPECT_FLOAT_EQ(hit.distance, 4.f);
}

TEST_F(PhysicsTest, TheFingerPicksWhatTheMainCameraShowsUnderIt) {
    // a look-down camera at a slant over a board, a holder standing on it
    auto& camGo = GameObject::Create("Main Camera");
    // The tag is what lets Camera::main find this camera further down.
    camGo.SetTag("MainCamera");
    camGo.transform().SetPosition({0, 14, -9});
    camGo.transform().SetEulerAngles({60, 0, 0});
    auto& cam = camGo.AddComponent<engine::Camera>();
    auto& board = Box("board", {0, 0, 0}, LayerMask::NameToLayer("Grid"));
    board.size = {10, 0.2f, 10};
    auto& holder = Box("holder", {2, 0.6f, -1}, LayerMask::NameToLayer("Holder"));

    // Projects the holder's centre to the screen and casts back through that pixel, so the ray has
    // to pass through the holder. The masks then ask for holder and board separately, because the
    // holder covers the board along this ray.
    glm::vec3 screen = cam.WorldToScreenPoint(holder.transform().position());
    Ray ray = engine::Camera::main()->ScreenPointToRay(screen);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(ray, hit, 60.f, LayerMask::GetMask({"Holder"})));
    EXPECT_EQ(hit.gameObject(), &holder.gameObject());
    ASSERT_TRUE(Physics::Raycast(ray, hit, 60.f, LayerMask::GetMask({"Grid"})));
    EXPECT_EQ(hit.gameObject(), &board.gameObject());
    // The board is 0.2 thick and centred on y = 0, so its top is at 0.1.
    EXPECT_NEAR(hit.point.y, 0.1f, 1e-4f);
    // the board point under the finger maps back onto the finger
    glm::vec3 back = cam.WorldToScreenPoint(hit.point);
    EXPECT_NEAR(back.x, screen.x, 1e-2f);
    EXPECT_NEAR(back.y, screen.y, 1e-2f);
}

TEST_F(PhysicsTest, ARayWithoutDirectionHitsNothingAndSaysSo) {
    Box("a", {0, 0, 0});
    LogCapture log;
    // A zero vector cannot be normalised, so the cast has to turn the ray down with a message
    // instead of computing with an undefined direction.
    EXPECT_FALSE(Physics::Raycast(Ray({0, 0, -5}, {0, 0, 0})));
    EXPECT_TRUE(log.Contains("the ray has no direction"));
}

TEST_F(PhysicsTest, LayerNamesHaveBuiltInsAndRefuseClashes) {
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
    EXPECT_EQ(LayerMask::NameToLayer("Holder"), 8);
    EXPECT_EQ(LayerMask::NameToLayer("Nowhere"), -1);
    EXPECT_EQ(LayerMask::LayerToName(9), "Grid");
    // Numbers outside the 32 layers give an empty name.
    EXPECT_EQ(LayerMask::LayerToName(40), "");
    EXPECT_EQ(LayerMask::GetMask({"Default", "UI", "Grid"}), (1 << 0) | (1 << 5) | (1 << 9));
    EXPECT_EQ(LayerMask::GetMask(std::vector<std::string>{"Holder"}), 1 << 8);

    LogCapture log;
    // An unknown name is reported and left out, while the known ones still make up the mask.
    EXPECT_EQ(LayerMask::GetMask({"Grid", "Nowhere"}), 1 << 9);
    EXPECT_TRUE(log.Contains("no layer is named 'Nowhere'"));
    EXPECT_FALSE(LayerMask::SetLayerName(5, "Mine"));  // built in
    EXPECT_FALSE(LayerMask::SetLayerName(32, "Mine")); // out of range
    EXPECT_FALSE(LayerMask::SetLayerName(10, "Grid")); // taken
    // One error for the unknown name and one for each of the three refused names. The earlier
    // lookup of Nowhere is not counted, as capturing began after it.
    EXPECT_EQ(log.Count(engine::LogKind::Error), 4);
    EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
    EXPECT_TRUE(LayerMask::SetLayerName(31, "Top"));
    // Shifted as unsigned because bit 31 is the sign bit of an int; the mask for layer 31 is
    // therefore a negative number.
    EXPECT_EQ(LayerMask::GetMask({"Top"}), static_cast<int>(1u << 31));
    // An empty name frees the slot, after which the old name is no longer found.
    EXPECT_TRUE(LayerMask::SetLayerName(9, "")); // cleared
    EXPECT_EQ(LayerMask::NameToLayer("Grid"), -1);
}

} // namespace
