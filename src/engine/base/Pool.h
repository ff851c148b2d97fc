#pragma once
// Recycled storage for the small objects that are made and dropped many times a frame: task and
// sequence frames, task states, their waiter lists. A freed block goes to a free list of its size
// and is handed out again, so a game in steady play takes nothing from the general heap; blocks are
// never given back. Under AddressSanitizer a freed block stays poisoned until it is handed out
// again, so a use after free (a resume after destroy) is still reported.
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace engine {

namespace pool {
/// Storage for `bytes` bytes aligned for any standard type; never null (throws std::bad_alloc).
void* Allocate(std::size_t bytes);
/// Gives back a block from Allocate, with the same size.
void Free(void* block, std::size_t bytes) noexcept;
/// Blocks larger than this come from the general heap each time.
inline constexpr std::size_t kLargestPooled = std::size_t(1) << 20;
} // namespace pool

/// A standard allocator over the pool, for containers and std::allocate_shared.
template <class T> struct PoolAllocator {
    using value_type = T;
    PoolAllocator() noexcept = default;
    template <class U> PoolAllocator(const PoolAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if constexpr (alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
            return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(alignof(T))));
        else
            return static_cast<T*>(pool::Allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if constexpr (alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
            ::operator delete(p, n * sizeof(T), std::align_val_t(alignof(T)));
        else
            pool::Free(p, n * sizeof(T));
    }
    template <class U> bool operator==(const PoolAllocator<U>&) const noexcept { return true; }
};

/// A vector whose storage comes from the pool (for the short lists of game code, made and dropped
/// many times a frame).
template <class T> using PooledVector = std::vector<T, PoolAllocator<T>>;

/// A shared object whose control block and storage come from the pool.
template <class T, class... Args> std::shared_ptr<T> MakePooledShared(Args&&... args) {
    return std::allocate_shared<T>(PoolAllocator<T>(), std::forward<Args>(args)...);
}

/// Gives a class pooled storage: `new` and `delete` of it go through the pool (also the frames of
/// coroutines whose promise type derives from it).
struct PooledStorage {
    static void* operator new(std::size_t bytes) { return pool::Allocate(bytes); }
    static void operator delete(void* p, std::size_t bytes) noexcept { pool::Free(p, bytes); }
};

} // namespace engine
