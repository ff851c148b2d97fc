// An engine's state is its own: a fresh engine starts from the first values, and two engines on two
// threads never see each other's.
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "devices/headless/HeadlessDevice.h"
#include "engine/Engine.h"
#include "engine/EngineLocal.h"
#include "engine/base/Random.h"
#include "engine/io/DataDir.h"
#include "engine/io/KeyValueStore.h"
#include "engine/scene/Scene.h"
#include "engine/world/Physics.h"

namespace {

// The initial value is what a fresh engine starts from, not a value shared between engines.
engine::EngineLocal<int> gCount = 5;
engine::EngineLocal<std::vector<std::string>> gSeen;

TEST(EngineLocalTest, AFreshEngineStartsFromTheFirstValues) {
    {
        // The block ends the first engine before the second is made. The device is declared first
        // so that it outlives the engine that refers to it.
        devices::HeadlessDevice device(1.0 / 60.0);
        engine::Engine engine(device);
        EXPECT_EQ(gCount, 5);
        gCount = 7;
        ++gCount;
        gSeen->push_back("first");
        EXPECT_EQ(gCount, 8);
    }
    devices::HeadlessDevice device(1.0 / 60.0);
    engine::Engine engine(device);
    EXPECT_EQ(gCount, 5);
    EXPECT_TRUE(gSeen->empty());
}

TEST(EngineLocalTest, WhatIsSetBeforeAnEngineIsMadeIsThatEnginesAndGoesWithIt) {
    // No engine exists yet; the next one made on this thread takes the value over, and it is gone
    // once that engine ends.
    gCount = 9;
    {
        devices::HeadlessDevice device(1.0 / 60.0);
        engine::Engine engine(device);
        EXPECT_EQ(gCount, 9);
    }
    devices::HeadlessDevice device(1.0 / 60.0);
    engine::Engine engine(device);
    EXPECT_EQ(gCount, 5);
}

TEST(EngineLocalTest, LayerNamesAreTheEnginesOwn) {
    {
        devices::HeadlessDevice device(1.0 / 60.0);
        engine::Engine engine(device);
        ASSERT_TRUE(engine::LayerMask::SetLayerName(9, "Board"));
        EXPECT_EQ(engine::LayerMask::NameToLayer("Board"), 9);
    }
    devices::HeadlessDevice device(1.0 / 60.0);
    engine::Engine engine(device);
    // −1 means that no layer has the name, while "UI" is there without being set.
    EXPECT_EQ(engine::LayerMask::NameToLayer("Board"), -1);
    EXPECT_EQ(engine::LayerMask::NameToLayer("UI"), 5);
}

TEST(EngineLocalTest, TwoEnginesOnTwoThreadsKeepTheirOwnState) {
    // What one thread saw, checked after both have ended. hasOthersScene starts as true so that a
    // thread which never filled it in fails the test.
    struct Seen {
        std::vector<int> counts;
        std::vector<float> numbers;
        std::string dataDir;
        int stored = 0;
        bool hasOthersScene = true;
    };
    auto play = [](int id, Seen& seen) {
        devices::HeadlessDevice device(1.0 / 60.0);
        engine::Engine engine(device);
        engine::KeyValueStore store = engine::KeyValueStore::InMemory();
        engine::Prefs::Use(&store);
        engine::DataDir::SetOverride("/tmp/engine-local-" + std::to_string(id));
        engine::Random::InitState(id);
        engine::SceneManager::Register("Scene " + std::to_string(id), [](engine::Scene&) {});
        for (int i = 0; i < 2000; ++i) {
            // Engine 1 writes 10000 to 11999 and engine 2 writes 20000 to 21999, so a value from
            // the other engine is recognised at once.
            gCount = id * 10000 + i;
            engine::Prefs::SetInt("Key", id * 10000 + i);
            seen.numbers.push_back(engine::Random::Value());
            // Gives the other thread a chance to run between the write and the read, where shared
            // state would show.
            std::this_thread::yield();
            seen.counts.push_back(gCount);
        }
        seen.dataDir = engine::DataDir::Path().string();
        seen.stored = engine::Prefs::GetInt("Key");
        // 3 − id is the other engine's id: 2 for 1, and 1 for 2.
        seen.hasOthersScene = engine::SceneManager::Exists("Scene " + std::to_string(3 - id));
        // The store is destroyed before the engine, being declared later, so Prefs has to let go
        // of it first.
        engine::Prefs::Use(nullptr);
    };
    Seen one, two;
    // std::thread copies its arguments, so std::ref is needed for the results to reach one and
    // two.
    std::thread a(play, 1, std::ref(one));
    std::thread b(play, 2, std::ref(two));
    a.join();
    b.join();
    for (const Seen* seen : {&one, &two}) {
        const int id = seen == &one ? 1 : 2;
        for (size_t i = 0; i < seen->counts.size(); ++i)
            ASSERT_EQ(seen->counts[i], id * 10000 + static_cast<int>(i));
        EXPECT_EQ(seen->dataDir, "/tmp/engine-local-" + std::to_string(id));
        EXPECT_EQ(seen->stored, id * 10000 + 1999);
        EXPECT_FALSE(seen->hasOthersScene);
    }
    // each engine's random source follows its own seed alone
    engine::RandomStream expected(1);
    // The whole run of 2000 numbers must match a stream seeded with 1; a single draw taken by the
    // other engine would shift the rest.
    for (float n : one.numbers)
        ASSERT_EQ(n, expected.Value());
}

} // namespace
