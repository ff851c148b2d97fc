#pragma once
// Internal state of the engine shared by its own source files; not for the game.
//   Engine.cpp          creation, shutdown, modules, focus reports
//   EngineFrame.cpp     the frame loop: physics steps, starts, update phases, end of frame
//   Lifecycle.cpp       component hooks: created, enabled, disabled, destroyed
//   SceneLoading.cpp    the scene list, loading and unloading scenes, templates
//   RoutineScheduler.cpp timed sequences
//   TaskScheduler.cpp   task frames and real-time delays
//   MainThread.cpp      the main-thread queue
#include <array>
#include <atomic>
#include <coroutine>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/Engine.h"
#include "engine/base/Log.h"
#include "engine/base/Pool.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/schedule/Routine.h"
#include "engine/schedule/Task.h"

namespace engine {

/// The per-frame hooks that have an update list of their own, in the order of Component::Hook bits.
enum class UpdatePhase : uint8_t { FixedUpdate, Update, LateUpdate };
inline constexpr size_t kUpdatePhaseCount = 3;

/// Runs the lifecycle hooks of components; every hook call is guarded so that an exception in game
/// code is logged and the frame goes on.
struct Lifecycle {
    static void Awake(Component& c);
    static void Enable(Component& c);
    static void Disable(Component& c);
    static void Inject(Component& c, Container& container);
    /// The object became active in the hierarchy: created + enabled hooks over its subtree.
    static void ActivateTree(GameObject& go);
    /// The object stopped being active in the hierarchy: disabled hooks, sequences stopped.
    static void DeactivateTree(GameObject& go);
    static void DestroyNow(GameObject& go);
    static void DestroyNow(Component& c);
    static bool Live(const GameObject& go);
    static void PreOrder(GameObject& go, const std::function<void(GameObject&)>& visit);
    template <class F> static void Guard(const char* hook, Component& c, F&& f);
    /// Game code (a hook, a timed sequence, a task) is running on the main thread.
    static bool InGameCode() { return gameCodeDepth > 0; }

    /// Marks game code running for as long as it lives.
    struct GameCodeScope {
        GameCodeScope() { ++gameCodeDepth; }
        ~GameCodeScope() { --gameCodeDepth; }
        GameCodeScope(const GameCodeScope&) = delete;
    };
    // per thread: game code runs on the thread of its engine
    static inline thread_local int gameCodeDepth = 0;
};

template <class F> void Lifecycle::Guard(const char* hook, Component& c, F&& f) {
    GameCodeScope scope;
    try {
        f();
    } catch (const std::exception& e) {
        Log::Exception(std::string(e.what()) + " (in " + hook + " of " + detail::TypeName(typeid(c)) + " on '" +
                       c.gameObject().name() + "')");
    }
}

struct RoutineState : PooledStorage {
    uint64_t id = 0;
    Handle<Component> owner;
    std::coroutine_handle<Routine::promise_type> handle;
    bool running = false;
    bool stop = false;
    bool done = false;
};

struct TaskFrame {
    std::coroutine_handle<> handle;
    ObjectId owner;
    std::shared_ptr<detail::TaskStateBase> state;
    bool finished = false;
    bool running = false;
};

struct DelayEntry {
    uint64_t id;
    double deadline;
    uint64_t frame;
};

struct PendingLoad {
    std::shared_ptr<AsyncOperation> op;
    std::string name;
};

struct MainQueue;

struct Engine::Impl {
    Engine* engine = nullptr;
    std::shared_ptr<MainQueue> queue; // the main-thread queue of this engine
    // scenes
    std::vector<std::unique_ptr<Scene>> loaded;   // not counting the persistent scene
    std::unique_ptr<Scene> persistent;
    std::unique_ptr<Scene> templates;
    Scene* active = nullptr;
    Scene* building = nullptr;
    /// Objects of the scene being built that were made to survive scene loads while it was built:
    /// they are set up and woken with the scene's own objects.
    std::vector<Handle<GameObject>> persistedWhileBuilding;
    int deferDepth = 0;
    bool firstFocusReported = false;
    bool shuttingDown = false;
    bool inFrame = false;
    std::deque<PendingLoad> loads;
    std::vector<std::string> deferredLoads; // LoadScene calls made while game code ran
    // lifecycle lists: per update phase, the enabled components that have that hook, in the order
    // they were enabled; a component leaves them once it is found disabled or gone at the end of a
    // frame in which some component was disabled or destroyed
    std::array<std::vector<Handle<Component>>, kUpdatePhaseCount> updating;
    bool updatingChanged = false;
    std::vector<Handle<Component>> pendingStart;
    std::vector<ObjectId> destroyQueue;
    // timed sequences
    std::vector<std::unique_ptr<RoutineState>> routines;
    uint64_t nextRoutine = 1;
    // tasks
    std::unordered_map<uint64_t, TaskFrame, std::hash<uint64_t>, std::equal_to<uint64_t>,
                       PoolAllocator<std::pair<const uint64_t, TaskFrame>>>
        frames;
    std::vector<uint64_t> finishedFrames;
    std::vector<uint64_t> reaping;     // the finished frames being destroyed (kept for its storage)
    std::vector<DelayEntry> dueDelays; // the delays over in this frame (kept for its storage)
    uint64_t nextFrame = 1;
    std::vector<DelayEntry> delays;
    uint64_t nextDelay = 1;

