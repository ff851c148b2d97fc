#include "game/framework/Timer.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "engine/schedule/Time.h"
#include "game/framework/FrameworkTestSupport.h"
#include "game/framework/TimerManager.h"

namespace {

using CV::Velk::Utilities::Timer;

// A steady 0.25 s frame: exact in binary, so expiries land on whole frames.
class TimerTest : public frameworktest::EngineFixture {
protected:
    TimerTest() : EngineFixture(0.25) {}
    /// Game seconds since `start`, as "1.00".
    std::string Now() const { return std::to_string(engine::Time::time() - start).substr(0, 4); }
    float start = 0;
    std::vector<std::string> log;
};

TEST_F(TimerTest, CountedRunsComeOnePeriodApartAndTheEndOnePeriodAfterTheLast) {
    struct Case {
        const char* name;
        int iteration;
        bool triggerImmediately;
        std::vector<std::string> expected; // over 5 s
    };
    const Case cases[] = {
        {"three runs", 3, false, {"run 1.00", "run 2.00", "run 3.00", "end 4.00"}},
        {"no runs", 0, false, {"end 1.00"}},
        {"first run at creation", 3, true, {"run 0.00", "run 1.00", "run 2.00", "end 3.00"}},
        // With no runs there is nothing to trigger: only the end is raised.
        {"no runs, triggered at creation", 0, true, {"end 1.00"}},
        {"one run at creation", 1, true, {"run 0.00", "end 1.00"}},
        {"endless", -1, false, {"run 1.00", "run 2.00", "run 3.00", "run 4.00", "run 5.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        start = engine::Time::time();
        auto timer = Timer::Create([this] { log.push_back("run " + Now()); }, 1.f, std::string(c.name),
                                   c.iteration, c.triggerImmediately);
        auto listening47 = timer->OnTimerEnds.Add([this] { log.push_back("end " + Now()); });
        eng.RunFrames(20);
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(Timer::IsFuncActive(c.name), c.iteration < 0);
        Timer::StopAllTimers(c.name);
    }
}

TEST_F(TimerTest, ALongFrameRunsOnceAndTheCarriedOverTimeBringsTheNextRunAFrameLater) {
    engine::Time::SetMaximumDeltaTime(10.f);
    int runs = 0;
    auto timer = Timer::Create([&] { ++runs; }, 1.f);
    device.SetStep(2.5);
    eng.Frame();
    EXPECT_EQ(runs, 1);
    EXPECT_FLOAT_EQ(timer->interval, -0.5f);
    device.SetStep(0.25);
    eng.Frame();
    EXPECT_EQ(runs, 2);
    EXPECT_FLOAT_EQ(timer->interval, 0.25f);
    // Back on the grid: the third run falls at 3 s exactly, as if no frame had been long.
    eng.Frame();
    EXPECT_EQ(runs, 3);
    EXPECT_FLOAT_EQ(engine::Time::time(), 3.f);
    eng.Frame();
    EXPECT_EQ(runs, 3);
}

TEST_F(TimerTest, TimeScaleZeroHoldsGameTimersButNotRealTimeOnes) {
    engine::Time::SetTimeScale(0.f);
    int game = 0, real = 0;
    Timer::Create([&] { ++game; }, 1.f);
    Timer::Create([&] { ++real; }, 1.f, true, "real");
    eng.RunFrames(8);
    EXPECT_EQ(game, 0);
    EXPECT_EQ(real, 2);
}

TEST_F(TimerTest, NamesFindStopAndReplaceTimers) {
    int a = 0, b = 0, c = 0;
    Timer::Create([&] { ++a; }, 1.f, "pulse");
    Timer::Create([&] { ++b; }, 1.f, "pulse");
    auto unnamed = Timer::Create([] {}, 1.f);
    EXPECT_EQ(unnamed->functionID, "");
    EXPECT_EQ(Timer::GetTimer(""), unnamed);
    EXPECT_TRUE(Timer::IsFuncActive("pulse"));

    Timer::StopTimer("pulse"); // only the first of the name
    eng.RunFrames(4);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);

    // Replacing: the older timers of the name are gone before the new one is added.
    auto fresh = Timer::Create([&] { ++c; }, 1.f, "pulse", true);
    EXPECT_EQ(Timer::GetTimer("pulse"), fresh);
    eng.RunFrames(4);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 1);

    Timer::RemoveTimer(fresh.get());
    Timer::RemoveTimer(fresh.get()); // not scheduled any more: nothing happens
    EXPECT_FALSE(Timer::IsFuncActive("pulse"));
    unnamed->DestroySelf();
    EXPECT_EQ(Timer::GetTimer(""), nullptr);
}

TEST_F(TimerTest, EveryCreateFormFillsTheRightFields) {
    struct Case {
        const char* form;
        std::shared_ptr<Timer> timer;
        std::string id;
        bool unscaled;
        int iteration;
    };
    auto noop = [] {};
    const Case cases[] = {
        {"(action, interval, iteration)", Timer::Create(noop, 2.f, 4), "", false, 4},
        {"(action, interval, id)", Timer::Create(noop, 2.f, "a"), "a", false, -1},
        {"(action, interval, id, iteration, trigger)", Timer::Create(noop, 2.f, "b", 4, true), "b", false, 3},
        {"(action, interval, unscaled, id)", Timer::Create(noop, 2.f, true, "c"), "c", true, -1},
        {"(action, interval, unscaled, id text)", Timer::Create(noop, 2.f, true, std::string("d"), 2), "d", true, 2},
        {"(action, interval, id, stopAll)", Timer::Create(noop, 2.f, "e", true), "e", false, -1},
        {"full", Timer::Create(noop, 2.f, "f", false, true, 5, true), "f", true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        EXPECT_EQ(c.timer->functionID, c.id);
        EXPECT_EQ(c.timer->useUnscaledDeltaTime, c.unscaled);
        EXPECT_EQ(c.timer->iteration, c.iteration);
        EXPECT_EQ(c.timer->interval, 2.f);
        EXPECT_EQ(c.timer->GetBaseInterval(), 2.f);
    }
}

TEST_F(TimerTest, APassStepsEveryTimerOnceWhateverEndsOrStartsDuringIt) {
    // first: ends this frame (one-shot); second: stops "third" from the middle of the list and
    // starts "late"; third: stopped before the pass reaches it; fourth must still be stepped once.
    std::vector<std::string> order;
    Timer::Create([&] { order.push_back("first"); }, 0.25f, "first", 0);
    Timer::Create(
        [&] {
            order.push_back("second");
            Timer::StopTimer("third");
            Timer::Create([&] { order.push_back("late"); }, 0.f, "late", 0);
        },
        0.25f, "second", 1);
    Timer::Create([&] { order.push_back("third"); }, 0.25f, "third", 1);
    Timer::Create([&] { order.push_back("fourth"); }, 0.25f, "fourth", 1);
    auto listening156 = Timer::GetTimer("first")->OnTimerEnds.Add([&] { order.push_back("first ends"); });
    eng.Frame();
    // "late" was appended during the pass, so the pass reached it: a zero period ends at once.
    EXPECT_EQ(order, (std::vector<std::string>{"first ends", "second", "fourth"}));
    EXPECT_FALSE(Timer::IsFuncActive("late"));

    // An action that removes timers before itself does not make the pass skip or repeat anyone.
    order.clear();
    Timer::StopAllTimers("second");
    Timer::StopAllTimers("fourth");
    Timer::Create([&] { order.push_back("a"); }, 0.25f, "a", -1);
    Timer::Create(
        [&] {
            order.push_back("b");
            Timer::StopTimer("a");
            Timer::StopTimer("b");
        },
        0.25f, "b", -1);
    Timer::Create([&] { order.push_back("c"); }, 0.25f, "c", -1);
    eng.Frame();
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
    eng.Frame();
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c", "c"}));
}

TEST(TimerScenes, AManagerMadeAfterASceneLoadStartsWithNoTimers) {
    engine::Log::SetConsole(false);
    devices::HeadlessDevice device(0.25);
    engine::Engine eng(device);
    engine::SceneManager::ClearRegistry();
    engine::SceneManager::Register("Level", [](engine::Scene&) {});
    engine::SceneManager::LoadScene("Level");

    int runs = 0;
    Timer::Create([&] { ++runs; }, 0.25f, "old");
    auto first = TimerManager::Instance();
    EXPECT_EQ(first->gameObject().name(), "TimerManager");
    eng.Frame();
    EXPECT_EQ(runs, 1);

    engine::SceneManager::LoadScene("Level");
    eng.Frame();
    EXPECT_FALSE(first);
    EXPECT_FALSE(Timer::IsFuncActive("old"));
    EXPECT_TRUE(TimerManager::Instance()->_timers().empty());
    eng.RunFrames(3);
    EXPECT_EQ(runs, 1);
    engine::SceneManager::ClearRegistry();
    engine::Log::SetConsole(true);
}

} // namespace
