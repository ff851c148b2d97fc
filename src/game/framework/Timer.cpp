/*
 * Schedules callback timers in a list held by the TimerManager and steps them as time passes. The
 * Create forms lead to one full version that can run the action at once and then appends the timer
 * to the list. UpdateTimer counts a timer down, runs its action at each expiry, and removes it
 * once its runs are used up. The static functions call InitIfNeeded before touching the list,
 * because the first call replaces that list with an empty one.
 */
#include "game/framework/Timer.h"

#include <algorithm>
#include <climits>

#include "engine/schedule/Time.h"
#include "game/framework/TimerManager.h"

namespace CV::Velk::Utilities {
namespace {

// Fetched anew for each use, since an action can load a scene and a reference kept across it might
// no longer be valid.
TimerManager::TimerList& List() { return TimerManager::Instance()->_timers(); }

// Negative counts run forever; stop at the bottom instead of wrapping round to positive.
void CountDown(int& iteration) {
    // Callers must rule out 0 first, because it would become -1 and repeat without end.
    if (iteration > INT_MIN) --iteration;
}

} // namespace

Timer::Timer(Action action, float interval, int iteration, std::string functionID, bool useUnscaledDeltaTime)
    : action(std::move(action)), interval(interval), baseInterval(interval), iteration(iteration),
      functionID(std::move(functionID)), useUnscaledDeltaTime(useUnscaledDeltaTime) {}

void Timer::InitIfNeeded() {
    if (_isInited) return;
    // Set before the manager is reached, so a timer call made while it is being created would not
    // come back in here.
    _isInited = true;
    TimerManager::Instance()->_timers({});
}

std::shared_ptr<Timer> Timer::Create(Action action, float interval, std::string functionID, bool stopAllWithSameID,
                                     bool useUnscaledDeltaTime, int iteration, bool triggerImmediately) {
    InitIfNeeded();
    // Done before the new timer joins the list, otherwise it would be removed along with its
    // namesakes.
    if (stopAllWithSameID) StopAllTimers(functionID);
    // A timer with no runs has nothing to trigger: it only raises its end. Counting its run at
    // creation would take 0 to -1, which repeats for ever.
    if (triggerImmediately && iteration != 0) {
        // The new timer is not in the list yet, so the action can't find or stop it by name. With
        // an iteration of 1 this is the only run: the count drops to 0, and the timer waits one
        // interval just to raise OnTimerEnds.
        if (action) action();
        CountDown(iteration);
    }
    auto timer =
        std::make_shared<Timer>(std::move(action), interval, iteration, std::move(functionID), useUnscaledDeltaTime);
    // The action above may have loaded a scene; ask for the manager only now.
    List().push_back(timer);
    return timer;
}

std::shared_ptr<Timer> Timer::Create(Action action, float interval, int iteration, bool triggerImmediately) {
    return Create(std::move(action), interval, std::string(), false, false, iteration, triggerImmediately);
}

std::shared_ptr<Timer> Timer::Create(Action action, float interval, std::string functionID, int iteration,
                                     bool triggerImmediately) {
    return Create(std::move(action), interval, std::move(functionID), false, false, iteration, triggerImmediately);
}

std::shared_ptr<Timer> Timer::Create(Action action, float interval, bool useUnscaledTime, std::string functionID,
                                     int iteration, bool triggerImmediately) {
    // A bool before the name selects unscaled time, whereas a bool after it means
    // stopAllWithSameID.
    return Create(std::move(action), interval, std::move(functionID), false, useUnscaledTime, iteration,
                  triggerImmediately);
}

std::shared_ptr<Timer> Timer::Create(Action action, float interval, std::string functionID, bool stopAllWithSameID,
                                     int iteration, bool triggerImmediately) {
    return Create(std::move(action), interval, std::move(functionID), stopAllWithSameID, false, iteration,
                  triggerImmediately);
}

void Timer::StopAllTimers(const std::string& name) {
    InitIfNeeded();
    // Stopped timers do not raise OnTimerEnds. A caller still holding the pointer keeps the
    // object, but it is no longer scheduled.
    std::erase_if(List(), [&](const std::shared_ptr<Timer>& t) { return t->functionID == name; });
}

void Timer::StopTimer(const std::string& name) {
    InitIfNeeded();
    auto& list = List();
    // Names need not be unique; only the first match in list order is removed.
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const std::shared_ptr<Timer>& t) { return t->functionID == name; });
    if (it != list.end()) list.erase(it);
}

std::shared_ptr<Timer> Timer::GetTimer(const std::string& name) {
    InitIfNeeded();
    auto& list = List();
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const std::shared_ptr<Timer>& t) { return t->functionID == name; });
    return it == list.end() ? nullptr : *it;
}

bool Timer::IsFuncActive(const std::string& name) { return GetTimer(name) != nullptr; }

void Timer::RemoveTimer(const Timer* timer) {
    InitIfNeeded();
    auto& list = List();
    // Matches by address, so namesakes stay. Erasing drops the list's reference and may destroy
    // the timer if nobody else holds it.
    auto it =
        std::find_if(list.begin(), list.end(), [&](const std::shared_ptr<Timer>& t) { return t.get() == timer; });
    if (it != list.end()) list.erase(it);
}

void Timer::DestroySelf() { RemoveTimer(this); }

void Timer::UpdateTimer() {
    interval -= useUnscaledDeltaTime ? engine::Time::unscaledDeltaTime() : engine::Time::deltaTime();
    // Reaching exactly 0 counts as expired.
    if (interval > 0) return;
    // Tested before the action, so the end takes its own period: with a period of 1 s and 2 runs,
    // the action fires at about 1 s and 2 s and OnTimerEnds at about 3 s. Negative counts never
    // get here.
    if (iteration == 0) {
        OnTimerEnds.Invoke();
        RemoveTimer(this);
        return;
    }
    // The action may remove this timer, yet the lines below still use its fields, so whoever calls
    // UpdateTimer must hold a shared_ptr to it meanwhile. An empty action still uses up a run.
    if (action) action();
    CountDown(iteration);
    // Adding instead of assigning keeps the rhythm: with a period of 1, 0.1 left and a frame of
    // 0.25, the value goes to -0.15 and then 0.85. It also means that SkipIntervalTo(5) called
    // inside the action leaves 6.
    interval += baseInterval;
}

} // namespace CV::Velk::Utilities
