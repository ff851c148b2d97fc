#pragma once
// Small vector operations. Angles are in degrees.
#include <glm/vec3.hpp>

namespace CV::Velk::Utilities {

class VectorExtensions {
public:
    static glm::vec3 Flattened(const glm::vec3& v) { return {v.x, 0.f, v.z}; }
    static glm::vec3 AddX(const glm::vec3& v, float x) { return {v.x + x, v.y, v.z}; }
    static glm::vec3 AddY(const glm::vec3& v, float y) { return {v.x, v.y + y, v.z}; }
    static glm::vec3 AddZ(const glm::vec3& v, float z) { return {v.x, v.y, v.z + z}; }
    /// Distance in the XZ plane.
    static float FlatDistance(const glm::vec3& a, const glm::vec3& b);
    /// Sum of the absolute component differences.
    static float ManhattanDistance(const glm::vec3& a, const glm::vec3& b);
    static glm::vec3 Abs(const glm::vec3& v);
};

} // namespace CV::Velk::Utilities
