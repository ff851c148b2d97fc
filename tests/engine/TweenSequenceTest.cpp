// Sequences: tweens, intervals and callbacks on one timeline.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "engine/schedule/Routine.h"
#include "engine/schedule/Time.h"
#include "engine/tween/Tween.h"

using namespace enginetest;
using engine::Ease;
using engine::GameObject;
using engine::LoopType;
using engine::Sequence;
using engine::Tween;
using engine::Tweens;

namespace {

// An eighth of a second is exact in binary, so frame times add up without rounding and a test can
// name the very frame of an event: 0.75 s is frame 6, 4 s is frame 32.
constexpr float kStep = 0.125f;

class TweenSequenceTest : public EngineTest {
protected:
    TweenSequenceTest() { device.SetStep(kStep); }

    // A linear tween of a float from its value at the first tick to end.
    static Tween Linear(float& value, float end, float duration) {
        // The accessors keep the address of the float, so it must outlive the tween. The tests
        // pass fixture members for that reason.
        float* v = &value;
        return Tweens::To([v] { return *v; }, [v](float f) { *v = f; }, end, duration).SetEase(Ease::Linear);
    }
    // Runs until `seconds` of sequence time have been played since the test began.
    void RunTo(float seconds) {
        // The target is an absolute frame number, 2.75 s being frame 22, so later calls run only
        // the frames still to go and a time already passed runs none. This equals sequence time
        // only if the sequence was made before the first frame.
        const auto frame = static_cast<uint64_t>(std::lround(seconds / kStep));
        while (engine::Time::frameCount() < frame)
            engine.Frame();
    }

