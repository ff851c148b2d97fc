#pragma once
// Colliders on objects and ray casts against them, filtered by the objects' layers.
//
// A collider takes part in casts exactly while it is enabled on an object active in the hierarchy:
// enabled colliders keep themselves in a registry of the running engine, so a cast walks only the
// live colliders, never the scene.
//
// Casts report entry points only: a ray that starts inside a collider does not hit that collider.
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/EngineLocal.h"
#include "engine/scene/Component.h"

namespace engine {

class GameObject;
class Transform;

/// A half-line: an origin and a unit direction (a zero direction stays zero and hits nothing).
struct Ray {
    Ray() = default;
    Ray(const glm::vec3& origin, const glm::vec3& direction);

    glm::vec3 origin{0.f};
    glm::vec3 direction{0.f, 0.f, 1.f};

    /// The point `distance` along the ray.
    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

/// The 32 object layers by name, process-wide like the project's settings. Built in: "Default" = 0,
/// "Ignore Raycast" = 2, "UI" = 5; the others are unnamed until SetLayerName.
class LayerMask {
public:
    static constexpr int LayerCount = 32;

    /// The layer of a name, or -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    /// The name of a layer, or "" when it has none (or the index is out of range).
    static std::string LayerToName(int layer);
    /// The mask with the bits of the named layers; an unknown name is logged and adds nothing.
    static int GetMask(std::initializer_list<std::string_view> names);
    static int GetMask(const std::vector<std::string>& names);
    /// Names a layer (an empty name clears it). Built-in layers, indices outside 0..31 and a name
    /// already used by another layer are refused with a logged error; returns whether it was set.
    static bool SetLayerName(int layer, std::string name);
    /// Back to the built-in names only (tests).
    static void ResetLayerNames();
};

class Collider;

/// Where a ray met a collider.
struct RaycastHit {
    glm::vec3 point{0.f};
    glm::vec3 normal{0.f}; // outward surface normal at the point
    float distance = 0.f;  // from the ray's origin
    Handle<Collider> collider;

    /// The hit collider's transform / object, or null once it is gone.
    Transform* transform() const;
    GameObject* gameObject() const;
};

/// Whether a cast hits trigger colliders.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

/// A shape on an object that ray casts can hit.
class Collider : public Component {
public:
    Collider() = default;
    Collider(const Collider& other);
    ~Collider() override;

    /// A trigger still takes ray casts unless the cast ignores triggers.
    bool isTrigger = false;

    /// This collider alone against a ray (whatever its layer, enabled or not).
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;

protected:
    /// Distance along the unit-direction ray to where it enters the shape, and the outward normal
    /// there; false when it misses or starts inside.
    virtual bool Intersect(const Ray& ray, float& distance, glm::vec3& normal) const = 0;

private:
    friend struct ColliderRegistryAccess;
    void OnEnable() final;
    void OnDisable() final;
    void Unregister();

    int registryIndex_ = -1; // slot in the engine's live-collider list while enabled
};

/// A box: `center` and `size` in the object's local space, turned with the object and scaled by
/// its lossy scale.
class BoxCollider final : public Collider {
public:
    BoxCollider() = default;
    BoxCollider(const glm::vec3& center, const glm::vec3& size) : center(center), size(size) {}
    BoxCollider(const BoxCollider& other) = default;

    glm::vec3 center{0.f};
    glm::vec3 size{1.f};

protected:
    bool Intersect(const Ray& ray, float& distance, glm::vec3& normal) const override;
};

/// A sphere: `center` in local space, `radius` times the largest axis of the lossy scale.
class SphereCollider final : public Collider {
public:
    SphereCollider() = default;
    SphereCollider(const glm::vec3& center, float radius) : center(center), radius(radius) {}
    SphereCollider(const SphereCollider& other) = default;

    glm::vec3 center{0.f};
    float radius = 0.5f;

protected:
    bool Intersect(const Ray& ray, float& distance, glm::vec3& normal) const override;
};

class Physics {
public:
    static constexpr int AllLayers = -1;
    /// Every layer but "Ignore Raycast": what a cast without a mask looks at.
    static constexpr int DefaultRaycastLayers = ~(1 << 2);
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    /// Whether casts that use the global setting hit triggers (default true).
    static EngineLocal<bool> queriesHitTriggers;

    /// The nearest hit within maxDistance on the layers of layerMask; false when nothing is hit.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// Whether anything is hit (no hit record).
    static bool Raycast(const Ray& ray, float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// Every hit, nearest first.
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = Infinity,
                                              int layerMask = DefaultRaycastLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// Number of colliders that casts currently look at.
    static int liveColliderCount();
};

} // namespace engine
