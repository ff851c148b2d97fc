// The main-thread queue: work posted from any thread, run between the late updates and the end of
// the frame by the engine it was posted for.
#include "engine/schedule/MainThread.h"

#include <algorithm>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/detail/EngineImpl.h"

namespace engine {

namespace {
// The queues of the engines that run, by generation: a worker thread posts to its engine's queue
// through it.
struct OpenQueues {
    std::mutex mutex;
    std::unordered_map<uint64_t, std::weak_ptr<MainQueue>> byGeneration;
    uint64_t lastGeneration = 0;
    uint64_t latest = 0; // the queue made last that is still open
};
OpenQueues& Queues() {
    static OpenQueues queues;
    return queues;
}
} // namespace

std::shared_ptr<MainQueue> MainQueue::Open() {
    auto q = std::make_shared<MainQueue>();
    q->mainThread = std::this_thread::get_id();
    auto& open = Queues();
    std::lock_guard lock(open.mutex);
    q->generation = ++open.lastGeneration;
    open.byGeneration[q->generation] = q;
    open.latest = q->generation;
    return q;
}

void MainQueue::Close(const MainQueue& queue) {
    auto& open = Queues();
    std::lock_guard lock(open.mutex);
    open.byGeneration.erase(queue.generation);
    if (open.latest == queue.generation) {
        open.latest = 0;
        for (const auto& [generation, q] : open.byGeneration)
            open.latest = std::max(open.latest, generation);
    }
}

uint64_t MainQueue::Latest() {
    auto& open = Queues();
    std::lock_guard lock(open.mutex);
    return open.latest;
}

std::shared_ptr<MainQueue> MainQueue::Find(uint64_t generation) {
    auto& open = Queues();
    std::lock_guard lock(open.mutex);
    auto it = open.byGeneration.find(generation);
    return it == open.byGeneration.end() ? nullptr : it->second.lock();
}

void Engine::Impl::RunMainQueue() {
    MainQueue& q = *queue;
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

uint64_t MainThread::Generation() {
    // A thread without an engine (a worker) posts to the engine made last: the program's one engine.
    return Engine::HasCurrent() ? detail::CurrentImpl().queue->generation : MainQueue::Latest();
}

void MainThread::Post(uint64_t generation, std::function<void()> work) {
    const std::shared_ptr<MainQueue> q = MainQueue::Find(generation);
    if (!q) return; // its engine has gone
    std::lock_guard lock(q->mutex);
    q->work.push_back({generation, std::move(work)});
}

void MainThread::Post(std::function<void()> work) { Post(Generation(), std::move(work)); }

void MainThread::SendMessage(Handle<GameObject> target, std::string method, std::string argument) {
    Post([target, method = std::move(method), argument = std::move(argument)] {
        if (GameObject* g = target.get())
            g->SendMessage(method, argument);
        else
            Log::Error("SendMessage " + method + ": the receiving object is gone");
    });
}

bool MainThread::IsMainThread() {
    return Engine::HasCurrent() && std::this_thread::get_id() == detail::CurrentImpl().queue->mainThread;
}

} // namespace engine
