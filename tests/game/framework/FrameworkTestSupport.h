#pragma once
// A headless engine for the framework's tests, and a log capture.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "devices/headless/HeadlessDevice.h"
#include "engine/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/base/Log.h"

namespace frameworktest {

/// Collects every log line while alive.
class LogCapture {
public:
    LogCapture() {
        _id = engine::Log::Subscribe([this](const std::string& text, const std::string&,
                                            engine::LogKind kind) { lines.emplace_back(kind, text); });
    }
    ~LogCapture() { engine::Log::Unsubscribe(_id); }
    LogCapture(const LogCapture&) = delete;

    std::vector<std::string> Of(engine::LogKind kind) const {
        std::vector<std::string> out;
        for (auto& [k, text] : lines)
            if (k == kind) out.push_back(text);
        return out;
    }
    std::vector<std::pair<engine::LogKind, std::string>> lines;

private:
    int _id = 0;
};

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
