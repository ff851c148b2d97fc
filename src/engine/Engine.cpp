#include "engine/Engine.h"

#include <algorithm>
#include <cassert>
#include <thread>

#include "engine/Container.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/detail/EngineImpl.h"

namespace engine {
namespace {
Engine* g_current = nullptr;
std::thread::id g_mainThread;

struct SceneEntry {
    std::string name;
    SceneBuilder builder;
};
std::vector<SceneEntry>& SceneList() {
    static std::vector<SceneEntry> list;
    return list;
}
Event<const std::string&>& SceneLoadedEvent() {
    static Event<const std::string&> e;
    return e;
}
} // namespace

MainQueue& MainQueue::Get() {
    static MainQueue q;
    return q;
}

// ---------------------------------------------------------------- lifecycle

template <class F> void Lifecycle::Guard(const char* hook, Component& c, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Exception(std::string(e.what()) + " (in " + hook + " of " + detail::TypeName(typeid(c)) + " on '" +
                       c.gameObject().name() + "')");
    }
}

bool Lifecycle::Live(const GameObject& go) {
    if (!go.scene_ || !go.scene_->live()) return false;
    if (!Engine::HasCurrent()) return false;
    return Engine::Current().impl().deferDepth == 0;
}

void Lifecycle::Awake(Component& c) {
    if (c.awoken_ || c.destroyed_) return;
    c.awoken_ = true;
    Guard("Awake", c, [&] { c.Awake(); });
}

void Lifecycle::Enable(Component& c) {
    if (c.on_ || !c.enabled_ || c.destroyed_ || !c.awoken_) return;
    auto& impl = Engine::Current().impl();
    c.on_ = true;
    if (!c.inUpdateList_) {
        c.inUpdateList_ = true;
        impl.updating.emplace_back(&c);
    }
    if (!c.started_ && !c.pendingStart_) {
        c.pendingStart_ = true;
        impl.pendingStart.emplace_back(&c);
    }
    Guard("OnEnable", c, [&] { c.OnEnable(); });
}

void Lifecycle::Disable(Component& c) {
    if (!c.on_) return;
    c.on_ = false;
    Guard("OnDisable", c, [&] { c.OnDisable(); });
}

void Lifecycle::Inject(Component& c, Container& container) {
    if (c.injected_) return;
    c.injected_ = true;
    Guard("injection", c, [&] { c.OnInject(container); });
}

void Lifecycle::PreOrder(GameObject& go, const std::function<void(GameObject&)>& visit) {
    visit(go);
    // children may change while visiting: walk handles
    std::vector<Handle<GameObject>> kids;
    kids.reserve(go.transform().children_.size());
    for (auto& k : go.transform().children_) kids.emplace_back(k.get());
    for (auto& k : kids)
        if (GameObject* g = k.get()) PreOrder(*g, visit);
}

void Lifecycle::ActivateTree(GameObject& root) {
    if (!Live(root) || !root.activeInHierarchy()) return;
    std::vector<Handle<GameObject>> order;
    PreOrder(root, [&](GameObject& g) {
        if (g.activeInHierarchy()) order.emplace_back(&g);
    });
    for (auto& h : order) {
        GameObject* g = h.get();
        if (!g || !g->activeInHierarchy()) continue;
        std::vector<Handle<Component>> comps;
        for (auto& c : g->components_) comps.emplace_back(c.get());
        for (auto& hc : comps) {
            Component* c = hc.get();
            if (!c || !g->activeInHierarchy()) continue;
            Awake(*c);
            if (hc.get() && g->activeInHierarchy()) Enable(*c);
        }
    }
}

void Lifecycle::DeactivateTree(GameObject& root) {
    if (!Engine::HasCurrent()) return;
    auto& impl = Engine::Current().impl();
    std::vector<Handle<GameObject>> order;
    PreOrder(root, [&](GameObject& g) { order.emplace_back(&g); });
    for (auto& h : order) {
        GameObject* g = h.get();
        if (!g) continue;
        std::vector<Handle<Component>> comps;
        for (auto& c : g->components_) comps.emplace_back(c.get());
        for (auto& hc : comps) {
            if (Component* c = hc.get()) {
                impl.StopAllRoutines(*c);
                Disable(*c);
            }
        }
    }
}

