#include "game/framework/ParticlePooler.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/schedule/Time.h"
#include "game/framework/FrameworkTestSupport.h"
#include "game/framework/ManualParticlePooler.h"
#include "game/framework/Particle.h"

namespace {

using engine::GameObject;
using engine::ParticleSystem;
using frameworktest::LogCapture;

bool Near(const glm::vec3& a, const glm::vec3& b) { return glm::length(a - b) < 1e-4f; }

/// A template effect: one particle that lives `lifetime` seconds.
GameObject& Effect(const std::string& name, float lifetime, bool loop,
                   engine::ParticleSystemStopAction stopAction = engine::ParticleSystemStopAction::None) {
    auto& go = engine::Templates::Create(name);
    auto& ps = go.AddComponent<ParticleSystem>();
    ps.settings.duration = 0.05f;
    ps.settings.loop = loop;
    ps.settings.startLifetime = lifetime;
    ps.settings.rateOverTime = 0;
    ps.settings.bursts = {{0.f, 1}};
    ps.settings.stopAction = stopAction;
    return go;
}

// Frames of 0.125 s on both clocks: frame n ends at n / 8 seconds.
class ParticlePoolerTest : public frameworktest::EngineFixture {
protected:
    ParticlePoolerTest() : EngineFixture(0.125) {}
    GameObject& holder = GameObject::Create("Cell");
};

TEST_F(ParticlePoolerTest, AOneShotEffectIsSwitchedOffAtTheFirstCheckAfterItStopped) {
    // Checks fall 0.5 s after the spawn, then 2^0.5 ≈ 1.41 s later (frame 16), then 2^1.41 ≈ 2.67 s
    // later (frame 38): each at the first frame whose real clock has reached it.
    struct Case {
        const char* name;
        float lifetime;
        int offFrame;
    };
    const Case cases[] = {
        {"stops before the first check", 0.25f, 4},
        {"stops before the second", 1.f, 16},
        {"stops before the third", 3.f, 38},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& effect = Effect(c.name, c.lifetime, false);
        auto& pooler = GameObject::Create("Effects").AddComponent<ParticlePooler>(
            std::vector<ParticlePooler::Pool>{{"Holder Placed", &effect, 1, true}});
        ParticleSystem* ps = pooler.Spawn("Holder Placed", glm::vec3(1, 0, 0), &holder.transform());
        ASSERT_NE(ps, nullptr);
        EXPECT_TRUE(ps->isPlaying());
        EXPECT_EQ(ps->transform().parent(), &holder.transform());

        int stoppedFrame = 0, offFrame = 0;
        bool movedBackAtFirstCheck = false;
        for (int f = 1; f <= 60 && !offFrame; ++f) {
            eng.Frame();
            if (!stoppedFrame && ps->isStopped()) stoppedFrame = f;
            if (f == 4) movedBackAtFirstCheck = ps->transform().parent() == &pooler.transform();
            if (!ps->gameObject().activeSelf()) offFrame = f;
        }
        EXPECT_EQ(offFrame, c.offFrame);
        EXPECT_GT(stoppedFrame, 0);
        EXPECT_LT(stoppedFrame, offFrame);  // it rests stopped but visible until the check comes
        EXPECT_TRUE(movedBackAtFirstCheck); // each check puts it back under the pooler
        EXPECT_EQ(ps->transform().parent(), &pooler.transform());
        EXPECT_TRUE(Near(ps->transform().position(), glm::vec3(1, 0, 0)));
        engine::DestroyImmediate(&pooler.gameObject());
    }
}

TEST_F(ParticlePoolerTest, LoopingEffectsAndPoolsWithoutAutoDeactivateStayOn) {
    auto& oneShot = Effect("Blast", 0.25f, false);
    auto& looping = Effect("Sparkle", 0.25f, true);
    auto& pooler = GameObject::Create("Effects").AddComponent<ParticlePooler>(
        std::vector<ParticlePooler::Pool>{{"Blast Red", &oneShot, 1, false},
                                          {"Sparkle", &looping, 1, true},
                                          {"Blast Blue", &oneShot, 1, true}});
    ParticleSystem* manual = pooler.Spawn("Blast Red", glm::vec3(0.f));
    ParticleSystem* loop = pooler.Spawn("Sparkle", glm::vec3(0.f));
    ParticleSystem* blue = pooler.Spawn("Blast Blue", glm::vec3(0.f));
    eng.RunFrames(40);
    EXPECT_TRUE(manual->gameObject().activeSelf());
    EXPECT_TRUE(manual->isStopped());
    EXPECT_TRUE(loop->gameObject().activeSelf());
    EXPECT_TRUE(loop->isPlaying());
    EXPECT_FALSE(blue->gameObject().activeSelf()); // the third record's own switch is on
}

// Each pool follows its own record's switch: a record skipped for its repeated tag must not shift
// the records after it, and a pool made later by AddToPool has no record at all.
TEST_F(ParticlePoolerTest, ARepeatedRecordDoesNotShiftTheSwitchOffOfTheOthers) {
    auto& oneShot = Effect("Blast", 0.25f, false);
    LogCapture log;
    auto& pooler = GameObject::Create("Effects").AddComponent<ParticlePooler>(
        std::vector<ParticlePooler::Pool>{{"Blast Red", &oneShot, 1, false},
                                          {"Blast Red", &oneShot, 1, true}, // skipped
                                          {"Holder Placed", &oneShot, 1, false},
                                          {"Blast Blue", &oneShot, 1, true}});
    pooler.AddToPool("Spare", &oneShot, 1);
    EXPECT_EQ(log.Of(engine::LogKind::Warning).size(), 1u);
    ParticleSystem* red = pooler.Spawn("Blast Red", glm::vec3(0.f));
    ParticleSystem* placed = pooler.Spawn("Holder Placed", glm::vec3(0.f));
    ParticleSystem* blue = pooler.Spawn("Blast Blue", glm::vec3(0.f));
    ParticleSystem* spare = pooler.Spawn("Spare", glm::vec3(0.f));
    eng.RunFrames(40);
    EXPECT_TRUE(red->gameObject().activeSelf());
    EXPECT_TRUE(placed->gameObject().activeSelf());
    EXPECT_FALSE(blue->gameObject().activeSelf());
    EXPECT_TRUE(spare->gameObject().activeSelf());
    EXPECT_TRUE(spare->isStopped());
}

TEST_F(ParticlePoolerTest, AnUnknownTagIsReportedAsInformation) {
    auto& effect = Effect("Placed", 0.25f, false);
    auto& pooler = GameObject::Create("Effects").AddComponent<ParticlePooler>(
        std::vector<ParticlePooler::Pool>{{"Holder Placed", &effect, 2, true}});
    LogCapture log;
    EXPECT_EQ(pooler.Spawn("Blast Pink", glm::vec3(0.f)), nullptr);
    const std::vector<std::pair<engine::LogKind, std::string>> expected = {
        {engine::LogKind::Log, "\"Blast Pink\" tag doesn't exist!"}};
    EXPECT_EQ(log.lines, expected);

    // The pool rotates: two copies, the third spawn takes the first again, playing anew.
    ParticleSystem* a = pooler.Spawn("Holder Placed", glm::vec3(0.f));
    ParticleSystem* b = pooler.Spawn("Holder Placed", glm::vec3(0.f));
    EXPECT_NE(a, b);
    EXPECT_EQ(pooler.Spawn("Holder Placed", glm::vec3(0.f)), a);
    EXPECT_TRUE(a->isPlaying());
}

TEST_F(ParticlePoolerTest, RingAddIsHandedBackByItsParticleOnceItStops) {
    auto& effect = Effect("Ring Add", 0.25f, false, engine::ParticleSystemStopAction::Callback);
    effect.GetComponent<ParticleSystem>()->settings.playOnAwake = false;
    effect.AddComponent<Particle>();
    auto& pooler = GameObject::Create("Manual").AddComponent<ManualParticlePooler>(
        std::vector<ManualParticlePooler::Pool>{{"Ring Add", effect.GetComponent<ParticleSystem>(), 1}});

    ParticleSystem* ps = pooler.Spawn("Ring Add", glm::vec3(0, 1, 0), &holder.transform());
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(ps->isPlaying()); // started once placed
    EXPECT_EQ(pooler.CountInPool("Ring Add"), 0);
    eng.RunFrames(6);
    EXPECT_EQ(pooler.CountInPool("Ring Add"), 1);
    EXPECT_FALSE(ps->gameObject().activeSelf());
    EXPECT_EQ(ps->transform().parent(), &pooler.transform());

    // Given back early by hand, a playing effect is stopped and rests switched off.
    ParticleSystem* again = pooler.Spawn("Ring Add", glm::vec3(0.f));
    EXPECT_EQ(again, ps);
    pooler.EnqueueFromPool("Ring Add", again, true);
    EXPECT_FALSE(again->isPlaying());
    EXPECT_FALSE(again->gameObject().activeSelf());
    EXPECT_EQ(pooler.CountInPool("Ring Add"), 1);
    eng.RunFrames(6);
    EXPECT_EQ(pooler.CountInPool("Ring Add"), 1); // and only once
}

} // namespace
