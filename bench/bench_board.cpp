// Cost of merge resolution's board scan as the board grows (it must grow linearly with the cells),
// and of one frame of a busy level scene (chains playing, rings flying, blasts), with the heap
// allocations each frame makes.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "devices/headless/HeadlessDevice.h"
#include "engine/Engine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/io/KeyValueStore.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UI.h"
#include "game/board/BoardTemplates.h"
#include "game/board/FGrid.h"
#include "game/board/FGridSo.h"
#include "game/board/LevelContent.h"
#include "game/board/MatchManager.h"
#include "game/board/Ring.h"
#include "game/board/RingHolder.h"
#include "game/framework/RingPooler.h"
#include "game/level/LevelScene.h"
#include "game/progress/StoredKeys.h"

#include "AllocationCounter.h"

namespace {

using Main::Scripts::Board::BoardTemplates;
using Main::Scripts::Grid::FGrid;
using Main::Scripts::Grid::FGridSo;
using Main::Scripts::RingHolders::RingHolder;
using Main::Scripts::Utilities::MatchColor;

// A board of width × height cells, every cell holding a one-ring holder. pattern 0: all Red (one
// chain over the whole board); pattern 1: Red and Blue in a checkerboard (nothing matches).
void BM_Scan(benchmark::State& state, int width, int height, int pattern) {
    engine::Log::SetConsole(false);
    devices::HeadlessDevice device;
    engine::Engine eng(device);
    engine::KeyValueStore store = engine::KeyValueStore::InMemory();
    engine::Prefs::Use(&store);
    Main::Scripts::Board::BoardLayers::RegisterLayers();
    auto templates = BoardTemplates::CreateAll();
    auto& pooler = BoardTemplates::CreateRingPooler(templates, 0);
    auto& grid = engine::GameObject::Create("Board").AddComponent<FGrid>(FGridSo::Rectangle(width, height));
    auto& matches = engine::GameObject::Create("MatchManager").AddComponent<MatchManager>();
    matches._fGrid = engine::Handle<FGrid>(&grid);
    eng.Frame();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            auto& go = engine::GameObject::Instantiate(templates.holder->gameObject());
            auto* holder = go.GetComponent<RingHolder>();
            holder->_ringPooler = engine::Handle<RingPooler>(&pooler);
            const MatchColor c = (pattern == 0 || (x + y) % 2 == 0) ? MatchColor::Red : MatchColor::Blue;
            holder->Init({c}, Main::Scripts::Utilities::RingHolderTipsType::BothOpen);
            Main::Scripts::Grid::IPlaceableTile* tiles[] = {grid.GetFTile(x, y)};
            holder->Place(tiles);
        }
    }
    size_t chains = 0;
    for (auto _ : state) {
        chains = matches.FindPossibleMerges();
        benchmark::DoNotOptimize(chains);
    }
    state.SetComplexityN(width * height);
    state.counters["cells"] = width * height;
    state.counters["chains"] = static_cast<double>(chains);
    state.counters["ns_per_cell"] =
        benchmark::Counter(static_cast<double>(width * height),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    engine::Prefs::Use(nullptr);
}

void BM_ScanOneChain(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    BM_Scan(state, side, static_cast<int>(state.range(1)), 0);
}
void BM_ScanNoMatch(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    BM_Scan(state, side, static_cast<int>(state.range(1)), 1);
}
// 9, 100, 1,000 and 10,000 cells.
BENCHMARK(BM_ScanOneChain)
    ->Args({3, 3})
    ->Args({10, 10})
    ->Args({40, 25})
    ->Args({100, 100})
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanNoMatch)
    ->Args({3, 3})
    ->Args({10, 10})
    ->Args({40, 25})
    ->Args({100, 100})
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

// The busy level: a 7 × 7 board with two thirds of its cells holding holders of three colours.
// Null (and the benchmark skipped) when the content is refused.
std::optional<Main::Scripts::Board::LevelSceneParts> LoadBusyLevel(benchmark::State& state) {
    shell::StoredKeys::SetGainInitialPrize(false);
    engine::Random::InitState(99);
    nlohmann::json level = {{"board", {{"width", 7}, {"height", 7}}},
                            {"levelColors", {"Red", "Green", "Blue"}},
                            {"levelData",
                             {{"BlastAmountToBeat", 9999},
                              {"FieldColorPercentage", 40},
                              {"ClosedTipPercentage", 0},
                              {"MinRingAmount", 2},
                              {"MaxRingAmount", 4}}}};
    const char* names[] = {"Red", "Green", "Blue"};
    nlohmann::json preplaced = nlohmann::json::array();
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x) {
            if ((x + 2 * y) % 3 == 0) continue; // a third stays free
            nlohmann::json colors = nlohmann::json::array();
            const int n = 2 + (x * 5 + y * 3) % 3;
            for (int i = 0; i < n; ++i)
                colors.push_back(names[(x + y + i / 2) % 3]);
            preplaced.push_back({{"cell", {x, y}}, {"colors", colors}});
        }
    level["preplaced"] = preplaced;
    auto content = Main::Scripts::Managers::LevelContent::FromJson(level, "busy level");
    if (!content) {
        state.SkipWithError("the busy level's content was refused");
        return std::nullopt;
    }
    Main::Scripts::Board::LevelSceneParts parts;
    engine::SceneManager::ClearRegistry();
    engine::SceneManager::Register("Busy", [&](engine::Scene&) {
        Main::Scripts::Board::LevelScene::EnsurePersistentServices();
        parts = Main::Scripts::Board::LevelScene::Build(*content);
    });
    engine::SceneManager::LoadScene("Busy");
    return parts;
}

