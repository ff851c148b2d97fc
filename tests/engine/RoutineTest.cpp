/*
 * Checks when coroutine sequences started on a component run, wait and stop, by stepping the
 * engine one frame at a time. The Runner sequences write marks stamped with the frame count into a
 * string list that the test owns, so comparing the list checks order and timing together. The list
 * must be attached before a sequence starts, because marks are written through a plain pointer and
 * the first one may come inside the start call itself.
 */
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "engine/schedule/Routine.h"
#include "engine/schedule/Task.h"
#include "engine/schedule/Time.h"

using namespace enginetest;
using engine::GameObject;

namespace {

class RoutineTest : public EngineTest {};

struct Runner : engine::Component {
    std::vector<std::string>* out = nullptr;
    void Mark(std::string s) { out->push_back(std::move(s) + "@" + std::to_string(engine::Time::frameCount())); }
    void Update() override {
        if (traceUpdates) out->push_back("update");
    }
    void LateUpdate() override {
        if (traceUpdates) out->push_back("late");
    }
    // Off by default, so that tests which compare the whole list or its size see marks from
    // sequences alone.
    bool traceUpdates = false;

    // One wait object serves both waits, each lasting one frame: started at frame 0, this gives
    // a@0, b@1 and c@2.
    engine::Routine Frames() {
        engine::NextFrame next;
        Mark("a");
        co_await next;
        Mark("b");
        co_await next;
        Mark("c");
    }
    engine::Routine Seconds(float s) {
        Mark("begin");
        engine::WaitForSeconds wait{s};
        co_await wait;
        Mark("end");
    }
    engine::Routine Realtime(float s) {
        engine::WaitForSecondsRealtime wait{s};
        co_await wait;
        Mark("real");
    }
    bool flag = false;
    engine::Routine Until() {
        // The predicate reads the member through this, so a flag changed after the sequence has
        // started is still seen.
        engine::WaitUntil until{[this] { return flag; }};
        co_await std::move(until);
        Mark("until");
    }
    engine::Routine Forever() {
        engine::NextFrame next;
        for (;;) {
            co_await next;
            Mark("tick");
        }
    }
    // The inner sequence runs up to its first wait inside StartRoutine, so "a" is recorded right
    // after "outer" in the same frame. Awaiting its handle then holds this sequence until the
    // inner one has finished.
    engine::Routine Outer() {
        Mark("outer");
        engine::RoutineHandle inner = StartRoutine(Frames());
        co_await inner;
        Mark("outer-done");
    }
};

TEST_F(RoutineTest, FirstSegmentRunsInsideStartAndOneFrameWaitsResumeAfterUpdateBeforeLateUpdate) {
    std::vector<std::string> out;
    auto& r = GameObject::Create("r").AddComponent<Runner>();
    r.out = &out;
    r.traceUpdates = true;
    r.StartRoutine(r.Frames());
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], "a@0");
    engine.Frame();
    EXPECT_EQ(out, (std::vector<std::string>{"a@0", "update", "b@1", "late"}));
    engine.Frame();
    EXPECT_EQ(out.back(), "late");
    EXPECT_EQ(out[out.size() - 2], "c@2");
}

