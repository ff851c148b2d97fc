// Each engine has its own SDK: two engines alive at once, each on its own thread, see only their
// own remote settings, queue and start-up state.
#include <latch>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "devices/headless/HeadlessDevice.h"
#include "engine/Engine.h"
#include "engine/base/Log.h"
#include "game/sdk/Orvo.h"
#include "game/sdk/RemoteConfigs.h"
#include "game/sdk/RequestQueueSystem.h"

namespace {
using namespace OrvoSDK;

TEST(SdkPerEngineTest, TwoEnginesOnTwoThreadsHaveTwoSdks) {
    engine::Log::SetConsole(false);
    std::latch bothMade(2), bothSet(2), bothRead(2);
    std::string seenA, seenB;
    size_t queuedA = 0, queuedB = 0;
    bool processA = true, processB = false;
    auto run = [&](const std::string& who, bool process, std::string& seen, size_t& queued, bool& processing) {
        devices::HeadlessDevice device(1.0 / 60.0);
        engine::Engine eng(device);
        bothMade.arrive_and_wait();
        RemoteConfigs::SetRemoteConfigData({{"who", who}});
        RequestQueueSystem::processQueues() = process;
        if (who == "A") RequestQueueSystem::requestQueue().emplace_back();
        bothSet.arrive_and_wait();
        seen = RemoteConfigs::Get<std::string>("who");
        queued = RequestQueueSystem::requestQueue().size();
        processing = RequestQueueSystem::processQueues();
        bothRead.arrive_and_wait(); // neither engine goes before both have read
    };
    std::thread a(run, std::string("A"), false, std::ref(seenA), std::ref(queuedA), std::ref(processA));
    std::thread b(run, std::string("B"), true, std::ref(seenB), std::ref(queuedB), std::ref(processB));
    a.join();
    b.join();
    EXPECT_EQ(seenA, "A");
    EXPECT_EQ(seenB, "B");
    EXPECT_EQ(queuedA, 1u);
    EXPECT_EQ(queuedB, 0u);
    EXPECT_FALSE(processA);
    EXPECT_TRUE(processB);
    engine::Log::SetConsole(true);
}

} // namespace
