// Spawn and return of a pooled ring per second: the ring is taken under a holder's ring parent (the
// way a holder fills its stack) and given back (the way a blast does), on a warmed-up pool of one
// colour, so that no object is made or destroyed while measuring.
#include <vector>

#include <benchmark/benchmark.h>

#include "devices/headless/HeadlessDevice.h"
#include "engine/Engine.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/board/Ring.h"
#include "game/framework/RingPooler.h"

namespace {

void BM_RingSpawnAndReturn(benchmark::State& state) {
    engine::Log::SetConsole(false);
    devices::HeadlessDevice device;
    engine::Engine eng(device);
    auto& ringTemplate =
        engine::Templates::Create("Red Ring").AddComponent<Ring>(Main::Scripts::Utilities::MatchColor::Red);
    const int poolSize = static_cast<int>(state.range(0));
    auto& pooler = engine::GameObject::Create("Ring Pooler")
                       .AddComponent<RingPooler>(std::vector<RingPooler::Pool>{{"Red", &ringTemplate, poolSize}});
    // A board's worth of other objects around, so the pooler is not alone in the scene.
    auto& holder = engine::GameObject::Create("Holder");
    auto& ringParent = engine::GameObject::Create("Rings", &holder.transform());
    for (int i = 0; i < 40; ++i)
        engine::GameObject::Create("Cell");
    eng.Frame();

    for (auto _ : state) {
        Ring* ring = pooler.Spawn("Red", &ringParent.transform());
        benchmark::DoNotOptimize(ring);
        pooler.EnqueueFromPool("Red", ring);
    }
    state.SetItemsProcessed(state.iterations());
    if (pooler.CountInPool("Red") != poolSize) state.SkipWithError("the pool changed size");
    engine::Log::SetConsole(true);
}
BENCHMARK(BM_RingSpawnAndReturn)->Arg(24)->Arg(100);

} // namespace
