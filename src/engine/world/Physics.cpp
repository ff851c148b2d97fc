/*
 * Answers ray queries against colliders and keeps the layer names and the collider registry they
 * rely on. Colliders enter the registry when enabled and leave it when disabled or destroyed.
 * Physics::Raycast and RaycastAll both go through ForEachHit, which filters the registered
 * colliders by trigger flag and layer and then calls Collider::Raycast, where the shape's own
 * Intersect does the geometry. Ray directions are unit length or zero, and the shape tests depend
 * on that to return world distances.
 */
#include "engine/world/Physics.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/Engine.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"

namespace engine {

// ---------------------------------------------------------------- ray

Ray::Ray(const glm::vec3& o, const glm::vec3& d) : origin(o) {
    float len = glm::length(d);
    // A zero, NaN or infinite length gives the zero vector, which the casts treat as no direction.
    // For example, (0, 0, 5) becomes (0, 0, 1).
    direction = (len > 0.f && std::isfinite(len)) ? d / len : glm::vec3(0.f);
}

// ---------------------------------------------------------------- layers

namespace {

// A name listed here also locks its layer: IsBuiltInLayer looks for non-empty entries, and
// SetLayerName refuses to rename those.
std::array<std::string, LayerMask::LayerCount> BuiltInNames() {
    std::array<std::string, LayerMask::LayerCount> names;
    names[0] = "Default";
    names[2] = "Ignore Raycast";
    names[5] = "UI";
    return names;
}

std::array<std::string, LayerMask::LayerCount>& LayerNames() {
    static EngineLocal<std::array<std::string, LayerMask::LayerCount>> names{MakeEach{}, BuiltInNames};
    return names.get();
}

// The layer must already be within 0..31, because the array access is unchecked; SetLayerName
// tests the range first.
bool IsBuiltInLayer(int layer) { return !BuiltInNames()[layer].empty(); }

int MaskOf(std::string_view name) {
    int layer = LayerMask::NameToLayer(name);
    if (layer < 0) {
        Log::Error("LayerMask.GetMask: no layer is named '" + std::string(name) + "'");
        return 0;
    }
    // Shifting an unsigned 1 lets layer 31 use the top bit; "UI" on layer 5 gives 32. An unknown
    // name contributes 0 above, so the other names in a GetMask call still count.
    return static_cast<int>(1u << layer);
}

} // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // Unnamed layers hold empty strings, so without this test an empty name would match the first
    // unnamed layer.
    if (name.empty()) return -1;
    auto& names = LayerNames();
    for (int i = 0; i < LayerCount; ++i)
        if (names[i] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= LayerCount) return {};
    return LayerNames()[layer];
}

// Names combine by OR, so repeats change nothing: "Default" and "UI" give 1 | 32 = 33.
int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    int mask = 0;
    for (auto n : names)
        mask |= MaskOf(n);
    return mask;
}

int LayerMask::GetMask(const std::vector<std::string>& names) {
    int mask = 0;
    for (auto& n : names)
        mask |= MaskOf(n);
    return mask;
}

bool LayerMask::SetLayerName(int layer, std::string name) {
    if (layer < 0 || layer >= LayerCount) {
        Log::Error("LayerMask.SetLayerName: layer " + std::to_string(layer) + " is outside 0..31");
        return false;
    }
    if (IsBuiltInLayer(layer)) {
        Log::Error("LayerMask.SetLayerName: layer " + std::to_string(layer) + " is built in ('" +
                   LayerNames()[layer] + "') and keeps its name");
        return false;
    }
    // Keeps names unique so that NameToLayer has one answer. Giving a layer its present name again
    // is accepted, and an empty name finds no owner, so it clears the layer's name.
    int owner = NameToLayer(name);
    if (owner >= 0 && owner != layer) {
        Log::Error("LayerMask.SetLayerName: the name '" + name + "' already belongs to layer " + std::to_string(owner));
        return false;
    }
    LayerNames()[layer] = std::move(name);
    return true;
}

void LayerMask::ResetLayerNames() { LayerNames() = BuiltInNames(); }

// ---------------------------------------------------------------- registry

/// The colliders that casts look at: exactly the enabled colliders on active objects of the running
/// engine. A collider leaves it when disabled, deactivated or destroyed (its destructor checks too),
/// so the raw pointers here never outlive their colliders.
class ColliderRegistry final : public EngineModule {
public:
    // Each registered collider's registryIndex_ is its position here. Removal moves the last
    // entry, so the order is not the order of enabling.
    std::vector<Collider*> live;
};

