/*
 * Runs one engine frame with a module, a component, a routine and a task all writing to the same
 * trace, then compares the joined words with the expected order. The set-up before the frame
 * leaves the routine and the task suspended; the frame itself resumes them.
 */
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "engine/schedule/Routine.h"
#include "engine/schedule/Task.h"
#include "engine/schedule/Time.h"

using namespace enginetest;
using engine::GameObject;

namespace {

// Records the module phases into the shared trace.
struct PhaseProbe : engine::EngineModule {
    Trace* trace = nullptr;
    void OnPhase(engine::FramePhase p) override {
        // The probe stays silent until a trace is assigned, so phases reported before that leave
        // no entry.
        if (!trace) return;
        switch (p) {
        case engine::FramePhase::Input: trace->Add("input"); break;
        case engine::FramePhase::Tweens: trace->Add("tweens"); break;
        case engine::FramePhase::AfterLateUpdate: break;
        case engine::FramePhase::EndOfFrame: trace->Add("end"); break;
        }
    }
};

struct Actor : engine::Component {
    Trace* t = nullptr;
    engine::TaskCompletionSource<void> signal;
    void Start() override { t->Add("start"); }
    void FixedUpdate() override { t->Add("physics"); }
    void Update() override {
        t->Add("update");
        signal.SetResult(); // the waiting task resumes from the queue, later in this frame
    }
    void LateUpdate() override { t->Add("late"); }
    void OnDestroy() override { t->Add("destroyed"); }
    engine::Routine Seq() {
        engine::NextFrame next;
        co_await next;
        t->Add("sequence");
    }
    engine::Task<> Waiting() {
        // The signal is set only in Update, so a call made before the frame suspends here until
        // then.
        engine::Task<> s = signal.GetTask();
        co_await s;
        t->Add("task");
        // Destruction shows up in the trace after this task has written its entry and before the
        // end phase.
        engine::Destroy(&gameObject());
    }
};

class FrameOrderTest : public EngineTest {};

TEST_F(FrameOrderTest, OneFrameRunsItsPhasesInOrder) {
    Trace& t = trace;
    engine::Time::SetFixedDeltaTime(1.f / 60.f);
    auto& probe = engine.Module<PhaseProbe>();
    auto& a = GameObject::Create("a").AddComponent<Actor>();
    a.t = &t;
    a.StartRoutine(a.Seq());
    a.Waiting();
    probe.trace = &t;
    engine.Frame();
    // physics ran before the component was started, so it is not in the first frame
    EXPECT_EQ(t.Joined(), "input start update tweens sequence late task destroyed end");
}

} // namespace
