// Transform tweens: move, rotate, scale, jump, punch and shake.
#include <cmath>
#include <functional>
#include <string>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "engine/base/Math.h"
#include "engine/base/Random.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenShortcuts.h"
#include "support/VectorNear.h"

using namespace enginetest;
using engine::Ease;
using engine::GameObject;
using engine::Mathf;
using engine::RotateMode;
using engine::Transform;
using engine::Tween;

namespace {

// The tests turn a time into frames by dividing by this step and cutting off the rest. An eighth
// is exact in binary, so times such as 0.375 give whole frame counts, here 3.
constexpr float kStep = 0.125f;

class TweenShortcutsTest : public EngineTest {
protected:
    TweenShortcutsTest() : t(GameObject::Create("ring").transform()) {
        device.SetStep(kStep);
        // Seeded anew for each test, so that numbers drawn from engine::Random do not depend on
        // which tests ran before.
        engine::Random::InitState(7);
    }
    Transform& t;
};

void ExpectSameRotation(const glm::quat& a, const glm::quat& b, const std::string& name) {
    // A quaternion and its negative are the same rotation, so only the size of the dot product
    // counts. It is the cosine of half the angle between the two, and 1e-5 off 1 allows a
    // difference of about half a degree.
    EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5f) << name;
}

using testsupport::ExpectNear;

// The local pose, to compare before and after exactly.
struct Pose {
    glm::vec3 position;
    glm::quat rotation;
    glm::vec3 scale;
    static Pose Of(const Transform& t) { return {t.localPosition(), t.localRotation(), t.localScale()}; }
    // Stricter than ExpectSameRotation: every component must match exactly, and a rotation that
    // came back with its sign flipped would count as different.
    bool operator==(const Pose&) const = default;
};

TEST_F(TweenShortcutsTest, PunchesAndShakesMoveAndEndExactlyAtTheStartValue) {
    struct Case {
        const char* name;
        std::function<Tween(Transform&)> start;
    };
    const Case cases[] = {
        {"punch position",
         [](Transform& tr) {
             return engine::TweenPunchPosition(tr, {1, 2, 0}, 1.0f);
         }},
        {"punch scale",
         [](Transform& tr) {
             return engine::TweenPunchScale(tr, {0.4f, 0.4f, 0.4f}, 1.0f, 2, 0.5f);
         }},
        {"punch rotation",
         [](Transform& tr) {
             return engine::TweenPunchRotation(tr, {0, 0, 30}, 0.5f, 3);
         }},
        {"shake position", [](Transform& tr) { return engine::TweenShakePosition(tr, 1.0f); }},
        {"shake position on x",
         [](Transform& tr) {
             return engine::TweenShakePosition(tr, 1.0f, {2, 0, 0});
         }},
        {"shake rotation", [](Transform& tr) { return engine::TweenShakeRotation(tr, 0.64f); }},
        {"shake rotation about z",
         [](Transform& tr) {
             return engine::TweenShakeRotation(tr, 0.64f, {0, 0, 5}, 8, 45);
         }},
    };
    for (const Case& c : cases) {
        // The pose is set again for each case, to values that mostly have no exact binary form, so
        // that an end reached by adding offsets and taking them away again could show a rounding
        // error.
        t.SetLocalPosition({1.5f, -2.25f, 3.1f});
        t.SetLocalRotation(Mathf::Euler(10, 20, 30));
        t.SetLocalScale({1.1f, 0.9f, 1.3f});
        const Pose start = Pose::Of(t);
        Tween tween = c.start(t);
        engine.Frame();
        engine.Frame();
        EXPECT_FALSE(Pose::Of(t) == start) << c.name << ": it moves";
        // With the two frames before, this makes 1.5 s, past the longest duration of 1 s, so every
        // effect has ended.
        engine.RunFrames(10);
        EXPECT_FALSE(tween.IsActive()) << c.name;
        EXPECT_TRUE(Pose::Of(t) == start) << c.name << ": it ends exactly where it began";
    }
}

