#pragma once
// The kinds of level progression the game reports.
#include <stdexcept>
#include <string>

namespace OrvoSDK {

enum class LevelEvent { None = 0, Start = 1, Fail = 2, Complete = 3, Pause = 4 };

inline const char* ToString(LevelEvent e) {
    switch (e) {
    case LevelEvent::None: return "None";
    case LevelEvent::Start: return "Start";
    case LevelEvent::Fail: return "Fail";
    case LevelEvent::Complete: return "Complete";
    case LevelEvent::Pause: return "Pause";
    }
    return "?";
}

/// The invalid-argument error for a progression kind an operation does not take.
inline std::invalid_argument InvalidLevelEvent(LevelEvent e) {
    return std::invalid_argument("eventType: " + std::string(ToString(e)) + " is not a progression kind here");
}

} // namespace OrvoSDK
