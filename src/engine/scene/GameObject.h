#pragma once
// Scene objects: a name, an active flag, a layer, a transform and components.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace engine {

class Scene;

class GameObject final : public Object {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;
    GameObject(const GameObject&) = delete;

    /// Creates an object in the active scene (or as a child of parent).
    static GameObject& Create(std::string name, Transform* parent = nullptr);
    /// Copies a template (or any object) with its components and children; the copy is active
    /// if the original is. Placed under parent, or at the root of the active scene.
    static GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
    static GameObject& Instantiate(const GameObject& original, const glm::vec3& position,
                                   const glm::quat& rotation, Transform* parent = nullptr);

    Transform& transform() const { return *transform_; }
    Scene* scene() const { return scene_; }
    Handle<GameObject> handle() { return Handle<GameObject>(this); }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }

    template <class T, class... Args> T& AddComponent(Args&&... args);
    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    /// GetComponents into a list of one's own (a kept or pooled one allocates nothing).
    template <class T, class Out> void AppendComponents(Out& out) const;
    /// Calls f(T&) for each component that is a T, in component order, without a list; f must not
    /// add or remove components.
    template <class T, class F> void ForEachComponent(F&& f) const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    /// GetComponentsInChildren into a list of one's own (a kept or pooled one allocates nothing).
    template <class T, class Out> void AppendComponentsInChildren(Out& out, bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// Calls OnMessage(method, argument) on every component; an unhandled message is logged.
    void SendMessage(std::string_view method, const std::string& argument = {});

    /// Keeps this root object (and its children) across scene loads.
    void DontDestroyOnLoad();

private:
    friend class Transform;
    friend class Scene;
    friend class Engine;
    friend class Container;
    friend struct Lifecycle;
    friend class Templates;

    Component& Attach(std::unique_ptr<Component> c, Component::CloneFn clone, uint8_t hooks);
    template <class T, class Out> void CollectInChildren(Out& out, bool includeInactive, bool firstOnly) const;
    template <class T> T* FirstInChildren(bool includeInactive) const;

    std::unique_ptr<Transform> transform_;
    std::vector<std::unique_ptr<Component>> components_; // [0] is the transform
    Scene* scene_ = nullptr;
    bool activeSelf_ = true;
    int layer_ = 0;
    std::string tag_ = "Untagged";
};

/// Marks an object or component for destruction at the end of the frame.
void Destroy(GameObject* object);
void Destroy(Component* component);
template <class T> void Destroy(const Handle<T>& h) {
    if (T* p = h.get()) Destroy(p);
}
/// Destroys at once (the disabled and destroyed hooks run now).
void DestroyImmediate(GameObject* object);
/// True when an object was marked with Destroy this frame or is gone.
bool IsDestroyed(const GameObject* object);

// ---- templates ----

template <class T, class... Args> T& GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component");
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    Component::CloneFn clone = nullptr;
    if constexpr (std::is_copy_constructible_v<T>) {
        clone = [](const Component& src) -> std::unique_ptr<Component> {
            return std::make_unique<T>(static_cast<const T&>(src));
        };
    }
    return static_cast<T&>(Attach(std::move(c), clone, Component::HooksOf<T>()));
}

namespace detail {
/// The component as a T, or null. A final class has no subclasses, so its exact type decides: one
/// type comparison instead of a walk through the component's class hierarchy (a layout pass asks
/// every interface object for its rectangle and canvas twice a frame). Types already found to be
/// other than T are remembered, so that a mismatch seldom needs the comparison of type names.
template <class T> T* ComponentAs(Component* c) {
    if constexpr (std::is_final_v<T> && std::is_base_of_v<Component, T>) {
        const std::type_info& type = typeid(*c);
        if (&type == &typeid(T)) return static_cast<T*>(c);
        static std::array<std::atomic<const std::type_info*>, 16> others{};
        auto& slot = others[(reinterpret_cast<std::uintptr_t>(&type) >> 4) % others.size()];
        if (slot.load(std::memory_order_relaxed) == &type) return nullptr;
        if (type == typeid(T)) return static_cast<T*>(c);
        slot.store(&type, std::memory_order_relaxed);
        return nullptr;
    } else {
        // Where a T sits in each type of component seen (or that it has none), kept per thread
        // and type: one walk through the class hierarchy per type instead of one per question.
        struct Seen {
            const std::type_info* type = nullptr;
            std::ptrdiff_t offset = 0; // from the component to its T, or kNone
        };
        constexpr std::ptrdiff_t kNone = PTRDIFF_MIN;
        static thread_local std::array<Seen, 16> seen{};
        const std::type_info& type = typeid(*c);
        Seen& slot = seen[(reinterpret_cast<std::uintptr_t>(&type) >> 4) % seen.size()];
        if (slot.type != &type) {
            T* p = dynamic_cast<T*>(c);
            slot.type = &type;
            slot.offset = p ? reinterpret_cast<char*>(p) - reinterpret_cast<char*>(c) : kNone;
            return p;
        }
        if (slot.offset == kNone) return nullptr;
        return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + slot.offset);
    }
}
} // namespace detail

template <class T> T* GameObject::GetComponent() const {
    if constexpr (std::is_same_v<T, Transform>) {
        return transform_.get();
    } else {
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* p = detail::ComponentAs<T>(c.get())) return p;
        return nullptr;
    }
}

template <class T, class Out> void GameObject::AppendComponents(Out& out) const {
    for (auto& c : components_)
        if (!c->destroyed_)
            if (auto* p = detail::ComponentAs<T>(c.get())) out.push_back(p);
}

template <class T, class F> void GameObject::ForEachComponent(F&& f) const {
    for (auto& c : components_)
        if (!c->destroyed_)
            if (auto* p = detail::ComponentAs<T>(c.get())) f(*p);
}

template <class T> std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (!c->destroyed_)
            if (auto* p = detail::ComponentAs<T>(c.get())) out.push_back(p);
    return out;
}

template <class T, class Out>
void GameObject::CollectInChildren(Out& out, bool includeInactive, bool firstOnly) const {
    if (!includeInactive && !activeSelf_) return;
    for (auto& c : components_) {
        if (c->destroyed_) continue;
        if (auto* p = detail::ComponentAs<T>(c.get())) {
            out.push_back(p);
            if (firstOnly) return;
        }
    }
    for (auto& child : transform_->children_) {
        child->template CollectInChildren<T>(out, includeInactive, firstOnly);
        if (firstOnly && !out.empty()) return;
    }
}

// The first in pre-order, found without a list.
template <class T> T* GameObject::FirstInChildren(bool includeInactive) const {
    if (!includeInactive && !activeSelf_) return nullptr;
    for (auto& c : components_) {
        if (c->destroyed_) continue;
        if (auto* p = detail::ComponentAs<T>(c.get())) return p;
    }
    for (auto& child : transform_->children_)
        if (T* p = child->template FirstInChildren<T>(includeInactive)) return p;
    return nullptr;
}

template <class T> T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    return FirstInChildren<T>(includeInactive);
}

template <class T, class Out> void GameObject::AppendComponentsInChildren(Out& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    CollectInChildren<T>(out, includeInactive, false);
}

template <class T> std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy()) return out;
    CollectInChildren<T>(out, includeInactive, false);
    return out;
}

template <class T> T* GameObject::GetComponentInParent() const {
    for (const Transform* t = transform_.get(); t; t = t->parent())
        if (auto* p = t->gameObject().GetComponent<T>()) return p;
    return nullptr;
}

template <class T> T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T> T* Component::GetComponentInParent() const { return gameObject_->GetComponentInParent<T>(); }

} // namespace engine