void Lifecycle::DestroyNow(GameObject& go) {
    Handle<GameObject> self(&go);
    bool wasLive = go.scene_ && go.scene_->live() && go.activeInHierarchy();
    if (wasLive) DeactivateTree(go);
    std::vector<Handle<Component>> comps;
    if (self) PreOrder(go, [&](GameObject& g) {
        for (auto& c : g.components_) comps.emplace_back(c.get());
    });
    for (auto& hc : comps) {
        Component* c = hc.get();
        if (!c || c->destroyed_) continue;
        if (Engine::HasCurrent()) Engine::Current().impl().StopAllRoutines(*c);
        Disable(*c);
        c->destroyed_ = true;
        if (c->awoken_) Guard("OnDestroy", *c, [&] { c->OnDestroy(); });
    }
    GameObject* g = self.get();
    if (!g) return;
    // detach from the owner; deleting the object deletes its components and children
    std::unique_ptr<GameObject> owned;
    if (Transform* p = g->transform().parent_) {
        auto& kids = p->children_;
        auto it = std::find_if(kids.begin(), kids.end(), [g](auto& k) { return k.get() == g; });
        if (it != kids.end()) {
            owned = std::move(*it);
            kids.erase(it);
        }
    } else if (g->scene_) {
        auto& roots = g->scene_->roots_;
        auto it = std::find_if(roots.begin(), roots.end(), [g](auto& k) { return k.get() == g; });
        if (it != roots.end()) {
            owned = std::move(*it);
            roots.erase(it);
        }
    }
    owned.reset();
}

void Lifecycle::DestroyNow(Component& c) {
    if (c.destroyed_) return;
    if (dynamic_cast<Transform*>(&c)) {
        Log::Error("Destroying a Transform is not allowed; destroy its object instead");
        return;
    }
    Handle<Component> self(&c);
    if (Engine::HasCurrent()) Engine::Current().impl().StopAllRoutines(c);
    Disable(c);
    c.destroyed_ = true;
    if (c.awoken_) Guard("OnDestroy", c, [&] { c.OnDestroy(); });
    if (!self) return;
    auto& list = c.gameObject_->components_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; });
    if (it != list.end()) list.erase(it);
}

// ---------------------------------------------------------------- engine

Engine::Engine(Device& device) : device_(device), impl_(std::make_unique<Impl>()) {
    if (g_current) Log::Error("Engine: a second engine was created while one is running");
    g_current = this;
    g_mainThread = std::this_thread::get_id();
    impl_->engine = this;
    impl_->templates = std::make_unique<Scene>("Templates", -1, false);
    // the pointer is read first in every frame, before any other module looks at it
    Module<InputModule>();
    std::lock_guard lock(MainQueue::Get().mutex);
    MainQueue::Get().work.clear();
}

Engine::~Engine() {
    impl_->Shutdown();
    moduleIndex_.clear();
    while (!modules_.empty()) modules_.pop_back(); // newest first
    impl_->templates.reset();
    impl_.reset();
    if (g_current == this) g_current = nullptr;
}

Engine& Engine::Current() {
    assert(g_current && "no engine is running");
    return *g_current;
}
bool Engine::HasCurrent() { return g_current != nullptr; }

void Engine::RunPhase(FramePhase phase) {
    for (size_t i = 0; i < modules_.size(); ++i) {
        try {
            modules_[i]->OnPhase(phase);
        } catch (const std::exception& e) {
            Log::Exception(e.what());
        }
    }
}

void Engine::Frame() {
    auto& t = time_;
    double dt = device_.NextFrameDelta();
    if (dt < 0) dt = 0;
    t.frameCount++;
    t.unscaledDeltaTime = static_cast<float>(dt);
    t.unscaledTime += dt;
    t.realtimeSinceStartup += dt;
    double scaled = std::min<double>(dt, t.maximumDeltaTime) * t.timeScale;
    t.deltaTime = static_cast<float>(scaled);
    t.time += scaled;

    RunPhase(FramePhase::Input);

    // physics steps catch the fixed clock up with game time
    if (t.fixedDeltaTime > 0) {
        int steps = 0;
        while (t.fixedTime + t.fixedDeltaTime <= t.time + 1e-9 && steps < 64) {
            t.fixedTime += t.fixedDeltaTime;
            t.inFixedStep = true;
            impl_->UpdatePhase(0);
            t.inFixedStep = false;
            ++steps;
        }
        if (steps == 64) t.fixedTime = t.time;
    }

    impl_->StartPhase();
    impl_->UpdatePhase(1);
    RunPhase(FramePhase::Tweens);
    impl_->RoutinePhase();
    impl_->UpdatePhase(2);
    RunPhase(FramePhase::AfterLateUpdate);
    impl_->TaskPhase();
    impl_->EndOfFrame();
    RunPhase(FramePhase::EndOfFrame);
    impl_->CompactUpdating();
    device_.Draw(*this);
}

