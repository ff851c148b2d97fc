// Names, text and number helpers, geometry, transform and event-trigger helpers, the camera-offset
// tweens, the squash-and-stretch jump and the two containers.
#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <stdexcept>

#include <gtest/gtest.h>

#include "engine/base/Random.h"
#include "engine/scene/Transform.h"
#include "engine/ui/EventTrigger.h"
#include "engine/world/VirtualCamera.h"
#include "game/framework/EnumDataContainer.h"
#include "game/framework/EnumerableExtensions.h"
#include "game/framework/EventTriggerExtensions.h"
#include "game/framework/FrameworkTestSupport.h"
#include "game/framework/RandomExtensions.h"
#include "game/framework/SortedEnumerator.h"
#include "game/framework/TransformExtensions.h"
#include "game/framework/TweenExtension.h"
#include "game/framework/UsefulFunctions.h"
#include "game/framework/VectorExtensions.h"
#include "support/VectorNear.h"

namespace {

using namespace CV::Velk::Utilities;
using engine::GameObject;

using testsupport::ExpectNear;

TEST(RandomExtensionsTest, ListsAndAlphabetsHaveTheirSizes) {
    EXPECT_EQ(RandomExtensions::MaleNames().size(), 77u);
    // The list holds 77 entries but 75 distinct names, so the repeats are expected and the two
    // sizes are checked apart. The begin and end iterators come from separate calls, which works
    // because the accessor hands out the same stored list both times.
    EXPECT_EQ(std::set(RandomExtensions::MaleNames().begin(), RandomExtensions::MaleNames().end()).size(), 75u);
    EXPECT_EQ(std::set(RandomExtensions::FemaleNames().begin(), RandomExtensions::FemaleNames().end()).size(), 140u);
    EXPECT_EQ(std::set(RandomExtensions::PlaceNames().begin(), RandomExtensions::PlaceNames().end()).size(), 126u);
    EXPECT_EQ(RandomExtensions::kInitialAlphabet.size(), 26u);
    // X stands before W, so the initials are not in plain alphabetical order and code must not
    // rely on that.
    EXPECT_LT(RandomExtensions::kInitialAlphabet.find('X'), RandomExtensions::kInitialAlphabet.find('W'));
    EXPECT_EQ(RandomExtensions::kStringAlphabet.size(), 36u);
}

TEST(RandomExtensionsTest, StringsNamesAndPlacesComeFromTheirLists) {
    // A fixed seed makes the draws repeatable, which keeps the statistical bounds at the end of
    // this test from failing at random.
    engine::Random::InitState(7);
    const std::string s = RandomExtensions::GetRandomString(200);
    ASSERT_EQ(s.size(), 200u);
    for (char ch : s)
        EXPECT_NE(RandomExtensions::kStringAlphabet.find(ch), std::string::npos);
    EXPECT_EQ(RandomExtensions::GetRandomString(0), "");

    const auto& female = RandomExtensions::FemaleNames();
    for (int i = 0; i < 50; ++i) {
        // With the last flag set, the name ends in a space, an initial and a full stop. For a
        // six-character result the space is at index 3, the initial at 4 and the stop at 5, and
        // the first name is the part before index 3.
        const std::string name = RandomExtensions::GetRandomName(false, false, true);
        // Must be an ASSERT: the next lines subtract 3 from an unsigned size, which would wrap
        // round for a shorter string. Four characters leave at least one for the first name.
        ASSERT_GE(name.size(), 4u);
        EXPECT_EQ(name.substr(name.size() - 3, 1), " ");
        EXPECT_NE(RandomExtensions::kInitialAlphabet.find(name[name.size() - 2]), std::string::npos);
        EXPECT_EQ(name.back(), '.');
        const std::string first = name.substr(0, name.size() - 3);
        EXPECT_NE(std::find(female.begin(), female.end(), first), female.end()) << first;
        const std::string male = RandomExtensions::GetRandomName(true, false);
        const auto& males = RandomExtensions::MaleNames();
        EXPECT_NE(std::find(males.begin(), males.end(), male), males.end()) << male;
        const std::string city = RandomExtensions::GetRandomCityName();
        const auto& places = RandomExtensions::PlaceNames();
        EXPECT_NE(std::find(places.begin(), places.end(), city), places.end());
    }
    // a fair coin reaches both lists
    int maleCount = 0;
    // With the sex left open, an even choice gives about 100 male names in 200 draws. The bounds
    // of 50 and 150 lie about seven standard deviations away, so they catch a stuck or badly
    // skewed choice and not ordinary luck.
    for (int i = 0; i < 200; ++i) {
        const std::string n = RandomExtensions::GetRandomName(false);
        const auto& males = RandomExtensions::MaleNames();
        if (std::find(males.begin(), males.end(), n) != males.end()) ++maleCount;
    }
    EXPECT_GT(maleCount, 50);
    EXPECT_LT(maleCount, 150);
}

TEST(RandomExtensionsTest, VectorsStayInTheirRanges) {
    engine::Random::InitState(3);
    for (int i = 0; i < 100; ++i) {
        const glm::vec4 c = RandomExtensions::GetRandomColor();
        EXPECT_TRUE(c.x >= 0 && c.x <= 1 && c.y >= 0 && c.y <= 1 && c.z >= 0 && c.z <= 1);
        EXPECT_EQ(c.w, 1.f);
        const glm::vec3 d = RandomExtensions::GetRandomDir();
        EXPECT_EQ(d.z, 0.f);
        EXPECT_NEAR(glm::length(d), 1.f, 1e-4f);
        const glm::vec3 dxz = RandomExtensions::GetRandomDirXZ();
        EXPECT_EQ(dxz.y, 0.f);
        // Both corners have z = 9, yet the result must have z = 0: the rectangle is taken in the
        // XY plane and the depth of the corners is dropped.
        const glm::vec3 p = RandomExtensions::GetRandomPositionWithinRectangle({-2, 1, 9}, {2, 3, 9});
        EXPECT_TRUE(p.x >= -2 && p.x <= 2 && p.y >= 1 && p.y <= 3 && p.z == 0.f);
        // Unlike the rectangle helper, the line keeps all three axes; y is equal at both ends, so
        // it has to come back as exactly 5.
        const glm::vec3 l = RandomExtensions::GetRandomPositionInLine({0, 5, -1}, {1, 5, 1});
        EXPECT_TRUE(l.x >= 0 && l.x <= 1 && l.y == 5 && l.z >= -1 && l.z <= 1);
    }
}

TEST(TextHelpersTest, SplitAndParse) {
    using V = std::vector<std::string>;
    struct Case {
        const char* text;
        const char* sep;
        V parts;
    };
    // Empty parts are kept, so n separators give n + 1 parts: the three commas in "a,,b," give
    // four parts, the last one empty. A separator longer than one character is matched as a whole.
    for (const Case& c : {Case{"a,b,c", ",", {"a", "b", "c"}}, Case{"a,,b,", ",", {"a", "", "b", ""}},
                          Case{"one--two", "--", {"one", "two"}}, Case{"", ",", {""}}, Case{"abc", "", {"abc"}}})
        EXPECT_EQ(EnumerableExtensions::SplitString(c.text, c.sep), c.parts) << c.text;

    // The whole text must be a number, apart from spaces around it. Anything else gives the
    // fallback, which is -1 unless passed in, so a caller that must tell a real -1 from a failure
    // needs another fallback.
    EXPECT_FLOAT_EQ(EnumerableExtensions::Parse_Float("2.5"), 2.5f);
    EXPECT_FLOAT_EQ(EnumerableExtensions::Parse_Float(" -3 "), -3.f);
    EXPECT_FLOAT_EQ(EnumerableExtensions::Parse_Float("abc"), -1.f);
    EXPECT_FLOAT_EQ(EnumerableExtensions::Parse_Float("1.5x", 9.f), 9.f);
    // Well formed but too large for a float; overflow counts as a failure and does not come back
    // as infinity.
    EXPECT_FLOAT_EQ(EnumerableExtensions::Parse_Float("1e400", 4.f), 4.f);
    EXPECT_EQ(EnumerableExtensions::Parse_Int("42"), 42);
    EXPECT_EQ(EnumerableExtensions::Parse_Int("4.2"), -1);
    EXPECT_EQ(EnumerableExtensions::Parse_Int("", 7), 7);
    // The value does not fit a 32-bit int, so the fallback is returned and not a wrapped or
    // clamped number.
    EXPECT_EQ(EnumerableExtensions::Parse_Int("99999999999", 0), 0);
}

TEST(TextHelpersTest, PercentMonthsMapColour) {
    // Exact halves round to the even neighbour: 12.5 becomes 12 here, while 37.5 becomes 38 in the
    // next case. Both fractions are exact in binary, so the tie is real. Passing false leaves out
    // the percent sign.
    EXPECT_EQ(UsefulFunctions::GetPercentString(0.125f), "12%");
    EXPECT_EQ(UsefulFunctions::GetPercentString(0.375f, false), "38");
    EXPECT_EQ(UsefulFunctions::GetPercentString(0.5f), "50%");
    EXPECT_EQ(UsefulFunctions::GetPercentString(-0.25f), "-25%");
    EXPECT_EQ(UsefulFunctions::GetMonthName(0), "January");
    EXPECT_EQ(UsefulFunctions::GetMonthName(11), "December");
    EXPECT_EQ(UsefulFunctions::GetMonthName(12), "January");
    // Month indexes run from 0 to 11, and anything outside falls back to January. This case tells
    // that apart from wrapping round, which would give December for -1.
    EXPECT_EQ(UsefulFunctions::GetMonthName(-1), "January");
    EXPECT_EQ(UsefulFunctions::GetMonthNameShort(8), "Sep");
    // 5 is half way through 0 to 10, so the result is half way through 100 to 200. An input beyond
    // the source range is extrapolated at the same slope, and a source range of zero width gives
    // the target's start instead of dividing by zero.
    EXPECT_FLOAT_EQ(UsefulFunctions::Map(5, 0, 10, 100, 200), 150.f);
    EXPECT_FLOAT_EQ(UsefulFunctions::Map(20, 0, 10, 0, 1), 2.f); // not clamped
    EXPECT_FLOAT_EQ(UsefulFunctions::Map(3, 1, 1, 7, 9), 7.f);   // empty source range
    struct C {
        float v, r, g;
    };
    // The ramp has two halves. Up to 0.5 red stays at 1 and green rises at twice the input, so
    // 0.25 gives 0.5; after that green stays at 1 and red falls, so 0.75 leaves red at 0.5.
    for (C c : {C{0, 1, 0}, C{0.25f, 1, 0.5f}, C{0.5f, 1, 1}, C{0.75f, 0.5f, 1}, C{1, 0, 1}}) {
        const glm::vec4 col = UsefulFunctions::GetRedGreenColor(c.v);
        EXPECT_FLOAT_EQ(col.x, c.r) << c.v;
        EXPECT_FLOAT_EQ(col.y, c.g) << c.v;
        EXPECT_EQ(col.z, 0.f);
    }
    // Both ends are excluded: 0 and 1 themselves do not count as inside.
    EXPECT_TRUE(UsefulFunctions::Is01(0.5f));
    EXPECT_FALSE(UsefulFunctions::Is01(0.f));
    EXPECT_FALSE(UsefulFunctions::Is01(1.f));
}

TEST(GeometryTest, PointsAroundACentre) {
    // Points start straight up and go counter-clockwise. The step is a whole number of degrees,
    // 360 / 7 cut to 51, so the last point lies at 6 * 51 = 306 degrees past the first and the
    // closing gap is 54 degrees, not 51.
    const auto seven = UsefulFunctions::GetPositionListAround({0, 0, 0}, 1.f, 7);
    ASSERT_EQ(seven.size(), 7u);
    ExpectNear(seven[0], {0, 1, 0});
    // The angle is measured from +x while the ring starts at +y, hence the added 90: 396 wraps to
    // 36.
    EXPECT_EQ(UsefulFunctions::GetAngleFromVector(seven[6]), (90 + 306) % 360); // 51-degree steps
    ExpectNear(seven[1], glm::vec3(0, 0, 0) + UsefulFunctions::ApplyRotationToVector({0, 1, 0}, 51.f));

    // The radius grows by the given distance per ring: one point at distance 2 from (1, 1), then
    // two points at distance 4, half a turn apart. The rings are joined into one list, inner ring
    // first.
    const auto rings = UsefulFunctions::GetPositionListAround({1, 1, 0}, 2.f, std::vector<int>{1, 2});
    ASSERT_EQ(rings.size(), 3u);
    ExpectNear(rings[0], {1, 3, 0});
    ExpectNear(rings[1], {1, 5, 0});
    ExpectNear(rings[2], {1, -3, 0});
    // This overload takes the radii themselves instead of a spacing. Four points are 90 degrees
    // apart, so the second one, a quarter turn from up, is on the left.
    const auto given = UsefulFunctions::GetPositionListAround({0, 0, 0}, std::vector<float>{3.f}, std::vector<int>{4});
    ASSERT_EQ(given.size(), 4u);
    ExpectNear(given[1], {-3, 0, 0});
    // A start direction replaces the default of straight up; the turn is still counter-clockwise.
    const auto fromDir = UsefulFunctions::GetPositionListAround({0, 0, 0}, 2.f, 4, {1, 0, 0});
    ExpectNear(fromDir[0], {2, 0, 0});
    ExpectNear(fromDir[1], {0, 2, 0});
    EXPECT_TRUE(UsefulFunctions::GetPositionListAround({0, 0, 0}, 1.f, 0).empty());
}

TEST(GeometryTest, PointsAlongALine) {
    // The direction is normalised first, so its length of 5 has no effect: the third point is two
    // gaps of 2 from the start, at y = 4.
    const auto dir = UsefulFunctions::GetPositionListAlongDirection({1, 0, 0}, {0, 5, 0}, 2.f, 3);
    ASSERT_EQ(dir.size(), 3u);
    ExpectNear(dir[2], {1, 4, 0});
    // With the start included, five points share four gaps, so the step is 4 / 4 = 1 and both ends
    // are hit.
    const auto with = UsefulFunctions::GetPositionListAlongAxis({0, 0, 0}, {4, 0, 0}, 5, true);
    ASSERT_EQ(with.size(), 5u);
    ExpectNear(with[0], {0, 0, 0});
    ExpectNear(with[4], {4, 0, 0});
    // Without the start, the four points use four gaps: the first is one step in and the last is
    // still on the end.
    const auto without = UsefulFunctions::GetPositionListAlongAxis({0, 0, 0}, {4, 0, 0}, 4);
    ASSERT_EQ(without.size(), 4u);
    ExpectNear(without[0], {1, 0, 0});
    ExpectNear(without[3], {4, 0, 0});
    // One point with the start included leaves no gap to divide the length by; the result is the
    // start itself.
    const auto single = UsefulFunctions::GetPositionListAlongAxis({2, 0, 0}, {4, 0, 0}, 1, true);
    ASSERT_EQ(single.size(), 1u);
    ExpectNear(single[0], {2, 0, 0});
    // At t = 0.5 the weights of start, control and end are 0.25, 0.5 and 0.25. That gives x = 0.5
    // + 0.5 and y = 0.5 * 2, so the curve passes below its control point.
    ExpectNear(UsefulFunctions::GetQuadraticCurvePoint(0.5f, {0, 0, 0}, {1, 2, 0}, {2, 0, 0}), {1, 1, 0});
}

TEST(GeometryTest, AnglesAndRotations) {
    struct C {
        glm::vec3 dir;
        float f;
        int rounded, r180;
    };
    // The plain angles run counter-clockwise from +x and stay non-negative. The 180 variant
    // subtracts a full turn above 180, so 270 becomes -90 and 315 becomes -45, while 180 itself
    // stays positive.
    for (C c : {C{{1, 0, 0}, 0, 0, 0}, C{{0, 1, 0}, 90, 90, 90}, C{{-1, 0, 0}, 180, 180, 180},
                C{{0, -1, 0}, 270, 270, -90}, C{{1, -1, 0}, 315, 315, -45}}) {
        EXPECT_NEAR(UsefulFunctions::GetAngleFromVectorFloat(c.dir), c.f, 1e-3f);
        EXPECT_EQ(UsefulFunctions::GetAngleFromVector(c.dir), c.rounded);
        EXPECT_EQ(UsefulFunctions::GetAngleFromVector180(c.dir), c.r180);
    }
    // The XZ variant reads z in place of y; the 9 in y must have no effect.
    EXPECT_NEAR(UsefulFunctions::GetAngleFromVectorFloatXZ({0, 9, -1}), 270.f, 1e-3f);
    ExpectNear(UsefulFunctions::GetVectorFromAngle(90), {0, 1, 0});
    // The turn is about the z axis, so z = 3 passes through unchanged.
    ExpectNear(UsefulFunctions::ApplyRotationToVector({1, 0, 3}, 90.f), {0, 1, 3});
    // Given a vector instead of degrees, the helper turns by that vector's own angle, here 180.
    ExpectNear(UsefulFunctions::ApplyRotationToVector({1, 0, 0}, glm::vec3(-1, 0, 0)), {-1, 0, 0});
    // A positive turn takes +x to -z, which GetAngleFromVectorFloatXZ reads as 270. The two XZ
    // helpers therefore count in opposite senses, which matters when the angle from one is fed to
    // the other.
    ExpectNear(UsefulFunctions::ApplyRotationToVectorXZ({1, 0, 0}, 90.f), {0, 0, -1});
    ExpectNear(VectorExtensions::Flattened({1, 2, 3}), {1, 0, 3});
    ExpectNear(VectorExtensions::AddY({1, 2, 3}, 2), {1, 4, 3});
    // Height is ignored: the differences 3 in x and 4 in z give 5, whatever the 7 in y.
    EXPECT_FLOAT_EQ(VectorExtensions::FlatDistance({0, 5, 0}, {3, -2, 4}), 5.f);
    EXPECT_FLOAT_EQ(VectorExtensions::ManhattanDistance({0, 0, 0}, {1, -2, 3}), 6.f);
    ExpectNear(VectorExtensions::Abs({-1, 2, -3}), {1, 2, 3});
}

TEST(GeometryTest, ObliqueLaunchReachesTheTargetOverItsApex) {
    const glm::vec3 start(0, 0, 0), target(6, 1, 0);
    const float g = -9.81f;
    const glm::vec3 v = UsefulFunctions::ObliqueLaunch(start, target, 3.f, g);
    // Launch speed upward depends on the apex alone: sqrt(2 * 9.81 * 3) is about 7.67, enough to
    // rise exactly 3 units.
    EXPECT_NEAR(v.y, std::sqrt(-2 * g * 3), 1e-4f);
    const float time = UsefulFunctions::ObliqueFlightTime(start, target, 3.f, g);
    // Flight time is the climb to the apex plus the fall from there to the target. Here that is
    // about 0.78 s up and 0.64 s down over the remaining 2 units, 1.42 s in all.
    EXPECT_NEAR(time, std::sqrt(-2 * 3 / g) + std::sqrt(2 * (1 - 3) / g), 1e-4f);
    const auto path = UsefulFunctions::DrawObliquePath(start, target, 3.f, 10, g);
    // Ten steps have eleven points, because both the start and the target are included.
    ASSERT_EQ(path.size(), 11u);
    ExpectNear(path.front(), start);
    ExpectNear(path.back(), target, 1e-3f);
    float top = 0;
    for (auto& p : path)
        top = std::max(top, p.y);
    // An upper bound alone: the samples need not land on the apex, so the highest one may lie a
    // little below 3.
    EXPECT_LE(top, 3.f + 1e-3f);
    // a target above the apex raises the apex to it instead of giving no arc
    const glm::vec3 high = UsefulFunctions::ObliqueLaunch(start, {1, 5, 0}, 2.f, g);
    // With an apex of 2 and a target at 5, the fall term would take the square root of a negative
    // number; the finite check catches the resulting NaN.
    EXPECT_TRUE(std::isfinite(high.x) && std::isfinite(high.y));
    ExpectNear(UsefulFunctions::DrawObliquePath(start, {1, 5, 0}, 2.f, 4, g).back(), {1, 5, 0}, 1e-3f);
}

class SceneUtilitiesTest : public frameworktest::EngineFixture {};

TEST_F(SceneUtilitiesTest, CamerasRaysAndTheViewport) {
    auto& go = GameObject::Create("Camera");
    // IsPositionInsideCamera is given no camera, so the test marks this one as the main camera.
    go.SetTag("MainCamera");
    auto& camera = go.AddComponent<engine::Camera>();
    go.transform().SetPosition({0, 0, -10});
    eng.RunFrames(1);
    EXPECT_TRUE(UsefulFunctions::IsPositionInsideCamera({0, 0, 0}));
    EXPECT_FALSE(UsefulFunctions::IsPositionInsideCamera({0, 0, -20})); // behind
    EXPECT_FALSE(UsefulFunctions::IsPositionInsideCamera({500, 0, 0}));
    // A round trip: the point is projected to the screen and must come back to the same place in
    // the world, within a looser tolerance for the float error of both conversions.
    const glm::vec3 centre = camera.WorldToScreenPoint({2, 1, 0});
    ExpectNear(UsefulFunctions::GetWorldPositionFromUI_Perspective(centre, &camera), {2, 1, 0}, 1e-3f);
    // A miss returns the zero vector, which is also a valid hit at the origin, so a caller cannot
    // tell the two apart from the result.
    EXPECT_EQ(UsefulFunctions::GetMouseWorldPosition3D(&camera), glm::vec3(0.f)); // nothing to hit
}

TEST_F(SceneUtilitiesTest, TransformHelpers) {
    auto& parent = GameObject::Create("Parent");
    auto& child = GameObject::Create("Child", &parent.transform());
    GameObject::Create("Keep", &parent.transform());
    GameObject::Create("Grandchild", &child.transform());
    child.transform().SetPosition({1, 2, 3});
    ExpectNear(TransformExtensions::ChangeY(child.transform(), 9), {1, 9, 3});

    // With no further arguments the clone keeps the source's parent and name but not its position,
    // which starts at zero.
    auto& copy = TransformExtensions::CloneTransform(child.transform());
    EXPECT_EQ(copy.parent(), &parent.transform());
    EXPECT_EQ(copy.gameObject().name(), "Child");
    ExpectNear(copy.position(), {0, 0, 0});
    // An explicit null parent means the scene root. It is not the same as leaving the argument
    // out, which gives the source's parent.
    auto& named = TransformExtensions::CloneTransform(child.transform(), nullptr, glm::vec3(4, 0, 0), "Other");
    EXPECT_EQ(named.parent(), nullptr);
    EXPECT_EQ(named.gameObject().name(), "Other");
    ExpectNear(named.position(), {4, 0, 0});

    TransformExtensions::SetAllChildrenLayer(parent.transform(), 5);
    // The object checked is a grandchild of the transform passed in, so the layer must spread
    // through the whole depth and not just to direct children.
    EXPECT_EQ(child.transform().GetChild(0)->gameObject().layer(), 5);

    child.transform().SetLocalScale({2, 2, 2});
    TransformExtensions::ResetTransformation(child.transform());
    ExpectNear(child.transform().position(), {0, 0, 0});
    ExpectNear(child.transform().localScale(), {1, 1, 1});

    // The parent now has three children: Child, Keep and the clone, which is also named Child. The
    // list names those to spare, so both others must go. The count is read after a frame, to let
    // the destruction take effect.
    TransformExtensions::DestroyChildren(parent.transform(), {"Keep"});
    eng.RunFrames(1);
    ASSERT_EQ(parent.transform().childCount(), 1);
    EXPECT_EQ(parent.transform().GetChild(0)->gameObject().name(), "Keep");
    TransformExtensions::DestroyChildren(parent.transform());
    eng.RunFrames(1);
    EXPECT_EQ(parent.transform().childCount(), 0);
}

TEST_F(SceneUtilitiesTest, EventTriggerListeners) {
    auto& trigger = GameObject::Create("Button").AddComponent<engine::EventTrigger>();
    int clicks = 0;
    // The returned id is the handle for removing this one listener later. The two listeners add 1
    // and 10, so the total shows which of them ran: 11 for both, then 10 more once the first is
    // gone.
    const uint64_t a = EventTriggerExtensions::AddListener(trigger, engine::EventTriggerType::PointerClick,
                                                           [&](const engine::PointerEventData&) { ++clicks; });
    EventTriggerExtensions::AddListener(trigger, engine::EventTriggerType::PointerClick,
                                        [&](const engine::PointerEventData&) { clicks += 10; });
    EXPECT_EQ(trigger.triggers().size(), 1u); // the first entry of the type takes both
    engine::PointerEventData data;
    trigger.Fire(engine::EventTriggerType::PointerClick, data);
    EXPECT_EQ(clicks, 11);
    EventTriggerExtensions::RemoveListener(trigger, engine::EventTriggerType::PointerClick, a);
    trigger.Fire(engine::EventTriggerType::PointerClick, data);
    EXPECT_EQ(clicks, 21);
    EventTriggerExtensions::RemoveAllListeners(trigger, engine::EventTriggerType::PointerClick);
    EventTriggerExtensions::RemoveAllListeners(trigger, engine::EventTriggerType::Drag); // no entry: nothing
    trigger.Fire(engine::EventTriggerType::PointerClick, data);
    EXPECT_EQ(clicks, 21);
}

TEST_F(SceneUtilitiesTest, CameraOffsetTweens) {
    auto& cam = GameObject::Create("Virtual").AddComponent<engine::VirtualCamera>();
    cam.followOffset = {0, 0, -10};
    cam.trackedObjectOffset = {0, 0, 0};
    TweenExtension::TweenCameraOffset(cam, {0, 4, -10}, 1.f).SetEase(engine::Ease::Linear);
    TweenExtension::TweenCameraAimOffset(cam, {2, 0, 0}, 1.f).SetEase(engine::Ease::Linear);
    // The offsets move at 4 and 2 units per second, so tolerances of 0.2 and 0.1 both allow 0.05 s
    // of frame error. The next 0.6 s carries the tweens past their end at 1 s, where the values
    // must be exact.
    RunFor(0.5);
    EXPECT_NEAR(cam.followOffset.y, 2.f, 0.2f);
    EXPECT_NEAR(cam.trackedObjectOffset.x, 1.f, 0.1f);
    RunFor(0.6);
    ExpectNear(cam.followOffset, {0, 4, -10});
    ExpectNear(cam.trackedObjectOffset, {2, 0, 0});
    // The earlier tweens on this camera have finished, so the count of 1 below stands for this new
    // tween alone.
    TweenExtension::TweenCameraOffset(cam, {0, 0, 0}, 1.f);
    EXPECT_EQ(engine::Tweens::Kill(cam), 1); // targeted at the camera
}

TEST_F(SceneUtilitiesTest, FancyJumpSquashesJumpsAndSettles) {
    auto& t = GameObject::Create("Jumper").transform();
    t.SetLocalScale({1, 1, 1});
    // The side scales keep the volume constant, each being 1 / sqrt of the height scale: 1 /
    // sqrt(0.64) = 1.25 and 1 / sqrt(1.5625) = 0.8. The checkpoints follow the stages: squashed at
    // 0.3 s, stretched at 0.6 s, in the air until 1.6 s, settled at 2.2 s.
    TweenExtension::FancyJump(t, {4, 0, 0}, 2.f, 1.f, 0.64f, 1.5625f); // b = 1.25, c = 0.8
    RunFor(0.3);
    ExpectNear(t.localScale(), {1.25f, 0.64f, 1.25f}, 0.03f);
    RunFor(0.3);
    ExpectNear(t.localScale(), {0.8f, 1.5625f, 0.8f}, 0.03f);
    EXPECT_GT(std::fabs(t.eulerAngles().z - 0.f), 5.f); // leaning toward the target
    RunFor(0.5);                                        // half way through the jump
    EXPECT_GT(t.position().y, 1.5f);
    RunFor(0.5); // landed, squashed
    ExpectNear(t.position(), {4, 0, 0}, 1e-3f);
    RunFor(0.7); // the whole jump lasts 1.2 s + duration
    ExpectNear(t.eulerAngles(), {0, 0, 0}, 1e-2f);
    ExpectNear(t.localScale(), {1, 1, 1}, 1e-3f);
    // No part of the sequence may be left running after the object has settled.
    EXPECT_EQ(engine::Tweens::TotalPlaying(), 0);
}

// The values have gaps on purpose of the lookup below: position 2 must give Plum, whose value is
// 9, so a plain cast from index to enum would fail.
enum class Fruit { Apple = 2, Pear = 5, Plum = 9 };
} // namespace

