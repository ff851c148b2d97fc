// Cost of the engine's frame loop itself.
#include <benchmark/benchmark.h>

#include "devices/headless/HeadlessDevice.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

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
    for (int i = 0; i < 1000; ++i) engine::GameObject::Create("o").AddComponent<Idle>();
    eng.RunFrames(3);
    for (auto _ : state) eng.Frame();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EmptyFrame1000Objects)->Unit(benchmark::kMicrosecond);

} // namespace
