#include "engine/EngineLocal.h"

namespace engine::detail {
namespace {
std::atomic<size_t> g_lastSlot{0};

// The values of the engine current on this thread (set by the engine), else the thread's own, made
// on first use. The thread's own are held through a pointer that the thread's end clears, so a
// static that goes later still finds (fresh) values instead of freed ones.
thread_local std::vector<std::unique_ptr<EngineLocalSlot>>* t_inUse = nullptr;
struct ThreadValues {
    std::vector<std::unique_ptr<EngineLocalSlot>>* values = nullptr;
    ~ThreadValues() {
        if (t_inUse == values) t_inUse = nullptr;
        delete values;
        values = nullptr;
    }
};
thread_local ThreadValues t_own;
} // namespace

size_t NewEngineLocalSlot() { return g_lastSlot.fetch_add(1, std::memory_order_relaxed) + 1; }

void UseEngineLocals(std::vector<std::unique_ptr<EngineLocalSlot>>* values) { t_inUse = values; }

std::vector<std::unique_ptr<EngineLocalSlot>> TakeThreadLocals() {
    std::vector<std::unique_ptr<EngineLocalSlot>> taken;
    if (t_own.values) taken.swap(*t_own.values);
    return taken;
}

std::vector<std::unique_ptr<EngineLocalSlot>>& CurrentEngineLocals() {
    if (t_inUse) return *t_inUse;
    if (!t_own.values) t_own.values = new std::vector<std::unique_ptr<EngineLocalSlot>>();
    return *t_own.values;
}

} // namespace engine::detail
