#pragma once
// Base of everything that lives in a scene (objects and components), and the generational handles
// through which code refers to them across frames. A handle to a destroyed thing reads as empty.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace engine {

struct ObjectId {
    uint32_t index = 0; // 0 is the null id
    uint32_t generation = 0;
    bool operator==(const ObjectId&) const = default;
    explicit operator bool() const { return index != 0; }
};

class Object;

namespace detail {
/// The live object for an id, or null once it was destroyed.
Object* Resolve(ObjectId id);
[[noreturn]] void ThrowMissing(const std::type_info& type);
std::string TypeName(const std::type_info& type);
} // namespace detail

/// Raised by a use of an empty handle; the engine's callback dispatch catches it and logs it.
class MissingReferenceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Object {
public:
    Object();
    Object(const Object& other);            // a copy is a new object with a new id
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    ObjectId Id() const { return id_; }
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

private:
    ObjectId id_;
    std::string name_;
};

/// A weak reference to an object, a component or an interface that an object implements.
/// Reads as empty (and compares equal to nullptr) once its object is destroyed.
template <class T> class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* p) {
        if (p) {
            if constexpr (std::is_base_of_v<Object, T>) {
                id_ = static_cast<const Object*>(p)->Id();
            } else {
                const Object* o = dynamic_cast<const Object*>(p);
                if (o) id_ = o->Id();
            }
            ptr_ = id_ ? p : nullptr;
        }
    }
    template <class U>
        requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>)
    Handle(const Handle<U>& other) : Handle(other.get()) {
        // keep the id even when the object is gone, so a dead handle stays dead
        if (!ptr_) id_ = other.Id();
    }

    /// The object, or null once it was destroyed.
    T* get() const { return (id_ && detail::Resolve(id_)) ? ptr_ : nullptr; }
    T* operator->() const {
        T* p = get();
        if (!p) detail::ThrowMissing(typeid(T));
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    bool Alive() const { return get() != nullptr; }
    ObjectId Id() const { return id_; }
    void Reset() {
        id_ = {};
        ptr_ = nullptr;
    }

    /// Destroyed handles compare equal to each other and to nullptr, as the game expects.
    friend bool operator==(const Handle& a, const Handle& b) {
        T* pa = a.get();
        T* pb = b.get();
        return pa == pb;
    }
    friend bool operator==(const Handle& a, std::nullptr_t) { return a.get() == nullptr; }
    friend bool operator==(const Handle& a, const T* p) { return a.get() == p; }

private:
    ObjectId id_;
    T* ptr_ = nullptr;
};

/// Checked down-cast between handles (empty when the object is not a U).
template <class U, class T> Handle<U> HandleCast(const Handle<T>& h) {
    return Handle<U>(dynamic_cast<U*>(h.get()));
}

} // namespace engine

template <class T> struct std::hash<engine::Handle<T>> {
    size_t operator()(const engine::Handle<T>& h) const noexcept {
        return std::hash<uint64_t>()((uint64_t(h.Id().index) << 32) | h.Id().generation);
    }
};
