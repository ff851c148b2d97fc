#include "engine/schedule/MainThread.h"

#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "devices/headless/HeadlessDevice.h"
#include "engine/Engine.h"
#include "engine/base/Log.h"

namespace {

// A worker started under one engine that posts its result only after that engine has gone and the
// next one runs (an HTTP transfer outliving a test or a restart).
TEST(MainThreadTest, WorkPostedForAnEngineThatHasGoneNeverRunsInALaterOne) {
    engine::Log::SetConsole(false);
    devices::HeadlessDevice device(1.0 / 60.0);
    int stale = 0;
    std::promise<void> firstGone;
    std::thread worker;
    uint64_t firstGeneration = 0;
    {
        engine::Engine first(device);
        firstGeneration = engine::MainThread::Generation();
        worker = std::thread([&stale, firstGeneration, gone = firstGone.get_future()]() mutable {
            gone.wait();
            engine::MainThread::Post(firstGeneration, [&stale] { ++stale; });
        });
    }
    engine::Engine second(device);
    EXPECT_NE(engine::MainThread::Generation(), firstGeneration);
    firstGone.set_value();
    worker.join();

    int current = 0;
    std::thread([generation = engine::MainThread::Generation(), &current] {
        engine::MainThread::Post(generation, [&current] { ++current; });
    }).join();
    engine::MainThread::Post([&current] { ++current; }); // plain posts go to the running engine
    second.RunFrames(2);
    EXPECT_EQ(stale, 0);
    EXPECT_EQ(current, 2);
    engine::Log::SetConsole(true);
}

} // namespace