struct ColliderRegistryAccess {
    static int& Index(Collider& c) { return c.registryIndex_; }
};

namespace {
ColliderRegistry* FindRegistry() {
    return Engine::HasCurrent() ? Engine::Current().FindModule<ColliderRegistry>() : nullptr;
}
} // namespace

// registryIndex_ is not taken over, since it names the original's slot; the copy gets its own in
// OnEnable.
Collider::Collider(const Collider& other) : Component(other), isTrigger(other.isTrigger) {}

Collider::~Collider() { Unregister(); }

void Collider::OnEnable() {
    // Already registered: a second entry would leave a stale pointer behind after Unregister
    // removes one.
    if (registryIndex_ >= 0) return;
    auto& reg = Engine::Current().Module<ColliderRegistry>();
    registryIndex_ = static_cast<int>(reg.live.size());
    reg.live.push_back(this);
}

void Collider::OnDisable() { Unregister(); }

void Collider::Unregister() {
    if (registryIndex_ < 0) return;
    ColliderRegistry* reg = FindRegistry();
    int i = registryIndex_;
    // Cleared before the checks below, so a repeated call, such as the destructor after OnDisable,
    // returns early even when no registry is found. The checks make sure the slot really holds
    // this collider before anything is removed.
    registryIndex_ = -1;
    if (!reg || i >= static_cast<int>(reg->live.size()) || reg->live[i] != this) return;
    // swap-remove keeps removal O(1); the moved collider learns its new slot
    Collider* last = reg->live.back();
    // With live = [A, B, C], removing A moves C to slot 0 and leaves [C, B]. When the collider is
    // itself the last one, only the pop is needed.
    if (last != this) {
        reg->live[i] = last;
        ColliderRegistryAccess::Index(*last) = i;
    }
    reg->live.pop_back();
}

// ---------------------------------------------------------------- shapes

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    // Written as a negated comparison so that a NaN distance is rejected too.
    if (ray.direction == glm::vec3(0.f) || !(maxDistance >= 0.f)) return false;
    float d = 0.f;
    glm::vec3 n(0.f);
    // On a miss, hit is left untouched; its fields are filled only once the distance is within
    // range.
    if (!Intersect(ray, d, n) || d > maxDistance) return false;
    hit.point = ray.GetPoint(d);
    hit.normal = n;
    hit.distance = d;
    hit.collider = Handle<Collider>(const_cast<Collider*>(this));
    return true;
}

// Slab test: each axis gives the interval of distances where the ray lies between two opposite
// faces, and the ray hits the box where the three intervals overlap. With half extents of 1 at the
// origin, a ray from (0, 0, -5) along +z has the z interval 4..6, so the distance is 4 and the
// normal (0, 0, -1).
bool BoxCollider::Intersect(const Ray& ray, float& distance, glm::vec3& normal) const {
    const Transform& t = transform();
    glm::quat rot = t.rotation();
    glm::quat inv = glm::inverse(rot);
    glm::vec3 scale = t.lossyScale();
    glm::vec3 c = t.TransformPoint(center);
    // The absolute value keeps the half extents positive under a mirrored (negative) scale.
    glm::vec3 half = glm::abs(scale * size) * 0.5f;
    // the ray in the box's own axes, centred on the box (distances stay world distances)
    glm::vec3 o = inv * (ray.origin - c);
    glm::vec3 d = inv * ray.direction;

    constexpr float inf = std::numeric_limits<float>::infinity();
    float tNear = -inf;
    float tFar = inf;
    int axis = -1;
    float sign = 0.f;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-12f) {
            if (std::abs(o[i]) > half[i]) return false; // parallel to this slab and outside it
            continue;
        }
        float t1 = (-half[i] - o[i]) / d[i];
        float t2 = (half[i] - o[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        // The last axis to be entered decides the face that is hit. On an exact tie, as at an
        // edge, the earlier axis keeps the normal.
        if (t1 > tNear) {
            tNear = t1;
            axis = i;
            sign = d[i] > 0.f ? -1.f : 1.f; // entering through the face that looks against the ray
        }
        tFar = std::min(tFar, t2);
        if (tNear > tFar) return false;
    }
    // A negative entry distance also covers a box lying behind the origin.
    if (axis < 0 || tNear < 0.f) return false; // starts inside
    glm::vec3 local(0.f);
    local[axis] = sign;
    distance = tNear;
    normal = rot * local;
    return true;
}

