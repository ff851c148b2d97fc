#pragma once
// Dependency injection: a container per scene binds instances by type. Components of the scene and
// objects created through the container get their references before their creation hook.
#include <typeindex>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"

namespace engine {

class Container {
public:
    /// Binds one instance for type T (single instance per type).
    template <class T> void BindInstance(T& instance) {
        auto [it, inserted] = bindings_.try_emplace(std::type_index(typeid(T)));
        if (!inserted) Log::Error("Container: type '" + detail::TypeName(typeid(T)) + "' is already bound");
        it->second = Binding{dynamic_cast<Object*>(&instance) ? dynamic_cast<Object*>(&instance)->Id() : ObjectId{},
                             static_cast<void*>(&instance)};
    }
    template <class T> bool HasBinding() const {
        auto it = bindings_.find(std::type_index(typeid(T)));
        return it != bindings_.end() && detail::Resolve(it->second.id);
    }
    /// The bound instance; a missing binding is an error naming the type and gives an empty handle.
    template <class T> Handle<T> Resolve(const char* requester = nullptr) const {
        auto it = bindings_.find(std::type_index(typeid(T)));
        if (it == bindings_.end() || !detail::Resolve(it->second.id)) {
            std::string text = "Unable to resolve type '" + detail::TypeName(typeid(T)) + "'";
            if (requester) text += std::string(" while injecting into '") + requester + "'";
            Log::Error(text);
            return {};
        }
        return Handle<T>(static_cast<T*>(it->second.ptr));
    }
    /// Fills the references of every component of an object and its children.
    void Inject(GameObject& object);
    /// Copies a template through the container: the copy is filled before its creation hooks run.
    GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
    void Clear() { bindings_.clear(); }

private:
    struct Binding {
        ObjectId id;
        void* ptr = nullptr;
    };
    std::unordered_map<std::type_index, Binding> bindings_;
};

/// A component that binds the scene's instances; runs before anything else of the scene is created.
class Installer : public Component {
public:
    virtual void InstallBindings(Container& container) = 0;
};

} // namespace engine
