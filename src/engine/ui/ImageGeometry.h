#pragma once
// The shape an image covers inside its rectangle: the whole rectangle, or the part a fill
// (horizontal, vertical, radial from a corner, an edge's middle or the centre) leaves drawn.
// Every renderer draws images from these triangles, so they all show the same fill.
#include <vector>

#include <glm/vec2.hpp>

namespace engine {

class Image;

/// Appends the triangles (three points each, counter-clockwise or clockwise as the sweep goes) that
/// the image covers, in fractions of its rectangle: (0, 0) bottom-left, (1, 1) top-right. A null
/// image, an image that is not Filled (Simple, Sliced and Tiled draw the whole rectangle, as there
/// are no sprite borders to slice) and a full fill give one quad (two triangles); an empty fill gives
/// nothing.
void AppendImageTriangles(const Image* image, std::vector<glm::vec2>& out);

/// Where a ray from a point of the unit square leaves it, clamped to the square.
glm::vec2 UnitSquareExit(glm::vec2 from, float angle);

} // namespace engine
