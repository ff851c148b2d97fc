/*
 * Tests three small helpers: joining log values into one line, a Unix timestamp in milliseconds,
 * and a function that moves a number toward a target. The log and timestamp tests run without an
 * engine, while the smoothing test needs one because its step is the engine's frame time.
 */
#include "game/framework/Helper.h"

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/schedule/Time.h"
#include "game/framework/FrameworkTestSupport.h"
#include "game/framework/TimeUtilities.h"
#include "game/framework/TransformExtensions.h"

namespace {

using frameworktest::LogCapture;

// The gap in the values tells the number 4 apart from the position 1 when an enumerator is logged.
enum class Shade { Light = 0, Dark = 4 };

TEST(HelperTest, LogWritesItsValuesJoinedByBlanksAtItsLevel) {
    engine::Log::SetConsole(false);
    LogCapture log;
    // A call without values still writes a line, holding just "-".
    Helper::Log();
    Helper::Log("level", 3, 2.5f, true);
    Helper::LogWarning(0.1, Shade::Dark);
    Helper::LogError(glm::vec3(1, 2.5f, -3), std::string("done"));
    Helper::Log(1.0f / 3.0f, false);
    engine::Log::SetConsole(true);
    const std::vector<std::pair<engine::LogKind, std::string>> expected = {
        {engine::LogKind::Log, "-"},
        {engine::LogKind::Log, "level 3 2.5 True"},
        {engine::LogKind::Warning, "0.1 4"},
        {engine::LogKind::Error, "(1.00, 2.50, -3.00) done"},
        {engine::LogKind::Log, "0.3333333 False"},
    };
    EXPECT_EQ(log.lines, expected);
}

TEST(HelperTest, TimestampIsUnixMillisecondsWithAFraction) {
    using namespace std::chrono;
    double before = static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
    double stamp = CV::Velk::Utilities::TimeUtilities::Timestamp();
    double after = static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
    EXPECT_GE(stamp, before);
    // `after` is cut to whole milliseconds while the stamp keeps its fraction, so the stamp may
    // exceed it by less than one.
    EXPECT_LE(stamp, after + 1);
    EXPECT_GT(stamp, 1.6e12); // after 2020
}

class SmoothFTest : public frameworktest::EngineFixture {
protected:
    SmoothFTest() : EngineFixture(1.0 / 60.0) {}
};

TEST_F(SmoothFTest, StepsTowardTheTargetAtOneUnitPerSecondAndSettlesNearIt) {
    using CV::Velk::Utilities::TransformExtensions;
    // The frame time is only meaningful once a frame has run, and the expected steps below are
    // built from it.
    eng.Frame();
    const float dt = engine::Time::deltaTime();
    struct Case {
        float f, target, expected;
    };
    // At 60 frames per second the settling band is 2 / 60, about 0.033: a distance of 0.02 lies
    // inside it, three frame times lie outside.
    const Case cases[] = {
        {0.5f, 0.52f, 0.5f},                  // within twice the frame time: unchanged
        {0.5f, 0.5f, 0.5f},   {0.f, 1.f, dt}, // one frame's step up
        {1.f, 0.f, 1.f - dt},                 // and down
        {0.f, 3.f * dt, dt},                  // just outside the settling band
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.f) + " -> " + std::to_string(c.target));
        EXPECT_FLOAT_EQ(TransformExtensions::SmoothF(c.f, c.target), c.expected);
    }

    float f = 0;
    // A distance of 1 takes about 60 frames, so the other 60 show that the value rests near the
    // target without overshooting.
    for (int i = 0; i < 120; ++i) {
        eng.Frame();
        f = TransformExtensions::SmoothF(f, 1.f);
    }
    EXPECT_NEAR(f, 1.f, 2 * dt + 1e-5f);
}

} // namespace
