// The scene list, loading and unloading scenes, and the templates' store.
#include <algorithm>
#include <unordered_map>

#include "engine/EngineLocal.h"
#include "engine/base/Log.h"
#include "engine/detail/EngineImpl.h"
#include "engine/scene/Container.h"

namespace engine {
namespace {

// Keeps the list of scenes that can be loaded and replaces the loaded scene with one built from
// it. Register fills the list and a name index beside it; the load calls look names up there, then
// either queue the request or reach PerformLoad. PerformLoad tears down the old scenes, runs the
// builder, then binds, injects and activates the new objects in that order. The walks over loaded
// objects go through the loaded scenes first and the persistent scene last, and without a current
// engine they visit nothing.
struct SceneEntry {
    std::string name;
    SceneBuilder builder;
};
std::vector<SceneEntry>& SceneList() {
    static EngineLocal<std::vector<SceneEntry>> list;
    return list.get();
}
// Where each name stands in SceneList, so registering and finding a scene cost the same for a
// list of a hundred thousand levels as for ten.
std::unordered_map<std::string, size_t>& SceneIndex() {
    static EngineLocal<std::unordered_map<std::string, size_t>> index;
    return index.get();
}
// The pointer reaches into the SceneList vector, so it holds only until a new scene is registered
// or the list is cleared.
SceneEntry* FindScene(const std::string& name) {
    auto& index = SceneIndex();
    const auto it = index.find(name);
    return it == index.end() ? nullptr : &SceneList()[it->second];
}
Event<const std::string&>& SceneLoadedEvent() {
    static EngineLocal<Event<const std::string&>> e;
    return e.get();
}

} // namespace

// A load asked for while a hook, a timed sequence, a task or any other part of a frame runs would
// destroy the very code that asked; it waits for the end of the frame instead, as the platform does.
void Engine::Impl::RequestLoad(const std::string& name) {
    // `building` is set while a builder runs, so a load requested by a builder is queued here and
    // does not start inside the load in progress.
    if (inFrame || building || deferDepth > 0 || Lifecycle::InGameCode()) {
        deferredLoads.push_back(name);
        return;
    }
    PerformLoad(name);
}

void Engine::Impl::UnloadScene(Scene& scene) {
    // Destroying an object can run code that changes the roots, so the list is read afresh each
    // round, and a root added meanwhile is destroyed too.
    while (!scene.roots_.empty()) {
        GameObject* g = scene.roots_.back().get();
        Lifecycle::DestroyNow(*g);
        // The pointer is only compared, never followed, since the object may be gone by now. The
        // pop happens only if DestroyNow left this root in its place.
        if (!scene.roots_.empty() && scene.roots_.back().get() == g) scene.roots_.pop_back();
    }
}

void Engine::Impl::PerformLoad(const std::string& name) {
    auto& list = SceneList();
    SceneEntry* entry = FindScene(name);
    if (!entry) {
        Log::Error("Scene '" + name + "' couldn't be loaded because it has not been added to the scene list");
        return;
    }
    // A copy, because the builder may itself call Register, which can move the list's storage or
    // replace this entry's function while it is running.
    SceneBuilder builder = entry->builder;
    // The distance from the start of the list is the build index: the third entry gives 2.
    int index = static_cast<int>(entry - list.data());
    for (auto& m : engine->modules_)
        m->OnScenesUnloading();
    // The old scenes leave `loaded` before their objects are destroyed, so code run by the
    // destruction finds no active scene, and searches see only the persistent scene.
    auto old = std::move(loaded);
    loaded.clear();
    active = nullptr;
    for (auto& s : old)
        UnloadScene(*s);
    old.clear();

    loaded.push_back(std::make_unique<Scene>(name, index, true));
    Scene& scene = *loaded.back();
    active = &scene;
    building = &scene;
    ++deferDepth;
    try {
        // A builder that throws a standard exception does not end the load: the objects it had
        // made so far go through the same steps below as those of a complete scene.
        builder(scene);
    } catch (const std::exception& e) {
        Log::Exception("Building scene '" + name + "' failed: " + e.what());
    }
    --deferDepth;
    building = nullptr;

    // what the builder made persistent belongs to this load as much as the scene's own roots
    std::vector<Handle<GameObject>> roots;
    // Handles, not pointers: installers and activation run game code that may destroy objects
    // still waiting in these lists, and a handle to such an object then gives null and is skipped.
    for (auto& r : scene.roots_)
        roots.emplace_back(r.get());
    for (auto& h : persistedWhileBuilding)
        roots.push_back(h);
    persistedWhileBuilding.clear();

    // the container is set up before anything else of the scene is created
    std::vector<Handle<GameObject>> all;
    for (auto& r : roots)
        if (GameObject* g = r.get()) Lifecycle::PreOrder(*g, [&](GameObject& o) { all.emplace_back(&o); });
    // Every installer of the scene runs before the first injection, so a component can receive
    // something bound by an object further down the hierarchy. An installer that throws is logged
    // and the others still run.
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
            for (auto& c : g->components_)
                Lifecycle::Inject(*c, scene.container());
    // Activation waits until the whole list is injected, so a component woken early can reach
    // others that already have their dependencies.
    for (auto& r : roots)
        if (GameObject* g = r.get()) Lifecycle::ActivateTree(*g);
    if (!firstFocusReported) engine->SetFocus(true);
    SceneLoadedEvent().Invoke(name);
}

namespace detail {

// Visits inactive objects as well, each parent before its children. Only the list of scenes is
// copied; roots and children are iterated in place, so the visitor must not add, remove or reorder
// them.
void ForEachLoadedObject(const std::function<bool(GameObject&)>& visit) {
    if (!Engine::HasCurrent()) return;
    auto& impl = detail::CurrentImpl();
    std::vector<Scene*> scenes;
    for (auto& s : impl.loaded)
        scenes.push_back(s.get());
    if (impl.persistent) scenes.push_back(impl.persistent.get());
    // Shared by all levels of the recursion: once the visitor returns false, every enclosing loop
    // sees it and returns.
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

namespace {
// Pre-order below one active object; false once the visitor has had enough.
bool WalkActive(GameObject& g, bool (*visit)(GameObject&, void*), void* context) {
    if (!visit(g, context)) return false;
    const Transform& t = g.transform();
    for (int i = 0; i < t.childCount(); ++i) {
        GameObject& k = t.GetChild(i)->gameObject();
        // Checking the child's own flag is enough, since the walk only gets here through active
        // parents.
        if (k.activeSelf() && !WalkActive(k, visit, context)) return false;
    }
    return true;
}
} // namespace

void ForEachActiveLoadedObject(bool (*visit)(GameObject&, void*), void* context) {
    if (!Engine::HasCurrent()) return;
    auto& impl = detail::CurrentImpl();
    // by index: a visitor makes no scenes, and a list of them would allocate at every search
    for (std::size_t i = 0; i <= impl.loaded.size(); ++i) {
        // The index runs one past the loaded scenes: with two loaded, 0 and 1 are those and 2 is
        // the persistent scene, which may be null.
        Scene* s = i < impl.loaded.size() ? impl.loaded[i].get() : impl.persistent.get();
        if (!s) continue;
        for (auto& r : s->roots_)
            if (r->activeSelf() && !WalkActive(*r, visit, context)) return;
    }
}

} // namespace detail

void SceneManager::Register(std::string name, SceneBuilder builder) {
    // Registering a known name again swaps the builder and keeps the position, so build indices
    // already handed out stay valid.
    if (SceneEntry* entry = FindScene(name)) {
        entry->builder = std::move(builder);
        return;
    }
    auto& list = SceneList();
    // The index entry is made first: the size before the push is the new position, and the name is
    // moved away by the push.
    SceneIndex().emplace(name, list.size());
    list.push_back({std::move(name), std::move(builder)});
}
int SceneManager::sceneCountInBuildSettings() { return static_cast<int>(SceneList().size()); }
std::string SceneManager::NameOf(int buildIndex) {
    auto& list = SceneList();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(list.size())) return {};
    return list[buildIndex].name;
}
int SceneManager::IndexOf(const std::string& name) {
    const auto& index = SceneIndex();
    const auto it = index.find(name);
    return it == index.end() ? -1 : static_cast<int>(it->second);
}
bool SceneManager::Exists(const std::string& name) { return IndexOf(name) >= 0; }
// Both are cleared together, because the index holds positions in the list.
void SceneManager::ClearRegistry() {
    SceneList().clear();
    SceneIndex().clear();
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    op->scene_ = name;
    // An unknown name still yields an operation, already done, so a caller that waits on isDone
    // does not wait forever.
    if (!Exists(name)) {
        Log::Error("Scene '" + name + "' couldn't be loaded because it has not been added to the scene list");
        op->done_ = true;
        return op;
    }
    // The queue and the caller share the operation, so the caller can watch its progress and hold
    // back activation through it.
    detail::CurrentImpl().loads.push_back({op, name});
    return op;
}
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    std::string name = NameOf(buildIndex);
    // NameOf gives an empty name for an index outside the list; the operation returned then has no
    // scene name.
    if (name.empty()) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded");
        auto op = std::make_shared<AsyncOperation>();
        op->done_ = true;
        return op;
    }
    return LoadSceneAsync(name);
}
void SceneManager::LoadScene(const std::string& name) {
    // Checked before the request is made, so the error appears at the call even when the load
    // itself would be deferred.
    if (!Exists(name)) {
        Log::Error("Scene '" + name + "' couldn't be loaded because it has not been added to the scene list");
        return;
    }
    detail::CurrentImpl().RequestLoad(name);
}
Scene* SceneManager::GetActiveScene() { return Engine::HasCurrent() ? detail::CurrentImpl().active : nullptr; }
std::vector<Scene*> SceneManager::LoadedScenes() {
    std::vector<Scene*> out;
    if (!Engine::HasCurrent()) return out;
    auto& impl = detail::CurrentImpl();
    for (auto& s : impl.loaded)
        out.push_back(s.get());
    if (impl.persistent) out.push_back(impl.persistent.get());
    return out;
}
// Counts in the same order as LoadedScenes and must stay in step with it. With two loaded scenes
// and a persistent one, the persistent scene is 2 and an unknown scene gives 3.
int SceneManager::LoadedSceneIndex(const Scene* scene) {
    if (!Engine::HasCurrent()) return 0;
    auto& impl = detail::CurrentImpl();
    int i = 0;
    for (auto& s : impl.loaded) {
        if (s.get() == scene) return i;
        ++i;
    }
    if (impl.persistent) {
        if (impl.persistent.get() == scene) return i;
        ++i;
    }
    return i;
}
Event<const std::string&>& SceneManager::sceneLoaded() { return SceneLoadedEvent(); }

Scene::Scene(std::string name, int buildIndex, bool live)
    : name_(std::move(name)), buildIndex_(buildIndex), live_(live), container_(std::make_unique<Container>()) {}
Scene::~Scene() {
    // objects of a scene that was never unloaded through the engine (templates) go without hooks
    while (!roots_.empty())
        roots_.pop_back();
}

GameObject& Templates::Create(std::string name) {
    auto& store = Store();
    auto go = std::make_unique<GameObject>(std::move(name));
    go->scene_ = &store;
    store.roots_.push_back(std::move(go));
    // The object is held by a unique_ptr, so this reference stays valid when the store's list
    // grows.
    return *store.roots_.back();
}
Scene& Templates::Store() { return *detail::CurrentImpl().templates; }

} // namespace engine