// One frame of the busy level, a placement scan every half second, so chains, flights and blasts
// keep running.
//   Goals: 0 heap allocations per frame in steady play, a frame within 5 µs (3,000 times under
//   the 60 Hz budget).
//   Before the pooled task frames, lists and tweens and the cheaper component lookups (release,
//   median of 5): 135 µs, 1.73 allocations per frame (p99 11, max 213).
// The first run of a process also counts the pools' growth; later repetitions run on grown pools.
// state.range(1) = 1: the settings in a file, as the game keeps them (each save is a transaction on
// it), instead of in memory.
void BM_BusyLevelFrame(benchmark::State& state) {
    engine::Log::SetConsole(false);
    devices::HeadlessDevice device;
    engine::Engine eng(device);
    std::filesystem::path dir;
    if (state.range(1) == 1) {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-board-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            state.SkipWithError("no temporary folder for the settings file");
            return;
        }
        dir = pattern;
    }
    engine::KeyValueStore store = dir.empty() ? engine::KeyValueStore::InMemory()
                                              : engine::KeyValueStore(dir / "settings.sqlite3");
    engine::Prefs::Use(&store);
    auto parts = LoadBusyLevel(state);
    if (!parts) return;
    eng.RunFrames(30);
    int frame = 0;
    auto scan = [&] {
        if (frame++ % 30 == 0)
            if (auto* m = parts->matchManager.get()) m->Check(true);
    };
    // state.range(0) frames of the same play first: the level's own pools and lists (its sound
    // sources, particle effects, holders' ring lists) grow to what the play needs.
    for (int64_t i = 0; i < state.range(0); ++i) {
        scan();
        eng.Frame();
    }
    benchalloc::FrameAllocations allocations;
    for (auto _ : state) {
        scan();
        allocations.Begin();
        eng.Frame();
        allocations.End();
    }
    allocations.Report(state);
    state.counters["holders"] = static_cast<double>(engine::FindObjectsOfType<RingHolder>().size());
    engine::SceneManager::ClearRegistry();
    engine::Prefs::Use(nullptr);
    if (!dir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
}
BENCHMARK(BM_BusyLevelFrame)->Args({0, 0})->Args({3000, 0})->Args({3000, 1})->Unit(benchmark::kMicrosecond)->Iterations(3000);

// One interface ray cast over the busy level's screen, as every pointer event makes (a press, each
// move of a drag, a release), with the heap allocations of each.
//   Goals: 0 allocations per cast, a cast within 5 µs. Before the pooled draw lists: 29 allocations
//   per cast. The casts of a frame share one hit list while nothing changes (see the next case
//   for a cast after a change).
void BM_BusyLevelUiRaycast(benchmark::State& state) {
    engine::Log::SetConsole(false);
    devices::HeadlessDevice device;
    engine::Engine eng(device);
    engine::KeyValueStore store = engine::KeyValueStore::InMemory();
    engine::Prefs::Use(&store);
    auto parts = LoadBusyLevel(state);
    if (!parts) return;
    eng.RunFrames(30);
    const glm::vec2 screen(device.ScreenSize());
    int i = 0;
    size_t hits = 0;
    benchalloc::FrameAllocations allocations;
    for (auto _ : state) {
        const glm::vec2 p(screen.x * static_cast<float>((i * 37) % 100) / 100.f,
                          screen.y * static_cast<float>((i * 91) % 100) / 100.f);
        ++i;
        allocations.Begin();
        engine::Handle<engine::GameObject> hit = engine::UI::Raycast(p);
        allocations.End();
        if (hit) ++hits;
    }
    allocations.Report(state);
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(std::max(i, 1));
    engine::SceneManager::ClearRegistry();
    engine::Prefs::Use(nullptr);
}
BENCHMARK(BM_BusyLevelUiRaycast)->Unit(benchmark::kMicrosecond)->Iterations(3000);

// The same cast when something changed before each (as after the frame's first move): the hit
// list is made again, so this is the cost of a frame's first cast.
void BM_BusyLevelUiRaycastAfterChange(benchmark::State& state) {
    engine::Log::SetConsole(false);
    devices::HeadlessDevice device;
    engine::Engine eng(device);
    engine::KeyValueStore store = engine::KeyValueStore::InMemory();
    engine::Prefs::Use(&store);
    auto parts = LoadBusyLevel(state);
    if (!parts) return;
    eng.RunFrames(30);
    const glm::vec2 screen(device.ScreenSize());
    int i = 0;
    benchalloc::FrameAllocations allocations;
    for (auto _ : state) {
        const glm::vec2 p(screen.x * static_cast<float>((i * 37) % 100) / 100.f,
                          screen.y * static_cast<float>((i * 91) % 100) / 100.f);
        ++i;
        engine::Transform::BumpRevision();
        allocations.Begin();
        engine::Handle<engine::GameObject> hit = engine::UI::Raycast(p);
        allocations.End();
        benchmark::DoNotOptimize(hit);
    }
    allocations.Report(state);
    engine::SceneManager::ClearRegistry();
    engine::Prefs::Use(nullptr);
}
BENCHMARK(BM_BusyLevelUiRaycastAfterChange)->Unit(benchmark::kMicrosecond)->Iterations(3000);

} // namespace
