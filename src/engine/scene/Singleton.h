#pragma once
// Base of the scene managers that other code reaches by type. Instance: under the per-type lock, if
// the cached instance is empty or was destroyed, find the first active object of type T in the loaded
// scenes and cache it; nothing is created, and the base does not keep managers across scene loads.
#include <mutex>

#include "engine/EngineLocal.h"
#include "engine/scene/Component.h"
#include "engine/scene/Scene.h"

namespace engine {

template <class T> class Singleton : public Component {
public:
    static Handle<T> Instance() {
        std::lock_guard lock(_lock.get());
        Handle<T>& instance = _instance.get();
        if (!instance) instance = Handle<T>(FindObjectOfType<T>());
        return instance;
    }

private:
    // each engine's own, as the instance is: engines on two threads never wait on each other
    static inline EngineLocal<std::mutex> _lock;
    static inline EngineLocal<Handle<T>> _instance;
};

} // namespace engine