// A specialisation cannot be written inside the unnamed namespace when its template lives outside,
// so that namespace is closed here and reopened afterwards. It also has to come before the first
// use with Fruit.
template <> struct EnumValues<Fruit> {
    static constexpr std::array<Fruit, 3> values{Fruit::Apple, Fruit::Pear, Fruit::Plum};
};

namespace {
TEST(ContainersTest, SortedEnumeratorKeepsPriorityOrder) {
    SortedEnumerator e;
    EXPECT_TRUE(e.IsNull());
    EXPECT_TRUE(e.GetInvocationList().empty());
    std::vector<int> made;
    auto factory = [&made](int tag) {
        // The tag is recorded when the factory is called, not when its routine runs, so an empty
        // routine is enough. The tag is copied because the factory outlives this call; the list is
        // held by reference.
        return SortedEnumerator::SequenceFactory([&made, tag]() -> engine::Routine {
            made.push_back(tag);
            return engine::Routine();
        });
    };
    EXPECT_EQ(e.AddListener(factory(1), 5), 5);
    // AddListener returns the priority really used. 5 is taken, so this one gets 6; that in turn
    // pushes the next request for 6 up to 7. Negative priorities are allowed and come first, which
    // gives the call order 4, 1, 2, 3.
    EXPECT_EQ(e.AddListener(factory(2), 5), 6); // taken: the next free one above
    EXPECT_EQ(e.AddListener(factory(3), 6), 7);
    EXPECT_EQ(e.AddListener(factory(4), -1), -1);
    EXPECT_FALSE(e.IsNull());
    for (auto& f : e.GetInvocationList())
        f();
    EXPECT_EQ(made, (std::vector<int>{4, 1, 2, 3}));
    e.SetNull();
    EXPECT_TRUE(e.IsNull());
}

TEST(ContainersTest, EnumDataContainerIndexesContentAndEnum) {
    EnumDataContainer<std::string, Fruit> c({"red", "green", "blue"}, Fruit::Pear);
    EXPECT_EQ(c[1], "green");
    EXPECT_EQ(c.Length(), 3u);
    EXPECT_EQ(c.enumType, Fruit::Pear);
    EXPECT_EQ((EnumDataContainer<std::string, Fruit>::GetEnumType(2)), Fruit::Plum);
    // Index 3 equals the length, the first one past the end; access is checked and throws.
    EXPECT_THROW(c[3], std::out_of_range);
}
} // namespace
