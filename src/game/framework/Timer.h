#pragma once
// Callback timers driven once per frame by the TimerManager: one-shot, counted or endless, on game
// or real time, found again by name.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/EngineLocal.h"
#include "engine/base/Event.h"

class TimerManager;

namespace CV::Velk::Utilities {

class Timer {
public:
    using Action = std::function<void()>;

    Action action;
    /// Time left until the next expiry (counts down).
    float interval = 0;
    /// The period added back after each expiry.
    float baseInterval = 0;
    /// Runs left; a negative count repeats without end.
    int iteration = -1;
    std::string functionID;
    bool useUnscaledDeltaTime = false;
    /// Raised once, one period after the last run.
    engine::Event<> OnTimerEnds;

    Timer(Action action, float interval, int iteration, std::string functionID, bool useUnscaledDeltaTime);

    // ---- creating (every form returns the new timer, already scheduled) ----
    static std::shared_ptr<Timer> Create(Action action, float interval, std::string functionID,
                                         bool stopAllWithSameID, bool useUnscaledDeltaTime, int iteration = -1,
                                         bool triggerImmediately = false);
    static std::shared_ptr<Timer> Create(Action action, float interval, int iteration = -1,
                                         bool triggerImmediately = false);
    static std::shared_ptr<Timer> Create(Action action, float interval, std::string functionID, int iteration = -1,
                                         bool triggerImmediately = false);
    static std::shared_ptr<Timer> Create(Action action, float interval, bool useUnscaledTime, std::string functionID,
                                         int iteration = -1, bool triggerImmediately = false);
    static std::shared_ptr<Timer> Create(Action action, float interval, std::string functionID,
                                         bool stopAllWithSameID, int iteration = -1, bool triggerImmediately = false);

    // The same forms for a literal name. A literal would otherwise also read as a bool (and a 0 as a
    // name), which makes the calls above ambiguous.
    template <size_t N>
    static std::shared_ptr<Timer> Create(Action action, float interval, const char (&functionID)[N],
                                         bool stopAllWithSameID, bool useUnscaledDeltaTime, int iteration = -1,
                                         bool triggerImmediately = false) {
        return Create(std::move(action), interval, std::string(functionID), stopAllWithSameID,
                      useUnscaledDeltaTime, iteration, triggerImmediately);
    }
    template <size_t N>
    static std::shared_ptr<Timer> Create(Action action, float interval, const char (&functionID)[N],
                                         int iteration = -1, bool triggerImmediately = false) {
        return Create(std::move(action), interval, std::string(functionID), iteration, triggerImmediately);
    }
    template <size_t N>
    static std::shared_ptr<Timer> Create(Action action, float interval, bool useUnscaledTime,
                                         const char (&functionID)[N], int iteration = -1,
                                         bool triggerImmediately = false) {
        return Create(std::move(action), interval, useUnscaledTime, std::string(functionID), iteration,
                      triggerImmediately);
    }
    template <size_t N>
    static std::shared_ptr<Timer> Create(Action action, float interval, const char (&functionID)[N],
                                         bool stopAllWithSameID, int iteration = -1, bool triggerImmediately = false) {
        return Create(std::move(action), interval, std::string(functionID), stopAllWithSameID, iteration,
                      triggerImmediately);
    }

    // ---- finding and stopping by name (ordinal; "" matches the timers made without a name) ----
    static void StopAllTimers(const std::string& name);
    static void StopTimer(const std::string& name);
    static std::shared_ptr<Timer> GetTimer(const std::string& name);
    static bool IsFuncActive(const std::string& name);
    /// Takes the timer out of the schedule; nothing happens when it is not scheduled.
    static void RemoveTimer(const Timer* timer);
    /// On the first timer operation of the run: takes the manager (making one) and gives it a new list.
    static void InitIfNeeded();

    // ---- one timer ----
    void DestroySelf();
    void SkipIntervalTo(float newInterval) { interval = newInterval; }
    void SetBaseInterval(float newBaseInterval) { baseInterval = newBaseInterval; }
    float GetBaseInterval() const { return baseInterval; }
    /// The per-frame step: at most one expiry per frame; the overshoot carries over to the next period.
    void UpdateTimer();

private:
    friend class ::TimerManager;
    static inline engine::EngineLocal<bool> _isInited = false;
    uint64_t _lastPass = 0; // the manager pass that last updated this timer
};

} // namespace CV::Velk::Utilities
