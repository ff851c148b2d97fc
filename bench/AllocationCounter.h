#pragma once
// Heap allocations counted by replacing the global allocation functions. Include this header in
// exactly one source file of a benchmark program (each benchmark is one file): the replacements
// are program-wide definitions.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include <benchmark/benchmark.h>

namespace benchalloc {

inline std::atomic<uint64_t> gAllocations{0};

/// Allocations made so far by the program (new and new[] of any form).
inline uint64_t Count() { return gAllocations.load(std::memory_order_relaxed); }

inline void* Allocate(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

inline void* AllocateAligned(std::size_t size, std::align_val_t align) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t a = static_cast<std::size_t>(align);
    const std::size_t rounded = (size + a - 1) / a * a;
    if (void* p = std::aligned_alloc(a, rounded == 0 ? a : rounded)) return p;
    throw std::bad_alloc();
}

/// Allocations of each timed frame: their mean, 99th percentile and maximum go beside the time.
class FrameAllocations {
public:
    FrameAllocations() { perFrame_.reserve(1 << 16); }
    void Begin() { before_ = Count(); }
    void End() {
        const uint64_t n = Count() - before_;
        total_ += n;
        ++frames_;
        if (perFrame_.size() < perFrame_.capacity()) perFrame_.push_back(n);
    }
    void Report(benchmark::State& state) {
        state.counters["allocs_per_frame"] = frames_ ? static_cast<double>(total_) / static_cast<double>(frames_) : 0.;
        if (perFrame_.empty()) return;
        std::sort(perFrame_.begin(), perFrame_.end());
        state.counters["allocs_p99"] = static_cast<double>(perFrame_[(perFrame_.size() - 1) * 99 / 100]);
        state.counters["allocs_max"] = static_cast<double>(perFrame_.back());
    }

private:
    std::vector<uint64_t> perFrame_;
    uint64_t before_ = 0, total_ = 0, frames_ = 0;
};

} // namespace benchalloc

void* operator new(std::size_t size) { return benchalloc::Allocate(size); }
void* operator new[](std::size_t size) { return benchalloc::Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return benchalloc::Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return benchalloc::Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t a) { return benchalloc::AllocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return benchalloc::AllocateAligned(size, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