bool SphereCollider::Intersect(const Ray& ray, float& distance, glm::vec3& normal) const {
    const Transform& t = transform();
    glm::vec3 s = glm::abs(t.lossyScale());
    // The largest axis scale is used, so the shape stays a sphere: radius 0.5 under scale (1, 2,
    // 3) gives 1.5.
    float r = radius * std::max({s.x, s.y, s.z});
    if (!(r > 0.f)) return false;
    glm::vec3 c = t.TransformPoint(center);
    glm::vec3 oc = ray.origin - c;
    float b = glm::dot(oc, ray.direction);
    // With a unit direction the hit distance t solves t² + 2bt + k = 0. From 5 units away, aimed
    // at the centre of a sphere of radius 1: b = -5, k = 24, disc = 1, and the nearer root is 5 -
    // 1 = 4.
    float k = glm::dot(oc, oc) - r * r;
    if (k < 0.f) return false; // starts inside
    if (b > 0.f) return false; // outside and heading away
    float disc = b * b - k;
    if (disc < 0.f) return false;
    // Rounding can push the root just below zero when the origin is on the surface, hence the
    // clamp.
    distance = std::max(0.f, -b - std::sqrt(disc));
    normal = glm::normalize(ray.GetPoint(distance) - c);
    return true;
}

// ---------------------------------------------------------------- casts

Transform* RaycastHit::transform() const {
    // The handle yields null once the collider is gone, so a stored hit can outlive what it
    // struck.
    Collider* c = collider.get();
    return c ? &c->transform() : nullptr;
}

GameObject* RaycastHit::gameObject() const {
    Collider* c = collider.get();
    return c ? &c->gameObject() : nullptr;
}

EngineLocal<bool> Physics::queriesHitTriggers = true;

namespace {

bool Eligible(const Collider& c, int layerMask, bool hitTriggers) {
    if (c.isTrigger && !hitTriggers) return false;
    int layer = c.gameObject().layer();
    if (layer < 0 || layer >= LayerMask::LayerCount) return false;
    // The unsigned cast makes the shift bring in zeros even for a negative mask; -1 accepts each
    // layer.
    return (static_cast<unsigned>(layerMask) >> layer) & 1u;
}

bool HitsTriggers(QueryTriggerInteraction q) {
    switch (q) {
    case QueryTriggerInteraction::Ignore: return false;
    case QueryTriggerInteraction::Collide: return true;
    case QueryTriggerInteraction::UseGlobal: break;
    }
    return Physics::queriesHitTriggers;
}

/// Visits every eligible hit within range.
template <class F>
void ForEachHit(const Ray& ray, float maxDistance, int layerMask, QueryTriggerInteraction q, F&& f) {
    ColliderRegistry* reg = FindRegistry();
    if (!reg) return;
    if (ray.direction == glm::vec3(0.f)) {
        Log::Error("Physics.Raycast: the ray has no direction");
        return;
    }
    if (!(maxDistance >= 0.f)) return;
    bool triggers = HitsTriggers(q);
    RaycastHit hit;
    // The callback must not enable, disable or destroy colliders, since that changes this vector
    // during the loop. It must also copy the hit, because one object is reused for all colliders.
    for (Collider* c : reg->live) {
        if (!Eligible(*c, layerMask, triggers)) continue;
        if (c->Raycast(ray, hit, maxDistance)) f(hit);
    }
}

} // namespace

bool Physics::Raycast(const Ray& ray, RaycastHit& out, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    bool found = false;
    ForEachHit(ray, maxDistance, layerMask, triggers, [&](const RaycastHit& h) {
        // found is tested first because out may hold any distance on entry. On equal distances the
        // earlier collider in the registry wins, and with no hit out stays unchanged.
        if (!found || h.distance < out.distance) out = h;
        found = true;
    });
    return found;
}

bool Physics::Raycast(const Ray& ray, float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    RaycastHit hit;
    return Raycast(ray, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> hits;
    ForEachHit(ray, maxDistance, layerMask, triggers, [&](const RaycastHit& h) { hits.push_back(h); });
    // Nearest first; the stable sort leaves hits at equal distances in registry order.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

int Physics::liveColliderCount() {
    ColliderRegistry* reg = FindRegistry();
    return reg ? static_cast<int>(reg->live.size()) : 0;
}

} // namespace engine
