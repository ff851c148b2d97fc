// Stored settings writes per second: every write is its own committed transaction on a file-backed
// store, as in the game.
#include <array>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "engine/io/KeyValueStore.h"

namespace {
namespace fs = std::filesystem;

// A store in a fresh temporary folder, removed afterwards.
class TempStore {
public:
    TempStore() {
        std::string pattern = (fs::temp_directory_path() / "bench-settings-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        _dir = pattern;
        _store.emplace(_dir / "settings.sqlite3");
    }
    ~TempStore() {
        _store.reset();
        fs::remove_all(_dir);
    }
    engine::KeyValueStore& operator*() { return *_store; }

private:
    fs::path _dir;
    std::optional<engine::KeyValueStore> _store;
};

// The game writes a handful of keys over and over (level, money, counts).
std::array<std::string, 64> MakeKeys() {
    std::array<std::string, 64> keys;
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i] = "Key" + std::to_string(i);
    return keys;
}

void BM_SetInt(benchmark::State& state) {
    TempStore store;
    auto keys = MakeKeys();
    int i = 0;
    for (auto _ : state) {
        (*store).SetInt(keys[static_cast<size_t>(i) % keys.size()], i);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetInt);

void BM_SetFloat(benchmark::State& state) {
    TempStore store;
    auto keys = MakeKeys();
    int i = 0;
    for (auto _ : state) {
        (*store).SetFloat(keys[static_cast<size_t>(i) % keys.size()], static_cast<float>(i) * 0.25f);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetFloat);

void BM_SetString(benchmark::State& state) {
    TempStore store;
    auto keys = MakeKeys();
    // About the size of the stored user-journey text.
    std::string value(static_cast<size_t>(state.range(0)), 'j');
    size_t i = 0;
    for (auto _ : state) {
        // A changed value each time: SQLite skips rewriting a record that is byte-for-byte the same.
        value[0] = static_cast<char>('a' + i % 26);
        (*store).SetString(keys[i % keys.size()], value);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SetString)->Arg(16)->Arg(256)->Arg(4096);

void BM_GetInt(benchmark::State& state) {
    TempStore store;
    auto keys = MakeKeys();
    for (size_t k = 0; k < keys.size(); ++k)
        (*store).SetInt(keys[k], static_cast<int>(k));
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize((*store).GetInt(keys[i++ % keys.size()]));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetInt);

} // namespace
