// Game time held to real time: while held, the headless device's frames last at least their step.
#include <chrono>

#include <gtest/gtest.h>

#include "devices/headless/HeadlessDevice.h"
#include "engine/Engine.h"
#include "engine/schedule/Time.h"

namespace {

TEST(RealTimeHoldTest, WhileHeldEachHeadlessFrameLastsAtLeastItsStep) {
    devices::HeadlessDevice device(0.02);
    engine::Engine eng(device);
    eng.Frame();
    EXPECT_FALSE(engine::Time::heldToRealTime());
    engine::Time::HoldToRealTime();
    engine::Time::HoldToRealTime();
    engine::Time::ReleaseRealTime(); // holds are counted: one is still held
    EXPECT_TRUE(engine::Time::heldToRealTime());
    const auto start = std::chrono::steady_clock::now();
    eng.RunFrames(10);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(190));
    EXPECT_NEAR(engine::Time::timeAsDouble(), 11 * 0.02, 1e-9) << "game time still moves by the step";
    engine::Time::ReleaseRealTime();
    engine::Time::ReleaseRealTime(); // one release too many changes nothing
    EXPECT_FALSE(engine::Time::heldToRealTime());
}

} // namespace
