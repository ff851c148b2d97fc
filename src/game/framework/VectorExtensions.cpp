/*
 * Measures distances between points, with or without height, and takes a vector's absolute value
 * component by component.
 */
#include "game/framework/VectorExtensions.h"

#include <cmath>

namespace CV::Velk::Utilities {

// Height is ignored: (0, 5, 0) and (3, 9, 4) are 5 apart, since only dx = 3 and dz = 4 count.
float VectorExtensions::FlatDistance(const glm::vec3& a, const glm::vec3& b) {
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

float VectorExtensions::ManhattanDistance(const glm::vec3& a, const glm::vec3& b) {
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z);
}

glm::vec3 VectorExtensions::Abs(const glm::vec3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

} // namespace CV::Velk::Utilities
