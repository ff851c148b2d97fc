/*
 * Checks how a particle system emits, ages, stops and reports, by stepping the engine through
 * frames of fixed length and comparing exact counts. A test fills a ParticleSystemSettings, often
 * through OneShot, and hands it to Make, which brings the system to life on a new object; frames
 * then move its clock. At 0.125 s a frame, an expected frame number is a time in seconds
 * multiplied by eight. Emitting, playing and stopped are separate states: emission may be over
 * while live particles keep the play going. Listeners on onStopped count how often a stop is
 * reported, which depends on the stop action.
 */
#include "engine/world/Particles.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "engine/scene/Scene.h"
#include "engine/schedule/Time.h"

namespace {
using engine::ParticleSystem;
using engine::ParticleSystemStopAction;
using engine::ParticleSystemStopBehavior;
using enginetest::EngineTest;
using enginetest::LogCapture;

// One burst of `count` at the start, no steady emission: every particle is born together, so the
// frames below are exact.
engine::ParticleSystemSettings OneShot(float duration, float lifetime, int count = 5) {
    // Fields not set here keep their defaults. The tests rely on playOnAwake being on by default:
    // they expect a system built from these settings to be playing as soon as Make returns.
    engine::ParticleSystemSettings s;
    s.duration = duration;
    s.loop = false;
    s.startLifetime = lifetime;
    s.rateOverTime = 0;
    s.bursts = {{0.f, count}};
    return s;
}

class ParticlesTest : public EngineTest {
protected:
    // A quarter second is exactly 2 frames and a half second exactly 4, with no rounding drift. A
    // step such as 0.1 would add up inexactly and could move a stop at a boundary by one frame.
    ParticlesTest() { device.SetStep(0.125); } // exact in binary

