/*
 * Checks haptic requests and passes them on to the current engine's device; a negative preset, one
 * of kPresetCount or more, or a call with no engine running is logged and never reaches the
 * device.
 */
#include "engine/device/Haptics.h"

#include <string>

#include "engine/Engine.h"
#include "engine/base/Log.h"

namespace engine {

void Haptics::Initialize() {
    if (!Engine::HasCurrent()) {
        Log::Error("Haptics.Initialize: no engine is running");
        return;
    }
    Engine::Current().device().HapticInit();
}

void Haptics::Play(int preset) {
    if (preset < 0 || preset >= kPresetCount) {
        Log::Error("Haptics.Play: preset " + std::to_string(preset) + " is not one of the presets 0 to 8");
        return;
    }
    if (!Engine::HasCurrent()) {
        Log::Error("Haptics.Play: no engine is running");
        return;
    }
    Engine::Current().device().HapticPlay(preset);
}

} // namespace engine