bool Engine::RunUntil(const std::function<bool()>& condition, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        Frame();
        if (condition()) return true;
    }
    return condition();
}

void Engine::RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) Frame();
}

void Engine::SetFocus(bool focused) {
    if (focused == focused_ && impl_->firstFocusReported) return;
    focused_ = focused;
    impl_->firstFocusReported = true;
    std::vector<Handle<Component>> on;
    detail::ForEachLoadedObject([&](GameObject& go) {
        for (auto& c : go.components_)
            if (c->on_) on.emplace_back(c.get());
        return true;
    });
    for (auto& h : on) {
        if (focused) {
            if (Component* c = h.get()) Lifecycle::Guard("OnApplicationPause", *c, [&] { c->OnApplicationPause(false); });
            if (Component* c = h.get()) Lifecycle::Guard("OnApplicationFocus", *c, [&] { c->OnApplicationFocus(true); });
        } else {
            if (Component* c = h.get()) Lifecycle::Guard("OnApplicationFocus", *c, [&] { c->OnApplicationFocus(false); });
            if (Component* c = h.get()) Lifecycle::Guard("OnApplicationPause", *c, [&] { c->OnApplicationPause(true); });
        }
    }
}

// ---------------------------------------------------------------- phases

Scene& Engine::Impl::ActiveOrDefault() {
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

void Engine::Impl::UpdatePhase(int which) {
    size_t n = updating.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = updating[i].get();
        if (!c || !c->on_ || !c->started_) continue;
        switch (which) {
        case 0: Lifecycle::Guard("FixedUpdate", *c, [&] { c->FixedUpdate(); }); break;
        case 1: Lifecycle::Guard("Update", *c, [&] { c->Update(); }); break;
        default: Lifecycle::Guard("LateUpdate", *c, [&] { c->LateUpdate(); }); break;
        }
    }
}

void Engine::Impl::StartPhase() {
    while (!pendingStart.empty()) {
        auto list = std::move(pendingStart);
        pendingStart.clear();
        for (auto& h : list) {
            Component* c = h.get();
            if (!c) continue;
            c->pendingStart_ = false;
            if (c->on_ && !c->started_) {
                c->started_ = true;
                Lifecycle::Guard("Start", *c, [&] { c->Start(); });
            }
        }
    }
}

void Engine::Impl::CompactUpdating() {
    std::erase_if(updating, [](const Handle<Component>& h) {
        Component* c = h.get();
        if (c && c->on_) return false;
        if (c) c->inUpdateList_ = false;
        return true;
    });
}

void Engine::Impl::TaskPhase() {
    double now = engine->time().realtimeSinceStartup;
    if (!delays.empty()) {
        std::vector<DelayEntry> due;
        for (auto& d : delays)
            if (d.deadline <= now + 1e-12) due.push_back(d);
        if (!due.empty()) {
            std::erase_if(delays, [now](const DelayEntry& d) { return d.deadline <= now + 1e-12; });
            std::stable_sort(due.begin(), due.end(), [](auto& a, auto& b) {
                return a.deadline < b.deadline || (a.deadline == b.deadline && a.id < b.id);
            });
            for (auto& d : due) detail::PostResume(d.frame);
        }
    }
    std::vector<std::function<void()>> work;
    {
        auto& q = MainQueue::Get();
        std::lock_guard lock(q.mutex);
        work.swap(q.work);
    }
    for (auto& w : work) {
        try {
            w();
        } catch (const std::exception& e) {
            Log::Exception(e.what());
        }
    }
    ReapFrames();
}

