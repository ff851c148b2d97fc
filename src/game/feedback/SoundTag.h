#pragma once
// Which sound effect to play.
#include <string>

namespace feedback {

enum class SoundTag : int {
    GrabAndRelease = 0, // a finger picks up a holder; a holder is dropped on a cell
    RingTransfer = 1,   // a ring arrives on a holder
    RingBlast = 2,      // a holder blasts its rings
    Success = 3,        // the level is won
};

/// The tag's name ("GrabAndRelease"...), or its number for a value outside the list.
std::string ToString(SoundTag tag);

} // namespace feedback
