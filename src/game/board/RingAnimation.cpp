#include "game/board/RingAnimation.h"

#include <vector>

#include "engine/Engine.h"
#include "engine/schedule/Time.h"

namespace Main::Scripts::RingHolders {
namespace {

// Tasks have no "next frame" wait of their own: a waiter registered in frame N is released in the
// input phase of frame N + 1, and the task then goes on from that frame's task queue. Waiters are
// released in the order they were registered; the list keeps its storage from frame to frame.
class FrameSignal final : public engine::EngineModule {
public:
    uint64_t Add(uint64_t taskFrame) {
        const uint64_t id = nextId_++;
        waiting_.push_back({id, engine::Time::frameCount(), taskFrame});
        return id;
    }
    void Remove(uint64_t id) {
        std::erase_if(waiting_, [id](const Waiter& w) { return w.id == id; });
    }
    void OnPhase(engine::FramePhase phase) override {
        if (phase != engine::FramePhase::Input || waiting_.empty()) return;
        const uint64_t now = engine::Time::frameCount();
        // The due waiters leave the list before any of them is released, as a released task could
        // only add new ones (for a later frame).
        due_.clear();
        size_t kept = 0;
        for (const Waiter& w : waiting_) {
            if (w.frame < now)
                due_.push_back(w.taskFrame);
            else
                waiting_[kept++] = w;
        }
        waiting_.resize(kept);
        for (uint64_t taskFrame : due_)
            engine::detail::PostResume(taskFrame);
    }

private:
    struct Waiter {
        uint64_t id = 0;
        uint64_t frame = 0;
        uint64_t taskFrame = 0;
    };
    std::vector<Waiter> waiting_;
    std::vector<uint64_t> due_;
    uint64_t nextId_ = 1;
};

} // namespace

uint64_t RingAnimation::FrameWait::Register(uint64_t taskFrame) {
    return engine::Engine::Current().Module<FrameSignal>().Add(taskFrame);
}

RingAnimation::FrameWait::~FrameWait() {
    if (id_ && engine::Engine::HasCurrent()) engine::Engine::Current().Module<FrameSignal>().Remove(id_);
}

} // namespace Main::Scripts::RingHolders
