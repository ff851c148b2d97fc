#include "engine/base/Bezier.h"

#include "support/VectorNear.h"
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace engine {
namespace {

using testsupport::ExpectNear;

// A symmetric arch from (−1, 0) up and over to (1, 0).
BezierSegment Arch() { return {{-1.1f, 0.3f, 0.2f}, {-1.1f, 1.3f, 0.2f}, {0.9f, 1.3f, 0.2f}, {0.9f, 0.3f, 0.2f}}; }

TEST(BezierTest, EndsAreTheAnchorsExactly) {
    BezierSpline spline({Arch()});
    EXPECT_EQ(spline.GetPoint(0.0f), Arch().p0);
    EXPECT_EQ(spline.GetPoint(1.0f), Arch().p1);
    EXPECT_EQ(spline.GetPoint(-3.0f), Arch().p0);
    EXPECT_EQ(spline.GetPoint(7.0f), Arch().p1);
    EXPECT_EQ(spline.GetPointEvenly(0.0f), Arch().p0);
    EXPECT_EQ(spline.GetPointEvenly(1.0f), Arch().p1);
}

TEST(BezierTest, MiddleOfASymmetricArchIsItsTop) {
    BezierSpline spline({Arch()});
    // ⅛ p0 + ⅜ c0 + ⅜ c1 + ⅛ p1: three quarters of the handles' height.
    ExpectNear(spline.GetPoint(0.5f), glm::vec3(-0.1f, 0.3f + 0.75f, 0.2f));
    ExpectNear(spline.GetPointEvenly(0.5f), glm::vec3(-0.1f, 0.3f + 0.75f, 0.2f), 1e-4f);
    // Symmetric parameters give mirrored points.
    glm::vec3 left = spline.GetPoint(0.2f);
    glm::vec3 right = spline.GetPoint(0.8f);
    EXPECT_NEAR(left.x + right.x, 2.0f * -0.1f, 1e-5f);
    EXPECT_NEAR(left.y, right.y, 1e-5f);
}

TEST(BezierTest, TangentFollowsTheCurve) {
    BezierSpline spline({Arch()});
    ExpectNear(spline.GetTangent(0.0f), glm::vec3(0, 1, 0));
    ExpectNear(spline.GetTangent(0.5f), glm::vec3(1, 0, 0));
    ExpectNear(spline.GetTangent(1.0f), glm::vec3(0, -1, 0));
    // A handle on its anchor: the curve still leaves towards the other handle.
    BezierSpline flatStart({{{0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {1, 0, 1}}});
    ExpectNear(flatStart.GetTangent(0.0f), glm::vec3(0, 0, 1));
    EXPECT_EQ(BezierSpline(std::vector<BezierSegment>{BezierSegment{}}).GetTangent(0.5f), glm::vec3(0.0f));
}

TEST(BezierTest, SegmentsShareTheParameterEqually) {
    std::vector<BezierAnchor> anchors = {
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 1}},
        {{2, 0, 2}, {1, 0, 2}, {3, 0, 2}},
        {{4, 0, 0}, {4, 0, 1}, {0, 0, 0}},
    };
    BezierSpline spline = BezierSpline::FromAnchors(anchors);
    ASSERT_EQ(spline.Segments().size(), 2u);
    EXPECT_EQ(spline.GetPoint(0.0f), anchors[0].position);
    EXPECT_EQ(spline.GetPoint(0.5f), anchors[1].position);
    EXPECT_EQ(spline.GetPoint(1.0f), anchors[2].position);
    // A quarter of the spline is the middle of the first segment.
    BezierSpline first({spline.Segments()[0]});
    ExpectNear(spline.GetPoint(0.25f), first.GetPoint(0.5f));
}

TEST(BezierTest, EvenSamplingFollowsTheLength) {
    // A straight line whose handles crowd its far end: parameter and distance part ways.
    BezierSpline line({{{0, 0, 0}, {0.8f, 0, 0}, {0.9f, 0, 0}, {1, 0, 0}}}, 50);
    EXPECT_NEAR(line.GetPoint(0.5f).x, 0.7625f, 1e-5f);
    EXPECT_NEAR(line.Length(), 1.0f, 1e-5f);
    for (float t : {0.1f, 0.25f, 0.5f, 0.9f})
        EXPECT_NEAR(line.GetPointEvenly(t).x, t, 2e-3f) << t;
    EXPECT_EQ(line.Resolution(), 50);
}

TEST(BezierTest, ResolutionIsAtLeastOne) {
    BezierSpline spline({Arch()}, 0);
    EXPECT_EQ(spline.Resolution(), 1);
    // One chord per segment: the length is the anchors' distance.
    EXPECT_NEAR(spline.Length(), 2.0f, 1e-5f);
    spline.SetResolution(200);
    EXPECT_GT(spline.Length(), 2.5f);
    EXPECT_EQ(spline.Resolution(), 200);
}

TEST(BezierTest, EmptySpline) {
    BezierSpline empty;
    EXPECT_EQ(empty.GetPoint(0.5f), glm::vec3(0.0f));
    EXPECT_EQ(empty.GetPointEvenly(0.5f), glm::vec3(0.0f));
    EXPECT_EQ(empty.Length(), 0.0f);
    std::vector<BezierAnchor> single = {BezierAnchor{{1, 2, 3}, {}, {}}};
    EXPECT_EQ(BezierSpline::FromAnchors(single).Segments().size(), 0u);
}

} // namespace
} // namespace engine
