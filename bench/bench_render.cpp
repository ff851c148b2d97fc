// Frames per second of the offscreen desktop renderer at 540 × 960 on a busy board: 36 tiles,
// 30 holders (27 on the board, 3 in the tray) with 5 rings each (150 rings), a flying ring with its
// trail, a particle burst and the interface. Each iteration is one engine frame, drawn and waited
// for (glFinish), so the rate is what a player would see. Run with SDL_VIDEODRIVER=offscreen.
// BusyLevel does the same for a real content level built by the level scene (Level5, a 6 × 6 ring
// of 32 cells) with a designer's holder of four rings on all but two cells, the tray full, the
// progress bar and the result overlay's canvas.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/world/Camera.h"

#include "engine/base/Log.h"
#include "engine/io/DataDir.h"
#include "engine/io/KeyValueStore.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UI.h"
#include "game/analytics/RemoteManager.h"
#include "game/board/LevelContent.h"
#include "game/level/LevelScene.h"

#include "AllocationCounter.h"

#ifdef RINGBOARD_HAS_DESKTOP
#include "devices/desktop/DesktopDevice.h"
#include "devices/desktop/GlRenderer.h"
#include "support/DemoScene.h"
#endif

namespace {

// Runs the timed frames, each drawn and waited for, and reports the rate and what was drawn.
//
// Goals ("fps_goal", "renderer_allocs_goal"): BusyLevel with its edges smoothed at 60 fps or more on
// Mesa llvmpipe (before: 22-27 fps with 4x multisampling while other builds ran, load average about
// 20; 45 fps at a load of 15), and no heap allocation of the renderer's own per frame (before: 186 on
// BusyLevel, 29 on BusyBoard). Measured after, same loads: 58 and 90 fps with the edge filter
// ("filter:1", the default), 0 allocations. "renderer_allocs_per_frame" counts what a frame's
// GlRenderer::Render allocates beside the engine's interface draw list, camera list and scene list,
// which it asks for once a frame (those are counted as "engine_lists_allocs_per_frame"); the frame's
// total (game, engine and renderer) is "allocs_per_frame".
void TimeDrawnFrames(benchmark::State& state, engine::Engine& eng, devices::DesktopDevice& device) {
    benchalloc::FrameAllocations allocations;
    for (auto _ : state) {
        allocations.Begin();
        eng.Frame();
        device.Finish();
        allocations.End();
    }
    allocations.Report(state);
    const auto stats = device.renderer().stats();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["fps_goal"] = 60;
    state.counters["meshes"] = stats.meshDraws;
    state.counters["drawCalls"] = stats.drawCalls;
    state.counters["triangles"] = static_cast<double>(stats.triangles);

    // the renderer alone, drawing the last frame's scene again (untimed)
    constexpr int kRedraws = 20;
    const glm::ivec2 logical{540, 960};
    uint64_t own = 0, lists = 0;
    for (int i = 0; i < kRedraws; ++i) {
        const uint64_t a = benchalloc::Count();
        benchmark::DoNotOptimize(engine::UI::DrawList());
        benchmark::DoNotOptimize(engine::Camera::allCameras());
        benchmark::DoNotOptimize(engine::SceneManager::LoadedScenes());
        const uint64_t b = benchalloc::Count();
        device.renderer().Render(logical, logical);
        const uint64_t c = benchalloc::Count();
        lists += b - a;
        own += (c - b) > (b - a) ? (c - b) - (b - a) : 0;
    }
    device.Finish();
    state.counters["renderer_allocs_per_frame"] = static_cast<double>(own) / kRedraws;
    state.counters["renderer_allocs_goal"] = 0;
    state.counters["engine_lists_allocs_per_frame"] = static_cast<double>(lists) / kRedraws;
    state.SetLabel(device.glDescription());
}

#ifdef RINGBOARD_HAS_DESKTOP

/// Per-frame cost of the renderer with nothing but a camera: clearing, resolving, reading back.
void EmptyFrame(benchmark::State& state) {
    devices::DesktopOptions o = devices::DesktopOptions::Offscreen();
    o.samples = static_cast<int>(state.range(0));
    o.edgeFilter = state.range(1) != 0;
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
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(EmptyFrame)
    ->ArgNames({"samples", "filter"})
    ->Args({4, 0})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BusyBoard(benchmark::State& state) {
    devices::DesktopOptions o = devices::DesktopOptions::Offscreen();
    o.samples = static_cast<int>(state.range(0));
    o.edgeFilter = state.range(1) != 0;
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
        TimeDrawnFrames(state, eng, *device);
    }
}
BENCHMARK(BusyBoard)
    ->ArgNames({"samples", "filter"})
    ->Args({4, 0})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BusyLevel(benchmark::State& state) {
    using Main::Scripts::Utilities::MatchColor;
    devices::DesktopOptions o = devices::DesktopOptions::Offscreen();
    o.samples = static_cast<int>(state.range(0));
    o.edgeFilter = state.range(1) != 0;
    std::string why;
    auto device = devices::DesktopDevice::Create(o, &why);
    if (!device) {
        state.SkipWithError(("no GL context: " + why).c_str());
        return;
    }
    std::optional<Main::Scripts::Managers::LevelContent> level = Main::Scripts::Managers::LevelContent::Load("Level5");
    if (!level || !level->board) {
        state.SkipWithError("content/levels/Level5.json could not be read");
        return;
    }
    // Four rings of two colours on every cell but the last two; designer's holders start no
    // merging, so the board stays as full as this for the whole run.
    const MatchColor colours[] = {MatchColor::Red,    MatchColor::Green, MatchColor::Blue,
                                  MatchColor::Orange, MatchColor::Pink,  MatchColor::Purple};
    level->preplaced.clear();
    std::vector<glm::ivec2> cells;
    for (const auto& t : level->board->FTiles)
        if (t && t->IsActive) cells.push_back({t->XIndex, t->YIndex});
    for (size_t i = 0; i + 2 < cells.size(); ++i) {
        const MatchColor a = colours[i % 6], b = colours[(i + 1) % 6];
        level->preplaced.push_back({cells[i], {a, b, a, b}, Main::Scripts::Utilities::RingHolderTipsType::BothOpen});
    }

    engine::Log::SetConsole(false);
    engine::KeyValueStore store = engine::KeyValueStore::InMemory();
    engine::Prefs::Use(&store);
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::temp_directory_path(ec) / "ringboard-bench-render";
    std::filesystem::create_directories(dir, ec);
    engine::DataDir::SetOverride(dir);
    {
        engine::Engine eng(*device);
        for (const auto& so : CV::Velk::RemoteManager::GameRemoteInfoSos())
            if (so) so->LoadRemoteValues();
        engine::SceneManager::ClearRegistry();
        const Main::Scripts::Managers::LevelContent content = *level;
        engine::SceneManager::Register(
            "BusyLevel", [content](engine::Scene&) { Main::Scripts::Board::LevelScene::Build(content); });
        Main::Scripts::Board::LevelScene::EnsurePersistentServices();
        engine::SceneManager::LoadScene("BusyLevel");
        eng.RunFrames(180); // the designer's holders take their cells, the tray fills, bursts fade
        if (const char* png = std::getenv("RINGBOARD_BENCH_PNG")) device->Screenshot(png); // to look at it
        TimeDrawnFrames(state, eng, *device);
        engine::SceneManager::ClearRegistry();
    }
    engine::Prefs::Use(nullptr);
    engine::DataDir::SetOverride({});
    std::filesystem::remove_all(dir, ec);
    engine::Log::SetConsole(true);
}
BENCHMARK(BusyLevel)
    ->ArgNames({"samples", "filter"})
    ->Args({4, 0})
    ->Args({2, 0})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

#else

void BusyBoard(benchmark::State& state) { state.SkipWithError("built without the desktop device"); }
BENCHMARK(BusyBoard);

#endif

} // namespace