    /// A system on a new object; playOnAwake starts it at once when the settings say so.
    ParticleSystem& Make(const engine::ParticleSystemSettings& s, std::string name = "fx") {
        auto& go = engine::GameObject::Create(std::move(name));
        // The object is off while the component is added, so the settings are in place before
        // activation starts the system. Added to an active object, it would come to life with
        // default settings.
        go.SetActive(false);
        auto& ps = go.AddComponent<ParticleSystem>();
        ps.settings = s;
        go.SetActive(true);
        return ps;
    }
    /// Frames run until the system reports stopped (cap 200); -1 when it never does.
    int FramesUntilStopped(engine::Handle<ParticleSystem> ps) {
        // Counts from 1, so the result is the number of frames that ran, including the one in
        // which the stop happened. The handle is tested first because a stop action may have
        // destroyed the system during that frame.
        for (int i = 1; i <= 200; ++i) {
            engine.Frame();
            if (!ps || ps->isStopped()) return i;
        }
        return -1;
    }
};

// A one-shot effect stops once its duration is over and its last particle has died.
TEST_F(ParticlesTest, AnEffectStopsAfterItsDurationAndItsParticlesLifetime) {
    // The stop comes at the later of the two times, as all particles are born at 0. For 0.25 s and
    // 1.5 s that is 1.5 / 0.125 = 12 frames; with a lifetime of 0 the duration alone decides, 0.5
    // / 0.125 = 4.
    struct Case {
        float duration, lifetime;
        int frames;
    } cases[] = {{1.f, 0.5f, 8}, {0.5f, 1.f, 8}, {0.25f, 1.5f, 12}, {0.5f, 0.f, 4}};
    for (auto c : cases) {
        auto& ps = Make(OneShot(c.duration, c.lifetime));
        EXPECT_TRUE(ps.isPlaying());
        EXPECT_EQ(FramesUntilStopped(&ps), c.frames) << c.duration << " / " << c.lifetime;
        EXPECT_FALSE(ps.isPlaying());
        EXPECT_EQ(ps.particleCount(), 0);
    }
}

TEST_F(ParticlesTest, EmissionEndsButThePlayGoesOnWhileParticlesLive) {
    auto& ps = Make(OneShot(0.25f, 1.f));
    // Three frames are 0.375 s: past the duration of 0.25 s, but well within the particles'
    // lifetime of 1 s.
    engine.RunFrames(3);
    EXPECT_FALSE(ps.isEmitting());
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_FALSE(ps.isStopped());
    EXPECT_TRUE(ps.IsAlive());
    EXPECT_EQ(ps.particleCount(), 5);
}

TEST_F(ParticlesTest, StopActionsRunOnceTheEffectHasStopped) {
    for (auto action : {ParticleSystemStopAction::None, ParticleSystemStopAction::Disable,
                        ParticleSystemStopAction::Destroy, ParticleSystemStopAction::Callback}) {
        auto s = OneShot(0.5f, 0.5f);
        s.stopAction = action;
        auto& ps = Make(s);
        int stopped = 0;
        auto listening86 = ps.onStopped.Add([&] { ++stopped; });
        // The object is watched through a handle because the Destroy action removes it together
        // with the system; after that the reference ps must not be used, while the handle can
        // still be asked whether it is alive.
        engine::Handle<engine::GameObject> go(&ps.gameObject());
        // 0.375 s, one frame short of the end, so no action may have run yet.
        engine.RunFrames(3);
        EXPECT_TRUE(go->activeSelf());
        EXPECT_EQ(stopped, 0);
        engine.RunFrames(1); // the particles die at 0.5 s, with the end of the duration
        // Two further frames leave room for the action to take effect and would expose a callback
        // that is repeated once the system is stopped.
        engine.RunFrames(2);
        SCOPED_TRACE(static_cast<int>(action));
        EXPECT_EQ(stopped, action == ParticleSystemStopAction::Callback ? 1 : 0);
        EXPECT_EQ(go.Alive(), action != ParticleSystemStopAction::Destroy);
        if (go) EXPECT_EQ(go->activeSelf(), action != ParticleSystemStopAction::Disable);
    }
}

TEST_F(ParticlesTest, StopLetsTheParticlesLiveOutThenReportsOnce) {
    engine::ParticleSystemSettings s;
    s.loop = true;
    s.duration = 1.f;
    s.startLifetime = 0.5f;
    s.rateOverTime = 16.f; // two a frame
    s.stopAction = ParticleSystemStopAction::Callback;
    auto& ps = Make(s);
    int stopped = 0;
    auto listening109 = ps.onStopped.Add([&] { ++stopped; });
    // 2.5 s, so the loop has passed its 1 s duration twice and must still be playing.
    engine.RunFrames(20);
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_GT(ps.particleCount(), 0);

    // Without arguments Stop ends emission but leaves living particles alone, so the system counts
    // as playing until the last one dies. The callback waits for that moment as well.
    ps.Stop();
    EXPECT_FALSE(ps.isEmitting());
    EXPECT_TRUE(ps.isPlaying());
    // the youngest particles were born during the last frame: they are gone within 0.5 s
    EXPECT_EQ(FramesUntilStopped(&ps), 4);
    EXPECT_EQ(stopped, 1);
    engine.RunFrames(5);
    EXPECT_EQ(stopped, 1);
    ps.Stop(); // already stopped: nothing more
    EXPECT_EQ(stopped, 1);
}

TEST_F(ParticlesTest, StopAndClearEndsAtOnce) {
    auto s = OneShot(5.f, 5.f);
    s.stopAction = ParticleSystemStopAction::Callback;
    auto& ps = Make(s);
    int stopped = 0;
    auto listening131 = ps.onStopped.Add([&] { ++stopped; });
    engine.Frame();
    ASSERT_EQ(ps.particleCount(), 5);
    // No frame runs between this call and the checks: clearing, the stopped state and the callback
    // must all be done when Stop returns.
    ps.Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_TRUE(ps.isStopped());
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_EQ(stopped, 1);
}

TEST_F(ParticlesTest, AStopCallbackMayPlayTheEffectAgain) {
    auto s = OneShot(0.25f, 0.25f, 2);
    s.stopAction = ParticleSystemStopAction::Callback;
    auto& ps = Make(s);
    int stopped = 0;
    auto listening145 = ps.onStopped.Add([&] {
        // Replays on the first stop alone; without the condition the effect would restart at each
        // stop and FramesUntilStopped would give up with -1. The restart happens inside the frame
        // that stopped it, so the helper never sees the system stopped after frame 2 and counts on
        // to 4.
        if (++stopped == 1) ps.Play();
    });
    EXPECT_EQ(FramesUntilStopped(&ps), 4); // 2 frames, then again 2 frames
    EXPECT_EQ(stopped, 2);
}

TEST_F(ParticlesTest, LoopingBurstsRepeatEveryCycle) {
    engine::ParticleSystemSettings s;
    s.loop = true;
    s.duration = 0.5f;
    // Longer than the whole test, so no particle dies and the count is simply the bursts so far
    // times three.
    s.startLifetime = 10.f;
    s.rateOverTime = 0;
    s.bursts = {{0.f, 3}};
    auto& ps = Make(s);
    engine.RunFrames(1);
    EXPECT_EQ(ps.particleCount(), 3);
    // Eight frames reach exactly 1.0 s, where the third cycle begins. Its burst belongs to the
    // next frame, so the count is 6 here, from the bursts at 0 and 0.5 s, and 9 one frame later.
    engine.RunFrames(7); // 1.0 s: the second cycle has fired
    EXPECT_EQ(ps.particleCount(), 6);
    engine.RunFrames(1);
    EXPECT_EQ(ps.particleCount(), 9);
    EXPECT_TRUE(ps.isPlaying());
}

TEST_F(ParticlesTest, SteadyEmissionFollowsTheRate) {
    engine::ParticleSystemSettings s;
    s.loop = true;
    s.duration = 10.f;
    s.startLifetime = 100.f;
    // 10 a second is 1.25 particles a frame, so the fraction has to be carried from frame to
    // frame: 16 frames give 20, while dropping it would give 16.
    s.rateOverTime = 10.f;
    auto& ps = Make(s);
    engine.RunFrames(16); // 2 s
    EXPECT_EQ(ps.particleCount(), 20);
    // The same rate would produce 20 particles in 2 s; the cap holds the count at 7, as none of
    // them dies in that time.
    s.maxParticles = 7;
    auto& capped = Make(s, "capped");
    engine.RunFrames(16);
    EXPECT_EQ(capped.particleCount(), 7);
}

TEST_F(ParticlesTest, ParticlesFlyOutFromTheEmitterAndAge) {
    auto s = OneShot(1.f, 1.f, 8);
    s.startSpeed = 2.f;
    s.startColor = {1.f, 0.5f, 0.25f, 1.f};
    s.startSize = 0.3f;
    s.fadeOut = true;
    auto& ps = Make(s);
    // Moved after the system has started but before its first frame; the burst must still leave
    // from the new position.
    ps.transform().SetPosition({1.f, 2.f, 3.f});
    engine.RunFrames(2); // 0.25 s
    ASSERT_EQ(ps.Particles().size(), 8u);
    for (const auto& p : ps.Particles()) {
        EXPECT_FLOAT_EQ(p.age, 0.25f);
        // Speed 2 for 0.25 s gives a distance of 0.5 in whatever direction a particle flies, so
        // lengths are compared rather than coordinates.
        EXPECT_NEAR(glm::length(p.position - glm::vec3(1.f, 2.f, 3.f)), 0.5f, 1e-4f);
        EXPECT_NEAR(glm::length(p.velocity), 2.f, 1e-4f);
        EXPECT_FLOAT_EQ(p.size, 0.3f);
        EXPECT_FLOAT_EQ(p.color.x, 1.f);
        // Fading is linear over the lifetime: at age 0.25 of 1 s, alpha is 1 - 0.25 = 0.75. The
        // red channel keeps its start value.
        EXPECT_FLOAT_EQ(p.color.w, 0.75f);
    }
}

TEST_F(ParticlesTest, GravityPullsParticlesDown) {
    auto s = OneShot(1.f, 1.f, 4);
    s.startSpeed = 0.f;
    s.gravityModifier = 1.f;
    auto& ps = Make(s);
    engine.RunFrames(4); // 0.5 s
    for (const auto& p : ps.Particles()) {
        EXPECT_NEAR(p.velocity.y, -9.81f * 0.5f, 1e-4f);
        // The bound leaves the integration method some freedom. The exact fall in 0.5 s is about
        // 1.23, and stepping with the updated velocity gives about 1.53; stepping with the old
        // velocity gives about 0.92 and would fail.
        EXPECT_LT(p.position.y, -1.f);
    }
}

TEST_F(ParticlesTest, TheSameSeedGivesTheSameEffect) {
    auto s = OneShot(1.f, 1.f, 6);
    s.shapeRadius = 0.5f;
    s.randomSeed = 42;
    auto& a = Make(s, "a");
    auto& b = Make(s, "b");
    s.randomSeed = 43;
    auto& c = Make(s, "c");
    engine.RunFrames(2);
    // A copy, not a reference: a is cleared and played again below, and its first positions are
    // needed for the comparison.
    auto firstPlay = a.Particles();
    ASSERT_EQ(firstPlay.size(), 6u);
    for (size_t i = 0; i < firstPlay.size(); ++i) {
        EXPECT_EQ(firstPlay[i].position, b.Particles()[i].position);
        EXPECT_NE(firstPlay[i].position, c.Particles()[i].position);
    }
    // played again from stopped, it repeats itself
    a.Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    // Playing from stopped has to restart the random sequence from the seed; carrying on with it
    // would give other positions.
    a.Play();
    engine.RunFrames(2);
    for (size_t i = 0; i < firstPlay.size(); ++i)
        EXPECT_EQ(firstPlay[i].position, a.Particles()[i].position);
}

TEST_F(ParticlesTest, GameTimeFreezesTheEffectUnlessItRunsUnscaled) {
    auto s = OneShot(0.5f, 0.5f);
    auto& scaled = Make(s, "scaled");
    s.useUnscaledTime = true;
    auto& unscaled = Make(s, "unscaled");
    // The same settings object is reused for all three systems, so the flag is put back before the
    // fast one is made.
    s.useUnscaledTime = false;
    s.simulationSpeed = 2.f;
    auto& fast = Make(s, "fast");
    engine.RunFrames(2);
    EXPECT_TRUE(fast.isStopped()); // 0.5 s of its clock in 0.25 s
    EXPECT_FALSE(scaled.isStopped());
    // From here scaled time stands still. The scaled system keeps the age of 0.25 s it had after
    // two frames, while the unscaled one gets another 1.25 s and ends.
    engine::Time::SetTimeScale(0.f);
    engine.RunFrames(10);
    EXPECT_TRUE(scaled.isPlaying());
    EXPECT_FLOAT_EQ(scaled.Particles()[0].age, 0.25f);
    EXPECT_TRUE(unscaled.isStopped());
}

TEST_F(ParticlesTest, PauseFreezesAndPlayResumes) {
    auto& ps = Make(OneShot(1.f, 1.f));
    engine.RunFrames(2);
    ps.Pause();
    EXPECT_TRUE(ps.isPaused());
    EXPECT_FALSE(ps.isPlaying());
    EXPECT_FALSE(ps.isStopped());
    // 2.5 s would be more than enough to finish the effect if its clock were still running.
    engine.RunFrames(20);
    EXPECT_FLOAT_EQ(ps.time(), 0.25f);
    ps.Play();
    // Play continues from 0.25 s instead of starting over: the remaining 0.75 s take 6 frames,
    // where a fresh start would take 8.
    EXPECT_EQ(FramesUntilStopped(&ps), 6);
}

TEST_F(ParticlesTest, ClearRemovesParticlesAndAnEndedEffectThenStops) {
    auto& ps = Make(OneShot(0.25f, 5.f));
    // 0.375 s: emission is over, and the particles with their 5 s lifetime are all that keeps the
    // play going.
    engine.RunFrames(3);
    ASSERT_TRUE(ps.isPlaying());
    ps.Clear();
    EXPECT_EQ(ps.particleCount(), 0);
    // With no particle left and the duration past, the next update finds nothing to wait for and
    // stops the system.
    engine.Frame();
    EXPECT_TRUE(ps.isStopped());
}

TEST_F(ParticlesTest, PlayAndStopReachChildSystems) {
    auto s = OneShot(5.f, 5.f);
    s.playOnAwake = false;
    auto& parent = Make(s, "parent");
    auto& childObject = engine::GameObject::Create("child", &parent.transform());
    // Follows the steps of Make by hand, since Make cannot place the new object under a parent.
    childObject.SetActive(false);
    auto& child = childObject.AddComponent<ParticleSystem>();
    child.settings = s;
    childObject.SetActive(true);
    EXPECT_TRUE(child.isStopped());
    parent.Play();
    EXPECT_TRUE(child.isPlaying());
    // The first argument decides whether children are included. The later call with true must
    // reach the child although the parent itself has already stopped.
    parent.Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_TRUE(parent.isStopped());
    EXPECT_TRUE(child.isPlaying());
    parent.Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_TRUE(child.isStopped());
}

TEST_F(ParticlesTest, SwitchingTheObjectOffEndsTheEffectWithoutItsStopAction) {
    auto s = OneShot(5.f, 5.f);
    s.stopAction = ParticleSystemStopAction::Callback;
    auto& ps = Make(s);
    int stopped = 0;
    auto listening304 = ps.onStopped.Add([&] { ++stopped; });
    engine.Frame();
    // Deactivation stops and clears at once but is not a finished effect, so the Callback action
    // stays silent.
    ps.gameObject().SetActive(false);
    EXPECT_TRUE(ps.isStopped());
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_EQ(stopped, 0);
    ps.gameObject().SetActive(true); // play on awake again, from the start
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_FLOAT_EQ(ps.time(), 0.f);
}

TEST_F(ParticlesTest, ACopyStartsFreshWithoutTheOriginalsListeners) {
    auto s = OneShot(0.25f, 0.25f);
    s.stopAction = ParticleSystemStopAction::Callback;
    auto& tmpl = engine::Templates::Create("fx template");
    auto& original = tmpl.AddComponent<ParticleSystem>();
    original.settings = s;
    int stopped = 0;
    auto listening322 = original.onStopped.Add([&] { ++stopped; });
    auto* copy = engine::GameObject::Instantiate(tmpl).GetComponent<ParticleSystem>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->settings.duration, 0.25f);
    EXPECT_EQ(copy->settings.stopAction, ParticleSystemStopAction::Callback);
    EXPECT_TRUE(copy->isPlaying()); // play on awake
    EXPECT_EQ(FramesUntilStopped(copy), 2);
    // Zero means two things: the copy did not take over the listener, and the template itself
    // reported no stop in those frames.
    EXPECT_EQ(stopped, 0);
}

