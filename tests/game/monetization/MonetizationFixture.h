/*
 * Binds the engine's and the game's process-wide hooks to objects one test owns, and releases them
 * when the test ends. The constructor makes Prefs use the in-memory store and gives AdHooks the
 * journey, so code under test reaches both through globals. What it then does collects in calls
 * and events, in order, for the test to compare.
 */
#pragma once
// A headless engine with an in-memory store, a journey that records what the ad hooks ask of it,
// and a record of the ad events.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devices/headless/HeadlessDevice.h"
#include "engine/Engine.h"
#include "engine/base/Log.h"
#include "engine/io/KeyValueStore.h"
#include "engine/schedule/Time.h"
#include "game/monetization/AdHooks.h"
#include "game/sdk/SdkState.h"

namespace monetizationtest {

struct RecordingJourney final : CVVelk::Monetization::IUserJourney {
    std::vector<std::string> calls;
    void PauseTimer() override { calls.push_back("PauseTimer"); }
    void Pause() override { calls.push_back("Pause"); }
    void Continue() override { calls.push_back("Continue"); }
    void ResetTimer() override { calls.push_back("ResetTimer"); }
    void LogUserJourneyStartEvent(bool afterInterstitial) override {
        calls.push_back(afterInterstitial ? "Start(true)" : "Start(false)");
    }
};

class MonetizationFixture : public ::testing::Test {
protected:
    explicit MonetizationFixture(double step = 1.0 / 60.0)
        : device(step), eng(device), store(engine::KeyValueStore::InMemory()) {
        engine::Log::SetConsole(false);
        engine::Prefs::Use(&store);
        OrvoSDK::ResetSdkProcessState();
        CVVelk::Monetization::AdHooks::SetService(nullptr);
        CVVelk::Monetization::AdHooks::SetJourney(&journey);
        sub = CVVelk::Monetization::AdHooks::OnAdEvent->Add(
            [this](const std::string& kind, const std::string& event) { events.push_back(kind + ":" + event); });
    }
    // This body runs before the members are destroyed, so AdHooks and Prefs let go of journey and
    // store while both still exist.
    ~MonetizationFixture() override {
        CVVelk::Monetization::AdHooks::SetJourney(nullptr);
        CVVelk::Monetization::AdHooks::SetService(nullptr);
        engine::Time::SetTimeScale(1.f);
        OrvoSDK::ResetSdkProcessState();
        engine::Prefs::Use(nullptr);
        engine::Log::SetConsole(true);
    }

    // Adding 0.5 rounds to the nearest frame: 0.2 s at a step of 1/60 is 12 frames, even if the
    // division lands just under 12.
    void RunFor(double seconds) { eng.RunFrames(static_cast<int>(seconds / device.step() + 0.5)); }

    // The order matters: eng is built from device, and sub, declared last, goes before the events
    // its callback fills.
    devices::HeadlessDevice device;
    engine::Engine eng;
    engine::KeyValueStore store;
    RecordingJourney journey;
    std::vector<std::string> events;
    engine::Subscription sub;
};

} // namespace monetizationtest
