/*
 * Sets up and tears down an engine on its thread, and drives focus, quitting and runs of frames.
 * The constructor makes the new engine the thread's current one and remembers the earlier one in
 * previous_, so engines can nest. Focus and quit reports gather handles first and call the hooks
 * afterwards, so a hook may destroy components without upsetting the walk over the objects.
 * Teardown goes from scenes, routines and task frames through the modules to the engine locals,
 * before impl_ itself is freed.
 */
#include "engine/Engine.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <thread>

#include "engine/base/Log.h"
#include "engine/detail/EngineImpl.h"
#include "engine/device/Input.h"

namespace engine {
namespace {
thread_local Engine* g_current = nullptr;


/// Calls one focus hook on every component that is still there, in order.
template <class F> void Report(const std::vector<Handle<Component>>& components, const char* hook, F&& call) {
    for (auto& h : components)
        if (Component* c = h.get()) Lifecycle::Guard(hook, *c, [&] { call(*c); });
}
} // namespace

Engine::Engine(Device& device) : device_(device), impl_(std::make_unique<Impl>()) {
    if (g_current) Log::Error("Engine: a second engine was created on a thread where one is running");
    previous_ = g_current;
    // Only an outermost engine takes over the values set on the thread; a nested one starts with
    // none.
    if (!previous_) locals_ = detail::TakeThreadLocals();
    g_current = this;
    detail::UseEngineLocals(&locals_);
    impl_->engine = this;
    impl_->queue = MainQueue::Open();
    impl_->templates = std::make_unique<Scene>("Templates", -1, false);
    // the pointer is read first in every frame, before any other module looks at it
    Module<InputModule>();
}

Engine::~Engine() {
    impl_->Shutdown();
    // The index goes first, so FindModule called while a module is destroyed returns null instead
    // of using a stale position.
    moduleIndex_.clear();
    while (!modules_.empty())
        modules_.pop_back(); // newest first
    impl_->templates.reset();
    // Newest first; a value that another one's going asks for again is made afresh and goes too.
    while (!locals_.empty()) {
        // Moved out and popped before it is destroyed, because its destructor may add to locals_.
        std::unique_ptr<detail::EngineLocalSlot> value = std::move(locals_.back());
        locals_.pop_back();
        value.reset();
    }
    impl_.reset();
    if (g_current == this) {
        g_current = previous_;
        detail::UseEngineLocals(previous_ ? &previous_->locals_ : nullptr);
    }
}

Engine& Engine::Current() {
    assert(g_current && "no engine is running");
    return *g_current;
}
bool Engine::HasCurrent() { return g_current != nullptr; }

void Engine::RunPhase(FramePhase phase) {
    // Walked by index with the size read again each round: OnPhase may create a module, which can
    // reallocate modules_, and the newcomer still gets this phase.
    for (size_t i = 0; i < modules_.size(); ++i) {
        try {
            modules_[i]->OnPhase(phase);
        } catch (const std::exception& e) {
            Log::Exception(e.what());
        }
    }
}

bool Engine::RunUntil(const std::function<bool()>& condition, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        Frame();
        if (condition()) return true;
    }
    // With maxFrames 0 this answers without running a frame.
    return condition();
}

void Engine::RunFrames(int frames) {
    for (int i = 0; i < frames; ++i)
        Frame();
}

// Each report reaches every component before the next one goes out, as separate broadcasts do.
// The first report at start-up is focus gained alone: the application was never paused, so it is
// not resumed either.
void Engine::SetFocus(bool focused) {
    // focused_ starts out false, so a first SetFocus(false) would look like no change;
    // firstFocusReported lets it through, and it reports focus lost, then paused.
    if (focused == focused_ && impl_->firstFocusReported) return;
    const bool first = !impl_->firstFocusReported;
    focused_ = focused;
    impl_->firstFocusReported = true;
    std::vector<Handle<Component>> on;
    detail::ForEachLoadedObject([&](GameObject& go) {
        for (auto& c : go.components_)
            if (c->on_) on.emplace_back(c.get());
        return true;
    });
    if (focused) {
        if (!first) Report(on, "OnApplicationPause", [](Component& c) { c.OnApplicationPause(false); });
        Report(on, "OnApplicationFocus", [](Component& c) { c.OnApplicationFocus(true); });
    } else {
        Report(on, "OnApplicationFocus", [](Component& c) { c.OnApplicationFocus(false); });
        Report(on, "OnApplicationPause", [](Component& c) { c.OnApplicationPause(true); });
    }
}

void Engine::Quit(double maxWaitSeconds) {
    if (quit_) return;
    // Set before any hook runs, so a hook that calls Quit again returns at once.
    quit_ = true;
    if (focused_) SetFocus(false);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(std::max(0.0, maxWaitSeconds));
    // The check follows the work, so even a wait of 0 seconds runs TaskPhase once.
    for (;;) {
        impl_->TaskPhase();
        bool held = impl_->queue->HasWork();
        for (const auto& m : modules_)
            held = held || m->HoldsQuit();
        if (!held || std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Gathered only after the wait, since the continuations run there may have added or removed
    // components.
    std::vector<Handle<Component>> on;
    detail::ForEachLoadedObject([&](GameObject& go) {
        for (auto& c : go.components_)
            if (c->on_) on.emplace_back(c.get());
        return true;
    });
    Report(on, "OnApplicationQuit", [](Component& c) { c.OnApplicationQuit(); });
}

Scene& Engine::Impl::ActiveOrDefault() {
    // A scene under construction takes precedence over the active one.
    if (building) return *building;
    if (!active) {
        loaded.push_back(std::make_unique<Scene>("Untitled", -1, true));
        active = loaded.back().get();
    }
    return *active;
}

Scene& Engine::Impl::Persistent() {
    if (!persistent) persistent = std::make_unique<Scene>("DontDestroyOnLoad", -1, true);
    return *persistent;
}

void Engine::Impl::Shutdown() {
    shuttingDown = true;
    loads.clear();
    deferredLoads.clear();
    for (auto& s : loaded)
        UnloadScene(*s);
    if (persistent) UnloadScene(*persistent);
    for (auto& s : routines) {
        s->running = false;
        KillRoutine(*s);
    }
    routines.clear();
    // destroy every task frame that is still suspended; their awaiters unlink themselves
    while (!frames.empty()) {
        // The handle is copied and the entry erased before destroy, and begin() is read afresh
        // each round, so no iterator is held while the frame's destructors run.
        auto it = frames.begin();
        auto h = it->second.handle;
        frames.erase(it);
        h.destroy();
    }
    finishedFrames.clear();
    delays.clear();
    loaded.clear();
    persistent.reset();
    active = nullptr;
    for (auto& list : updating)
        list.clear();
    MainQueue::Close(*queue);
    std::lock_guard lock(queue->mutex);
    // Work still queued is dropped, not run.
    queue->work.clear();
}

} // namespace engine
