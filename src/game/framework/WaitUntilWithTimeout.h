#pragma once
// A wait for timed sequences that ends when a condition holds or when more game time than the
// timeout has been counted, whichever comes first.
#include <functional>

class WaitUntilWithTimeout {
public:
    WaitUntilWithTimeout(std::function<bool()> predicate, float timeoutTime)
        : predicate(std::move(predicate)), timeoutTime(timeoutTime) {}

    /// Counts this frame's game-time step first, so a wait whose condition never holds ends in the
    /// first frame in which the counted time exceeds the timeout.
    bool KeepWaiting();

    std::function<bool()> predicate;
    float timeoutTime = 0;
    float elapsedTime = 0;
};
