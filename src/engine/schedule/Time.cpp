/*
 * Gives game code access to the clocks and settings in the current engine's TimeState and keeps no
 * state of its own. The real-time hold functions do nothing, or answer false, without a current
 * engine; the other calls go straight to Engine::Current().
 */
#include "engine/schedule/Time.h"

#include "engine/Engine.h"

namespace engine {
namespace {
TimeState& T() { return Engine::Current().time(); }
} // namespace

// Follows the fixed clock inside a fixed step, as deltaTime does, but timeAsDouble does not: with
// fixedTime 4.98 and time 5.01, a fixed step reads 4.98 here and 5.01 there.
float Time::time() { return static_cast<float>(T().inFixedStep ? T().fixedTime : T().time); }
double Time::timeAsDouble() { return T().time; }
float Time::deltaTime() { return T().inFixedStep ? T().fixedDeltaTime : T().deltaTime; }
float Time::unscaledDeltaTime() { return T().unscaledDeltaTime; }
float Time::unscaledTime() { return static_cast<float>(T().unscaledTime); }
double Time::realtimeSinceStartup() { return T().realtimeSinceStartup; }
float Time::timeScale() { return T().timeScale; }
// Negative scales become 0, so game time can stop but not run backwards.
void Time::SetTimeScale(float scale) { T().timeScale = scale < 0 ? 0 : scale; }
float Time::fixedDeltaTime() { return T().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float step) { T().fixedDeltaTime = step; }
float Time::maximumDeltaTime() { return T().maximumDeltaTime; }
void Time::SetMaximumDeltaTime(float value) { T().maximumDeltaTime = value; }
uint64_t Time::frameCount() { return T().frameCount; }
int Time::targetFrameRate() { return T().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { T().targetFrameRate = fps; }
int Time::sleepTimeout() { return T().sleepTimeout; }
void Time::SetSleepTimeout(int value) { T().sleepTimeout = value; }
void Time::HoldToRealTime() {
    if (Engine::HasCurrent()) ++T().realTimeHolds;
}
void Time::ReleaseRealTime() {
    // An unmatched release is ignored, so the count can't go negative and swallow a later hold.
    if (Engine::HasCurrent() && T().realTimeHolds > 0) --T().realTimeHolds;
}
bool Time::heldToRealTime() { return Engine::HasCurrent() && T().realTimeHolds > 0; }

} // namespace engine
