#pragma once
// Internal state of the engine shared by its own source files; not for the game.
#include <coroutine>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/Task.h"

namespace engine {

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
};

struct RoutineState {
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

struct Engine::Impl {
    Engine* engine = nullptr;
    // scenes
    std::vector<std::unique_ptr<Scene>> loaded;   // not counting the persistent scene
    std::unique_ptr<Scene> persistent;
    std::unique_ptr<Scene> templates;
    Scene* active = nullptr;
    Scene* building = nullptr;
    int deferDepth = 0;
    bool firstFocusReported = false;
    bool shuttingDown = false;
    std::deque<PendingLoad> loads;
    // lifecycle lists
    std::vector<Handle<Component>> updating;
    std::vector<Handle<Component>> pendingStart;
    std::vector<ObjectId> destroyQueue;
    // timed sequences
    std::vector<std::unique_ptr<RoutineState>> routines;
    uint64_t nextRoutine = 1;
    // tasks
    std::unordered_map<uint64_t, TaskFrame> frames;
    std::vector<uint64_t> finishedFrames;
    uint64_t nextFrame = 1;
    std::vector<DelayEntry> delays;
    uint64_t nextDelay = 1;

    Scene& ActiveOrDefault();
    Scene& Persistent();
    void UpdatePhase(int which); // 0 fixed, 1 update, 2 late
    void StartPhase();
    void RoutinePhase();
    void TaskPhase();
    void EndOfFrame();
    void PerformLoad(const std::string& name);
    void UnloadScene(Scene& scene);
    void CompactUpdating();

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

/// The process-wide main-thread queue.
struct MainQueue {
    std::mutex mutex;
    std::vector<std::function<void()>> work;
    static MainQueue& Get();
};

} // namespace engine
