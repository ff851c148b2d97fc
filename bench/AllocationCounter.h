#pragma once
// Heap allocations counted by replacing the global allocation functions. Include this header in
// exactly one source file of a benchmark program (each benchmark is one file): the replacements
// are program-wide definitions.
//
// RINGBOARD_ALLOC_TRACE=1 in the environment also records the call stack of every allocation made
// inside a timed frame and prints each distinct stack with its count per frame at the end of the
// benchmark, as "object offset" lines that llvm-symbolizer reads:
//   RINGBOARD_ALLOC_TRACE=1 bench_board --benchmark_filter=Busy 2>trace.txt
//   grep '^    ' trace.txt | llvm-symbolizer-16 --demangle
#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include <benchmark/benchmark.h>

namespace benchalloc {

inline std::atomic<uint64_t> gAllocations{0};

/// Allocations made so far by the program (new and new[] of any form).
inline uint64_t Count() { return gAllocations.load(std::memory_order_relaxed); }

/// Stacks of the allocations made inside timed frames, kept in fixed storage (the tracer itself
/// must not allocate).
struct Trace {
    static constexpr int kDepth = 20;
    static constexpr int kCapacity = 1 << 15;
    struct Stack {
        void* frames[kDepth];
        int depth;
    };
    static inline bool enabled = false;
    static inline bool inFrame = false;
    static inline bool busy = false;
    static inline Stack stacks[kCapacity];
    static inline int count = 0;

    static void Record() {
        if (!enabled || !inFrame || busy || count >= kCapacity) return;
        busy = true;
        Stack& s = stacks[count++];
        s.depth = backtrace(s.frames, kDepth);
        busy = false;
    }
    static void Print(uint64_t frames) {
        if (!enabled || count == 0) return;
        busy = true;
        std::vector<std::pair<int, int>> distinct; // first index, occurrences
        for (int i = 0; i < count; ++i) {
            bool found = false;
            for (auto& d : distinct) {
                const Stack& a = stacks[d.first];
                if (a.depth == stacks[i].depth && std::equal(a.frames, a.frames + a.depth, stacks[i].frames)) {
                    ++d.second;
                    found = true;
                    break;
                }
            }
            if (!found) distinct.push_back({i, 1});
        }
        std::sort(distinct.begin(), distinct.end(), [](auto& a, auto& b) { return a.second > b.second; });
        std::fprintf(stderr, "%d allocations in %llu traced frames, %zu distinct stacks\n", count,
                     static_cast<unsigned long long>(frames), distinct.size());
        for (auto& d : distinct) {
            std::fprintf(stderr, "  %.4f per frame (%d)\n", frames ? d.second / static_cast<double>(frames) : 0.,
                         d.second);
            const Stack& s = stacks[d.first];
            for (int f = 2; f < s.depth; ++f) { // past the tracer and the allocation function
                Dl_info info;
                if (dladdr(s.frames[f], &info) && info.dli_fname)
                    std::fprintf(stderr, "    %s 0x%lx\n", info.dli_fname,
                                 static_cast<unsigned long>(static_cast<char*>(s.frames[f]) -
                                                            static_cast<char*>(info.dli_fbase) - 1));
            }
        }
        count = 0;
        busy = false;
    }
};

inline void* Allocate(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    Trace::Record();
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

inline void* AllocateAligned(std::size_t size, std::align_val_t align) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    Trace::Record();
    const std::size_t a = static_cast<std::size_t>(align);
    const std::size_t rounded = (size + a - 1) / a * a;
    if (void* p = std::aligned_alloc(a, rounded == 0 ? a : rounded)) return p;
    throw std::bad_alloc();
}

/// Allocations of each timed frame: their mean, 99th percentile and maximum go beside the time.
class FrameAllocations {
public:
    FrameAllocations() {
        perFrame_.reserve(1 << 16);
        if (const char* t = std::getenv("RINGBOARD_ALLOC_TRACE"); t && *t && *t != '0') {
            void* warm[4];
            backtrace(warm, 4); // the first call loads the unwinder, which allocates
            Trace::enabled = true;
        }
    }
    void Begin() {
        before_ = Count();
        Trace::inFrame = true;
    }
    void End() {
        Trace::inFrame = false;
        const uint64_t n = Count() - before_;
        total_ += n;
        ++frames_;
        if (perFrame_.size() < perFrame_.capacity()) perFrame_.push_back(n);
    }
    void Report(benchmark::State& state) {
        Trace::Print(frames_);
        state.counters["allocs_per_frame"] = frames_ ? static_cast<double>(total_) / static_cast<double>(frames_) : 0.;
        if (perFrame_.empty()) return;
        std::sort(perFrame_.begin(), perFrame_.end());
        state.counters["allocs_p99"] = static_cast<double>(perFrame_[(perFrame_.size() - 1) * 99 / 100]);
        state.counters["allocs_max"] = static_cast<double>(perFrame_.back());
        // the share of frames that allocate at all: the p99 is 0 while it stays under 1 %
        const auto quiet = std::count(perFrame_.begin(), perFrame_.end(), uint64_t{0});
        state.counters["allocating_frames_pct"] =
            100.0 * static_cast<double>(perFrame_.size() - static_cast<size_t>(quiet)) /
            static_cast<double>(perFrame_.size());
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
