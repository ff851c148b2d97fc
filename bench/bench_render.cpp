// Frames per second of the offscreen desktop renderer at 540 × 960 on a busy board: 36 tiles,
// 30 holders (27 on the board, 3 in the tray) with 5 rings each (150 rings), a flying ring with its
// trail, a particle burst and the interface. Each iteration is one engine frame, drawn and waited
// for (glFinish), so the rate is what a player would see. Run with SDL_VIDEODRIVER=offscreen.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

#ifdef RINGBOARD_HAS_DESKTOP
#include "devices/desktop/DemoScene.h"
#include "devices/desktop/DesktopDevice.h"
#include "devices/desktop/GlRenderer.h"
#endif

namespace {

#ifdef RINGBOARD_HAS_DESKTOP

/// Per-frame cost of the renderer with nothing but a camera: clearing, resolving, reading back.
void EmptyFrame(benchmark::State& state) {
    devices::DesktopOptions o = devices::DesktopOptions::Offscreen();
    o.samples = static_cast<int>(state.range(0));
    std::string why;
    auto device = devices::DesktopDevice::Create(o, &why);
    if (!device) {
        state.SkipWithError(("no GL context: " + why).c_str());
        return;
    }
    engine::Engine eng(*device);
    engine::GameObject::Create("Main Camera").AddComponent<engine::Camera>();
    eng.RunFrames(2);
    for (auto _ : state) {
        eng.Frame();
        device->Finish();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(EmptyFrame)->ArgName("samples")->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BusyBoard(benchmark::State& state) {
    devices::DesktopOptions o = devices::DesktopOptions::Offscreen();
    o.samples = static_cast<int>(state.range(0));
    std::string why;
    auto device = devices::DesktopDevice::Create(o, &why);
    if (!device) {
        state.SkipWithError(("no GL context: " + why).c_str());
        return;
    }
    {
        engine::Engine eng(*device);
        devices::demo::DemoSceneOptions scene;
        scene.columns = 6;
        scene.rows = 6;
        scene.holes = {};
        scene.holders = 27;
        scene.trayHolders = 3;
        scene.ringsPerHolder = 5;
        scene.effects = true;
        devices::demo::BuildDemoScene(scene);
        eng.RunFrames(5); // buffers made, label textures rasterised
        for (auto _ : state) {
            eng.Frame();
            device->Finish();
        }
        const auto& stats = device->renderer().stats();
        state.counters["fps"] =
            benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
        state.counters["meshes"] = stats.meshDraws;
        state.counters["drawCalls"] = stats.drawCalls;
        state.counters["triangles"] = static_cast<double>(stats.triangles);
        state.SetLabel(device->glDescription());
    }
}
BENCHMARK(BusyBoard)->ArgName("samples")->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

#else

void BusyBoard(benchmark::State& state) {
    state.SkipWithError("built without the desktop device");
}
BENCHMARK(BusyBoard);

#endif

} // namespace
