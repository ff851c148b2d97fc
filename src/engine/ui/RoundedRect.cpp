/*
 * Builds a rounded rectangle as a fan of triangles around its centre, returned in fractions of the
 * size. The outline is computed in the rectangle's own units and divided by the size last, so
 * corners stay circular when width and height differ.
 */
#include "engine/ui/RoundedRect.h"

#include <algorithm>
#include <cmath>

namespace engine {

std::vector<glm::vec2> RoundedRectTriangles(glm::vec2 size, float radius, int segments) {
    std::vector<glm::vec2> out;
    const float r = std::clamp(radius, 0.f, 0.5f * std::min(size.x, size.y));
    // The negated test also sends a NaN radius to the plain quad, and a zero size never reaches
    // the divisions below.
    if (!(r > 0.f) || size.x <= 0.f || size.y <= 0.f) {
        out = {{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}};
        return out;
    }
    segments = std::max(1, segments);
    // the outline, corner by corner counter-clockwise from the bottom-right, as a fan from the centre
    const glm::vec2 centres[4] = {{size.x - r, r}, {size.x - r, size.y - r}, {r, size.y - r}, {r, r}};
    const float pi = 3.14159265358979f;
    std::vector<glm::vec2> outline;
    outline.reserve(static_cast<size_t>(4 * (segments + 1)));
    for (int c = 0; c < 4; ++c) {
        const float a0 = -0.5f * pi + 0.5f * pi * static_cast<float>(c);
        for (int i = 0; i <= segments; ++i) {
            const float a = a0 + 0.5f * pi * static_cast<float>(i) / static_cast<float>(segments);
            outline.push_back(centres[c] + r * glm::vec2(std::cos(a), std::sin(a)));
        }
    }
    const glm::vec2 centre = 0.5f * size;
    out.reserve(outline.size() * 3);
    for (size_t i = 0; i < outline.size(); ++i) {
        const glm::vec2& a = outline[i];
        // The index wraps to close the outline. Steps between corners draw the straight sides: for
        // 100 by 50 and r = 10, (100, 10) joins (100, 40).
        const glm::vec2& b = outline[(i + 1) % outline.size()];
        out.push_back(centre / size);
        out.push_back(a / size);
        out.push_back(b / size);
    }
    return out;
}

} // namespace engine
