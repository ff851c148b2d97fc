// Cost of updating 10,000 running tweens per frame, and a check that a warm frame allocates
// nothing (counted through the global allocator of this program, reported as allocs_per_frame).
#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include <benchmark/benchmark.h>

#include "devices/headless/HeadlessDevice.h"
#include "engine/Engine.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenShortcuts.h"

namespace {
std::atomic<long> g_allocations{0};
} // namespace

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kTweens = 10000;

// Runs warm frames, reporting the allocations they made per frame.
void RunFrames(benchmark::State& state, engine::Engine& eng) {
    eng.RunFrames(3); // warm: every tween has started and the pool has settled
    long before = g_allocations.load();
    long frames = 0;
    for (auto _ : state) {
        eng.Frame();
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        frames ? static_cast<double>(g_allocations.load() - before) / static_cast<double>(frames) : 0.0;
    state.SetItemsProcessed(state.iterations() * kTweens);
}

// 10,000 plain float tweens, looping back and forth so they never end.
void BM_Update10000FloatTweens(benchmark::State& state) {
    engine::Log::SetConsole(false);
    devices::HeadlessDevice device;
    engine::Engine eng(device);
    std::vector<float> values(kTweens, 0.0f);
    for (int i = 0; i < kTweens; ++i) {
        float* v = &values[static_cast<size_t>(i)];
        engine::Tweens::To([v] { return *v; }, [v](float f) { *v = f; }, 1.0f, 1.0f + 0.001f * i)
            .SetLoops(-1, engine::LoopType::Yoyo);
    }
    RunFrames(state, eng);
    benchmark::DoNotOptimize(values.data());
}
BENCHMARK(BM_Update10000FloatTweens)->Unit(benchmark::kMicrosecond);

// 10,000 objects, each moving under a parent (so the world position is resolved through it).
void BM_Update10000TransformMoves(benchmark::State& state) {
    engine::Log::SetConsole(false);
    devices::HeadlessDevice device;
    engine::Engine eng(device);
    auto& parent = engine::GameObject::Create("board").transform();
    for (int i = 0; i < kTweens; ++i) {
        auto& t = engine::GameObject::Create("ring", &parent).transform();
        engine::TweenMove(t, {static_cast<float>(i % 100), 1.0f, 0.0f}, 2.0f).SetLoops(-1, engine::LoopType::Yoyo);
    }
    RunFrames(state, eng);
}
BENCHMARK(BM_Update10000TransformMoves)->Unit(benchmark::kMicrosecond);

// 1,000 sequences of 10 appended tweens each (10,000 tweens in all), looping.
void BM_Update1000SequencesOf10(benchmark::State& state) {
    engine::Log::SetConsole(false);
    devices::HeadlessDevice device;
    engine::Engine eng(device);
    std::vector<float> values(kTweens, 0.0f);
    for (int s = 0; s < kTweens / 10; ++s) {
        engine::Sequence seq = engine::Tweens::Sequence();
        for (int i = 0; i < 10; ++i) {
            float* v = &values[static_cast<size_t>(s * 10 + i)];
            seq.Append(engine::Tweens::To([v] { return *v; }, [v](float f) { *v = f; }, 1.0f, 0.1f));
        }
        seq.SetLoops(-1, engine::LoopType::Yoyo);
    }
    RunFrames(state, eng);
    benchmark::DoNotOptimize(values.data());
}
BENCHMARK(BM_Update1000SequencesOf10)->Unit(benchmark::kMicrosecond);

} // namespace
