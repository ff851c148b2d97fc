/*
 * Turns an image's fill settings into triangles in the unit square. Whole images and straight
 * fills become one quad, and radial fills become a fan of triangles around a centre. The fan's
 * outer points come from UnitSquareExit, which casts a ray from the centre to the square's border.
 * Angles are in radians, counter-clockwise from the positive x axis, so a clockwise fill has a
 * negative sweep.
 */
#include "engine/ui/ImageGeometry.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "engine/ui/Graphic.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;

void Quad(glm::vec2 lo, glm::vec2 hi, std::vector<glm::vec2>& out) {
    const glm::vec2 a = lo, b{hi.x, lo.y}, c = hi, d{lo.x, hi.y};
    out.insert(out.end(), {a, b, c, a, c, d});
}

} // namespace

// Takes the nearest of the sides the ray heads for. From (0.5, 0.5) at angle 0 only the right side
// counts, t is 0.5 and the result is (1, 0.5).
glm::vec2 UnitSquareExit(glm::vec2 from, float angle) {
    glm::vec2 d(std::cos(angle), std::sin(angle));
    float t = 1e30f;
    for (int a = 0; a < 2; ++a) {
        // The tolerance matters for rays along an edge: the cosine of a float quarter turn is a
        // tiny nonzero number, and from x = 0 it could give t = 0 and collapse the point onto the
        // centre.
        if (d[a] > 1e-6f)
            t = std::min(t, (1.f - from[a]) / d[a]);
        else if (d[a] < -1e-6f)
            t = std::min(t, -from[a] / d[a]);
    }
    return glm::clamp(from + d * t, glm::vec2(0.f), glm::vec2(1.f));
}

void AppendImageTriangles(const Image* image, std::vector<glm::vec2>& out) {
    using Method = Image::FillMethod;
    if (!image || image->type() != Image::Type::Filled || image->fillAmount() >= 1.f) {
        Quad({0, 0}, {1, 1}, out);
        return;
    }
    const float f = std::clamp(image->fillAmount(), 0.f, 1.f);
    if (f <= 0.f) return;
    const int origin = image->fillOrigin();
    switch (image->fillMethod()) {
    case Method::Horizontal:
        // With f = 0.25 this covers x from 0.75 to 1; every origin other than 1 fills from the
        // left.
        if (origin == 1)
            Quad({1 - f, 0}, {1, 1}, out);
        else
            Quad({0, 0}, {f, 1}, out);
        return;
    case Method::Vertical:
        if (origin == 1)
            Quad({0, 1 - f}, {1, 1}, out);
        else
            Quad({0, 0}, {1, f}, out);
        return;
    default: break;
    }
    // radial fills: a fan from the centre (or an edge's middle, or a corner) sweeping from the origin
    glm::vec2 centre(0.5f);
    float start = 0, sweep = 0;
    const bool cw = image->fillClockwise();
    if (image->fillMethod() == Method::Radial360) {
        static const float kStart[4] = {-0.5f * kPi, 0.f, 0.5f * kPi, kPi}; // bottom, right, top, left
        start = kStart[std::clamp(origin, 0, 3)];
        sweep = (cw ? -1.f : 1.f) * 2 * kPi * f;
    } else {
        const bool half = image->fillMethod() == Method::Radial180;
        const int o = std::clamp(origin, 0, 3);
        float inward;
        if (half) {
            static const glm::vec2 kCentre[4] = {{0.5f, 0.f}, {0.f, 0.5f}, {0.5f, 1.f}, {1.f, 0.5f}}; // bottom, left, top, right
            static const float kInward[4] = {0.5f * kPi, 0.f, -0.5f * kPi, kPi};
            centre = kCentre[o];
            inward = kInward[o];
        } else {
            static const glm::vec2 kCentre[4] = {{0.f, 0.f}, {0.f, 1.f}, {1.f, 1.f}, {1.f, 0.f}}; // corners from bottom-left
            static const float kInward[4] = {0.25f * kPi, -0.25f * kPi, -0.75f * kPi, 0.75f * kPi};
            centre = kCentre[o];
            inward = kInward[o];
        }
        const float span = half ? kPi : 0.5f * kPi;
        // The inward angle points down the middle of the span, so the sweep begins half a span to
        // one side. Radial90 from origin 0, clockwise, starts at 45 + 45 = 90 degrees, and half a
        // fill ends at 45.
        start = inward + (cw ? 0.5f : -0.5f) * span;
        sweep = (cw ? -1.f : 1.f) * span * f;
    }
    // angles along the sweep, with the square's corners added so the edge stays straight
    std::vector<float> steps;
    // About 64 steps for a full turn, so a quarter turn gets about 16, and never fewer than 2.
    const int n = std::max(2, static_cast<int>(std::ceil(64.f * std::abs(sweep) / (2 * kPi))));
    for (int i = 0; i <= n; ++i)
        steps.push_back(sweep * i / n);
    for (glm::vec2 corner : {glm::vec2(0, 0), glm::vec2(1, 0), glm::vec2(1, 1), glm::vec2(0, 1)}) {
        const glm::vec2 d = corner - centre;
        // A Radial90 centre is itself a corner, which has no direction from there.
        if (glm::length(d) < 1e-6f) continue;
        const float a = std::atan2(d.y, d.x) - start;
        // the corner's angle measured along the sweep's direction, in 0..2π
        float along = sweep < 0 ? -a : a;
        along = std::fmod(std::fmod(along, 2 * kPi) + 2 * kPi, 2 * kPi);
        // Corners outside the sweep are left out. Counter-clockwise from the bottom with a quarter
        // fill, the bottom-right corner lies 45 degrees along and is added, while the top-right
        // one at 135 is not.
        if (along < std::abs(sweep)) steps.push_back(sweep < 0 ? -along : along);
    }
    // The corners were appended after the even steps; sorting along the sweep makes neighbours in
    // the list neighbours on the border, as the fan below needs.
    std::sort(steps.begin(), steps.end(), [&](float a, float b) { return sweep < 0 ? a > b : a < b; });
    for (size_t i = 0; i + 1 < steps.size(); ++i)
        out.insert(out.end(),
                   {centre, UnitSquareExit(centre, start + steps[i]), UnitSquareExit(centre, start + steps[i + 1])});
}

} // namespace engine
