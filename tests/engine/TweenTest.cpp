// The tween engine through real tweens on a headless engine: eases, timing, loops, callbacks,
// ids and targets, time scales, awaiting and lifetime.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "engine/base/Math.h"
#include "engine/scene/Transform.h"
#include "engine/schedule/Routine.h"
#include "engine/schedule/Task.h"
#include "engine/schedule/Time.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenShortcuts.h"

using namespace enginetest;
using engine::Ease;
using engine::GameObject;
using engine::LoopType;
using engine::Tween;
using engine::Tweens;

namespace {

constexpr float kStep = 0.125f; // exact in binary, so frame counts land on exact times
// Must equal the overshoot SetEase uses when none is passed, because the InBack and OutBack rows
// work out their expected values from it.
constexpr float kOvershoot = 1.70158f;

// Fixture in which each frame lasts kStep seconds and x is the value most tests tween. The
// engine's time scale is set through a static call, so the destructor puts it back to 1 even when
// a test stops early at a failed ASSERT.
class TweenTest : public EngineTest {
protected:
    TweenTest() { device.SetStep(kStep); }
    ~TweenTest() override { engine::Time::SetTimeScale(1); }

    // The getter and setter work on the member itself, so the tween reads x when it starts and not
    // when it is created. Tweens made here write the same field, so two running at once overwrite
    // each other.
    Tween TweenX(float end, float duration) {
        return Tweens::To([this] { return x; }, [this](float v) { x = v; }, end, duration);
    }
    // Rounds to whole frames, so pass multiples of 0.125: 0.5 gives 4 frames, but 0.3 would give
    // lround(2.4) = 2 frames, which is only 0.25 s.
    void RunSeconds(float seconds) { engine.RunFrames(static_cast<int>(std::lround(seconds / kStep))); }

