#pragma once
// The geometry of a rectangle with rounded corners, for renderers: triangles in the rectangle's
// own fractions (0..1 from the bottom-left corner), so a renderer maps them onto any quad.
#include <vector>

#include <glm/vec2.hpp>

namespace engine {

/// Triangles (three points each) covering a rectangle of `size` whose corners are rounded by
/// `radius`, each corner by `segments` straight pieces (at least 1). The radius is clamped to
/// 0..half the shorter side; with no radius (or an empty rectangle) the two triangles of the plain
/// rectangle. Points are fractions of the size.
std::vector<glm::vec2> RoundedRectTriangles(glm::vec2 size, float radius, int segments = 8);

} // namespace engine
