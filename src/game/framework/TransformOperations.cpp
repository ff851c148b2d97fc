// The scene-object operations of TransformExtensions.
#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/framework/TransformExtensions.h"

namespace CV::Velk::Utilities {

namespace {
// Reads the whole world position, overwrites one component and writes it back, so the other two
// coordinates keep their values. The axis indexes the vector directly and must be 0, 1 or 2.
glm::vec3 Change(engine::Transform& t, int axis, float value) {
    glm::vec3 p = t.position();
    p[axis] = value;
    t.SetPosition(p);
    return t.position();
}
} // namespace

glm::vec3 TransformExtensions::ChangeX(engine::Transform& t, float value) { return Change(t, 0, value); }
glm::vec3 TransformExtensions::ChangeY(engine::Transform& t, float value) { return Change(t, 1, value); }
glm::vec3 TransformExtensions::ChangeZ(engine::Transform& t, float value) { return Change(t, 2, value); }

engine::Transform& TransformExtensions::CloneTransform(engine::Transform& transform, std::optional<glm::vec3> newPosition,
                                                       std::optional<std::string> name) {
    return CloneTransform(transform, transform.parent(), newPosition, std::move(name));
}

engine::Transform& TransformExtensions::CloneTransform(engine::Transform& transform, engine::Transform* newParent,
                                                       std::optional<glm::vec3> newPosition,
                                                       std::optional<std::string> name) {
    engine::GameObject& copy = engine::GameObject::Instantiate(transform.gameObject(), newParent);
    // Set once the copy is under its parent, so the value holds as a world position whatever the
    // parent's own placement.
    copy.transform().SetPosition(newPosition.value_or(glm::vec3(0.f)));
    // Only a missing name falls back to the source's name; a given but empty string is used as it
    // is.
    const std::string newName = name.value_or(transform.gameObject().name());
    copy.SetName(newName);
    copy.transform().SetName(newName);
    return copy.transform();
}

// The empty list matches no child name, so every direct child is destroyed.
void TransformExtensions::DestroyChildren(engine::Transform& parent) { DestroyChildren(parent, {}); }

void TransformExtensions::DestroyChildren(engine::Transform& parent, const std::vector<std::string>& ignore) {
    // Children are collected first and destroyed in a second loop, so destruction cannot shift the
    // indices while they are being walked.
    std::vector<engine::GameObject*> doomed;
    for (int i = 0; i < parent.childCount(); ++i) {
        engine::GameObject& child = parent.GetChild(i)->gameObject();
        // Names must match exactly, and all children sharing an ignored name stay. Only direct
        // children are compared, so a kept child keeps its whole subtree.
        if (std::find(ignore.begin(), ignore.end(), child.name()) == ignore.end()) doomed.push_back(&child);
    }
    for (engine::GameObject* g : doomed)
        engine::Destroy(g);
}

void TransformExtensions::SetAllChildrenLayer(engine::Transform& parent, int layer) {
    parent.gameObject().SetLayer(layer);
    for (int i = 0; i < parent.childCount(); ++i)
        SetAllChildrenLayer(*parent.GetChild(i), layer);
}

void TransformExtensions::ResetTransformation(engine::Transform& transform) {
    // Position is reset in world space but rotation and scale in local space, so the parent's
    // rotation and scale still show.
    transform.SetPosition(glm::vec3(0.f));
    transform.SetLocalRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
    transform.SetLocalScale(glm::vec3(1.f));
}

} // namespace CV::Velk::Utilities
