#pragma once
// A variable with a value of its own in every engine, as a thread_local has one in every thread: the
// state of a static facade (flags, registries, caches, recorded reports) lives in the engine that is
// current on the calling thread, so a fresh engine starts from the first values and two engines on
// two threads never share it. Declared where a static would be:
//
//   static inline engine::EngineLocal<bool> IsLevelPlaying = false;
//   static inline engine::EngineLocal<engine::Event<>> LevelStart;
//
// and read and written as the value (`IsLevelPlaying = true`, `if (IsLevelPlaying)`,
// `LevelStart->Invoke()`). The value is made on first use in an engine, from a copy of the first
// value, and goes with the engine. While no engine runs on a thread, the thread keeps values of its
// own (tools and tests that read a setting with no engine made).
#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Engine.h"

namespace engine {

namespace detail {
/// A new slot number; numbers are never given twice, and 0 never.
size_t NewEngineLocalSlot();
/// The values of the engine current on this thread, or of the thread while none is.
std::vector<std::unique_ptr<EngineLocalSlot>>& CurrentEngineLocals();

template <class T> struct EngineLocalValue final : EngineLocalSlot {
    template <class... A> explicit EngineLocalValue(A&&... a) : value(std::forward<A>(a)...) {}
    T value;
};
} // namespace detail

/// Marks an EngineLocal whose first value each engine makes with a function of its own (a record
/// held by a shared pointer: a copy of one first value would be one record for all engines).
struct MakeEach {};

template <class T> class EngineLocal {
public:
    constexpr EngineLocal() = default;
    /// `initial` is every engine's first value.
    EngineLocal(T initial) : initial_(std::move(initial)) {}
    /// Every engine's first value is what `make` returns.
    EngineLocal(MakeEach, T (*make)()) : make_(make) {}
    EngineLocal(const EngineLocal&) = delete;
    EngineLocal& operator=(const EngineLocal&) = delete;

    /// The current engine's value.
    T& get() const {
        const size_t id = Slot();
        {
            auto& slots = detail::CurrentEngineLocals();
            if (id < slots.size() && slots[id]) return static_cast<detail::EngineLocalValue<T>&>(*slots[id]).value;
        }
        // Made before it is stored: making it may use other values, which may grow the list.
        std::unique_ptr<detail::EngineLocalSlot> made = Make();
        auto& slots = detail::CurrentEngineLocals();
        if (id >= slots.size()) slots.resize(id + 1);
        if (!slots[id]) slots[id] = std::move(made);
        return static_cast<detail::EngineLocalValue<T>&>(*slots[id]).value;
    }
    operator T&() const { return get(); }
    T& operator*() const { return get(); }
    T* operator->() const { return &get(); }

    template <class U> EngineLocal& operator=(U&& value) {
        get() = std::forward<U>(value);
        return *this;
    }
    template <class U> EngineLocal& operator+=(U&& value) {
        get() += std::forward<U>(value);
        return *this;
    }
    template <class U> EngineLocal& operator-=(U&& value) {
        get() -= std::forward<U>(value);
        return *this;
    }
    T& operator++() { return ++get(); }
    T operator++(int) { return get()++; }
    T& operator--() { return --get(); }
    T operator--(int) { return get()--; }

private:
    size_t Slot() const {
        size_t id = slot_.load(std::memory_order_acquire);
        if (id != 0) return id;
        size_t expected = 0;
        const size_t fresh = detail::NewEngineLocalSlot();
        return slot_.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel) ? fresh : expected;
    }
    std::unique_ptr<detail::EngineLocalSlot> Make() const {
        if constexpr (std::is_move_constructible_v<T>) {
            if (make_) return std::make_unique<detail::EngineLocalValue<T>>(make_());
        }
        if constexpr (std::is_copy_constructible_v<T>) {
            if (initial_) return std::make_unique<detail::EngineLocalValue<T>>(*initial_);
        }
        return std::make_unique<detail::EngineLocalValue<T>>();
    }

    mutable std::atomic<size_t> slot_{0};
    std::optional<T> initial_;
    T (*make_)() = nullptr;
};

} // namespace engine
