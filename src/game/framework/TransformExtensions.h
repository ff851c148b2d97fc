#pragma once
#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

namespace engine {
class Transform;
}

namespace CV::Velk::Utilities {

class TransformExtensions {
public:
    /// One step of a value toward its target at 1 unit per second of game time. Within twice this
    /// frame's step of the target the value is left as it is, so it settles instead of jittering
    /// around the target. Callers assign the result back each frame.
    static float SmoothF(float f, float target);
    /// Takes its value by copy and so changes nothing; kept for callers written against it.
    static void Smooth(float f, float target) {}

    /// Replace one world coordinate; return the new world position.
    static glm::vec3 ChangeX(engine::Transform& transform, float value);
    static glm::vec3 ChangeY(engine::Transform& transform, float value);
    static glm::vec3 ChangeZ(engine::Transform& transform, float value);
    /// A copy of the transform's object under the same parent (or newParent), at newPosition or at the
    /// world origin, named `name` or after the copied object.
    static engine::Transform& CloneTransform(engine::Transform& transform,
                                             std::optional<glm::vec3> newPosition = std::nullopt,
                                             std::optional<std::string> name = std::nullopt);
    static engine::Transform& CloneTransform(engine::Transform& transform, engine::Transform* newParent,
                                             std::optional<glm::vec3> newPosition = std::nullopt,
                                             std::optional<std::string> name = std::nullopt);
    /// Destroys every child (except those whose name is in ignore).
    static void DestroyChildren(engine::Transform& parent);
    static void DestroyChildren(engine::Transform& parent, const std::vector<std::string>& ignore);
    /// The layer of parent and all its descendants.
    static void SetAllChildrenLayer(engine::Transform& parent, int layer);
    /// World position zero, local rotation none, local scale 1.
    static void ResetTransformation(engine::Transform& transform);
};

} // namespace CV::Velk::Utilities
