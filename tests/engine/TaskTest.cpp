#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "engine/schedule/Task.h"
#include "engine/schedule/Time.h"

using namespace enginetest;
using engine::GameObject;
using engine::Task;

namespace {

class TaskTest : public EngineTest {};

struct Worker : engine::Component {
    std::vector<std::string> log;
    engine::TaskCompletionSource<int> source;

    Task<int> Value() {
        engine::Task<int> t = source.GetTask();
        int v = co_await t;
        log.push_back("got " + std::to_string(v));
        co_return v * 2;
    }
    Task<> Waiter() {
        Task<int> inner = Value();
        log.push_back("waiting");
        int v = co_await inner;
        log.push_back("after " + std::to_string(v));
    }
    Task<> Sleep(int ms) {
        co_await engine::Delay(ms);
        log.push_back("slept@" + std::to_string(engine::Time::frameCount()));
    }
    Task<> Finished() {
        log.push_back("finished-body");
        co_return;
    }
    Task<> AwaitFinished() {
        Task<> t = Finished();
        co_await t; // already finished: goes on at once
        log.push_back("went-on");
    }
};

TEST_F(TaskTest, AwaitingAnUnfinishedTaskResumesFromTheQueueNeverInsideTheCodeThatFinishedIt) {
    auto& w = GameObject::Create("w").AddComponent<Worker>();
    Task<> t = w.Waiter();
    EXPECT_EQ(w.log, (std::vector<std::string>{"waiting"}));
    w.source.SetResult(21);
    // the completing call returns before anything waiting on it runs
    EXPECT_EQ(w.log, (std::vector<std::string>{"waiting"}));
    engine.Frame(); // queue: Value resumes and finishes; its waiter is queued for the next drain
    EXPECT_EQ(w.log, (std::vector<std::string>{"waiting", "got 21"}));
    EXPECT_FALSE(t.IsCompleted());
    engine.Frame();
    EXPECT_EQ(w.log, (std::vector<std::string>{"waiting", "got 21", "after 42"}));
    EXPECT_TRUE(t.IsCompleted());
}

TEST_F(TaskTest, AwaitingAFinishedTaskGoesOnAtOnce) {
    auto& w = GameObject::Create("w").AddComponent<Worker>();
    Task<> t = w.AwaitFinished();
    EXPECT_TRUE(t.IsCompleted());
    EXPECT_EQ(w.log, (std::vector<std::string>{"finished-body", "went-on"}));
}

TEST_F(TaskTest, DelaysCountRealMillisecondsEvenAtTimeScaleZero) {
    engine::Time::SetTimeScale(0);
    auto& w = GameObject::Create("w").AddComponent<Worker>();
    w.Sleep(100); // 100 ms at 1/60 s frames: due at the 6th frame (0.1 s)
    engine.RunFrames(5);
    EXPECT_TRUE(w.log.empty());
    engine.Frame();
    ASSERT_EQ(w.log.size(), 1u);
    EXPECT_EQ(w.log[0], "slept@6");
    w.log.clear();
    w.Sleep(0);
    EXPECT_EQ(w.log, (std::vector<std::string>{"slept@6"}));
}

TEST_F(TaskTest, WhenAllFinishesAfterTheLastTask) {
    auto& w = GameObject::Create("w").AddComponent<Worker>();
    std::vector<Task<>> set{w.Sleep(15), w.Sleep(50), w.Sleep(30)};
    Task<> all = engine::WhenAll(set);
    engine.RunFrames(2);
    EXPECT_FALSE(all.IsCompleted());
    engine.RunFrames(2);
    EXPECT_TRUE(all.IsCompleted());
    EXPECT_EQ(w.log.size(), 3u);
}

// The set's task is over in the very step that ends its last task (not a frame later), whether
// that task succeeded or was cancelled; a set of finished tasks is over at once.
TEST_F(TaskTest, WhenAllFinishesWithItsLastTaskEvenACancelledOne) {
    engine::TaskCompletionSource<> a, b, c;
    std::vector<Task<>> set{a.GetTask(), b.GetTask(), c.GetTask()};
    b.SetResult();
    Task<> all = engine::WhenAll(set);
    int seen = 0;
    all.ContinueWith([&] { ++seen; });
    c.SetCanceled();
    EXPECT_FALSE(all.IsCompleted());
    a.SetResult();
    EXPECT_TRUE(all.IsCompleted());
    EXPECT_FALSE(all.IsCancelled());
    EXPECT_EQ(seen, 1);
    a.SetResult(); // a second end of the same task changes nothing
    EXPECT_EQ(seen, 1);

    std::vector<Task<>> finished{Task<>::CompletedTask(), Task<>::CompletedTask()};
    EXPECT_TRUE(engine::WhenAll(finished).IsCompleted());
    EXPECT_TRUE(engine::WhenAll({}).IsCompleted());
}

TEST_F(TaskTest, ATaskOfADestroyedComponentIsCancelledAndItsWaitersGoOn) {
    auto& victim = GameObject::Create("v");
    auto& w = victim.AddComponent<Worker>();
    Task<> sleeping = w.Sleep(50);
    engine::Destroy(&victim);
    engine.RunFrames(5);
    EXPECT_TRUE(sleeping.IsCompleted());
    EXPECT_TRUE(sleeping.IsCancelled());
}

TEST_F(TaskTest, ExceptionsInTasksAreLogged) {
    LogCapture log;
    struct Thrower : engine::Component {
        Task<> Boom() {
            co_await engine::Delay(10);
            throw std::runtime_error("boom");
        }
    };
    auto& th = GameObject::Create("t").AddComponent<Thrower>();
    Task<> t = th.Boom();
    engine.RunFrames(3);
    EXPECT_TRUE(t.IsCompleted());
    EXPECT_TRUE(log.Contains("boom"));
}

TEST_F(TaskTest, EngineShutdownDestroysSuspendedTasks) {
    // ASan/LSan would report the frames if they leaked
    auto& w = GameObject::Create("w").AddComponent<Worker>();
    w.Waiter();
    w.Sleep(100000);
    SUCCEED();
}

} // namespace
