/*
 * Checks pooled wait objects, a condition wait with a timeout, and a delayed call, by counting the
 * frames after which coroutines resume. The Sequences component hosts coroutines that each wait
 * once and then note a name with the frame number. StartRoutine runs a coroutine up to its first
 * wait at once, so an object leaves its stack before any frame passes and returns when the wait is
 * found to be over. The stacks are static and outlive a single test, which is why their sizes are
 * compared with a count taken at the start.
 */
#include "game/framework/BetterWaitForSeconds.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/schedule/Routine.h"
#include "engine/schedule/Time.h"
#include "game/framework/FrameworkTestSupport.h"
#include "game/framework/Helper.h"
#include "game/framework/WaitUntilWithTimeout.h"

namespace {

using engine::GameObject;

struct Sequences : engine::Component {
    std::vector<std::string> marks;
    // Writes for example "game@4" for a wait that ended in frame 4, so a single comparison covers
    // order and timing.
    void Mark(const std::string& what) {
        marks.push_back(what + "@" + std::to_string(engine::Time::frameCount()));
    }

    // The name is taken by value because the coroutine reads it after the wait, when the caller's
    // temporary string is long gone.
    engine::Routine GameWait(float seconds, std::string name) {
        auto wait = BetterWaitForSeconds::Wait(seconds);
        co_await wait;
        Mark(name);
    }
    engine::Routine RealWait(float seconds) {
        auto wait = BetterWaitForSeconds::WaitRealtime(seconds);
        co_await wait;
        Mark("real");
    }
    engine::Routine Timeout(float seconds) {
        // The condition reads `ready` anew at each check, so a test can end the wait by setting
        // the flag between frames.
        WaitUntilWithTimeout wait([this] { return ready; }, seconds);
        co_await wait;
        Mark("over");
    }
    bool ready = false;
};

// Frames of 0.25 s: frame n ends at game time n / 4.
class BetterWaitForSecondsTest : public frameworktest::EngineFixture {
protected:
    BetterWaitForSecondsTest() : EngineFixture(0.25) {}
    // Base classes are constructed before members, so the engine already runs when this object is
    // created.
    Sequences& seq = GameObject::Create("seq").AddComponent<Sequences>();
};

TEST_F(BetterWaitForSecondsTest, WaitsEndOnTheirClockAndTheirObjectsGoBackToTheStack) {
    // Sequences stopped mid-wait (elsewhere) keep their wait objects: make sure one rests on each stack.
    BetterWaitForSeconds::Pool(std::make_shared<BetterWaitForSeconds::WaitForSeconds>());
    BetterWaitForSeconds::Pool(std::make_shared<BetterWaitForSeconds::WaitForSecondsRealtime>());
    const size_t restingGame = BetterWaitForSeconds::PooledWaits();
    const size_t restingReal = BetterWaitForSeconds::PooledRealtimeWaits();

    // Each frame of 0.25 s now adds only 0.125 s of game time, which pulls the two clocks apart:
    // the same 0.5 s takes two frames on one and four on the other.
    engine::Time::SetTimeScale(0.5f);
    seq.StartRoutine(seq.GameWait(0.5f, "game"));
    seq.StartRoutine(seq.RealWait(0.5f));
    EXPECT_EQ(BetterWaitForSeconds::PooledWaits(), restingGame - 1);
    EXPECT_EQ(BetterWaitForSeconds::PooledRealtimeWaits(), restingReal - 1);
    eng.RunFrames(4);
    // Real time 0.5 s after two frames, game time (at half speed) after four.
    EXPECT_EQ(seq.marks, (std::vector<std::string>{"real@2", "game@4"}));
    EXPECT_EQ(BetterWaitForSeconds::PooledWaits(), restingGame);
    EXPECT_EQ(BetterWaitForSeconds::PooledRealtimeWaits(), restingReal);

    // Time scale 0: game-time waits stand still, real-time ones do not.
    seq.marks.clear();
    engine::Time::SetTimeScale(0.f);
    seq.StartRoutine(seq.GameWait(0.25f, "game"));
    seq.StartRoutine(seq.RealWait(0.25f));
    eng.RunFrames(8);
    // The real-time wait ends one frame after the four already run. The game wait leaves no mark,
    // since its clock does not move.
    EXPECT_EQ(seq.marks, (std::vector<std::string>{"real@5"}));
}

TEST_F(BetterWaitForSecondsTest, MoreWaitsThanTheStackHoldsAreMadeFreshAndJoinIt) {
    const size_t resting = BetterWaitForSeconds::PooledWaits();
    // Two more than are at rest: the stack is emptied and the last two waits have to create their
    // objects.
    const int alive = static_cast<int>(resting) + 2;
    for (int i = 0; i < alive; ++i)
        seq.StartRoutine(seq.GameWait(0.5f, "w" + std::to_string(i)));
    EXPECT_EQ(BetterWaitForSeconds::PooledWaits(), 0u);
    eng.RunFrames(2);
    EXPECT_EQ(seq.marks.size(), size_t(alive));
    // Objects made on demand are kept as well, so the stack ends up two larger than before.
    EXPECT_EQ(BetterWaitForSeconds::PooledWaits(), resting + 2);
}

TEST_F(BetterWaitForSecondsTest, AReusedWaitObjectStartsAFreshWait) {
    auto first = BetterWaitForSeconds::Wait(0.25f);
    auto* object = first.Object().get();
    eng.Frame();
    // This call does more than answer: on finding the wait over it hands the object back, and
    // without it the next Wait could not receive the same one.
    EXPECT_FALSE(first.KeepWaiting()); // over: back on the stack
    auto second = BetterWaitForSeconds::Wait(1.f);
    EXPECT_EQ(second.Object().get(), object);
    // The end is set again from the current time, 0.25 + 1 = 1.25; nothing of the first wait
    // remains.
    EXPECT_FLOAT_EQ(second->waitUntil, 1.25f);
    EXPECT_TRUE(second.KeepWaiting());
}

TEST_F(BetterWaitForSecondsTest, WaitUntilWithTimeoutEndsOnItsConditionOrOnceTheTimeoutIsExceeded) {
    struct Case {
        const char* name;
        float timeout;
        int readyAtFrame; // set before this frame runs; 0: never
        int endFrame;
    };
    // The timeout must be exceeded, not just reached: 1.0 is met exactly at frame 4 and ends at
    // frame 5, while 0.6 lies between 0.5 and 0.75 and ends at frame 3.
    const Case cases[] = {
        // Counted time: 0.25 at the first check (frame 1), 0.5 at frame 2 ... exceeds 1.0 at frame 5.
        {"never ready", 1.f, 0, 5},
        {"ready first", 1.f, 2, 2},
        {"timeout between frames", 0.6f, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& s = GameObject::Create(c.name).AddComponent<Sequences>();
        // All cases share one engine whose frame count runs on, so the expected frame is relative
        // to this one.
        uint64_t start = engine::Time::frameCount();
        s.StartRoutine(s.Timeout(c.timeout));
        for (int f = 1; f <= 8; ++f) {
            if (f == c.readyAtFrame) s.ready = true;
            eng.Frame();
        }
        ASSERT_EQ(s.marks.size(), 1u);
        EXPECT_EQ(s.marks[0], "over@" + std::to_string(start + c.endFrame));
    }
}

TEST_F(BetterWaitForSecondsTest, InvokeActionRunsAfterTheDelayThenWaitsOneFrame) {
    std::vector<uint64_t> ran;
    auto action = [&] { ran.push_back(engine::Time::frameCount()); };
    engine::RoutineHandle h = seq.StartRoutine(Helper::InvokeAction(action, 0.5f));
    auto& watcher = GameObject::Create("watcher").AddComponent<Sequences>();
    bool finished = false;
    struct Watch {
        // Both values are parameters because a coroutine copies those into its own storage.
        // Captures of a temporary lambda would be gone by the time it resumes.
        static engine::Routine Until(engine::RoutineHandle h, bool* finished) {
            co_await h;
            *finished = true;
        }
    };
    watcher.StartRoutine(Watch::Until(h, &finished));
    eng.RunFrames(2);
    EXPECT_EQ(ran, (std::vector<uint64_t>{2}));
    // The action has run, but the routine still waits its extra frame, so anything waiting on the
    // handle is held back too.
    EXPECT_FALSE(finished);
    eng.RunFrames(2);
    EXPECT_TRUE(finished);
}

} // namespace