// Each case builds its own device and engine, since the time step is given to the device's
// constructor. The frame count starts again with each engine, which lets endFrame be an absolute
// number.
TEST(RoutineWaits, WaitKindsTable) {
    engine::Log::SetConsole(false);
    struct Case {
        const char* name;
        double step;
        float scale;
        float seconds;
        bool realtime;
        uint64_t endFrame; // 0: never within 20 frames
    };
    // With steps of 0.25 s, a game wait of 0.5 s ends at frame 2. At half scale each frame adds
    // only 0.125 s, so it takes 4. The real wait sets its deadline at frame 1, at 0.25 + 0.5 =
    // 0.75 s, which is reached at frame 3.
    const Case cases[] = {
        {"game 0.5s at 0.25 steps", 0.25, 1.f, 0.5f, false, 2},
        {"game 0s still waits one frame", 0.25, 1.f, 0.f, false, 1},
        {"game wait frozen at scale 0", 0.25, 0.f, 0.5f, false, 0},
        {"real wait ignores scale 0", 0.25, 0.f, 0.5f, true, 3}, // deadline from the first check (frame 1)
        {"half scale doubles a game wait", 0.25, 0.5f, 0.5f, false, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        devices::HeadlessDevice dev(c.step);
        engine::Engine engine(dev);
        engine::Time::SetTimeScale(c.scale);
        std::vector<std::string> out;
        auto& r = GameObject::Create("r").AddComponent<Runner>();
        r.out = &out;
        if (c.realtime)
            r.StartRoutine(r.Realtime(c.seconds));
        else
            r.StartRoutine(r.Seconds(c.seconds));
        uint64_t ended = 0;
        // Stops at the first end mark. The frozen case uses up all 20 frames and leaves ended at
        // 0, which cannot be mistaken for a real result because the first frame counts as 1.
        for (int i = 0; i < 20 && !ended; ++i) {
            engine.Frame();
            for (auto& s : out)
                if (s.rfind("end@", 0) == 0 || s.rfind("real@", 0) == 0) ended = engine::Time::frameCount();
        }
        EXPECT_EQ(ended, c.endFrame);
    }
    engine::Log::SetConsole(true);
}

TEST_F(RoutineTest, ConditionAlreadyTrueStillWaitsOneFrame) {
    std::vector<std::string> out;
    auto& r = GameObject::Create("r").AddComponent<Runner>();
    r.out = &out;
    r.flag = true;
    r.StartRoutine(r.Until());
    EXPECT_TRUE(out.empty());
    engine.Frame();
    EXPECT_EQ(out, (std::vector<std::string>{"until@1"}));
}

TEST_F(RoutineTest, DeactivationStopsSequencesForGoodButDisablingTheComponentDoesNot) {
    std::vector<std::string> out;
    auto& go = GameObject::Create("r");
    auto& r = go.AddComponent<Runner>();
    r.out = &out;
    r.StartRoutine(r.Forever());
    engine.Frame();
    EXPECT_EQ(out.size(), 1u);
    // Disabling leaves the sequence running, so frame 2 adds a second tick. Deactivating the
    // object ends it for good: the count stays at 2 even after the object is active again.
    r.SetEnabled(false);
    engine.Frame();
    EXPECT_EQ(out.size(), 2u);
    go.SetActive(false);
    engine.Frame();
    go.SetActive(true);
    engine.RunFrames(3);
    EXPECT_EQ(out.size(), 2u);
}

TEST_F(RoutineTest, DestroyingTheObjectStopsItsSequencesAndNothingDangles) {
    std::vector<std::string> out;
    auto& go = GameObject::Create("r");
    auto& r = go.AddComponent<Runner>();
    r.out = &out;
    r.StartRoutine(r.Forever());
    r.StartRoutine(r.Seconds(100));
    engine.Frame();
    // Destruction is not immediate: the sequence still ticks in the next frame, and the two frames
    // after that add nothing.
    engine::Destroy(&go);
    engine.RunFrames(3);
    EXPECT_EQ(out.size(), 3u); // "begin", and a tick in each frame up to the one that destroyed it
}

TEST_F(RoutineTest, StopOneOrAllAndWaitForAnotherSequence) {
    std::vector<std::string> out;
    auto& r = GameObject::Create("r").AddComponent<Runner>();
    r.out = &out;
    auto h = r.StartRoutine(r.Forever());
    engine.Frame();
    r.StopRoutine(h);
    engine.Frame();
    EXPECT_EQ(out.size(), 1u);

    out.clear();
    // Starts at frame 2, giving outer@2, a@2, b@3 and c@4. The last mark is compared without its
    // frame number, so the test does not fix how soon the waiting sequence resumes.
    r.StartRoutine(r.Outer());
    engine.RunFrames(4);
    ASSERT_GE(out.size(), 5u);
    EXPECT_EQ(out[0], "outer@2");
    EXPECT_EQ(out[3], "c@4");
    EXPECT_EQ(out[4].substr(0, 10), "outer-done");

    out.clear();
    // Forever marks nothing before its first wait, so an empty list shows that neither sequence
    // was ever resumed.
    r.StartRoutine(r.Forever());
    r.StartRoutine(r.Forever());
    r.StopAllRoutines();
    engine.RunFrames(2);
    EXPECT_TRUE(out.empty());
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsALoggedError) {
    LogCapture log;
    std::vector<std::string> out;
    auto& go = GameObject::Create("r");
    auto& r = go.AddComponent<Runner>();
    r.out = &out;
    go.SetActive(false);
    // The refused start returns a handle that tests false, and not even the first segment runs, or
    // "a" would be in the list.
    EXPECT_FALSE(r.StartRoutine(r.Frames()));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(log.Contains("is inactive"));
}

TEST_F(RoutineTest, ASequenceCanWaitForATask) {
    struct W : engine::Component {
        engine::TaskCompletionSource<void> tcs;
        bool done = false;
        engine::Routine Wait() {
            engine::Task<void> t = tcs.GetTask();
            co_await t;
            done = true;
        }
    };
    auto& w = GameObject::Create("w").AddComponent<W>();
    w.StartRoutine(w.Wait());
    engine.RunFrames(2);
    EXPECT_FALSE(w.done);
    // The result is set between frames and checked after the next one, so the test requires the
    // sequence to resume by the end of that frame.
    w.tcs.SetResult();
    engine.Frame();
    EXPECT_TRUE(w.done);
}

} // namespace
