#pragma once
// A headless engine for the framework's tests, and a log capture.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "devices/headless/HeadlessDevice.h"
#include "engine/Engine.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "support/LogLines.h"

namespace frameworktest {

using LogCapture = testsupport::LogLines;

/// An engine on the headless device with a fixed frame step (seconds).
class EngineFixture : public ::testing::Test {
protected:
    explicit EngineFixture(double step = 1.0 / 60.0) : device(step), eng(device) {
        engine::Log::SetConsole(false);
    }
    ~EngineFixture() override { engine::Log::SetConsole(true); }

    /// Runs frames until the game clock has advanced by `seconds` (within half a frame).
    void RunFor(double seconds) {
        int frames = static_cast<int>(seconds / device.step() + 0.5);
        eng.RunFrames(frames);
    }

    devices::HeadlessDevice device;
    engine::Engine eng;
};

} // namespace frameworktest
