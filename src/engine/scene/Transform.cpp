/*
 * Computes world poses from local ones and moves objects about the hierarchy. Only the local
 * position, rotation and scale are stored as truth; world values are composed up the parent chain,
 * and the world setters convert into the parent's space and end in the local setters. Those call
 * Changed, which makes the cached matrices stale, marks the layout and bumps the revision. An
 * object is owned either by its parent's child list or by its scene's root list, and SetParent
 * carries that ownership from one to the other.
 */
#include "engine/scene/Transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/base/Log.h"
#include "engine/base/Math.h"
#include "engine/detail/EngineImpl.h"
#include "engine/scene/GameObject.h"

namespace engine {

thread_local uint64_t Transform::revision_ = 0;
thread_local uint64_t Transform::hierarchyRevision_ = 0;
thread_local bool Transform::layingOut_ = false;

Transform::Transform() = default;
// Only the local pose is taken over. The copy starts without parent or children, with stale
// matrices and marked for layout.
Transform::Transform(const Transform& other)
    : Component(other), localPosition_(other.localPosition_), localRotation_(other.localRotation_),
      localScale_(other.localScale_) {}
Transform::~Transform() {
    // children go first, deepest first
    while (!children_.empty())
        children_.pop_back();
}

// The local position is a point in the parent's space: under an unrotated parent at x = 10 with
// scale 2, a local x of 3 gives 10 + 2 * 3 = 16.
glm::vec3 Transform::position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(const glm::vec3& p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

glm::quat Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

void Transform::SetRotation(const glm::quat& q) {
    // The parent's inverse cancels the parent's rotation when rotation() multiplies it back in,
    // which leaves q.
    SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

glm::vec3 Transform::eulerAngles() const { return Mathf::ToEuler(rotation()); }
void Transform::SetEulerAngles(const glm::vec3& d) { SetRotation(Mathf::Euler(d)); }
glm::vec3 Transform::localEulerAngles() const { return Mathf::ToEuler(localRotation_); }
void Transform::SetLocalEulerAngles(const glm::vec3& d) { SetLocalRotation(Mathf::Euler(d)); }

// A plain product per axis that ignores rotation, so it is only approximate below a rotated parent
// with uneven scale.
glm::vec3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
    // Scale, then rotation, then translation; InverseTransformPoint undoes them in the opposite
    // order, starting from the topmost parent.
    glm::vec3 local = localPosition_ + localRotation_ * (localScale_ * p);
    return parent_ ? parent_->TransformPoint(local) : local;
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
    glm::vec3 inParent = parent_ ? parent_->InverseTransformPoint(p) : p;
    glm::vec3 d = glm::inverse(localRotation_) * (inParent - localPosition_);
    // An axis scaled to 0 has no inverse; it maps to 0 here instead of dividing by zero.
    auto safe = [](float s) { return s == 0.f ? 0.f : 1.f / s; };
    return d * glm::vec3(safe(localScale_.x), safe(localScale_.y), safe(localScale_.z));
}

// Directions are only rotated: neither position nor scale affects them, so their length is kept.
glm::vec3 Transform::TransformDirection(const glm::vec3& d) const { return rotation() * d; }
glm::vec3 Transform::InverseTransformDirection(const glm::vec3& d) const { return glm::inverse(rotation()) * d; }

const glm::mat4& Transform::localToWorldMatrix() const {
    if (worldDirty_) {
        glm::mat4 m = glm::translate(glm::mat4(1.f), localPosition_) * glm::toMat4(localRotation_) *
                      glm::scale(glm::mat4(1.f), localScale_);
        // The recursion brings every stale ancestor up to date first, which is why a clean
        // transform never sits below a dirty one.
        world_ = parent_ ? parent_->localToWorldMatrix() * m : m;
        worldDirty_ = false;
        inverseDirty_ = true;
    }
    return world_;
}

const glm::mat4& Transform::worldToLocalMatrix() const {
    // Must come before the test below: recomputing the world matrix is what marks the inverse as
    // stale.
    const glm::mat4& world = localToWorldMatrix();
    if (inverseDirty_) {
        inverse_ = glm::inverse(world);
        inverseDirty_ = false;
    }
    return inverse_;
}

void Transform::InvalidateWorld() {
    // a dirty transform has only dirty ones below it (a clean one was computed from its parent's)
    if (worldDirty_) return;
    worldDirty_ = true;
    for (auto& k : children_)
        k->transform_->InvalidateWorld();
}

void Transform::Changed() {
    InvalidateWorld();
    if (!layingOut_) MarkLayout();
    BumpRevision();
}

void Transform::MarkLayout(uint8_t flags) {
    layout_ |= flags;
    // The climb stops at the first ancestor already marked, since the path above it was marked
    // along with it. Marking many siblings thus walks the upper path once.
    for (Transform* t = parent_; t && !(t->layout_ & kLayoutBelow); t = t->parent_)
        t->layout_ |= kLayoutBelow;
}

void Transform::Rotate(const glm::vec3& eulerDegrees) {
    // Multiplying on the right turns about the object's own axes; on the left it would turn about
    // the parent's.
    SetLocalRotation(localRotation_ * Mathf::Euler(eulerDegrees));
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    glm::vec3 f = target - position();
    // A squared length, so targets closer than about 1e-6 give no usable direction and the
    // rotation stays as it is.
    if (glm::dot(f, f) < 1e-12f) return;
    SetRotation(Mathf::LookRotation(f, worldUp));
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // Walks up from the new parent, which also catches the object itself. A cycle would make every
    // walk up the parents endless and leave the objects owning each other.
    for (Transform* t = newParent; t; t = t->parent_)
        if (t == this) {
            Log::Error("SetParent: a transform cannot become a child of itself or of its children");
            return;
        }
    GameObject& go = gameObject();
    bool wasActive = go.activeInHierarchy();
    // The world pose has to be read before parent_ changes, as it is computed through the old
    // parent.
    glm::vec3 worldPos = position();
    glm::quat worldRot = rotation();
    glm::vec3 worldScale = lossyScale();

    std::unique_ptr<GameObject> owned;
    if (parent_) {
        auto& kids = parent_->children_;
        auto it = std::find_if(kids.begin(), kids.end(), [&](auto& k) { return k.get() == &go; });
        if (it != kids.end()) {
            owned = std::move(*it);
            kids.erase(it);
        }
    } else if (go.scene_) {
        auto& roots = go.scene_->roots_;
        auto it = std::find_if(roots.begin(), roots.end(), [&](auto& k) { return k.get() == &go; });
        if (it != roots.end()) {
            owned = std::move(*it);
            roots.erase(it);
        }
    }
    // Nothing has been changed at this point, so returning leaves the hierarchy as it was.
    if (!owned) {
        Log::Error("SetParent: object '" + go.name() + "' has no owner");
        return;
    }
    parent_ = newParent;
    // Without a new parent the object becomes a root of the scene it is already in.
    Scene* newScene = newParent ? newParent->gameObject().scene_ : go.scene_;
    if (newParent)
        newParent->children_.push_back(std::move(owned));
    else
        go.scene_->roots_.push_back(std::move(owned));
    if (newScene != go.scene_) {
        Lifecycle::PreOrder(go, [&](GameObject& g) { g.scene_ = newScene; });
    }
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        glm::vec3 ps = newParent ? newParent->lossyScale() : glm::vec3(1.f);
        // World scale 6 under a parent of scale 2 gives a local scale of 3. Where the parent's
        // axis is 0, the world value is used as it is.
        auto div = [](float a, float b) { return b == 0.f ? a : a / b; };
        SetLocalScale({div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)});
    }
    // under a new parent the whole subtree is placed again and its world matrices are stale
    worldDirty_ = false;
    // Returns at once for a transform marked dirty, so the flag was cleared just above to make it
    // go down into the children.
    InvalidateWorld();
    MarkLayout(kLayoutSelf | kLayoutAll);
    BumpHierarchyRevision();
    bool nowActive = go.activeInHierarchy();
    // Activation comes last, so the code it runs sees the finished hierarchy and pose. A move that
    // leaves the object as active as before triggers neither call.
    if (!wasActive && nowActive)
        Lifecycle::ActivateTree(go);
    else if (wasActive && !nowActive)
        Lifecycle::DeactivateTree(go);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) {
        Log::Error("Transform child out of bounds");
        return nullptr;
    }
    return &children_[index]->transform();
}

