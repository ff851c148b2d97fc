#pragma once
// The engine's clocks. Game time is taken once at the start of a frame and scaled by the time
// scale; the real clock and the unscaled frame time ignore it. All of it comes from the device.
#include <cstdint>

namespace engine {

struct TimeState {
    double time = 0;                // game time
    double unscaledTime = 0;        // real seconds since start (frame start)
    double realtimeSinceStartup = 0;
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.f / 3.f;
    double fixedTime = 0;
    double fixedAccumulator = 0;
    uint64_t frameCount = 0;
    int targetFrameRate = -1;
    int sleepTimeout = -2;          // -1 never sleep, -2 system setting
    bool inFixedStep = false;
    int realTimeHolds = 0;          // Time::HoldToRealTime calls not yet released
};

class Time {
public:
    static float time();
    static double timeAsDouble();
    static float deltaTime();
    static float unscaledDeltaTime();
    static float unscaledTime();
    static double realtimeSinceStartup();
    static float timeScale();
    static void SetTimeScale(float scale);
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float step);
    static float maximumDeltaTime();
    static void SetMaximumDeltaTime(float value);
    static uint64_t frameCount();
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    static int sleepTimeout();
    static void SetSleepTimeout(int value);
    static constexpr int NeverSleep = -1;

    /// While held (counted: each hold is released once), a device with a fixed step (headless)
    /// lets every frame last at least its step in real time, so game time cannot run ahead of work
    /// that takes real time and that the game bounds in game time (a transfer it waits for).
    /// Devices that follow the real clock are unaffected.
    static void HoldToRealTime();
    static void ReleaseRealTime();
    static bool heldToRealTime();
};

} // namespace engine