    Scene& ActiveOrDefault();
    Scene& Persistent();
    void RunUpdatePhase(UpdatePhase phase);
    void StartPhase();
    void RoutinePhase();
    void TaskPhase();
    void RunMainQueue();
    void EndOfFrame();
    void AddToUpdateLists(Component& c);
    void CompactUpdating();
    /// Loads now, or at the end of the frame when game code or a frame is running.
    void RequestLoad(const std::string& name);
    void PerformLoad(const std::string& name);
    void UnloadScene(Scene& scene);

    RoutineHandle StartRoutine(Component& owner, Routine routine);
    void ResumeRoutine(RoutineState& s);
    void KillRoutine(RoutineState& s);
    void StopRoutine(RoutineHandle h);
    void StopAllRoutines(const Component& owner);
    bool WaitSatisfied(RoutineState& s);

    void ResumeFrame(uint64_t id);
    void CancelFrame(uint64_t id);
    void ReapFrames();
    void Shutdown();
};

namespace detail {
/// The engine's own files reach its state through here.
struct EngineAccess {
    static Engine::Impl& Of(Engine& engine) { return engine.impl(); }
};
inline Engine::Impl& CurrentImpl() { return EngineAccess::Of(Engine::Current()); }
} // namespace detail

/// An engine's main-thread queue. Each post carries the generation of the engine it was made
/// for; workers find the queue by that generation (Find), so work of an engine that has gone is
/// dropped, never run in a later engine.
struct MainQueue {
    struct Work {
        uint64_t generation;
        std::function<void()> run;
    };
    std::mutex mutex;
    std::vector<Work> work;
    std::vector<Work> running; // the work being run (main thread only), swapped with `work` to keep both storages
    bool runningNow = false; // `running` is in use
    uint64_t generation = 0; // of the engine; never 0
    std::thread::id mainThread;
    bool HasWork() {
        std::lock_guard lock(mutex);
        return !work.empty();
    }
    /// Makes the queue of a new engine on this thread and lists it under a new generation.
    static std::shared_ptr<MainQueue> Open();
    /// Takes the queue off the list: what is posted for it from now on is dropped.
    static void Close(const MainQueue& queue);
    /// The listed queue of that generation, or nothing.
    static std::shared_ptr<MainQueue> Find(uint64_t generation);
    /// The generation of the listed queue made last; 0 when none is listed.
    static uint64_t Latest();
};

} // namespace engine
