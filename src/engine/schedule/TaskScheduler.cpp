// Tasks: frames of eagerly started coroutines, resumed from the main-thread queue, and the real-time
// delays they wait on.
#include <algorithm>

#include "engine/base/Log.h"
#include "engine/detail/EngineImpl.h"
#include "engine/schedule/MainThread.h"

namespace engine {

void Engine::Impl::TaskPhase() {
    double now = engine->time().realtimeSinceStartup;
    if (!delays.empty()) {
        std::vector<DelayEntry>& due = dueDelays;
        due.clear();
        for (auto& d : delays)
            if (d.deadline <= now + 1e-12) due.push_back(d);
        if (!due.empty()) {
            std::erase_if(delays, [now](const DelayEntry& d) { return d.deadline <= now + 1e-12; });
            // ids are unique, so this order is total and needs no stable sort (which would take a
            // buffer from the heap)
            std::sort(due.begin(), due.end(), [](auto& a, auto& b) {
                return a.deadline < b.deadline || (a.deadline == b.deadline && a.id < b.id);
            });
            for (auto& d : due)
                detail::PostResume(d.frame);
        }
    }
    RunMainQueue();
    ReapFrames();
}

void Engine::Impl::ResumeFrame(uint64_t id) {
    auto it = frames.find(id);
    if (it == frames.end() || it->second.finished || it->second.running) return;
    if (it->second.owner && !detail::Resolve(it->second.owner)) {
        CancelFrame(id);
        return;
    }
    it->second.running = true;
    auto h = it->second.handle;
    Lifecycle::GameCodeScope scope;
    h.resume();
    auto again = frames.find(id);
    if (again != frames.end()) again->second.running = false;
}

void Engine::Impl::CancelFrame(uint64_t id) {
    auto it = frames.find(id);
    if (it == frames.end() || it->second.running) return;
    auto frame = std::move(it->second);
    frames.erase(it);
    if (frame.state && !frame.state->done) frame.state->Complete(true);
    frame.handle.destroy();
}

void Engine::Impl::ReapFrames() {
    // Destroying a frame can finish others (their list is refilled): reap until none is left. The
    // two lists trade places, each keeping its storage (only the task phase reaps).
    while (!finishedFrames.empty()) {
        std::vector<uint64_t>& list = reaping;
        list.clear();
        list.swap(finishedFrames);
        for (uint64_t id : list) {
            auto it = frames.find(id);
            if (it == frames.end()) continue;
            auto h = it->second.handle;
            frames.erase(it);
            h.destroy();
        }
    }
}

namespace detail {

uint64_t RegisterTaskFrame(std::coroutine_handle<> h, ObjectId owner, std::shared_ptr<TaskStateBase> state) {
    auto& impl = CurrentImpl();
    uint64_t id = impl.nextFrame++;
    impl.frames.emplace(id, TaskFrame{h, owner, std::move(state), false, false});
    return id;
}

void FinishTaskFrame(uint64_t frame) {
    auto& impl = CurrentImpl();
    auto it = impl.frames.find(frame);
    if (it == impl.frames.end()) return;
    it->second.finished = true;
    impl.finishedFrames.push_back(frame);
}

void PostResume(uint64_t frame) {
    if (!frame) return;
    MainThread::Post([frame] {
        if (Engine::HasCurrent()) CurrentImpl().ResumeFrame(frame);
    });
}

double RealClock() { return Engine::Current().time().realtimeSinceStartup; }

uint64_t AddDelay(double deadline, uint64_t frame) {
    auto& impl = CurrentImpl();
    uint64_t id = impl.nextDelay++;
    impl.delays.push_back(DelayEntry{id, deadline, frame});
    return id;
}

void RemoveDelay(uint64_t id) {
    if (!Engine::HasCurrent()) return;
    std::erase_if(CurrentImpl().delays, [id](const DelayEntry& d) { return d.id == id; });
}

} // namespace detail

} // namespace engine