TEST_F(ParticlesTest, ImpossibleSettingsAreLoggedAndReplaced) {
    engine::ParticleSystemSettings s;
    s.duration = -1.f;
    s.startLifetime = std::nanf("");
    s.maxParticles = -3;
    s.loop = true;
    // Capturing begins before Make because the settings are checked when the system comes to life.
    // One error is expected for each of the three bad fields.
    LogCapture log;
    auto& ps = Make(s);
    EXPECT_EQ(log.Count(engine::LogKind::Error), 3);
    EXPECT_FLOAT_EQ(ps.settings.duration, 0.05f);
    EXPECT_FLOAT_EQ(ps.settings.startLifetime, 5.f);
    EXPECT_EQ(ps.settings.maxParticles, 0);
    // The replaced duration of 0.05 s is shorter than a frame, so 2.5 cycles pass in each step and
    // the loop has to work through several at once.
    engine.RunFrames(3); // a short looping cycle must not hang the frame
    EXPECT_TRUE(ps.isPlaying());
}

} // namespace

namespace {
// A burst off a surface: every particle starts at the offset emitter and moves upward or level.
TEST_F(ParticlesTest, AnUpwardBurstStartsAtItsOffsetAndNeverHeadsDown) {
    auto s = OneShot(0.25f, 2.f, 200);
    s.startSpeed = 1.f;
    s.upwardHemisphere = true;
    s.originOffset = {0.f, 0.3f, 0.f};
    auto& ps = Make(s);
    ps.transform().SetPosition({2.f, 0.f, 0.f});
    // The system already plays on awake, so this call must not fire the burst again: the count
    // below has to be 200, not 400.
    ps.Play();
    engine.Frame();
    ASSERT_EQ(ps.particleCount(), 200);
    for (const auto& p : ps.Particles()) {
        EXPECT_GE(p.velocity.y, 0.f);
        EXPECT_GE(p.position.y, 0.3f - 1e-4f);
        EXPECT_NEAR(p.position.x, 2.f, 0.13f + 1e-4f); // within one step of speed 1 from the emitter
    }
}
} // namespace
