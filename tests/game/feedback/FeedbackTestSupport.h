#pragma once
// A headless engine with stored settings in memory and the haptic statics reset, for the feedback
// and stored-key tests.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devices/headless/HeadlessDevice.h"
#include "engine/Engine.h"
#include "engine/base/Log.h"
#include "engine/io/KeyValueStore.h"
#include "engine/scene/GameObject.h"
#include "game/feedback/HapticManager.h"
#include "game/sdk/SdkState.h"
#include "support/LogLines.h"

namespace feedbacktest {

class FeedbackTest : public ::testing::Test {
protected:
    FeedbackTest() : device(1.0 / 32.0), engine(device), store(engine::KeyValueStore::InMemory()) {
        engine::Log::SetConsole(false);
        engine::Prefs::Use(&store);
        OrvoSDK::ResetSdkProcessState();
    }
    ~FeedbackTest() override {
        OrvoSDK::ResetSdkProcessState();
        engine::Prefs::Use(nullptr);
        engine::Log::SetConsole(true);
    }

    /// A HapticManager on its own object (it moves to the persistent scene when created).
    feedback::HapticManager& MakeHapticManager() {
        return engine::GameObject::Create("HapticManager").AddComponent<feedback::HapticManager>();
    }

    devices::HeadlessDevice device;
    engine::Engine engine;
    engine::KeyValueStore store;
};

using testsupport::LogLines;

} // namespace feedbacktest