TEST_F(TweenShortcutsTest, PunchLegsEaseOnTheTweensStraightTime) {
    // 1 s at vibrato 4, elasticity 0.5: legs of 0.1, 0.2, 0.3 and 0.4 s to +1, −0.375, +0.5, home.
    struct Case {
        const char* name;
        // Unset stands for leaving the tween's own ease in place; SetEase is then not called.
        Ease ease;
        float at;
        float x;
    };
    // The legs end at 0.1, 0.3, 0.6 and 1 s. At 0.125 s the time itself must not be eased: OutQuad
    // over the whole tween would move it to about 0.234 s, deep in the second leg. Only the
    // progress within the leg is eased, giving x = 1 − 1.375 × 0.234, about 0.678. With Linear it
    // is 1 − 1.375 × 0.125, about 0.828.
    const Case cases[] = {
        // 0.025 s into the 0.2 s second leg: OutQuad(⅛) of the way from +1 to −0.375
        {"OutQuad by default, second leg", Ease::Unset, 0.125f, 1 - 1.375f * (1 - 0.875f * 0.875f)},
        // 0.075 s into the 0.3 s third leg: OutQuad(¼) of the way from −0.375 to +0.5
        {"OutQuad by default, third leg", Ease::Unset, 0.375f, -0.375f + 0.875f * (1 - 0.75f * 0.75f)},
        {"another ease eases each leg", Ease::Linear, 0.125f, 1 - 1.375f * 0.125f},
    };
    for (const Case& c : cases) {
        t.SetLocalPosition({0, 0, 0});
        Tween punch = engine::TweenPunchPosition(t, {1, 0, 0}, 1.0f, 4, 0.5f);
        if (c.ease != Ease::Unset) punch.SetEase(c.ease);
        engine.RunFrames(static_cast<int>(c.at / kStep));
        EXPECT_NEAR(t.localPosition().x, c.x, 1e-5f) << c.name;
        // The punch has most of its second left and would go on moving the transform in the next
        // case.
        punch.Kill();
    }
}

TEST_F(TweenShortcutsTest, AShakeOnOneAxisLeavesTheOthersAlone) {
    t.SetLocalPosition({1, 2, 3});
    engine::TweenShakePosition(t, 1.0f, {2, 0, 0});
    // Seven frames are 0.875 s, so the 1 s shake is still running at each check. The axes without
    // strength must match exactly, while x may go no further than the strength of 2 from where it
    // began, between −1 and 3.
    for (int i = 0; i < 7; ++i) {
        engine.Frame();
        EXPECT_EQ(t.localPosition().y, 2) << i;
        EXPECT_EQ(t.localPosition().z, 3) << i;
        EXPECT_LE(std::abs(t.localPosition().x - 1), 2.0f + 1e-5f) << i;
    }
}

TEST_F(TweenShortcutsTest, JumpsHopToTheirHeightAndArriveExactly) {
    struct Case {
        const char* name;
        int jumps;
        glm::vec3 from, to;
        float u;
        float y; // expected height at u
    };
    // With a height of 2, a quarter of a single hop is half its rise, and OutQuad makes that 2 ×
    // 0.75 = 1.5. In the last row the line from 1 to 3 is at 2 halfway, and the hop adds its full
    // 2 on top.
    const Case cases[] = {
        {"one hop, top", 1, {0, 0, 0}, {4, 0, 2}, 0.5f, 2},
        {"one hop, rising", 1, {0, 0, 0}, {4, 0, 2}, 0.25f, 2 * 0.75f},
        {"two hops, first top", 2, {0, 0, 0}, {4, 0, 2}, 0.25f, 2},
        {"two hops, landing between", 2, {0, 0, 0}, {4, 0, 2}, 0.5f, 0},
        {"height difference spread over the jump", 1, {0, 1, 0}, {4, 3, 0}, 0.5f, 2 + 2},
    };
    for (const Case& c : cases) {
        t.SetPosition(c.from);
        // Linear keeps the share of time equal to u, so x can be checked as a straight line
        // between the two ends.
        Tween jump = engine::TweenJump(t, c.to, 2, c.jumps, 1.0f).SetEase(Ease::Linear);
        engine.RunFrames(static_cast<int>(c.u / kStep));
        EXPECT_NEAR(t.position().y, c.y, 1e-5f) << c.name;
        EXPECT_NEAR(t.position().x, c.from.x + (c.to.x - c.from.x) * c.u, 1e-5f) << c.name;
        // At least 10 of the 8 frames needed have now run, so the jump is over and must rest on
        // its target exactly, without tolerance.
        engine.RunFrames(8);
        EXPECT_EQ(t.position(), c.to) << c.name;
        EXPECT_FALSE(jump.IsActive()) << c.name;
    }
}