void Engine::Impl::EndOfFrame() {
    while (!destroyQueue.empty()) {
        auto list = std::move(destroyQueue);
        destroyQueue.clear();
        for (ObjectId id : list) {
            Object* o = detail::Resolve(id);
            if (!o) continue;
            if (auto* go = dynamic_cast<GameObject*>(o)) Lifecycle::DestroyNow(*go);
            else if (auto* c = dynamic_cast<Component*>(o)) Lifecycle::DestroyNow(*c);
        }
    }
    if (!loads.empty()) {
        auto& front = loads.front();
        if (!front.op->started_) {
            front.op->started_ = true;
            front.op->progress_ = 0.9f;
        } else if (front.op->allowSceneActivation) {
            auto op = front.op;
            std::string name = front.name;
            loads.pop_front();
            PerformLoad(name);
            op->progress_ = 1.f;
            op->done_ = true;
        }
    }
}

void Engine::Impl::UnloadScene(Scene& scene) {
    while (!scene.roots_.empty()) {
        GameObject* g = scene.roots_.back().get();
        Lifecycle::DestroyNow(*g);
        if (!scene.roots_.empty() && scene.roots_.back().get() == g) scene.roots_.pop_back();
    }
}

void Engine::Impl::PerformLoad(const std::string& name) {
    auto& list = SceneList();
    auto it = std::find_if(list.begin(), list.end(), [&](auto& e) { return e.name == name; });
    if (it == list.end()) {
        Log::Error("Scene '" + name + "' couldn't be loaded because it has not been added to the scene list");
        return;
    }
    SceneBuilder builder = it->builder;
    int index = static_cast<int>(it - list.begin());
    for (auto& m : engine->modules_) m->OnScenesUnloading();
    auto old = std::move(loaded);
    loaded.clear();
    active = nullptr;
    for (auto& s : old) UnloadScene(*s);
    old.clear();

    loaded.push_back(std::make_unique<Scene>(name, index, true));
    Scene& scene = *loaded.back();
    active = &scene;
    building = &scene;
    ++deferDepth;
    try {
        builder(scene);
    } catch (const std::exception& e) {
        Log::Exception("Building scene '" + name + "' failed: " + e.what());
    }
    --deferDepth;
    building = nullptr;

    // the container is set up before anything else of the scene is created
    std::vector<Handle<GameObject>> all;
    for (auto& r : scene.roots_) Lifecycle::PreOrder(*r, [&](GameObject& g) { all.emplace_back(&g); });
    for (auto& h : all)
        if (GameObject* g = h.get())
            for (auto* inst : g->GetComponents<Installer>()) {
                try {
                    inst->InstallBindings(scene.container());
                } catch (const std::exception& e) {
                    Log::Exception(e.what());
                }
            }
    for (auto& h : all)
        if (GameObject* g = h.get())
            for (auto& c : g->components_) Lifecycle::Inject(*c, scene.container());
    std::vector<Handle<GameObject>> roots;
    for (auto& r : scene.roots_) roots.emplace_back(r.get());
    for (auto& r : roots)
        if (GameObject* g = r.get()) Lifecycle::ActivateTree(*g);
    if (!firstFocusReported) engine->SetFocus(true);
    SceneLoadedEvent().Invoke(name);
}

// ---------------------------------------------------------------- timed sequences

RoutineHandle Engine::Impl::StartRoutine(Component& owner, Routine routine) {
    auto h = routine.Release();
    if (!h) return {};
    if (shuttingDown || !owner.gameObject().activeInHierarchy() || owner.destroyed_) {
        Log::Error("Coroutine couldn't be started because the game object '" + owner.gameObject().name() +
                   "' is inactive!");
        h.destroy();
        return {};
    }
    auto s = std::make_unique<RoutineState>();
    s->id = nextRoutine++;
    s->owner = Handle<Component>(&owner);
    s->handle = h;
    RoutineState* raw = s.get();
    routines.push_back(std::move(s));
    ResumeRoutine(*raw);
    return RoutineHandle{raw->id};
}

void Engine::Impl::ResumeRoutine(RoutineState& s) {
    s.running = true;
    s.handle.resume();
    s.running = false;
    if (s.handle.done() || s.stop) KillRoutine(s);
}

void Engine::Impl::KillRoutine(RoutineState& s) {
    if (s.done) return;
    if (s.running) {
        s.stop = true;
        return;
    }
    s.done = true;
    auto h = std::exchange(s.handle, {});
    if (h) h.destroy();
}

void Engine::Impl::StopRoutine(RoutineHandle h) {
    for (auto& s : routines)
        if (s->id == h.id) KillRoutine(*s);
}

void Engine::Impl::StopAllRoutines(const Component& owner) {
    ObjectId id = owner.Id();
    for (size_t i = 0; i < routines.size(); ++i) {
        auto& s = routines[i];
        if (!s->done && s->owner.Id() == id) KillRoutine(*s);
    }
}