// For "a/b" the head is "a" and the rest "b". Several children may be called "a": each is tried
// until one has the rest of the path. Names are matched only at their own level, not deeper.
Transform* Transform::Find(std::string_view name) const {
    auto slash = name.find('/');
    std::string_view head = name.substr(0, slash);
    for (auto& k : children_) {
        if (k->name() == head) {
            if (slash == std::string_view::npos) return &k->transform();
            if (Transform* t = k->transform().Find(name.substr(slash + 1))) return t;
        }
    }
    return nullptr;
}


int Transform::GetSiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : gameObject().scene()->rootObjects();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == &gameObject()) return static_cast<int>(i);
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : gameObject().scene()->roots_;
    int cur = GetSiblingIndex();
    if (list.empty()) return;
    // Out-of-range values move to the nearest end, so -5 means first.
    index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    if (index == cur) return;
    auto item = std::move(list[cur]);
    list.erase(list.begin() + cur);
    // The index is the final place, counted after the removal: moving A to 2 in A B C D leaves B C
    // D, then gives B C A D.
    list.insert(list.begin() + index, std::move(item));
    BumpHierarchyRevision(); // the drawing order changed
}

void Transform::SetAsLastSibling() {
    const auto& list = parent_ ? parent_->children_ : gameObject().scene()->rootObjects();
    SetSiblingIndex(static_cast<int>(list.size()) - 1);
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return *t;
}

void Transform::DetachChildren() {
    // Each SetParent call takes the child out of this list, which ends the loop. Taken from the
    // back, children A B C join the scene's roots as C B A.
    while (!children_.empty())
        children_.back()->transform().SetParent(nullptr, true);
}

} // namespace engine