TEST_F(TweenShortcutsTest, RotationModesTurnTheWayTheySay) {
    struct Case {
        const char* name;
        glm::vec3 start;
        glm::vec3 angles;
        RotateMode mode;
        float u;
        glm::quat expected;
    };
    const glm::quat qx90 = Mathf::AngleAxis(90, {1, 0, 0});
    const glm::quat qy90 = Mathf::AngleAxis(90, {0, 1, 0});
    // For Fast, 270 degrees is a turn of −90, so halfway is −45, and from 350 to 10 it passes
    // through 0 instead of 180. The two add modes differ only in the side on which the added turn
    // is multiplied: start × added about the local axes, added × start about the world's. They
    // need the 90 degree start about x, because from no rotation both would give the same result.
    const Case cases[] = {
        {"fast takes the short way", {0, 0, 0}, {0, 270, 0}, RotateMode::Fast, 0.5f, Mathf::Euler(0, -45, 0)},
        {"fast across zero", {0, 350, 0}, {0, 10, 0}, RotateMode::Fast, 0.5f, Mathf::Identity()},
        {"beyond 360 goes the whole way", {0, 0, 0}, {0, 360, 0}, RotateMode::FastBeyond360, 0.5f, Mathf::Euler(0, 180, 0)},
        {"beyond 360 ends a whole turn on", {0, 0, 0}, {0, 360, 0}, RotateMode::FastBeyond360, 1, Mathf::Identity()},
        {"local axis add", {90, 0, 0}, {0, 90, 0}, RotateMode::LocalAxisAdd, 1, qx90 * qy90},
        {"world axis add", {90, 0, 0}, {0, 90, 0}, RotateMode::WorldAxisAdd, 1, qy90 * qx90},
        {"local axis add half way", {0, 0, 0}, {0, 0, 90}, RotateMode::LocalAxisAdd, 0.5f, Mathf::Euler(0, 0, 45)},
    };
    for (const Case& c : cases) {
        t.SetLocalRotation(Mathf::Euler(c.start));
        Tween turn = engine::TweenLocalRotate(t, c.angles, 1.0f, c.mode).SetEase(Ease::Linear);
        engine.RunFrames(static_cast<int>(c.u / kStep));
        ExpectSameRotation(t.localRotation(), c.expected, c.name);
        // Cases checked at half time are still turning and would overwrite the start rotation of
        // the next one.
        turn.Kill();
    }
}

TEST_F(TweenShortcutsTest, MoveRotateAndScaleReachTheirEnds) {
    auto& parent = GameObject::Create("parent").transform();
    // The parent is moved and turned so that world and local values differ; a tween that mixed up
    // the two spaces would miss its end.
    parent.SetPosition({10, 0, 0});
    parent.SetRotation(Mathf::Euler(0, 90, 0));
    t.SetParent(&parent, false);
    struct Case {
        const char* name;
        std::function<Tween()> start;
        std::function<void()> check;
    };
    // The cases run in order on one transform and build on each other: the relative move adds (1,
    // 0, 0) to the (1, 2, 3) left by the local move, giving (2, 2, 3). Changing the order or
    // removing a case changes what the next one starts from.
    const Case cases[] = {
        {"world move",
         [&] {
             return engine::TweenMove(t, {1, 2, 3}, 0.5f);
         },
         [&] {
             // A world position is worked out through the turned parent and so gets a tolerance.
             // Local values are compared exactly.
             ExpectNear(t.position(), {1, 2, 3}, 1e-5f, "world move");
         }},
        {"local move",
         [&] {
             return engine::TweenLocalMove(t, {1, 2, 3}, 0.5f);
         },
         [&] { EXPECT_EQ(t.localPosition(), glm::vec3(1, 2, 3)); }},
        {"relative local move",
         [&] {
             return engine::TweenLocalMove(t, {1, 0, 0}, 0.5f).SetRelative();
         },
         [&] { EXPECT_EQ(t.localPosition(), glm::vec3(2, 2, 3)); }},
        {"uniform scale", [&] { return engine::TweenScale(t, 1.32f, 0.5f).SetEase(Ease::OutBack); },
         [&] { EXPECT_EQ(t.localScale(), glm::vec3(1.32f)); }},
        {"world rotation",
         [&] {
             return engine::TweenRotate(t, {0, 0, 90}, 0.5f);
         },
         [&] { ExpectSameRotation(t.rotation(), Mathf::Euler(0, 0, 90), "world rotation"); }},
        {"quaternion", [&] { return engine::TweenLocalRotateQuaternion(t, Mathf::Euler(30, 0, 0), 0.5f); },
         [&] { EXPECT_EQ(t.localRotation(), Mathf::Euler(30, 0, 0)); }},
    };
    for (const Case& c : cases) {
        Tween tween = c.start();
        // Four frames are exactly the 0.5 s that every case lasts, so each tween has to finish on
        // the frame that reaches its duration.
        engine.RunFrames(4);
        EXPECT_FALSE(tween.IsActive()) << c.name;
        c.check();
    }
}

TEST_F(TweenShortcutsTest, AQuaternionTweenSlerpsTheShortWay) {
    t.SetLocalRotation(Mathf::Identity());
    engine::TweenLocalRotateQuaternion(t, Mathf::Euler(0, 0, 90), 1.0f).SetEase(Ease::Linear);
    // Half of the 1 s under a linear ease, so half of the 90 degree turn.
    engine.RunFrames(4);
    ExpectSameRotation(t.localRotation(), Mathf::Euler(0, 0, 45), "half way");
}

} // namespace
