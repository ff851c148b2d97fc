#include "engine/base/Object.h"

#include <cxxabi.h>
#include <memory>
#include <vector>

#include "engine/base/Log.h"

namespace engine {
namespace {
struct Slot {
    uint32_t generation = 1;
    Object* object = nullptr;
};
struct Registry {
    std::vector<Slot> slots{Slot{}}; // slot 0 is the null id
    std::vector<uint32_t> free;

    ObjectId Add(Object* o) {
        uint32_t index;
        if (!free.empty()) {
            index = free.back();
            free.pop_back();
        } else {
            index = static_cast<uint32_t>(slots.size());
            slots.push_back(Slot{});
        }
        slots[index].object = o;
        return ObjectId{index, slots[index].generation};
    }
    void Remove(ObjectId id) {
        if (id.index == 0 || id.index >= slots.size()) return;
        Slot& s = slots[id.index];
        if (s.generation != id.generation) return;
        s.object = nullptr;
        ++s.generation;
        if (s.generation == 0) s.generation = 1;
        free.push_back(id.index);
    }
};
// Every thread has its registry: an object lives and dies on the thread of its engine, so two
// engines on two threads hand out ids without a lock. Once the thread's registry has gone (statics
// that go after it at the end of the program), ids resolve to nothing and removals are ignored.
struct ThreadRegistry {
    Registry registry;
    ~ThreadRegistry();
};
thread_local bool t_registryGone = false;
ThreadRegistry::~ThreadRegistry() { t_registryGone = true; }
thread_local ThreadRegistry t_registry;
Registry* Reg() { return t_registryGone ? nullptr : &t_registry.registry; }
} // namespace

namespace detail {
Object* Resolve(ObjectId id) {
    Registry* registry = Reg();
    if (!registry) return nullptr;
    auto& r = *registry;
    if (id.index == 0 || id.index >= r.slots.size()) return nullptr;
    const Slot& s = r.slots[id.index];
    return s.generation == id.generation ? s.object : nullptr;
}

std::string TypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

void ThrowMissing(const std::type_info& type) {
    throw MissingReferenceError("The object of type '" + TypeName(type) +
                                "' has been destroyed but you are still trying to access it.");
}
} // namespace detail

namespace {
ObjectId Added(Object* o) {
    Registry* r = Reg();
    return r ? r->Add(o) : ObjectId{};
}
} // namespace

Object::Object() : id_(Added(this)) {}
Object::Object(const Object& other) : id_(Added(this)), name_(other.name_) {}
Object::~Object() {
    if (Registry* r = Reg()) r->Remove(id_);
}

} // namespace engine
