#include "game/board/RingAnimation.h"

#include <vector>

#include "engine/Engine.h"
#include "engine/Time.h"

namespace Main::Scripts::RingHolders {
namespace {

// Tasks have no "next frame" wait of their own: a waiter registered in frame N is released in the
// input phase of frame N + 1, and the task then goes on from that frame's task queue.
class FrameSignal final : public engine::EngineModule {
public:
    engine::Task<> Next() {
        Waiter w;
        w.frame = engine::Time::frameCount();
        engine::Task<> task = w.tcs.GetTask();
        waiting_.push_back(std::move(w));
        return task;
    }
    void OnPhase(engine::FramePhase phase) override {
        if (phase != engine::FramePhase::Input || waiting_.empty()) return;
        const uint64_t now = engine::Time::frameCount();
        std::vector<Waiter> due;
        std::vector<Waiter> later;
        for (auto& w : waiting_) (w.frame < now ? due : later).push_back(std::move(w));
        waiting_ = std::move(later);
        for (auto& w : due) w.tcs.SetResult();
    }

private:
    struct Waiter {
        uint64_t frame = 0;
        engine::TaskCompletionSource<> tcs;
    };
    std::vector<Waiter> waiting_;
};

} // namespace

engine::Task<> RingAnimation::NextFrame() { return engine::Engine::Current().Module<FrameSignal>().Next(); }

} // namespace Main::Scripts::RingHolders
