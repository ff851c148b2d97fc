/*
 * Pins down when component hooks run, and what handles, searches and transforms report as objects
 * are created, switched on and off, copied and destroyed. Recorder components append lines to the
 * fixture's shared trace, and comparing the joined text checks both which hooks ran and their
 * order. The tests drive the engine by explicit Frame and RunFrames calls, so lines logged before
 * the first of these ran inside the creating or activating call itself. Several tests run one
 * frame and then clear the trace, which keeps the start-up hooks out of the behaviour being
 * checked.
 */
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "engine/scene/Container.h"
#include "engine/scene/Scene.h"
#include "engine/schedule/Time.h"

using namespace enginetest;
using engine::GameObject;

namespace {

class LifecycleTest : public EngineTest {};

TEST_F(LifecycleTest, AddComponentOnActiveObjectRunsAwakeAndEnableAtOnceStartBeforeFirstUpdate) {
    Trace& t = trace;
    auto& go = GameObject::Create("a");
    go.AddComponent<Recorder>(&t, "a");
    EXPECT_EQ(t.Joined(), "a.awake a.enable");
    engine.Frame();
    EXPECT_EQ(t.Joined(), "a.awake a.enable a.start a.update a.late");
}

TEST_F(LifecycleTest, ComponentCreatedDuringUpdateStartsNextFrameAndUpdatesFromThen) {
    Trace& t = trace;
    // Creates one object from inside its own Update. Without the done flag the second frame would
    // add another recorder, and its lines would spoil the expected trace.
    struct Spawner : engine::Component {
        Trace* t = nullptr;
        bool done = false;
        void Update() override {
            if (done) return;
            done = true;
            GameObject::Create("late").AddComponent<Recorder>(t, "b");
        }
    };
    auto& go = GameObject::Create("s");
    go.AddComponent<Spawner>().t = &t;
    engine.Frame();
    // The new component gets awake and enable in the middle of the frame, but no late update in
    // that same frame: everything from start onwards waits for the next one.
    EXPECT_EQ(t.Joined(), "b.awake b.enable");
    engine.Frame();
    EXPECT_EQ(t.Joined(), "b.awake b.enable b.start b.update b.late");
}

TEST_F(LifecycleTest, InactiveObjectIsCreatedOnlyWhenFirstActivated) {
    Trace& t = trace;
    auto& go = GameObject::Create("a");
    go.SetActive(false);
    go.AddComponent<Recorder>(&t, "a");
    engine.RunFrames(2);
    EXPECT_TRUE(t.lines.empty());
    go.SetActive(true);
    EXPECT_EQ(t.Joined(), "a.awake a.enable");
    go.SetActive(false);
    go.SetActive(true);
    // Awake runs once, so the second activation logs enable alone. Start is absent because no
    // frame has run since the first activation.
    EXPECT_EQ(t.Joined(), "a.awake a.enable a.disable a.enable");
}

TEST_F(LifecycleTest, DeactivatingAParentDisablesChildrenAndStopsTheirUpdates) {
    Trace& t = trace;
    auto& parent = GameObject::Create("p");
    auto& child = GameObject::Create("c", &parent.transform());
    child.AddComponent<Recorder>(&t, "c");
    engine.Frame();
    t.lines.clear();
    parent.SetActive(false);
    EXPECT_EQ(t.Joined(), "c.disable");
    // The child's own flag stays set; only the state combined with its parents turns false.
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());
    engine.Frame();
    EXPECT_EQ(t.Joined(), "c.disable");
}

TEST_F(LifecycleTest, DisablingOneComponentStopsOnlyItsUpdates) {
    Trace& t = trace;
    auto& go = GameObject::Create("a");
    auto& a = go.AddComponent<Recorder>(&t, "a");
    go.AddComponent<Recorder>(&t, "b");
    engine.Frame();
    t.lines.clear();
    a.SetEnabled(false);
    engine.Frame();
    EXPECT_EQ(t.Joined(), "a.disable b.update b.late");
}

TEST_F(LifecycleTest, PhysicsStepsFollowGameTimeAndStopAtTimeScaleZero) {
    Trace& t = trace;
    engine::Time::SetFixedDeltaTime(0.02f);
    // A frame of 0.05 s against a fixed step of 0.02 s gives an uneven number of steps: two in the
    // first frame (0.02 and 0.04), three in the second.
    device.SetStep(0.05);
    auto& go = GameObject::Create("a");
    go.AddComponent<Recorder>(&t, "a").traceFixed = true;
    engine.Frame(); // started after this frame's physics steps
    t.lines.clear();
    engine.Frame(); // game time 0.05 → 0.10: steps at 0.06, 0.08, 0.10
    int fixed = 0;
    for (auto& l : t.lines)
        fixed += l == "a.fixed";
    EXPECT_EQ(fixed, 3);
    // At scale 0 game time stands still, so no further step falls due however many frames run.
    engine::Time::SetTimeScale(0);
    t.lines.clear();
    engine.RunFrames(3);
    for (auto& l : t.lines)
        EXPECT_NE(l, "a.fixed");
    EXPECT_NE(t.Joined().find("a.update"), std::string::npos); // updates keep running
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrameAndHandlesReadEmptyAfterwards) {
    Trace& t = trace;
    auto& parent = GameObject::Create("p");
    auto& child = GameObject::Create("c", &parent.transform());
    auto& rec = child.AddComponent<Recorder>(&t, "c");
    engine::Handle<GameObject> hp(&parent), hc(&child);
    engine::Handle<Recorder> hr(&rec);
    engine.Frame();
    t.lines.clear();

    // Destroys its target from Update and reads the handle again within the same call. The guard
    // makes later updates do nothing once the handle reads empty.
    struct Killer : engine::Component {
        engine::Handle<GameObject> target;
        bool aliveAfterDestroy = false;
        void Update() override {
            if (!target) return;
            engine::Destroy(target);
            aliveAfterDestroy = static_cast<bool>(target);
        }
    };
    auto& k = GameObject::Create("k").AddComponent<Killer>();
    k.target = hp;
    engine.Frame();
    EXPECT_TRUE(k.aliveAfterDestroy);
    EXPECT_FALSE(hp);
    EXPECT_FALSE(hc);
    EXPECT_FALSE(hr);
    EXPECT_TRUE(hr == nullptr);
    // The child still gets its late update after Destroy was called on its parent during the
    // update pass; disable and destroy follow, in that order.
    EXPECT_EQ(t.Joined(), "c.update c.late c.disable c.destroy");
}

