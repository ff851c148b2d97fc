/*
 * Checks the triangles that fill an image, measured in a unit square with its origin at the bottom
 * left. Each test builds images, collects their triangles as a flat list of corners, three to a
 * triangle, and judges the shape by total area and, in the table test, by whether chosen points
 * are covered, so the way the area is cut into triangles does not matter.
 */
#include "engine/ui/ImageGeometry.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "engine/ui/UI.h"

using namespace enginetest;
using engine::Image;

namespace {

class ImageGeometryTest : public EngineTest {
protected:
    Image& MakeImage(Image::Type type, Image::FillMethod method, int origin, bool clockwise, float amount) {
        auto& image = engine::GameObject::Create("image").AddComponent<Image>();
        image.SetType(type);
        image.SetFillMethod(method);
        image.SetFillOrigin(origin);
        image.SetFillClockwise(clockwise);
        image.SetFillAmount(amount);
        return image;
    }
};

// Half the cross product of two edges is a triangle's area: (0,0), (1,0), (0,1) gives 1 / 2 = 0.5.
// The absolute value makes the winding irrelevant, but overlapping triangles count twice.
double Area(const std::vector<glm::vec2>& t) {
    double area = 0;
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        glm::vec2 a = t[i + 1] - t[i], b = t[i + 2] - t[i];
        area += std::abs(a.x * b.y - a.y * b.x) / 2.0;
    }
    return area;
}

bool Covers(const std::vector<glm::vec2>& t, glm::vec2 p) {
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        // The sign tells on which side of the line from a to b the point q lies; zero means on the
        // line.
        auto side = [](glm::vec2 a, glm::vec2 b, glm::vec2 q) {
            return (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x);
        };
        if (std::abs(side(t[i], t[i + 1], t[i + 2])) < 1e-9f) continue; // a sliver covers nothing
        float d0 = side(t[i], t[i + 1], p), d1 = side(t[i + 1], t[i + 2], p), d2 = side(t[i + 2], t[i], p);
        // The same sign on all three edges means inside, for either winding; a point on an edge
        // counts as covered.
        if ((d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0)) return true;
    }
    return false;
}

TEST_F(ImageGeometryTest, AFillCoversItsShareOfTheRectangleFromItsOrigin) {
    using M = Image::FillMethod;
    using T = Image::Type;
    struct Case {
        const char* name;
        T type;
        M method;
        int origin;
        bool clockwise;
        float amount;
        double area;
        glm::vec2 inside, outside;
    };
    // A horizontal fill of 0.25 from the left ends at x = 0.25, so x = 0.2 is inside and 0.3
    // outside; from the right it starts at x = 0.75.
    const Case cases[] = {
        {"simple ignores the fill", T::Simple, M::Horizontal, 0, true, 0.2f, 1.0, {0.9f, 0.9f}, {2, 2}},
        {"sliced draws the whole rectangle", T::Sliced, M::Radial360, 0, true, 0.3f, 1.0, {0.1f, 0.9f}, {2, 2}},
        {"full fill", T::Filled, M::Radial360, 0, true, 1.f, 1.0, {0.99f, 0.01f}, {2, 2}},
        {"horizontal from the left", T::Filled, M::Horizontal, 0, true, 0.25f, 0.25, {0.2f, 0.5f}, {0.3f, 0.5f}},
        {"horizontal from the right", T::Filled, M::Horizontal, 1, true, 0.25f, 0.25, {0.8f, 0.5f}, {0.7f, 0.5f}},
        {"vertical from the bottom", T::Filled, M::Vertical, 0, true, 0.6f, 0.6, {0.5f, 0.55f}, {0.5f, 0.65f}},
        {"vertical from the top", T::Filled, M::Vertical, 1, true, 0.6f, 0.6, {0.5f, 0.45f}, {0.5f, 0.35f}},
        // 360 from the bottom, clockwise: a quarter sweeps through the bottom-left quarter
        {"radial 360 quarter", T::Filled, M::Radial360, 0, true, 0.25f, 0.25, {0.2f, 0.2f}, {0.8f, 0.2f}},
        {"radial 360 quarter anticlockwise", T::Filled, M::Radial360, 0, false, 0.25f, 0.25, {0.8f, 0.2f}, {0.2f, 0.2f}},
        {"radial 360 half", T::Filled, M::Radial360, 0, true, 0.5f, 0.5, {0.2f, 0.7f}, {0.8f, 0.7f}},
        {"radial 180 half from the bottom", T::Filled, M::Radial180, 0, true, 0.5f, 0.5, {0.2f, 0.5f}, {0.8f, 0.5f}},
        {"radial 90 half from the bottom-left corner", T::Filled, M::Radial90, 0, true, 0.5f, 0.5, {0.2f, 0.6f}, {0.6f, 0.2f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh list per case, since the function appends to what is there.
        std::vector<glm::vec2> triangles;
        engine::AppendImageTriangles(&MakeImage(c.type, c.method, c.origin, c.clockwise, c.amount), triangles);
        ASSERT_EQ(triangles.size() % 3, 0u);
        EXPECT_NEAR(Area(triangles), c.area, 1e-4);
        EXPECT_TRUE(Covers(triangles, c.inside));
        EXPECT_FALSE(Covers(triangles, c.outside));
        for (glm::vec2 p : triangles) {
            EXPECT_GE(p.x, 0.f);
            EXPECT_LE(p.x, 1.f);
            EXPECT_GE(p.y, 0.f);
            EXPECT_LE(p.y, 1.f);
        }
    }
}

TEST_F(ImageGeometryTest, AnEmptyFillDrawsNothingAndNoImageDrawsTheRectangle) {
    std::vector<glm::vec2> triangles;
    engine::AppendImageTriangles(&MakeImage(Image::Type::Filled, Image::FillMethod::Radial90, 2, false, 0.f), triangles);
    EXPECT_TRUE(triangles.empty());
    engine::AppendImageTriangles(nullptr, triangles);
    // The empty fill added nothing, so these six corners are the two triangles of the whole
    // rectangle.
    EXPECT_EQ(triangles.size(), 6u);
    EXPECT_NEAR(Area(triangles), 1.0, 1e-6);
}

TEST_F(ImageGeometryTest, ARadialFillGrowsSteadilyWithItsAmount) {
    for (auto method : {Image::FillMethod::Radial90, Image::FillMethod::Radial180, Image::FillMethod::Radial360}) {
        double last = 0;
        for (int step = 1; step <= 20; ++step) {
            std::vector<glm::vec2> triangles;
            // The amounts run from 0.05 to 1.0 in steps of 0.05; each must give strictly more area
            // than the one before, and the last the whole square.
            engine::AppendImageTriangles(&MakeImage(Image::Type::Filled, method, 1, true, step / 20.f), triangles);
            double area = Area(triangles);
            EXPECT_GT(area, last);
            last = area;
        }
        EXPECT_NEAR(last, 1.0, 1e-6);
    }
}

} // namespace