bool Engine::Impl::WaitSatisfied(RoutineState& s) {
    auto& w = s.handle.promise().wait;
    auto& t = engine->time();
    if (w.frame >= t.frameCount) return false;
    switch (w.kind) {
    case detail::WaitKind::None:
    case detail::WaitKind::Frame: return true;
    case detail::WaitKind::GameTime: return t.time >= w.value - 1e-9;
    case detail::WaitKind::RealTime:
        if (!w.deadlineKnown) {
            w.deadlineKnown = true;
            w.value = t.realtimeSinceStartup + w.value;
        }
        return t.realtimeSinceStartup >= w.value - 1e-9;
    case detail::WaitKind::Until: return w.condition && w.condition();
    case detail::WaitKind::While: return !w.condition || !w.condition();
    case detail::WaitKind::Routine:
        for (auto& r : routines)
            if (r->id == w.other.id) return r->done;
        return true;
    case detail::WaitKind::Custom: return !w.condition || !w.condition();
    case detail::WaitKind::Task: return !w.task || w.task->done;
    }
    return true;
}

void Engine::Impl::RoutinePhase() {
    size_t n = routines.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineState* s = routines[i].get();
        if (s->done) continue;
        Component* owner = s->owner.get();
        if (!owner || owner->destroyed_ || !owner->gameObject().activeInHierarchy()) {
            KillRoutine(*s);
            continue;
        }
        bool ready = false;
        try {
            ready = WaitSatisfied(*s);
        } catch (const std::exception& e) {
            Log::Exception(e.what());
            KillRoutine(*s);
            continue;
        }
        if (ready) ResumeRoutine(*s);
    }
    std::erase_if(routines, [](const std::unique_ptr<RoutineState>& s) { return s->done; });
}

// ---------------------------------------------------------------- tasks

void Engine::Impl::ResumeFrame(uint64_t id) {
    auto it = frames.find(id);
    if (it == frames.end() || it->second.finished || it->second.running) return;
    if (it->second.owner && !detail::Resolve(it->second.owner)) {
        CancelFrame(id);
        return;
    }
    it->second.running = true;
    auto h = it->second.handle;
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
    while (!finishedFrames.empty()) {
        auto list = std::move(finishedFrames);
        finishedFrames.clear();
        for (uint64_t id : list) {
            auto it = frames.find(id);
            if (it == frames.end()) continue;
            auto h = it->second.handle;
            frames.erase(it);
            h.destroy();
        }
    }
}

