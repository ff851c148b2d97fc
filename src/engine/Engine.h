#pragma once
// The engine: owns the scenes, the clocks, the schedulers and the modules, and runs one frame at a
// time in a fixed order:
//   input → physics steps → start of new components → update → tweens → resumed timed sequences →
//   late update → task continuations from the main-thread queue → end of frame (destroys, scene
//   activation) → drawing.
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/base/Event.h"
#include "engine/device/Device.h"
#include "engine/schedule/Time.h"

namespace engine {

class Scene;
class Component;
namespace detail {
struct EngineAccess;
/// One value of an EngineLocal (engine/EngineLocal.h) in an engine.
struct EngineLocalSlot {
    virtual ~EngineLocalSlot() = default;
};
/// Makes `values` the EngineLocal values of this thread (nullptr: the thread's own).
void UseEngineLocals(std::vector<std::unique_ptr<EngineLocalSlot>>* values);
/// The thread's own values, which it no longer holds.
std::vector<std::unique_ptr<EngineLocalSlot>> TakeThreadLocals();
} // namespace detail

/// Where a module's per-frame work goes.
enum class FramePhase { Input, Tweens, AfterLateUpdate, EndOfFrame };

/// A part of the engine with per-frame work (tweens, input, interface dispatch...). Created on
/// first use with Engine::Module<T>() and kept until the engine goes.
class EngineModule {
public:
    virtual ~EngineModule() = default;
    virtual void OnPhase(FramePhase phase) {}
    /// Before the loaded scenes are unloaded by a scene load.
    virtual void OnScenesUnloading() {}
    /// Work of this module that a quit waits for (a transfer in flight).
    virtual bool HoldsQuit() const { return false; }
};

class Engine {
public:
    explicit Engine(Device& device);
    ~Engine();
    Engine(const Engine&) = delete;

    /// The engine of the calling thread: the one made on it last and not yet gone. Every thread has
    /// its own, so engines on two threads run side by side without sharing any state. An engine
    /// starts with what was set on its thread while none ran there (a program's settings made
    /// before it: the log switch, the data directory, the scene list); everything else it starts
    /// afresh, and all of it goes with the engine.
    static Engine& Current();
    static bool HasCurrent();

    /// Runs one frame.
    void Frame();
    /// Runs frames until the condition holds (checked after each frame) or maxFrames have run;
    /// returns whether the condition held.
    bool RunUntil(const std::function<bool()>& condition, int maxFrames);
    void RunFrames(int frames);

    Device& device() { return device_; }
    TimeState& time() { return time_; }
    bool focused() const { return focused_; }
    /// The application gains or loses focus (and is paused / resumed with it).
    void SetFocus(bool focused);

    /// The longest a quit waits for work in flight, in real seconds.
    static constexpr double kQuitWaitSeconds = 2.0;
    /// The application quits: focus lost (when it has it); then, for at most maxWaitSeconds of
    /// real time, the answers of work in flight (a module that HoldsQuit, the main-thread queue)
    /// are taken as a frame takes them, without running a frame; then every component's
    /// OnApplicationQuit. What a quit writes therefore follows the answers that came. Once only.
    void Quit(double maxWaitSeconds = kQuitWaitSeconds);
    bool quit() const { return quit_; }

    template <class M> M& Module() {
        auto key = std::type_index(typeid(M));
        auto it = moduleIndex_.find(key);
        if (it != moduleIndex_.end()) return static_cast<M&>(*modules_[it->second]);
        modules_.push_back(std::make_unique<M>());
        moduleIndex_[key] = modules_.size() - 1;
        return static_cast<M&>(*modules_.back());
    }
    template <class M> M* FindModule() {
        auto it = moduleIndex_.find(std::type_index(typeid(M)));
        return it == moduleIndex_.end() ? nullptr : static_cast<M*>(modules_[it->second].get());
    }

    struct Impl;

private:
    friend struct detail::EngineAccess;
    Impl& impl() { return *impl_; }
    void RunPhase(FramePhase phase);

    Device& device_;
    TimeState time_;
    bool focused_ = false;
    bool quit_ = false;
    std::unique_ptr<Impl> impl_;
    std::vector<std::unique_ptr<EngineModule>> modules_;
    std::unordered_map<std::type_index, size_t> moduleIndex_;
    // the values of the EngineLocals, by slot number; they go after the modules and the scenes
    std::vector<std::unique_ptr<detail::EngineLocalSlot>> locals_;
    Engine* previous_ = nullptr; // the engine that was current on this thread before this one
};

} // namespace engine
