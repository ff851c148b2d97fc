#include "engine/base/Pool.h"

#include <array>
#include <mutex>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define RINGBOARD_POOL_POISON 1
#endif
#endif

namespace engine::pool {
namespace {

// Blocks up to kSmall bytes come in steps of kGranule; larger ones (the storage of a growing list)
// in powers of two up to kLargestPooled.
constexpr std::size_t kGranule = __STDCPP_DEFAULT_NEW_ALIGNMENT__; // every block is a multiple of it
constexpr std::size_t kSmall = 4096;
constexpr std::size_t kSmallClasses = kSmall / kGranule;
constexpr std::size_t kClasses = kSmallClasses + 8; // 8 KiB ... 1 MiB
static_assert(kLargestPooled == kSmall << (kClasses - kSmallClasses));

// The link of a free block sits in its last bytes, so that its first bytes (where a coroutine
// frame keeps its resume function) stay poisoned while it is free.
// One set of lists per thread (engines on several threads take no lock); a thread's blocks go back
// to the heap when it ends. A block freed after that (a frame freed during exit) goes straight to
// the heap.
struct FreeLists {
    std::array<void*, kClasses> heads{};
    ~FreeLists();
};
thread_local bool t_listsGone = false;
thread_local FreeLists t_lists;

FreeLists* Lists() { return t_listsGone ? nullptr : &t_lists; }

std::size_t Rounded(std::size_t bytes) {
    if (bytes <= kSmall) return bytes == 0 ? kGranule : (bytes + kGranule - 1) / kGranule * kGranule;
    std::size_t size = kSmall * 2;
    while (size < bytes && size <= kLargestPooled)
        size *= 2;
    return size;
}

std::size_t ClassOf(std::size_t rounded) {
    if (rounded <= kSmall) return rounded / kGranule - 1;
    std::size_t c = kSmallClasses;
    for (std::size_t size = kSmall * 2; size < rounded; size *= 2)
        ++c;
    return c;
}

void** LinkOf(void* block, std::size_t rounded) {
    return reinterpret_cast<void**>(static_cast<char*>(block) + rounded - sizeof(void*));
}

FreeLists::~FreeLists() {
    t_listsGone = true;
    for (std::size_t c = 0; c < kClasses; ++c) {
        const std::size_t rounded = c < kSmallClasses ? (c + 1) * kGranule : kSmall << (c - kSmallClasses + 1);
        for (void* block = heads[c]; block;) {
#ifdef RINGBOARD_POOL_POISON
            ASAN_UNPOISON_MEMORY_REGION(block, rounded);
#endif
            void* next = *LinkOf(block, rounded);
            ::operator delete(block);
            block = next;
        }
        heads[c] = nullptr;
    }
}

} // namespace

void* Allocate(std::size_t bytes) {
    const std::size_t rounded = Rounded(bytes);
    if (rounded > kLargestPooled) return ::operator new(bytes);
    if (FreeLists* lists = Lists()) {
        void*& head = lists->heads[ClassOf(rounded)];
        if (void* block = head) {
            void** link = LinkOf(block, rounded);
#ifdef RINGBOARD_POOL_POISON
            ASAN_UNPOISON_MEMORY_REGION(block, rounded);
#endif
            head = *link;
            return block;
        }
    }
    return ::operator new(rounded);
}

void Free(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    const std::size_t rounded = Rounded(bytes);
    if (rounded > kLargestPooled) {
        ::operator delete(block);
        return;
    }
    FreeLists* lists = Lists();
    if (!lists) {
        ::operator delete(block);
        return;
    }
    void*& head = lists->heads[ClassOf(rounded)];
    *LinkOf(block, rounded) = head;
    head = block;
#ifdef RINGBOARD_POOL_POISON
    ASAN_POISON_MEMORY_REGION(block, rounded - sizeof(void*));
#endif
}

} // namespace engine::pool