void Engine::Impl::Shutdown() {
    shuttingDown = true;
    loads.clear();
    for (auto& s : loaded) UnloadScene(*s);
    if (persistent) UnloadScene(*persistent);
    for (auto& s : routines) {
        s->running = false;
        KillRoutine(*s);
    }
    routines.clear();
    // destroy every task frame that is still suspended; their awaiters unlink themselves
    while (!frames.empty()) {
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
    std::lock_guard lock(MainQueue::Get().mutex);
    MainQueue::Get().work.clear();
}

namespace detail {

uint64_t RegisterTaskFrame(std::coroutine_handle<> h, ObjectId owner, std::shared_ptr<TaskStateBase> state) {
    auto& impl = Engine::Current().impl();
    uint64_t id = impl.nextFrame++;
    impl.frames.emplace(id, TaskFrame{h, owner, std::move(state), false, false});
    return id;
}

void FinishTaskFrame(uint64_t frame) {
    auto& impl = Engine::Current().impl();
    auto it = impl.frames.find(frame);
    if (it == impl.frames.end()) return;
    it->second.finished = true;
    impl.finishedFrames.push_back(frame);
}

void PostResume(uint64_t frame) {
    if (!frame) return;
    MainThread::Post([frame] {
        if (Engine::HasCurrent()) Engine::Current().impl().ResumeFrame(frame);
    });
}

double RealClock() { return Engine::Current().time().realtimeSinceStartup; }

uint64_t AddDelay(double deadline, uint64_t frame) {
    auto& impl = Engine::Current().impl();
    uint64_t id = impl.nextDelay++;
    impl.delays.push_back(DelayEntry{id, deadline, frame});
    return id;
}

void RemoveDelay(uint64_t id) {
    if (!Engine::HasCurrent()) return;
    std::erase_if(Engine::Current().impl().delays, [id](const DelayEntry& d) { return d.id == id; });
}

void ForEachLoadedObject(const std::function<bool(GameObject&)>& visit) {
    if (!Engine::HasCurrent()) return;
    auto& impl = Engine::Current().impl();
    std::vector<Scene*> scenes;
    for (auto& s : impl.loaded) scenes.push_back(s.get());
    if (impl.persistent) scenes.push_back(impl.persistent.get());
    bool go = true;
    std::function<void(GameObject&)> walk = [&](GameObject& g) {
        if (!go) return;
        if (!visit(g)) {
            go = false;
            return;
        }
        for (auto& k : g.transform().children_) {
            walk(*k);
            if (!go) return;
        }
    };
    for (Scene* s : scenes)
        for (auto& r : s->roots_) {
            walk(*r);
            if (!go) return;
        }
}

} // namespace detail

// ---------------------------------------------------------------- main thread

void MainThread::Post(std::function<void()> work) {
    auto& q = MainQueue::Get();
    std::lock_guard lock(q.mutex);
    q.work.push_back(std::move(work));
}

void MainThread::SendMessage(Handle<GameObject> target, std::string method, std::string argument) {
    Post([target, method = std::move(method), argument = std::move(argument)] {
        if (GameObject* g = target.get()) g->SendMessage(method, argument);
        else Log::Error("SendMessage " + method + ": the receiving object is gone");
    });
}

bool MainThread::IsMainThread() { return std::this_thread::get_id() == g_mainThread; }

// ---------------------------------------------------------------- scene list

void SceneManager::Register(std::string name, SceneBuilder builder) {
    auto& list = SceneList();
    for (auto& e : list)
        if (e.name == name) {
            e.builder = std::move(builder);
            return;
        }
    list.push_back({std::move(name), std::move(builder)});
}
int SceneManager::sceneCountInBuildSettings() { return static_cast<int>(SceneList().size()); }
std::string SceneManager::NameOf(int buildIndex) {
    auto& list = SceneList();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(list.size())) return {};
    return list[buildIndex].name;
}
int SceneManager::IndexOf(const std::string& name) {
    auto& list = SceneList();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].name == name) return static_cast<int>(i);
    return -1;
}
bool SceneManager::Exists(const std::string& name) { return IndexOf(name) >= 0; }
void SceneManager::ClearRegistry() { SceneList().clear(); }

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    op->scene_ = name;
    if (!Exists(name)) {
        Log::Error("Scene '" + name + "' couldn't be loaded because it has not been added to the scene list");
        op->done_ = true;
        return op;
    }
    Engine::Current().impl().loads.push_back({op, name});
    return op;
}
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    std::string name = NameOf(buildIndex);
    if (name.empty()) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded");
        auto op = std::make_shared<AsyncOperation>();
        op->done_ = true;
        return op;
    }
    return LoadSceneAsync(name);
}
void SceneManager::LoadScene(const std::string& name) {
    if (!Exists(name)) {
        Log::Error("Scene '" + name + "' couldn't be loaded because it has not been added to the scene list");
        return;
    }
    Engine::Current().impl().PerformLoad(name);
}
Scene* SceneManager::GetActiveScene() { return Engine::HasCurrent() ? Engine::Current().impl().active : nullptr; }
std::vector<Scene*> SceneManager::LoadedScenes() {
    std::vector<Scene*> out;
    if (!Engine::HasCurrent()) return out;
    auto& impl = Engine::Current().impl();
    for (auto& s : impl.loaded) out.push_back(s.get());
    if (impl.persistent) out.push_back(impl.persistent.get());
    return out;
}
Event<const std::string&>& SceneManager::sceneLoaded() { return SceneLoadedEvent(); }

Scene::Scene(std::string name, int buildIndex, bool live)
    : name_(std::move(name)), buildIndex_(buildIndex), live_(live), container_(std::make_unique<Container>()) {}
Scene::~Scene() {
    // objects of a scene that was never unloaded through the engine (templates) go without hooks
    while (!roots_.empty()) roots_.pop_back();
}

GameObject& Templates::Create(std::string name) {
    auto& store = Store();
    auto go = std::make_unique<GameObject>(std::move(name));
    go->scene_ = &store;
    store.roots_.push_back(std::move(go));
    return *store.roots_.back();
}
Scene& Templates::Store() { return *Engine::Current().impl().templates; }

} // namespace engine
