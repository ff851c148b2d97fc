// Cost of play: one frame of a busy level scene (a board full of holders passing rings along chains
// and blasting), with the heap allocations it makes once warmed up, and whole levels played by the
// autoplay bot per second of real time at the default step.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "engine/schedule/Time.h"
#include "game/board/LevelContent.h"
#include "tools/qa/AutoplayBot.h"
#include "tools/qa/Session.h"

#include "AllocationCounter.h"

namespace {

using Main::Scripts::QA::Session;
using Main::Scripts::QA::SessionOptions;

// A 6 × 6 board with a holder on every cell but one. The holder on (x, y) carries [k, k, k+1, k+1]
// (colours k = (x + y) mod 3), so each holder's end matches its neighbours' starts: placing the last
// holder sets off chains over the whole board (about 40 transfers and 15 blasts in 35 s of game
// time). The goal (9999, the most a level may ask) is out of reach, so the level never ends on its own.
nlohmann::json BusyLevel() {
    const char* colors[] = {"Red", "Green", "Blue"};
    nlohmann::json level = {{"board", {{"width", 6}, {"height", 6}}},
                            {"levelColors", {"Red", "Green", "Blue"}},
                            {"levelData", {{"BlastAmountToBeat", 9999}, {"MinRingAmount", 2}, {"MaxRingAmount", 4}}}};
    nlohmann::json preplaced = nlohmann::json::array();
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            if (x == 5 && y == 5) continue;
            const int k = (x + y) % 3;
            const char* a = colors[k];
            const char* b = colors[(k + 1) % 3];
            preplaced.push_back({{"cell", {x, y}}, {"colors", {a, a, b, b}}});
        }
    level["preplaced"] = preplaced;
    return level;
}

// Loads the busy board and places the last holder: resolution starts.
void StartBusyBoard(Session& session) {
    const nlohmann::json level = BusyLevel();
    session.LoadLevel("Busy",
                      [level] { return Main::Scripts::Managers::LevelContent::FromJson(level, "busy level"); });
    session.engine().Frame();
    session.WaitForSetUp();
    const Main::Scripts::QA::BoardView board = Main::Scripts::QA::ReadBoard(session.parts());
    const Main::Scripts::QA::CellView* last = board.At(5, 5);
    if (!board.tray.empty() && board.tray[0] && last) session.DragWorld(board.tray[0]->pickPoint, last->world, 4);
}

// One frame of the busy board, replayed whenever it settles.
//   Goals: 0 heap allocations per frame in steady play, a frame within 16.7 µs.
//   Before the pooled task frames, lists, tweens and yield instructions and the cheaper component
//   lookups (release, median of 3): 106 µs, 6.12 allocations per frame (p99 109, max 235).
void BM_BusyLevelFrame(benchmark::State& state) {
    SessionOptions options;
    options.seed = 1;
    Session session(options);
    // Warm-up: one whole resolution, so pools, caches and tween records have grown.
    StartBusyBoard(session);
    session.Settle(120.0);
    StartBusyBoard(session);

    std::vector<double> micros;
    micros.reserve(1 << 16);
    benchalloc::FrameAllocations allocations;
    uint64_t restarts = 0;
    for (auto _ : state) {
        if (!session.Busy()) {
            state.PauseTiming();
            StartBusyBoard(session);
            ++restarts;
            state.ResumeTiming();
        }
        allocations.Begin();
        const auto t0 = std::chrono::steady_clock::now();
        session.engine().Frame();
        const auto t1 = std::chrono::steady_clock::now();
        allocations.End();
        if (micros.size() < micros.capacity())
            micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    if (!micros.empty()) {
        std::nth_element(micros.begin(), micros.begin() + static_cast<long>(micros.size() / 2), micros.end());
        state.counters["median_us"] = micros[micros.size() / 2];
    }
    allocations.Report(state);
    state.counters["restarts"] = static_cast<double>(restarts);
}
BENCHMARK(BM_BusyLevelFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Whole levels, played by the bot through the pointer, per second of real time.
void BM_AutoplayLevels(benchmark::State& state) {
    SessionOptions options;
    options.seed = 3;
    Session session(options);
    const std::vector<std::string> levels = {"Level1", "Level2", "Level3", "Level4", "Level5", "Level6"};
    size_t next = 0;
    uint64_t frames = 0;
    int won = 0;
    for (auto _ : state) {
        const std::string name = levels[next++ % levels.size()];
        session.LoadLevel("Autoplay " + name, [name] { return Main::Scripts::Managers::LevelContent::Load(name); });
        session.engine().Frame();
        const Main::Scripts::QA::LevelOutcome outcome = Main::Scripts::QA::AutoplayBot::PlayLevel(session);
        frames += outcome.frames;
        won += outcome.result == "success" ? 1 : 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["levels_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["won"] = static_cast<double>(won);
}
BENCHMARK(BM_AutoplayLevels)->Unit(benchmark::kMillisecond)->MinTime(5.0);

} // namespace
