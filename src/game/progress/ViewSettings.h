#pragma once
// The player's switches for how the board is shown, stored like the other settings switches:
// "ColorBlindMode" (each ring colour carries its own symbol and the palette suits colour-vision
// deficiency) and "ReduceMotion" (no camera shakes, squashes or pops). Both are off unless stored.
#include "engine/EngineLocal.h"
#include "engine/base/Event.h"

namespace shell {

struct ViewSettings {
    static constexpr const char* kColorBlindMode = "ColorBlindMode";
    static constexpr const char* kReduceMotion = "ReduceMotion";

    static bool ColorBlindMode();
    static void SetColorBlindMode(bool on);
    static bool ReduceMotion();
    static void SetReduceMotion(bool on);

    /// Raised after either switch was written (the rings on screen repaint themselves).
    static inline engine::EngineLocal<engine::Event<>> Changed;
};


} // namespace shell