    float x = 0;
};

// An interface-like element that lives on an object next to its transform.
struct Swatch : engine::Component {
    glm::vec4 color{1.0f};
};

// ---------------------------------------------------------------- eases

TEST_F(TweenTest, EasesMatchTheirFormulasThroughRealTweens) {
    const float s = kOvershoot;
    // Each row plays one tween part of the way. Because the tween lasts 1 s, u is both its linear
    // progress and the seconds to run, and so has to be a multiple of kStep.
    struct Case {
        const char* name;
        std::function<void(Tween&)> setEase;
        float u;
        float expected; // eased progress
    };
    // The inner lambda takes e by value, since it is called from the loop long after this helper
    // has returned.
    auto ease = [](Ease e) { return [e](Tween& t) { t.SetEase(e); }; };
    // Expected values are written out from each formula. The back eases leave the 0..1 range:
    // InBack at 0.5 gives 0.25 * (2.70158 * 0.5 - 1.70158), about -0.088, so x dips to about 1.65,
    // below its start of 2.
    const Case cases[] = {
        {"default is OutQuad", [](Tween&) {}, 0.25f, 1 - 0.75f * 0.75f},
        {"Linear", ease(Ease::Linear), 0.375f, 0.375f},
        {"InQuad", ease(Ease::InQuad), 0.5f, 0.25f},
        {"OutQuad", ease(Ease::OutQuad), 0.5f, 0.75f},
        {"InOutQuad first half", ease(Ease::InOutQuad), 0.25f, 2 * 0.25f * 0.25f},
        {"InOutQuad second half", ease(Ease::InOutQuad), 0.75f, 1 - 2 * 0.25f * 0.25f},
        {"InCubic", ease(Ease::InCubic), 0.5f, 0.125f},
        {"OutCubic", ease(Ease::OutCubic), 0.25f, std::pow(0.25f - 1, 3.0f) + 1},
        {"InQuart", ease(Ease::InQuart), 0.5f, 0.0625f},
        {"OutQuart", ease(Ease::OutQuart), 0.25f, 1 - std::pow(0.25f - 1, 4.0f)},
        {"InExpo", ease(Ease::InExpo), 0.5f, std::pow(2.0f, 10 * (0.5f - 1))},
        {"InBack", ease(Ease::InBack), 0.5f, 0.25f * ((s + 1) * 0.5f - s)},
        {"OutBack", ease(Ease::OutBack), 0.5f, 0.25f * ((s + 1) * -0.5f + s) + 1},
        {"OutBack with overshoot 3", [](Tween& t) { t.SetEase(Ease::OutBack, 3.0f); }, 0.5f, 0.25f * (4 * -0.5f + 3) + 1},
        {"InOutSine", ease(Ease::InOutSine), 0.25f, (1 - std::cos(engine::Mathf::PI * 0.25f)) / 2},
        // A curve is read at u × its last key's time: value(t) = t over 0..2 gives 2u.
        {"curve", [](Tween& t) { t.SetEase(engine::AnimationCurve::Linear(0, 0, 2, 2)); }, 0.25f, 0.5f},
    };
    for (const Case& c : cases) {
        // A start other than 0 and a change other than 1 make a wrong offset or scale show up. The
        // default ease at 0.25 gives 0.4375, so x must be 2 + 4 * 0.4375 = 3.75.
        x = 2;
        Tween t = TweenX(6, 1.0f); // change 4
        c.setEase(t);
        RunSeconds(c.u);
        EXPECT_NEAR(x, 2 + 4 * c.expected, 1e-5f) << c.name;
        // No row plays to the end, so without this the tween would go on writing x during the next
        // row.
        t.Kill();
    }
}

TEST_F(TweenTest, AnImpossibleEaseIsRefusedNamingTheParameter) {
    Tween t = TweenX(1, 1);
    // The exception has to come out of the call itself, not out of a later frame that evaluates
    // the ease.
    EXPECT_THROW(t.SetEase(static_cast<Ease>(999)), std::invalid_argument);
}

// ---------------------------------------------------------------- timing

TEST_F(TweenTest, StartValueIsReadAfterTheDelayAndTheDelayLeftoverIsAppliedAtOnce) {
    // Zero means not started yet; the delay runs out in frame 3, so the two cannot be confused.
    uint64_t startFrame = 0;
    // The delay lies between two frame times, 0.25 s and 0.375 s, so there is a leftover to check.
    // The returned handle is dropped, and the tween runs on without it.
    TweenX(10, 1.0f).SetEase(Ease::Linear).SetDelay(0.3f).OnStart([&] { startFrame = engine::Time::frameCount(); });
    engine.RunFrames(2); // 0.25 s: still waiting
    EXPECT_EQ(x, 0);
    EXPECT_EQ(startFrame, 0u);
    x = 5;          // changed during the delay: the tween starts from here
    engine.Frame(); // 0.375 s: 0.075 s past the delay
    EXPECT_EQ(startFrame, 3u);
    // The range is now 5 to 10, and linear progress is 0.375 - 0.3 = 0.075, so x is 5.375. A start
    // value read at creation would give 0.75 instead.
    EXPECT_NEAR(x, 5 + 5 * 0.075f, 1e-5f);
    RunSeconds(1.0f);
    // By now 1.075 s have passed since the delay, more than the duration, and x must still stop on
    // the end value.
    EXPECT_EQ(x, 10);
}

struct Spawner : engine::Component {
    std::function<void()> onUpdate;
    void Update() override {
        // The function is moved out of the member before it is called, so it runs in one Update
        // only, and it could store a new one while running.
        if (onUpdate) std::exchange(onUpdate, nullptr)();
    }
};

// Creates the tween from a component's Update, in the middle of a frame, to pin down that it gets
// none of that frame's time.
TEST_F(TweenTest, ATweenCreatedDuringAFrameStartsAdvancingInTheNextFrame) {
    auto& spawner = GameObject::Create("spawner").AddComponent<Spawner>();
    Tween t;
    spawner.onUpdate = [&] { t = TweenX(1, 1.0f).SetEase(Ease::Linear); };
    engine.Frame();
    // Checked first because x and Elapsed() would also be 0 if the spawner had never run and t
    // were still an empty handle.
    ASSERT_TRUE(t.IsActive());
    EXPECT_EQ(x, 0);
    EXPECT_EQ(t.Elapsed(), 0);
    engine.Frame();
    EXPECT_FLOAT_EQ(x, kStep);
}

TEST_F(TweenTest, EndsExactlyOnTheEndValue) {
    x = 0.1f;
    Tween t = TweenX(0.7f, 0.3f); // times that do not land on a frame
    engine.RunFrames(3);
    // Compared exactly: the last step has to deliver the end value itself, as start plus change
    // can be off by a rounding error in floats.
    EXPECT_EQ(x, 0.7f);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, EveryValueKindTweensFromItsStartToItsEnd) {
    glm::vec2 v2{1, 2};
    glm::vec3 v3{1, 2, 3};
    glm::vec4 colour{1, 1, 1, 1};
    // ToFloat takes no getter, so its row records what the setter receives and reads back the
    // latest entry.
    std::vector<float> shown;
    struct Case {
        const char* name;
        // A function rather than a ready tween, so that each tween is created in its own pass of
        // the loop and they don't all run together.
        std::function<Tween()> start;
        std::function<float()> first; // one channel, read at half time and at the end
        float half, end;
    };
    const Case cases[] = {
        {"float", [&] { return TweenX(4, 1.0f); }, [&] { return x; }, 2, 4},
        {"vec2", [&] { return Tweens::To([&] { return v2; }, [&](glm::vec2 v) { v2 = v; }, glm::vec2(3, 0), 1.0f); },
         [&] { return v2.x + v2.y; }, 2 + 1, 3},
        {"vec3", [&] { return Tweens::To([&] { return v3; }, [&](glm::vec3 v) { v3 = v; }, glm::vec3(0), 1.0f); },
         [&] { return v3.z; }, 1.5f, 0},
        {"colour, all four channels",
         [&] { return Tweens::To([&] { return colour; }, [&](glm::vec4 v) { colour = v; }, glm::vec4(0), 1.0f); },
         [&] { return colour.x + colour.y + colour.z + colour.w; }, 2, 0},
        {"relative",
         [&] {
             // Has to be set inside the row, because the loop zeroes x before calling start. With
             // SetRelative the 4 is added to the start, so x goes from 4 to 8 and passes 6 at half
             // time.
             x = 4;
             return TweenX(4, 1.0f).SetRelative();
         },
         [&] { return x; }, 4 + 2, 4 + 4},
        {"plain from-to value", [&] { return Tweens::ToFloat(10, 20, 1.0f, [&](float v) { shown.push_back(v); }); },
         [&] { return shown.empty() ? -1.0f : shown.back(); }, 15, 20},
    };
    for (const Case& c : cases) {
        x = 0;
        Tween t = c.start().SetEase(Ease::Linear);
        RunSeconds(0.5f);
        EXPECT_FLOAT_EQ(c.first(), c.half) << c.name;
        RunSeconds(0.5f);
        EXPECT_FLOAT_EQ(c.first(), c.end) << c.name;
        EXPECT_FALSE(t.IsActive()) << c.name;
    }
    // The 1 s tween takes 8 frames of 0.125 s, so the setter is called once a frame and not an
    // extra time at creation or at the end.
    EXPECT_EQ(shown.size(), 8u); // one value per update
}

// ---------------------------------------------------------------- loops

TEST_F(TweenTest, LoopsRestartYoyoAndIncrement) {
    // Each row plays to one moment and checks both the value and the number of finished cycles. In
    // the yoyo row with InQuad, 1.25 s is a quarter into the way back, so the ease is read at 0.75
    // and gives 5.625. Turning the eased value round instead would give 10 * (1 - 0.0625) = 9.375.
    struct Case {
        const char* name;
        LoopType type;
        Ease ease;
        int loops;
        // Cycles last 1 s, so the whole part is the number of finished cycles and the fraction is
        // the progress in the current one. An incremental tween at 1.5 s has a finished 10 behind
        // it and adds 5.
        float at; // seconds played
        float expected;
    };
    // 0 → 10 over 1 s per cycle.
    const Case cases[] = {
        {"restart, second cycle", LoopType::Restart, Ease::Linear, 3, 1.5f, 5},
        {"restart, third cycle", LoopType::Restart, Ease::Linear, 3, 2.25f, 2.5f},
        {"restart, end", LoopType::Restart, Ease::Linear, 3, 3.0f, 10},
        {"yoyo, backwards", LoopType::Yoyo, Ease::Linear, 3, 1.25f, 7.5f},
        {"yoyo mirrors the ease in time", LoopType::Yoyo, Ease::InQuad, 3, 1.25f, 10 * 0.75f * 0.75f},
        {"yoyo, forwards again", LoopType::Yoyo, Ease::Linear, 3, 2.25f, 2.5f},
        {"yoyo, even loops end at the start", LoopType::Yoyo, Ease::Linear, 2, 2.0f, 0},
        {"incremental, second cycle", LoopType::Incremental, Ease::Linear, 3, 1.5f, 15},
        {"incremental, end", LoopType::Incremental, Ease::Linear, 3, 3.0f, 30},
    };
    for (const Case& c : cases) {
        x = 0;
        int steps = 0;
        Tween t = TweenX(10, 1.0f).SetEase(c.ease).SetLoops(c.loops, c.type).OnStepComplete([&] { ++steps; });
        RunSeconds(c.at);
        EXPECT_NEAR(x, c.expected, 1e-4f) << c.name;
        // The cast drops the fraction: 2.25 s means 2 steps. A row that stops exactly at 3.0 s
        // must already have counted its third.
        EXPECT_EQ(steps, static_cast<int>(c.at)) << c.name;
        // Rows that stop in mid-play leave a live tween whose callback refers to steps, which is
        // gone after this pass.
        t.Kill();
    }
}

TEST_F(TweenTest, EndlessLoopsNeverCompleteAndCompleteIsANoOpOnThem) {
    bool completed = false;
    Tween t = TweenX(1, 0.5f).SetLoops(-1).OnComplete([&] { completed = true; });
    RunSeconds(5.0f);
    EXPECT_TRUE(t.IsPlaying());
    // Ten cycles of 0.5 s fit in 5 s, so the cycle count goes on although OnComplete never runs.
    EXPECT_EQ(t.CompletedLoops(), 10);
    EXPECT_EQ(t.Duration(), std::numeric_limits<float>::infinity());
    t.Complete();
    EXPECT_TRUE(t.IsPlaying());
    EXPECT_FALSE(completed);
    // The return value counts the tweens completed, and an endless one is passed over.
    EXPECT_EQ(Tweens::CompleteAll(), 0);
    EXPECT_TRUE(t.IsPlaying());
}

// ---------------------------------------------------------------- callbacks, kill, complete

TEST_F(TweenTest, KillAndCompleteRunTheirCallbacksInOrder) {
    // Rows differ in how the tween ends. Kill on its own leaves x at 5 and runs only the kill
    // callback, while Complete(false) still writes the end value 10 but leaves out the update,
    // step and complete callbacks.
    struct Case {
        const char* name;
        std::function<void(Tween&)> action; // after 0.5 of the 1 s tween; null: let it end
        bool autoKill;
        std::vector<std::string> tail; // the trace from the action on
        float x;
        bool active;
    };
    const Case cases[] = {
        {"natural end", nullptr, true, {"update", "step", "complete", "kill"}, 10, false},
        {"kill freezes the value", [](Tween& t) { t.Kill(); }, true, {"kill"}, 5, false},
        {"kill with complete", [](Tween& t) { t.Kill(true); }, true, {"update", "step", "complete", "kill"}, 10, false},
        {"complete", [](Tween& t) { t.Complete(); }, true, {"update", "step", "complete", "kill"}, 10, false},
        {"complete without callbacks", [](Tween& t) { t.Complete(false); }, true, {"kill"}, 10, false},
        {"no auto-kill: completes and stays", nullptr, false, {"update", "step", "complete"}, 10, true},
        {"by id", [](Tween&) { Tweens::Kill("t"); }, true, {"kill"}, 5, false},
        {"by id with complete", [](Tween&) { Tweens::Kill("t", true); }, true, {"update", "step", "complete", "kill"}, 10, false},
    };
    for (const Case& c : cases) {
        x = 0;
        std::vector<std::string> trace;
        // Every row sets the id, so that the rows which kill by id can find the tween without
        // using the handle.
        Tween t = TweenX(10, 1.0f).SetEase(Ease::Linear).SetId("t").SetAutoKill(c.autoKill);
        t.OnStart([&] { trace.push_back("start"); })
            .OnUpdate([&] { trace.push_back("update"); })
            .OnStepComplete([&] { trace.push_back("step"); })
            .OnComplete([&] { trace.push_back("complete"); })
            .OnKill([&] { trace.push_back("kill"); });
        RunSeconds(0.5f);
        // Start must come before the first update. The trace is then emptied so that it holds only
        // what the action causes.
        ASSERT_EQ(trace.front(), "start") << c.name;
        trace.clear();
        if (c.action)
            c.action(t);
        else
            RunSeconds(0.5f);
        // Without an action, four more frames run and trace four updates, step, complete and kill.
        // Only the last entries matter, so the first three of those seven are cut off.
        std::vector<std::string> tail = trace;
        if (!c.action && tail.size() > c.tail.size())
            tail.erase(tail.begin(),
                       tail.end() - static_cast<long>(c.tail.size())); // the updates before the end
        EXPECT_EQ(tail, c.tail) << c.name;
        EXPECT_FLOAT_EQ(x, c.x) << c.name;
        EXPECT_EQ(t.IsActive(), c.active) << c.name;
        const size_t n = trace.size();
        engine.Frame(); // nothing more happens afterwards
        EXPECT_EQ(trace.size(), n) << c.name;
        // Needed for the row without auto-kill, whose tween is still active. Its kill callback
        // writes to trace, so it has to run before trace goes out of scope.
        t.Kill();
    }
}

TEST_F(TweenTest, CompletingATweenStillInItsDelayReadsTheStartValueFirst) {
    x = 3;
    Tween t = TweenX(10, 1.0f).SetDelay(5).SetLoops(2, LoopType::Yoyo);
    engine.Frame();
    // Only one frame of the 5 s delay has passed, so the tween has not started and Complete has to
    // call the getter itself to learn that the start is 3.
    t.Complete();
    EXPECT_EQ(x, 3); // a yoyo of two cycles ends where it began
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, CompleteAllCompletesFiniteTweensAndClearKillsEverything) {
    float y = 0;
    int completions = 0;
    int kills = 0;
    TweenX(10, 1.0f).OnComplete([&] { ++completions; });
    Tweens::To([&] { return y; }, [&](float v) { y = v; }, 4, 2.0f).OnComplete([&] { ++completions; });
    Tween endless = TweenX(1, 1.0f).SetLoops(-1).OnKill([&] { ++kills; });
    engine.Frame();
    EXPECT_EQ(Tweens::TotalPlaying(), 3);
    // Two finite tweens are completed, and the endless one is neither counted nor ended.
    EXPECT_EQ(Tweens::CompleteAll(), 2);
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(y, 4);
    EXPECT_EQ(Tweens::TotalPlaying(), 1);
    // Clear runs the kill callbacks of live tweens and also empties the pool, whereas tweens that
    // merely end leave their records there for reuse.
    Tweens::Clear();
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(endless.IsActive());
    EXPECT_EQ(Tweens::TotalPlaying(), 0);
    EXPECT_EQ(engine.Module<engine::TweenManager>().PooledRecords(), 0);
}

TEST_F(TweenTest, CallbacksMayKillTheirOwnTweenOrStartNewOnes) {
    int updates = 0;
    // The callback captures self by reference, so the variable has to live as long as the tween
    // can still call it.
    Tween self = TweenX(1, 1.0f);
    self.OnUpdate([&] {
        ++updates;
        self.Kill();
    });
    float y = 0;
    Tween next;
    // Lasts exactly one step, so it completes in the first frame and its callback creates next
    // during the tween update.
    Tween first = Tweens::To([&] { return y; }, [&](float v) { y = v; }, 1, kStep);
    first.OnComplete([&] {
        // the finished tween's slot must not be handed to this one while it is still running
        next = Tweens::To([&] { return y; }, [&](float v) { y = v; }, 5, 1.0f).SetEase(Ease::Linear);
    });
    float z = 0;
    // Auto-kill is off so that IsComplete() can still be asked after the frame. Complete reports
    // an update of its own, as the callback order test shows, so calling it from OnUpdate must not
    // go round without end.
    Tween keeper = Tweens::To([&] { return z; }, [&](float v) { z = v; }, 3, 1.0f).SetAutoKill(false);
    keeper.OnUpdate([&] { keeper.Complete(); }); // completes from inside its own update
    engine.Frame();
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(keeper.IsComplete());
    EXPECT_EQ(z, 3);
    EXPECT_FALSE(self.IsActive());
    EXPECT_FALSE(first.IsActive());
    EXPECT_TRUE(next.IsActive());
    // next was created during this frame and has not advanced, so y still holds the end value of
    // first.
    EXPECT_EQ(y, 1);
    engine.Frame();
    // next reads its start, 1, in this frame and covers an eighth of the way to 5, which makes
    // 1.5.
    EXPECT_FLOAT_EQ(y, 1 + 4 * kStep);
    first.Kill(); // a stale handle does nothing to the tween now in its slot
    EXPECT_TRUE(next.IsActive());
}

TEST_F(TweenTest, AThrowingCallbackIsLoggedAndTheTweenGoesOn) {
    // Has to exist before the frames run, so that it catches the message logged for the exception.
    LogCapture log;
    Tween t = TweenX(1, 0.25f).OnUpdate([] { throw std::runtime_error("boom"); });
    engine.RunFrames(2);
    EXPECT_TRUE(log.Contains("boom"));
    // Both updates throw, yet the value reaches its end on time: a failing callback stops neither
    // the frame nor the tween.
    EXPECT_EQ(x, 1);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, CallsOnAnEndedTweenDoNothing) {
    Tween t = TweenX(1, kStep);
    engine.Frame();
    ASSERT_FALSE(t.IsActive());
    // The setters can still be chained on an ended tween, but they register nothing: if OnComplete
    // were kept, the Complete call below could reach FAIL().
    t.SetEase(Ease::InQuad).SetDelay(1).SetLoops(3).SetId("x").OnComplete([] { FAIL(); });
    t.Kill(true);
    t.Complete();
    EXPECT_FALSE(t.IsPlaying());
    EXPECT_EQ(t.Elapsed(), 0);
    // A wait on an ended tween is over at once, so a coroutine that awaits it does not hang.
    EXPECT_TRUE(t.AwaitCompletion().IsCompleted());
    Tween empty;
    empty.Kill();
    EXPECT_FALSE(empty.IsActive());
}

// ---------------------------------------------------------------- ids and targets

TEST_F(TweenTest, KillingByIdOrTargetReachesOnlyTheMatchingTweens) {
    // One object provides two targets, its transform and its swatch, so the rows can show that
    // killing by one leaves tweens on the other alone. The marker serves purely as an id.
    auto& go = GameObject::Create("holder");
    auto& swatch = go.AddComponent<Swatch>();
    auto& marker = GameObject::Create("marker");
    struct Case {
        const char* name;
        std::function<int()> kill;
        std::vector<std::string> killed;
    };
    // The row that completes by target also expects "move", because a completed tween with
    // auto-kill on runs its kill callback as well.
    const Case cases[] = {
        {"text id", [] { return Tweens::Kill("money"); }, {"text"}},
        {"number id", [] { return Tweens::Kill(7); }, {"number"}},
        {"object id", [&] { return Tweens::Kill(marker); }, {"object"}},
        {"transform target", [&] { return Tweens::Kill(go.transform()); }, {"move"}},
        {"image-like target on the same object", [&] { return Tweens::Kill(swatch); }, {"colour"}},
        {"complete by target", [&] { return Tweens::Complete(go.transform()); }, {"move"}},
        {"unknown id", [] { return Tweens::Kill("nobody"); }, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> killed;
        // Builds a kill callback that notes its tween's name. It refers to this pass's list, so
        // every tween has to be gone before the pass ends.
        auto note = [&killed](const char* name) { return [&killed, name] { killed.push_back(name); }; };
        TweenX(1, 10).SetId("money").OnKill(note("text"));
        TweenX(1, 10).SetId(7).OnKill(note("number"));
        TweenX(1, 10).SetId(marker).OnKill(note("object"));
        TweenX(1, 10).OnKill(note("plain"));
        engine::TweenLocalMove(go.transform(), {1, 0, 0}, 10).OnKill(note("move"));
        // The leading argument makes the swatch the tween's target; the tweens from TweenX have
        // none.
        Tweens::To(
            swatch, [&swatch] { return swatch.color; }, [&swatch](glm::vec4 v) { swatch.color = v; },
            glm::vec4(0.0f), 10)
            .OnKill(note("colour"));
        engine.Frame();
        // The call reports how many tweens it reached, which is 0 for an unknown id.
        EXPECT_EQ(c.kill(), static_cast<int>(c.killed.size())) << c.name;
        EXPECT_EQ(killed, c.killed) << c.name;
        Tweens::KillAll();
    }
}

TEST_F(TweenTest, ATweenWhoseTargetIsDestroyedStopsAndRunsItsKillCallback) {
    auto& go = GameObject::Create("ring");
    auto& swatch = go.AddComponent<Swatch>();
    bool moveKilled = false;
    bool colourKilled = false;
    Tween move = engine::TweenLocalMove(go.transform(), {5, 0, 0}, 1.0f).OnKill([&] { moveKilled = true; });
    // The callbacks hold a handle and not a reference, since the component is destroyed while its
    // tween still exists.
    engine::Handle<Swatch> sw(&swatch);
    Tween colour = Tweens::To(
                       swatch, [sw] { return sw->color; }, [sw](glm::vec4 v) { sw->color = v; }, glm::vec4(0.0f), 1.0f)
                       .OnKill([&] { colourKilled = true; });
    // completed already and kept (auto-kill off): it still goes with its object
    bool keptKilled = false;
    Tween kept =
        engine::TweenScale(go.transform(), 2.0f, kStep).SetAutoKill(false).OnKill([&] { keptKilled = true; });
    engine.Frame();
    ASSERT_TRUE(kept.IsComplete());
    engine::Destroy(&go);
    engine.Frame(); // the object goes at the end of this frame
    // Destruction is deferred, so the target was still there when the tweens were updated in this
    // frame; they notice the loss in the next one.
    EXPECT_FALSE(moveKilled);
    engine.Frame();
    EXPECT_TRUE(moveKilled);
    EXPECT_TRUE(colourKilled);
    EXPECT_TRUE(keptKilled);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(colour.IsActive());
    EXPECT_FALSE(kept.IsActive());
}

// ---------------------------------------------------------------- time scales

TEST_F(TweenTest, TweensAdvanceByScaledTimeTimesTheGlobalAndTheirOwnScale) {
    // The factors multiply: 0.5 s * 0.5 * 2 * 3 = 1.5 s when all are set. Real time drops only the
    // engine's factor, so a tween can run while the engine stands at 0.
    struct Case {
        const char* name;
        float engineScale;
        float tweenScale; // global
        float ownScale;
        bool realtime;
        float elapsed; // after 0.5 s of frames
    };
    const Case cases[] = {
        {"plain", 1, 1, 1, false, 0.5f},
        {"engine at half", 0.5f, 1, 1, false, 0.25f},
        {"tweens at half", 1, 0.5f, 1, false, 0.25f},
        {"own scale 2", 1, 1, 2, false, 1.0f},
        {"all together", 0.5f, 2, 3, false, 1.5f},
        {"engine at 0", 0, 1, 1, false, 0},
        {"real time at engine 0", 0, 1, 1, true, 0.5f},
        {"real time keeps the global and own scales", 0, 2, 0.5f, true, 0.5f},
        {"own scale 0", 1, 1, 0, true, 0},
    };
    for (const Case& c : cases) {
        engine::Time::SetTimeScale(c.engineScale);
        Tweens::SetTimeScale(c.tweenScale);
        Tween t = TweenX(1, 10).SetTimeScale(c.ownScale).SetUpdate(c.realtime);
        // Counts frames, not scaled seconds, so four frames run whatever the scales are.
        RunSeconds(0.5f);
        EXPECT_FLOAT_EQ(t.Elapsed(), c.elapsed) << c.name;
        t.Kill();
    }
    // The fixture's destructor resets only the engine's scale, so the tweens' global one is put
    // back here.
    Tweens::SetTimeScale(1);
}

TEST_F(TweenTest, ImpossibleTimeScalesAreRefused) {
    LogCapture log;
    Tween t = TweenX(1, 10).SetTimeScale(-1);
    // NaN compares false with every number, so a check for negative values alone would let it
    // through.
    Tweens::SetTimeScale(std::nanf(""));
    EXPECT_EQ(log.Count(engine::LogKind::Error), 2);
    EXPECT_EQ(Tweens::TimeScale(), 1);
    RunSeconds(0.5f);
    // Full speed shows that the refused -1 left the tween's own scale at 1.
    EXPECT_FLOAT_EQ(t.Elapsed(), 0.5f);
}

// ---------------------------------------------------------------- awaiting

struct Waiter : engine::Component {
    uint64_t routineFrame = 0;
    uint64_t taskFrame = 0;
    // The handle is passed by value because a coroutine keeps its parameters across a suspension,
    // while a reference could outlive the caller's variable.
    engine::Routine WaitInRoutine(Tween t) {
        engine::TweenCompletionWait wait = t.WaitForCompletion();
        co_await wait;
        routineFrame = engine::Time::frameCount();
    }
    engine::Task<> WaitInTask(Tween t) {
        engine::Task<> done = t.AwaitCompletion();
        co_await done;
        taskFrame = engine::Time::frameCount();
    }
};

TEST_F(TweenTest, AwaitingEndsWhenTheTweenCompletesOrIsKilled) {
    struct Case {
        const char* name;
        bool kill; // after frame 2 (waiters go on in the next frame), else the tween ends in frame 4
        uint64_t frame;
    };
    const Case cases[] = {{"completes", false, 4}, {"killed", true, 3}};
    for (const Case& c : cases) {
        auto& w = GameObject::Create("waiter").AddComponent<Waiter>();
        // Frame numbers carry on from row to row, so the expected ones are counted from here.
        const uint64_t start = engine::Time::frameCount();
        Tween t = TweenX(1, 4 * kStep);
        w.StartRoutine(w.WaitInRoutine(t));
        engine::Task<> task = w.WaitInTask(t);
        engine.RunFrames(2);
        // Falls between frames 2 and 3, so the waiters go on in frame 3.
        if (c.kill) t.Kill();
        // Runs to frame 5, past both expected frames, so a late resume would be recorded with its
        // wrong number.
        engine.RunFrames(3);
        EXPECT_EQ(w.routineFrame, start + c.frame) << c.name; // resumed after the tweens, same frame
        EXPECT_EQ(w.taskFrame, start + c.frame) << c.name;
        EXPECT_TRUE(task.IsCompleted()) << c.name;
    }
}

// ---------------------------------------------------------------- lifetime

TEST(TweenLifetime, DestroyingTheEngineLeavesNothingDanglingAndOldHandlesDoNothing) {
    // Uses no fixture, because the test has to destroy one engine and build another itself.
    engine::Log::SetConsole(false);
    // Declared outside the block so that the handle outlives the engine that made its tween.
    Tween old;
    {
        // Declared before the engine and therefore destroyed after it, as the engine is built on
        // the device.
        devices::HeadlessDevice device;
        engine::Engine eng(device);
        auto& go = GameObject::Create("g");
        old = engine::TweenMove(go.transform(), {1, 1, 1}, 5).SetLoops(-1).OnKill([] {});
        engine::TweenPunchScale(go.transform(), {1, 1, 1}, 5);
        eng.RunFrames(3);
    }
    devices::HeadlessDevice device;
    engine::Engine eng(device);
    float x = 0;
    Tween fresh = Tweens::To([&] { return x; }, [&](float v) { x = v; }, 1, 1);
    EXPECT_FALSE(old.IsActive());
    old.Kill();
    old.Complete();
    // The old handle must not reach a tween of the new engine, even one that might sit at the same
    // place in its records.
    EXPECT_TRUE(fresh.IsActive());
    engine::Log::SetConsole(true);
}

TEST_F(TweenTest, RecordsAreReusedSoAWarmPoolDoesNotGrow) {
    auto& pool = engine.Module<engine::TweenManager>();
    // Each round starts 50 one-frame tweens and ends them all in a single frame. The later rounds
    // take their records from the pool, so it stays at 50 and does not grow to 150.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 50; ++i)
            TweenX(1, kStep);
        engine.Frame();
    }
    EXPECT_EQ(pool.PooledRecords(), 50);
    EXPECT_EQ(pool.LiveRecords(), 0);
}

} // namespace
