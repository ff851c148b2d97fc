// Cost of the engine's frame loop itself.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "devices/headless/HeadlessDevice.h"
#include "engine/Engine.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace {

struct Idle : engine::Component {
    int n = 0;
    void Update() override { ++n; }
};

// One frame with 1,000 objects, each with a component that updates.
void BM_EmptyFrame1000Objects(benchmark::State& state) {
    engine::Log::SetConsole(false);
    devices::HeadlessDevice device;
    engine::Engine eng(device);
    for (int i = 0; i < 1000; ++i)
        engine::GameObject::Create("o").AddComponent<Idle>();
    eng.RunFrames(3);
    for (auto _ : state)
        eng.Frame();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EmptyFrame1000Objects)->Unit(benchmark::kMicrosecond);

// Start-up registers one scene per level name: the cost per name stays the same however many there are.
void BM_RegisterLevelScenes(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back("GameScene" + std::to_string(i + 1));
    for (auto _ : state) {
        engine::SceneManager::ClearRegistry();
        for (const std::string& name : names)
            engine::SceneManager::Register(name, {});
        benchmark::DoNotOptimize(engine::SceneManager::IndexOf(names.back()));
    }
    engine::SceneManager::ClearRegistry();
    state.SetComplexityN(count);
}
BENCHMARK(BM_RegisterLevelScenes)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

struct Passive : engine::Component {
    int value = 0;
};
struct Follower : engine::Component {
    int n = 0;
    void LateUpdate() override { ++n; }
};
struct Stepper : engine::Component {
    int n = 0;
    void FixedUpdate() override { ++n; }
};

// A level-like mix: 1,000 objects, each with its transform and a component without per-frame
// hooks; one in four updates, one in eight follows in the late update, one in sixteen steps physics.
void BM_MixedFrame1000Objects(benchmark::State& state) {
    engine::Log::SetConsole(false);
    devices::HeadlessDevice device;
    engine::Engine eng(device);
    for (int i = 0; i < 1000; ++i) {
        auto& go = engine::GameObject::Create("o");
        go.AddComponent<Passive>();
        if (i % 4 == 0) go.AddComponent<Idle>();
        if (i % 8 == 0) go.AddComponent<Follower>();
        if (i % 16 == 0) go.AddComponent<Stepper>();
    }
    eng.RunFrames(3);
    for (auto _ : state)
        eng.Frame();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MixedFrame1000Objects)->Unit(benchmark::kMicrosecond);

} // namespace
