// The frame loop: time, physics steps, starts, the update phases, the modules' phases, the
// schedulers and the end of the frame, in the order Engine.h lists.
#include <algorithm>

#include "engine/Engine.h"
#include "engine/detail/EngineImpl.h"

namespace engine {
namespace {

/// Clears the engine's in-frame mark however the frame is left.
struct FrameScope {
    bool& inFrame;
    explicit FrameScope(bool& flag) : inFrame(flag) { inFrame = true; }
    ~FrameScope() { inFrame = false; }
    FrameScope(const FrameScope&) = delete;
};

} // namespace

void Engine::Frame() {
    FrameScope frame(impl_->inFrame);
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
            impl_->RunUpdatePhase(UpdatePhase::FixedUpdate);
            t.inFixedStep = false;
            ++steps;
        }
        if (steps == 64) t.fixedTime = t.time;
    }

    impl_->StartPhase();
    impl_->RunUpdatePhase(UpdatePhase::Update);
    RunPhase(FramePhase::Tweens);
    impl_->RoutinePhase();
    impl_->RunUpdatePhase(UpdatePhase::LateUpdate);
    RunPhase(FramePhase::AfterLateUpdate);
    impl_->TaskPhase();
    impl_->EndOfFrame();
    RunPhase(FramePhase::EndOfFrame);
    impl_->CompactUpdating();
    device_.Draw(*this);
}

void Engine::Impl::RunUpdatePhase(UpdatePhase phase) {
    // only components with this hook are in the phase's list; those enabled during the phase
    // land beyond n and wait for the next frame
    auto& list = updating[static_cast<size_t>(phase)];
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i].get();
        if (!c || !c->on_ || !c->started_) continue;
        switch (phase) {
        case UpdatePhase::FixedUpdate: Lifecycle::Guard("FixedUpdate", *c, [c] { c->FixedUpdate(); }); break;
        case UpdatePhase::Update: Lifecycle::Guard("Update", *c, [c] { c->Update(); }); break;
        case UpdatePhase::LateUpdate: Lifecycle::Guard("LateUpdate", *c, [c] { c->LateUpdate(); }); break;
        }
    }
}

void Engine::Impl::AddToUpdateLists(Component& c) {
    if (c.inUpdateList_) return;
    c.inUpdateList_ = true;
    for (size_t phase = 0; phase < kUpdatePhaseCount; ++phase)
        if (c.hooks_ & (1u << phase)) updating[phase].emplace_back(&c);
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

// Only a disabled or destroyed component can leave the lists, so they are compacted only after
// one was.
void Engine::Impl::CompactUpdating() {
    if (!updatingChanged) return;
    updatingChanged = false;
    // a component leaves all its lists at once; clearing its mark lets it back in when enabled again
    auto gone = [](const Handle<Component>& h) {
        Component* c = h.get();
        if (c && c->on_) return false;
        if (c) c->inUpdateList_ = false;
        return true;
    };
    for (auto& list : updating)
        std::erase_if(list, gone);
}

void Engine::Impl::EndOfFrame() {
    while (!destroyQueue.empty()) {
        auto list = std::move(destroyQueue);
        destroyQueue.clear();
        for (ObjectId id : list) {
            Object* o = detail::Resolve(id);
            if (!o) continue;
            if (auto* go = dynamic_cast<GameObject*>(o))
                Lifecycle::DestroyNow(*go);
            else if (auto* c = dynamic_cast<Component*>(o))
                Lifecycle::DestroyNow(*c);
        }
    }
    // LoadScene calls made during the frame, in order; calls made while these load wait for the
    // end of the next frame
    if (!deferredLoads.empty()) {
        auto names = std::move(deferredLoads);
        deferredLoads.clear();
        for (auto& name : names)
            PerformLoad(name);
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

} // namespace engine
