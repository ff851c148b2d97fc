#pragma once
// Shared fixture for engine tests: a headless device and an engine, plus a trace of hook calls.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devices/headless/HeadlessDevice.h"
#include "engine/Engine.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "support/LogLines.h"

namespace enginetest {

struct Trace {
    std::vector<std::string> lines;
    void Add(std::string s) { lines.push_back(std::move(s)); }
    std::string Joined() const {
        std::string out;
        for (auto& l : lines) {
            if (!out.empty()) out += ' ';
            out += l;
        }
        return out;
    }
};

/// A component that writes every hook it receives into a trace, tagged with its name.
class Recorder : public engine::Component {
public:
    Recorder(Trace* trace, std::string tag) : trace_(trace), tag_(std::move(tag)) {}
    Trace* trace_;
    std::string tag_;
    bool traceFixed = false;

protected:
    void Awake() override { trace_->Add(tag_ + ".awake"); }
    void OnEnable() override { trace_->Add(tag_ + ".enable"); }
    void Start() override { trace_->Add(tag_ + ".start"); }
    void Update() override { trace_->Add(tag_ + ".update"); }
    void LateUpdate() override { trace_->Add(tag_ + ".late"); }
    void FixedUpdate() override {
        if (traceFixed) trace_->Add(tag_ + ".fixed");
    }
    void OnDisable() override { trace_->Add(tag_ + ".disable"); }
    void OnDestroy() override { trace_->Add(tag_ + ".destroy"); }
    void OnApplicationFocus(bool f) override { trace_->Add(tag_ + (f ? ".focus" : ".blur")); }
    void OnApplicationPause(bool p) override { trace_->Add(tag_ + (p ? ".pause" : ".resume")); }
};

class EngineTest : public ::testing::Test {
protected:
    EngineTest() : device(1.0 / 60.0), engine(device) { engine::Log::SetConsole(false); }
    ~EngineTest() override { engine::Log::SetConsole(true); }
    Trace trace; // outlives the engine: components may write to it while the engine shuts down
    devices::HeadlessDevice device;
    engine::Engine engine;
};

using LogCapture = testsupport::LogLines;

} // namespace enginetest
