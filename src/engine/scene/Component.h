#pragma once
// Components: the behaviour attached to an object. The engine calls their hooks in a fixed order:
// created (after injection), enabled, started (before the first update), update, late update,
// physics step, disabled, destroyed, focus gained/lost.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/base/Object.h"
#include "engine/schedule/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Container;
class Engine;

/// Maps ids of a template's objects and components to their copies, for components that keep
/// references inside their own object tree.
class CloneMap {
public:
    void Add(const Object& from, Object& to) { map_[Key(from.Id())] = &to; }
    template <class T> Handle<T> Remap(const Handle<T>& h) const {
        auto it = map_.find(Key(h.Id()));
        if (it == map_.end()) return h;
        return Handle<T>(dynamic_cast<T*>(it->second));
    }

private:
    static uint64_t Key(ObjectId id) { return (uint64_t(id.index) << 32) | id.generation; }
    std::unordered_map<uint64_t, Object*> map_;
};

class Component : public Object {
public:
    Component() = default;
    Component(const Component& other);
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    Handle<GameObject> gameObjectHandle() const;

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    /// Starts a timed sequence on this component: its first segment runs now.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    /// A by-name message (see GameObject::SendMessage); true when this component handles it.
    virtual bool OnMessage(std::string_view method, const std::string& argument) { return false; }

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool hasFocus) {}
    virtual void OnApplicationPause(bool paused) {}
    /// The application quits (Engine::Quit): after the focus loss and the wait for transfers.
    virtual void OnApplicationQuit() {}
    /// Fill injected references from the scene's container (before Awake).
    virtual void OnInject(Container& container) {}
    /// Called on a copy after its whole object tree was copied.
    virtual void OnCloned(const CloneMap& map) {}

private:
    friend class GameObject;
    friend class Engine;
    friend class Container;
    friend struct Lifecycle;
    using CloneFn = std::unique_ptr<Component> (*)(const Component&);

    // The per-frame hooks a component type has its own version of, one bit per update phase; the
    // engine calls a hook only on the components whose type has it.
    enum HookBits : uint8_t { kFixedUpdateHook = 1, kUpdateHook = 2, kLateUpdateHook = 4, kAllHooks = 7 };
    /// Which hooks T declares (itself or through a base between it and Component). A hook whose
    /// declaration cannot be seen from here (private or protected in T) counts as declared.
    template <class T> static constexpr uint8_t HooksOf() {
        uint8_t hooks = 0;
        if constexpr (!requires { requires std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>; })
            hooks |= kFixedUpdateHook;
        if constexpr (!requires { requires std::is_same_v<decltype(&T::Update), void (Component::*)()>; })
            hooks |= kUpdateHook;
        if constexpr (!requires { requires std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>; })
            hooks |= kLateUpdateHook;
        return hooks;
    }

    GameObject* gameObject_ = nullptr;
    CloneFn cloneFn_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool on_ = false;           // enabled hook ran and the disabled hook has not
    bool pendingStart_ = false;
    bool inUpdateList_ = false; // in the update lists of its hooks
    uint8_t hooks_ = kAllHooks;
    bool destroyed_ = false;
    bool injected_ = false;
};

} // namespace engine