    float x = 0, y = 0, z = 0;
};

TEST_F(TweenSequenceTest, AppendJoinInsertIntervalAndCallbacksLayOutOneTimeline) {
    uint64_t midFrame = 0;
    uint64_t endFrame = 0;
    Sequence seq = Tweens::Sequence();
    // Insert does more than place z: it stretches the timeline to 3 s, and what is appended next
    // starts there and not at 1 s, where x ends. The interval then fills 3 to 4 and the callback
    // sits at 4 s. Inserting the last callback at 0.75 s leaves the length alone.
    seq.Append(Linear(x, 1, 1.0f))        // 0 .. 1
        .Join(Linear(y, 1, 0.5f))         // 0 .. 0.5, with the last element
        .Insert(2.5f, Linear(z, 1, 0.5f)) // 2.5 .. 3
        .AppendInterval(1.0f)             // 3 .. 4
        .AppendCallback([&] { endFrame = engine::Time::frameCount(); })
        .InsertCallback(0.75f, [&] { midFrame = engine::Time::frameCount(); });
    EXPECT_FLOAT_EQ(seq.Duration(), 4.0f);

    struct Check {
        float at;
        float x, y, z;
        uint64_t midFrame, endFrame;
    };
    // Rows must stay in rising order of time, since RunTo cannot go back. A frame number of 0
    // means that the callback has not run yet.
    const Check checks[] = {
        {0.25f, 0.25f, 0.5f, 0, 0, 0},
        {0.75f, 0.75f, 1, 0, 6, 0},
        {1.5f, 1, 1, 0, 6, 0},
        // z is set to 0.5 at 2 s: the inserted tween reads its start when the playhead reaches it
        {2.75f, 1, 1, 0.75f, 6, 0},
        {3.5f, 1, 1, 1, 6, 0},
        {4.0f, 1, 1, 1, 6, 32},
    };
    bool zSet = false;
    for (const Check& c : checks) {
        // z changes at 2 s, after the sequence was built but before its tween begins at 2.5 s.
        // Halfway through, at 2.75 s, a start of 0.5 gives 0.75; a start read when the sequence
        // was built would give 0.5.
        if (c.at > 2 && !zSet) {
            RunTo(2);
            z = 0.5f;
            zSet = true;
        }
        RunTo(c.at);
        EXPECT_FLOAT_EQ(x, c.x) << c.at;
        EXPECT_FLOAT_EQ(y, c.y) << c.at;
        EXPECT_FLOAT_EQ(z, c.z) << c.at;
        EXPECT_EQ(midFrame, c.midFrame) << c.at;
        EXPECT_EQ(endFrame, c.endFrame) << c.at;
    }
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenSequenceTest, ASequenceIsLinearByDefaultAndItsEaseWarpsTheWholeTimeline) {
    struct Case {
        const char* name;
        std::function<void(Sequence&)> setEase;
        float expected; // at half time
    };
    const Case cases[] = {
        {"default", [](Sequence&) {}, 0.5f},
        {"InQuad", [](Sequence& s) { s.SetEase(Ease::InQuad); }, 0.25f},
        {"OutQuad", [](Sequence& s) { s.SetEase(Ease::OutQuad); }, 0.75f},
    };
    for (const Case& c : cases) {
        x = 0;
        y = 0;
        Sequence seq = Tweens::Sequence();
        seq.Append(Linear(x, 1, 1.0f)).Append(Linear(y, 1, 1.0f));
        c.setEase(seq);
        engine.RunFrames(8); // 1 of 2 s
        // Both tweens run one unit per second, so x + y is the playhead in seconds. InQuad turns
        // half time into a quarter of 2 s, leaving x at 0.5 and y at 0; OutQuad reaches 1.5 s,
        // with x at 1 and y at 0.5.
        EXPECT_FLOAT_EQ(x + y, 2 * c.expected) << c.name;
        // A sequence is only half played here and would go on writing x and y during the next
        // case.
        seq.Kill();
    }
}

TEST_F(TweenSequenceTest, SequenceLoopsReplayTheirCallbacksAndYoyoPlaysBack) {
    struct Case {
        const char* name;
        LoopType type;
        int loops;
        float x;    // at 0.75 s: 0.25 s into the second cycle
        float endX; // after all loops
        int calls;  // of the callback at the end of the timeline
    };
    // One cycle lasts 0.5 s, or 4 frames, so frame 6 is halfway through the second. Restart is
    // climbing again from 0 and yoyo is falling from 1, which is why both show 0.5 there and
    // differ only at the end.
    const Case cases[] = {
        {"restart", LoopType::Restart, 3, 0.5f, 1, 3},
        // the callback runs again when the backward cycle passes back over it
        {"yoyo", LoopType::Yoyo, 2, 0.5f, 0, 2},
    };
    for (const Case& c : cases) {
        x = 0;
        int calls = 0;
        int steps = 0;
        Sequence seq = Tweens::Sequence();
        seq.Append(Linear(x, 1, 0.5f)).AppendCallback([&] { ++calls; });
        seq.SetLoops(c.loops, c.type).OnStepComplete([&] { ++steps; });
        engine.RunFrames(6);
        EXPECT_FLOAT_EQ(x, c.x) << c.name;
        // Together with the 6 frames before, this is more than all the loops need: 18 frames
        // against 12 for restart, 14 against 8 for yoyo. The surplus shows that no callback runs
        // once the loops are over.
        engine.RunFrames(4 * c.loops);
        EXPECT_FLOAT_EQ(x, c.endX) << c.name;
        EXPECT_EQ(calls, c.calls) << c.name;
        EXPECT_EQ(steps, c.loops) << c.name;
        EXPECT_FALSE(seq.IsActive()) << c.name;
    }
}

TEST_F(TweenSequenceTest, CallbacksOfTheTweensInsideRunAsThePlayheadPassesThemAndKillReachesThem) {
    std::vector<std::string> trace;
    Tween a = Linear(x, 1, 0.25f).OnStart([&] { trace.push_back("a.start"); }).OnComplete([&] {
        trace.push_back("a.complete");
    });
    Tween b = Linear(y, 1, 0.25f).OnComplete([&] { trace.push_back("b.complete"); }).OnKill([&] {
        trace.push_back("b.kill");
    });
    Sequence seq = Tweens::Sequence();
    seq.Append(a).Append(b).OnComplete([&] { trace.push_back("seq.complete"); }).OnKill([&] {
        trace.push_back("seq.kill");
    });
    engine.RunFrames(4);
    // Each tween takes 2 frames, so the sequence ends on the 4th. The order is the contract: the
    // last tween completes before its sequence does, and kill callbacks follow completion, the
    // inner tween's first.
    EXPECT_EQ(trace,
              (std::vector<std::string>{"a.start", "a.complete", "b.complete", "seq.complete", "b.kill", "seq.kill"}));
    EXPECT_FALSE(a.IsActive());
    EXPECT_FALSE(b.IsActive());
}

TEST_F(TweenSequenceTest, ATweenInsideASequenceIsControlledThroughItsSequenceOnly) {
    LogCapture log;
    Tween inner = Linear(x, 1, 1.0f).SetId("inner");
    Sequence seq = Tweens::Sequence();
    seq.Append(inner);
    engine.Frame();
    // Killing by id passes over a tween that a sequence owns, hence the count of 0. Killing
    // through the handle is refused with a message, and the tween stays active.
    EXPECT_EQ(Tweens::Kill("inner"), 0);
    inner.Kill();
    EXPECT_TRUE(log.Contains("inside a sequence"));
    EXPECT_TRUE(inner.IsActive());
    // The sequence and its tween count as one.
    EXPECT_EQ(Tweens::TotalPlaying(), 1);
    seq.Complete();
    EXPECT_EQ(x, 1);
    EXPECT_FALSE(inner.IsActive());
}

TEST_F(TweenSequenceTest, ImpossibleEditsAreRefusedWithAnError) {
    LogCapture log;
    Tween playing = Linear(x, 1, 1.0f);
    engine.Frame();
    Sequence seq = Tweens::Sequence();
    // Three of the four expected errors come from these appends. The first two add nothing, while
    // the endless tween is cut to a single play, so the length is its 0.5 s alone. The fourth
    // error comes from the edit after the sequence has started.
    seq.Append(playing);                         // already playing
    seq.Append(seq);                             // itself
    seq.Append(Linear(y, 1, 0.5f).SetLoops(-1)); // endless: plays once
    EXPECT_FLOAT_EQ(seq.Duration(), 0.5f);
    engine.Frame();
    seq.AppendInterval(2); // already started
    EXPECT_FLOAT_EQ(seq.Duration(), 0.5f);
    EXPECT_EQ(log.Count(engine::LogKind::Error), 4);
    // By now the sequence has had 5 frames, one more than its 0.5 s needs. The tween that was
    // refused has had 6 of its 8 and must still be playing on its own.
    engine.RunFrames(4);
    EXPECT_EQ(y, 1);
    EXPECT_FALSE(seq.IsActive());
    EXPECT_TRUE(playing.IsActive());
}

TEST_F(TweenSequenceTest, PrependIntervalMovesEverythingLater) {
    Sequence seq = Tweens::Sequence();
    seq.Append(Linear(x, 1, 0.5f)).PrependInterval(0.5f);
    EXPECT_FLOAT_EQ(seq.Duration(), 1.0f);
    engine.RunFrames(4);
    EXPECT_EQ(x, 0);
    engine.RunFrames(2);
    EXPECT_FLOAT_EQ(x, 0.5f);
}

TEST_F(TweenSequenceTest, CompletingASequencePlaysEverythingToTheEnd) {
    struct Case {
        const char* name;
        bool withCallbacks;
        int calls;
    };
    const Case cases[] = {{"with callbacks", true, 2}, {"without callbacks", false, 0}};
    for (const Case& c : cases) {
        x = y = 0;
        int calls = 0;
        Sequence seq = Tweens::Sequence();
        seq.Append(Linear(x, 1, 1.0f)).AppendCallback([&] { ++calls; }).Append(Linear(y, 2, 1.0f)).OnComplete([&] {
            ++calls;
        });
        engine.Frame();
        // Only one frame, 0.125 s, has been played, so y's tween has not begun and must still land
        // on its end value. The flag silences both the callback on the timeline and OnComplete,
        // but not the values.
        seq.Complete(c.withCallbacks);
        EXPECT_EQ(x, 1) << c.name;
        EXPECT_EQ(y, 2) << c.name;
        EXPECT_EQ(calls, c.calls) << c.name;
        EXPECT_FALSE(seq.IsActive()) << c.name;
    }
}

TEST_F(TweenSequenceTest, SequencesNestAndOneCanBeAwaitedFromATimedSequence) {
    struct Waiter : engine::Component {
        uint64_t doneFrame = 0;
        // The tween handle is taken by value because a coroutine keeps its own copy of such a
        // parameter, which stays valid while the routine is suspended.
        engine::Routine Wait(Tween t) {
            engine::TweenCompletionWait wait = t.WaitForCompletion();
            co_await wait;
            doneFrame = engine::Time::frameCount();
        }
    };
    Sequence inner = Tweens::Sequence();
    inner.Append(Linear(y, 1, 0.5f));
    Sequence outer = Tweens::Sequence();
    outer.Append(Linear(x, 1, 0.5f)).Append(inner).SetLoops(2, LoopType::Yoyo);
    auto& w = GameObject::Create("w").AddComponent<Waiter>();
    w.StartRoutine(w.Wait(outer));
    engine.RunFrames(6);
    EXPECT_EQ(x, 1);
    EXPECT_FLOAT_EQ(y, 0.5f);
    // Frame 10 is 1.25 s, which the yoyo maps to 0.75 s on the 1 s timeline, the same place as
    // frame 6 on the way out. x stays at 1 until the playhead falls below 0.5 s.
    engine.RunFrames(4); // 0.25 s back into the yoyo: the inner sequence plays backwards
    EXPECT_FLOAT_EQ(y, 0.5f);
    EXPECT_EQ(x, 1);
    engine.RunFrames(6);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // Two cycles of 1 s take 16 frames, and the waiting routine goes on in the very frame that
    // ends the sequence, not one later.
    EXPECT_EQ(w.doneFrame, 16u);
}

} // namespace
