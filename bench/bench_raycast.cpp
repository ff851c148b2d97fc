// Cost of a pointer ray cast from the main camera against a board-sized scene: one collider per
// cell and per holder, as the placement input casts several times a frame while dragging.
#include <benchmark/benchmark.h>

#include "devices/headless/HeadlessDevice.h"
#include "engine/Engine.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/world/Camera.h"
#include "engine/world/Physics.h"

namespace {

// A side × side board of cell boxes with a holder sphere above every other cell, seen from a
// slanted look-down camera; the cast goes through a point that moves over the screen.
void BM_RaycastFromCamera(benchmark::State& state) {
    engine::Log::SetConsole(false);
    devices::HeadlessDevice device;
    engine::Engine eng(device);
    int side = static_cast<int>(state.range(0));
    auto& camGo = engine::GameObject::Create("Main Camera");
    camGo.SetTag("MainCamera");
    camGo.transform().SetPosition({0, 20, -12});
    camGo.transform().SetEulerAngles({60, 0, 0});
    auto& cam = camGo.AddComponent<engine::Camera>();
    for (int x = 0; x < side; ++x)
        for (int z = 0; z < side; ++z) {
            glm::vec3 p(static_cast<float>(x - side / 2), 0.f, static_cast<float>(z - side / 2));
            auto& cell = engine::GameObject::Create("cell");
            cell.transform().SetPosition(p);
            cell.AddComponent<engine::BoxCollider>().size = {1, 0.1f, 1};
            if ((x + z) % 2 == 0) {
                auto& holder = engine::GameObject::Create("holder");
                holder.transform().SetPosition(p + glm::vec3(0, 0.5f, 0));
                holder.AddComponent<engine::SphereCollider>().radius = 0.4f;
            }
        }
    int i = 0;
    for (auto _ : state) {
        glm::vec3 screen(static_cast<float>((i * 37) % 540), static_cast<float>((i * 91) % 960), 0.f);
        ++i;
        engine::RaycastHit hit;
        bool got = engine::Physics::Raycast(cam.ScreenPointToRay(screen), hit, 60.f);
        benchmark::DoNotOptimize(got);
        benchmark::DoNotOptimize(hit.distance);
    }
    state.counters["colliders"] = engine::Physics::liveColliderCount();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RaycastFromCamera)->Arg(7)->Arg(20)->Arg(50)->Unit(benchmark::kMicrosecond);

} // namespace
