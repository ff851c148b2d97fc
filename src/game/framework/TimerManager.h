#pragma once
// The component that steps every scheduled timer once per frame. It lives on a plain root object
// made on first use and goes with its scene; the next use after that makes a new one with no timers.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/EngineLocal.h"
#include "engine/scene/Component.h"
#include "game/framework/Timer.h"

class TimerManager : public engine::Component {
public:
    using Timer = CV::Velk::Utilities::Timer;
    using TimerList = std::vector<std::shared_ptr<Timer>>;

    TimerManager() = default;
    // A copied manager schedules nothing of the original's.
    TimerManager(const TimerManager& other) : engine::Component(other) {}

    /// The current manager; makes a root object "TimerManager" with one when there is none.
    static engine::Handle<TimerManager> Instance();

    /// The ordered list of scheduled timers.
    TimerList& _timers() { return *_list; }
    void _timers(TimerList list) { _list = std::make_shared<TimerList>(std::move(list)); }

protected:
    void OnEnable() override;
    /// One pass over the list in order. The length is read anew at every step, so timers made during
    /// the pass run in it too; a timer that leaves the list never makes the pass skip the next one.
    void Update() override;

private:
    static inline engine::EngineLocal<engine::Handle<TimerManager>> instance;
    static inline engine::EngineLocal<uint64_t> _passCount = 0;
    // Shared so that a pass survives its manager being torn down by an action (a scene load).
    std::shared_ptr<TimerList> _list = std::make_shared<TimerList>();
};

// Beside the timers it drives.
namespace CV::Velk::Utilities {
using ::TimerManager;
} // namespace CV::Velk::Utilities
