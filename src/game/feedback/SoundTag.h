#pragma once
// Which sound effect to play.
#include <string>

namespace feedback {

enum class SoundTag : int {
    GrabAndRelease = 0, // a finger picks up a holder; a holder is dropped on a cell
    RingTransfer = 1,   // a ring arrives on a holder
    RingBlast = 2,      // a holder blasts its rings
    Success = 3,        // the level is won
    // The game's own additions, after the four above so that their numbers stay
    Drop = 4,     // a holder lands on a cell (the pick-up keeps GrabAndRelease)
    Coin = 5,     // a coin reaches the counter
    UiTap = 6,    // a button is pressed
    Switch = 7,   // a switch is flipped
    Hammer = 8,   // the hammer strikes a holder
    Refresh = 9,  // the tray is dealt anew
    MoveSwap = 10, // move-swap moves or swaps holders
    Fail = 11,    // the level is lost
    Music = 12,   // the music loop (music, not an effect)
};

/// The tag's name ("GrabAndRelease"...), or its number for a value outside the list.
std::string ToString(SoundTag tag);

} // namespace feedback
