/*
 * Stores a local pose and derives the world pose from the parent chain on demand, so changing one
 * transform moves its whole subtree without any notification. Links run both ways: children_ owns
 * the objects below, while parent_ points back without owning. Structural changes must keep the
 * two in step, which SetParent does.
 */
#pragma once
// Position, rotation and scale in a hierarchy. A transform owns its child objects.
#include <memory>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/Component.h"

#include <functional>

namespace engine {

namespace detail {
// Declared ahead of the class because a friend declaration with a qualified name needs an earlier
// declaration.
void ForEachLoadedObject(const std::function<bool(GameObject&)>& visit);
}

class Transform final : public Component {
public:
    Transform();
    Transform(const Transform& other);
    ~Transform() override;

    glm::vec3 position() const;
    void SetPosition(const glm::vec3& p);
    glm::vec3 localPosition() const { return localPosition_; }
    // A plain write: descendants pick it up the next time they compute a world value.
    void SetLocalPosition(const glm::vec3& p) { localPosition_ = p; }
    glm::quat rotation() const;
    void SetRotation(const glm::quat& q);
    glm::quat localRotation() const { return localRotation_; }
    // Stored as given, without normalizing, so callers should pass a unit quaternion.
    void SetLocalRotation(const glm::quat& q) { localRotation_ = q; }
    /// Euler angles in degrees, each in [0, 360).
    glm::vec3 eulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    glm::vec3 localEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);
    glm::vec3 localScale() const { return localScale_; }
    void SetLocalScale(const glm::vec3& s) { localScale_ = s; }
    glm::vec3 lossyScale() const;

    glm::vec3 forward() const;
    glm::vec3 right() const;
    glm::vec3 up() const;

    glm::vec3 TransformPoint(const glm::vec3& p) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
    glm::vec3 TransformDirection(const glm::vec3& d) const;
    glm::vec3 InverseTransformDirection(const glm::vec3& d) const;
    glm::mat4 localToWorldMatrix() const;
    // The delta runs along world axes, unlike Rotate, which turns about local ones.
    void Translate(const glm::vec3& delta) { SetPosition(position() + delta); }
    void Rotate(const glm::vec3& eulerDegrees); // about local axes
    void LookAt(const glm::vec3& target, const glm::vec3& worldUp = {0, 1, 0});

    Transform* parent() const { return parent_; }
    /// Re-parents; with worldPositionStays the world pose is kept, else the local one.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    /// A child by name; "a/b" walks a path of children.
    Transform* Find(std::string_view name) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform& other) const;
    Transform& root();
    void DetachChildren();

private:
    // These friends can reach parent_ and children_ directly and so bypass the checks in
    // SetParent.
    friend class GameObject;
    friend class Scene;
    friend struct Lifecycle;
    friend class Engine;
    friend void detail::ForEachLoadedObject(const std::function<bool(GameObject&)>&);

    glm::vec3 localPosition_{0.f};
    // The constructor takes w first, so this is the identity rotation.
    glm::quat localRotation_{1.f, 0.f, 0.f, 0.f};
    glm::vec3 localScale_{1.f};
    // Not owning; null for a root, whose object is held by the scene's root list instead.
    Transform* parent_ = nullptr;
    // Owns the child objects. Their order is the sibling order, and destroying this transform
    // destroys them.
    std::vector<std::unique_ptr<GameObject>> children_;
};

} // namespace engine