TEST_F(LifecycleTest, ACallThroughADeadHandleIsALoggedErrorNotACrash) {
    LogCapture log;
    // Sets after only if the call through the handle returns, so a false value shows that the
    // exception cut Update short.
    struct User : engine::Component {
        engine::Handle<GameObject> target;
        bool after = false;
        void Update() override {
            target->SetActive(false); // throws on a dead handle
            after = true;
        }
    };
    auto& victim = GameObject::Create("v");
    engine::Handle<GameObject> dead(&victim);
    engine::Destroy(&victim);
    engine.Frame(); // victim gone at the end of this frame
    auto& u = GameObject::Create("u").AddComponent<User>();
    u.target = dead;
    engine.Frame();
    EXPECT_FALSE(u.after);
    EXPECT_GE(log.Count(engine::LogKind::Exception), 1);
    EXPECT_TRUE(log.Contains("has been destroyed"));
}

TEST_F(LifecycleTest, FocusLostThenPausedAndTheReverseOnReturn) {
    Trace& t = trace;
    GameObject::Create("a").AddComponent<Recorder>(&t, "a");
    GameObject::Create("b").AddComponent<Recorder>(&t, "b");
    engine.Frame();
    t.lines.clear();
    // each report reaches every component before the next report goes out
    engine.SetFocus(false);
    engine.SetFocus(true);
    // Losing focus reports blur and then pause; regaining it reports resume and then focus. The
    // order of the components stays a before b in both directions.
    EXPECT_EQ(t.Joined(), "a.blur b.blur a.pause b.pause a.resume b.resume a.focus b.focus");
    t.lines.clear();
    engine.SetFocus(true); // no change, no report
    EXPECT_EQ(t.Joined(), "");
}

TEST_F(LifecycleTest, TemplatesGetNoHooksAndCopiesKeepComponentsAndSettings) {
    Trace& t = trace;
    struct Settings : engine::Component {
        int speed = 3;
    };
    auto& tpl = engine::Templates::Create("Ring");
    tpl.AddComponent<Recorder>(&t, "r");
    // 7 differs from the default of 3, so reading it from the copy shows that the value was
    // carried over and not freshly constructed.
    tpl.AddComponent<Settings>().speed = 7;
    GameObject::Create("child", &tpl.transform()).transform().SetLocalPosition({0, 1, 0});
    engine.Frame();
    EXPECT_TRUE(t.lines.empty());
    EXPECT_EQ(engine::FindObjectOfType<Settings>(), nullptr); // templates are not in a loaded scene

    auto& copy = GameObject::Instantiate(tpl);
    EXPECT_EQ(t.Joined(), "r.awake r.enable");
    ASSERT_NE(copy.GetComponent<Settings>(), nullptr);
    EXPECT_EQ(copy.GetComponent<Settings>()->speed, 7);
    ASSERT_NE(copy.transform().Find("child"), nullptr);
    EXPECT_FLOAT_EQ(copy.transform().Find("child")->localPosition().y, 1.f);
    EXPECT_EQ(engine::FindObjectOfType<Settings>(), copy.GetComponent<Settings>());
}

TEST_F(LifecycleTest, ReparentingKeepsWorldPoseOrLocalPose) {
    auto& a = GameObject::Create("a");
    a.transform().SetPosition({10, 0, 0});
    auto& b = GameObject::Create("b");
    b.transform().SetPosition({1, 2, 3});
    // Passing true keeps the world position, so the local x becomes 1 − 10 = −9.
    b.transform().SetParent(&a.transform(), true);
    EXPECT_NEAR(b.transform().position().x, 1, 1e-5);
    EXPECT_NEAR(b.transform().localPosition().x, -9, 1e-5);
    auto& c = GameObject::Create("c");
    c.transform().SetLocalPosition({1, 2, 3});
    // Passing false keeps the local position, so the world x becomes 10 + 1 = 11.
    c.transform().SetParent(&a.transform(), false);
    EXPECT_NEAR(c.transform().position().x, 11, 1e-5);
    EXPECT_EQ(a.transform().childCount(), 2);
    c.transform().SetSiblingIndex(0);
    EXPECT_EQ(a.transform().GetChild(0), &c.transform());
    EXPECT_EQ(b.transform().GetSiblingIndex(), 1);
}

TEST_F(LifecycleTest, GetComponentInChildrenSeesInactiveOnlyWhenAsked) {
    struct Marker : engine::Component {};
    auto& root = GameObject::Create("root");
    auto& hidden = GameObject::Create("hidden", &root.transform());
    hidden.AddComponent<Marker>();
    hidden.SetActive(false);
    // An inactive child is skipped by default and found when the argument is true.
    EXPECT_EQ(root.GetComponentInChildren<Marker>(), nullptr);
    EXPECT_NE(root.GetComponentInChildren<Marker>(true), nullptr);
    EXPECT_EQ(root.GetComponentsInChildren<Marker>(true).size(), 1u);
}

} // namespace
