#pragma once
// Position, rotation and scale in a hierarchy. A transform owns its child objects.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/scene/Component.h"

#include <functional>

namespace engine {

namespace detail {
void ForEachLoadedObject(const std::function<bool(GameObject&)>& visit);
void ForEachActiveLoadedObject(bool (*visit)(GameObject&, void*), void* context);
} // namespace detail

class Transform final : public Component {
public:
    Transform();
    Transform(const Transform& other);
    ~Transform() override;

    glm::vec3 position() const;
    void SetPosition(const glm::vec3& p);
    glm::vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(const glm::vec3& p) {
        if (Same(p, localPosition_)) return;
        localPosition_ = p;
        Changed();
    }
    glm::quat rotation() const;
    void SetRotation(const glm::quat& q);
    glm::quat localRotation() const { return localRotation_; }
    void SetLocalRotation(const glm::quat& q) {
        if (Same(q, localRotation_)) return;
        localRotation_ = q;
        Changed();
    }
    /// Euler angles in degrees, each in [0, 360).
    glm::vec3 eulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    glm::vec3 localEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);
    glm::vec3 localScale() const { return localScale_; }
    void SetLocalScale(const glm::vec3& s) {
        if (Same(s, localScale_)) return;
        localScale_ = s;
        Changed();
    }
    glm::vec3 lossyScale() const;

    glm::vec3 forward() const;
    glm::vec3 right() const;
    glm::vec3 up() const;

    glm::vec3 TransformPoint(const glm::vec3& p) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
    glm::vec3 TransformDirection(const glm::vec3& d) const;
    glm::vec3 InverseTransformDirection(const glm::vec3& d) const;
    /// Kept until this transform or one above it changes (the same product as computed afresh).
    const glm::mat4& localToWorldMatrix() const;
    /// The inverse of localToWorldMatrix, kept the same way.
    const glm::mat4& worldToLocalMatrix() const;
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

    /// Bumped by every change of any transform's pose or place in the hierarchy, of an object's
    /// active flag or of a component's presence or enabled flag: what the interface has laid out or
    /// listed for hits stays valid while it has not moved.
    static uint64_t Revision() { return revision_; }
    static void BumpRevision() { ++revision_; }
    /// Bumped by every change of what a search of the loaded scenes finds and in which order (an
    /// object made or destroyed, given another parent, sibling place or scene, shown or hidden, a
    /// component added, removed, enabled or disabled), but not by a move: a list of found objects
    /// holds while it has not moved. Each bump is also one of Revision().
    static uint64_t HierarchyRevision() { return hierarchyRevision_; }
    static void BumpHierarchyRevision() {
        ++hierarchyRevision_;
        BumpRevision();
    }

    // What the interface's layout pass still has to do here (see UILayout::SyncTree).
    enum LayoutFlags : uint8_t {
        kLayoutSelf = 1,  // this rectangle is to be placed again
        kLayoutAll = 2,   // and everything below it
        kLayoutBelow = 4, // something below is marked
    };
    /// Marks this object for the next layout pass (and the path above it, so the pass finds it).
    void MarkLayout(uint8_t flags = kLayoutSelf);

private:
    friend class GameObject;
    friend struct UILayout;
    friend class Scene;
    friend struct Lifecycle;
    friend class Engine;
    friend void detail::ForEachLoadedObject(const std::function<bool(GameObject&)>&);
    friend void detail::ForEachActiveLoadedObject(bool (*)(GameObject&, void*), void*);

    glm::vec3 localPosition_{0.f};
    glm::quat localRotation_{1.f, 0.f, 0.f, 0.f};
    glm::vec3 localScale_{1.f};
    Transform* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    // the world matrices: valid when !worldDirty_; a dirty transform has only dirty ones below it
    mutable glm::mat4 world_{1.f};
    mutable glm::mat4 inverse_{1.f};
    mutable bool worldDirty_ = true;
    mutable bool inverseDirty_ = true;
    uint8_t layout_ = kLayoutSelf | kLayoutAll;
    // the frame (size, pivot) this object last offered its children in the layout pass
    glm::vec2 offeredSize_{-1.f};
    glm::vec2 offeredPivot_{-1.f};
    // per thread: an object lives on its engine's thread, and engines on other threads move
    // nothing of this one
    static thread_local uint64_t revision_;
    static thread_local uint64_t hierarchyRevision_;
    // set while the layout pass writes positions of its own: those need no second look
    static thread_local bool layingOut_;

    /// After a change of the local pose: the world matrices here and below are stale, the layout
    /// pass looks here again.
    void Changed();
    void InvalidateWorld();
    // bit for bit, so that writing -0 over 0 still writes
    template <class V> static bool Same(const V& a, const V& b) { return std::memcmp(&a, &b, sizeof(V)) == 0; }
};

} // namespace engine
