// The main-thread queue: work posted from any thread, run between the late updates and the end of
// the frame by the engine it was posted for.
#include "engine/schedule/MainThread.h"

#include "engine/base/Log.h"
#include "engine/detail/EngineImpl.h"

namespace engine {

MainQueue& MainQueue::Get() {
    static MainQueue q;
    return q;
}

void Engine::Impl::RunMainQueue() {
    auto& q = MainQueue::Get();
    // The queue and the list being run trade places, each keeping its storage, so that posting and
    // running allocate nothing once both have grown. A nested run (work that runs the queue) takes
    // a list of its own.
    std::vector<MainQueue::Work> nested;
    const bool outer = !q.runningNow;
    std::vector<MainQueue::Work>& work = outer ? q.running : nested;
    uint64_t generation;
    {
        std::lock_guard lock(q.mutex);
        work.swap(q.work);
        generation = q.generation;
    }
    q.runningNow = true;
    struct Done {
        MainQueue& q;
        std::vector<MainQueue::Work>& work;
        bool outer;
        ~Done() {
            work.clear();
            if (outer) q.runningNow = false;
        }
    } done{q, work, outer};
    for (auto& w : work) {
        // work of an engine that has gone (a worker that outlived it) is dropped
        if (w.generation != generation) continue;
        try {
            w.run();
        } catch (const std::exception& e) {
            Log::Exception(e.what());
        }
    }
}

uint64_t MainThread::Generation() { return MainQueue::Get().generation; }

void MainThread::Post(uint64_t generation, std::function<void()> work) {
    auto& q = MainQueue::Get();
    std::lock_guard lock(q.mutex);
    q.work.push_back({generation, std::move(work)});
}

void MainThread::Post(std::function<void()> work) { Post(Generation(), std::move(work)); }

void MainThread::SendMessage(Handle<GameObject> target, std::string method, std::string argument) {
    Post([target, method = std::move(method), argument = std::move(argument)] {
        if (GameObject* g = target.get()) g->SendMessage(method, argument);
        else Log::Error("SendMessage " + method + ": the receiving object is gone");
    });
}

bool MainThread::IsMainThread() { return std::this_thread::get_id() == MainQueue::Get().mainThread; }

} // namespace engine
