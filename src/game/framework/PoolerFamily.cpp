/*
 * Poses pooled objects for the family's five Spawn overloads, apart from the template code since
 * none of it depends on the pooled type. Positions and rotations are in world space, so each
 * parent change keeps the world pose.
 */
#include "game/framework/PoolerFamily.h"

#include "engine/base/Math.h"
#include "engine/tween/Tween.h"

namespace framework::detail {
namespace {
glm::vec3 ForwardOf(const engine::Transform* parent) { return parent ? parent->forward() : glm::vec3(0, 0, 1); }
// Setting an object's forward axis: the look rotation along it with the world's up.
void Face(engine::Transform& t, const glm::vec3& forward) { t.SetRotation(engine::Mathf::LookRotation(forward)); }
} // namespace

void PlaceAt(engine::Transform& t, const glm::vec3& position) { t.SetPosition(position); }

void PlaceAt(engine::Transform& t, const glm::vec3& position, const glm::quat& rotation) {
    t.SetPosition(position);
    t.SetRotation(rotation);
}

void PlaceUnder(engine::Transform& t, engine::Transform* parent) {
    t.SetParent(parent, true);
    t.SetLocalPosition(glm::vec3(0.f));
    // Only the forward axis is taken from the parent: one rolled 90 degrees about that axis still
    // gives an object upright to the world's up.
    Face(t, ForwardOf(parent));
}

void PlaceAtUnder(engine::Transform& t, const glm::vec3& position, engine::Transform* parent) {
    t.SetPosition(position);
    Face(t, ForwardOf(parent));
    t.SetParent(parent, true);
}

void PlaceAtUnder(engine::Transform& t, const glm::vec3& position, const glm::quat& rotation, engine::Transform* parent) {
    t.SetPosition(position);
    t.SetRotation(rotation);
    t.SetParent(parent, true);
}

// The false argument leaves the tweened values where they are instead of jumping to their end.
void KillTweensOf(engine::Transform& t) { engine::Tweens::Kill(t, false); }

std::string PoolNotFound(const std::string& tag) { return "Pool with tag " + tag + " not found."; }

} // namespace framework::detail
