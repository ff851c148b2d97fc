#pragma once
// Draws without replacement from the caller's own list: each draw removes the drawn element.
#include <algorithm>
#include <vector>

#include "engine/base/Random.h"

template <class T> class MarbleBag {
public:
    /// Keeps a reference to the caller's list (not a copy); the list must outlive the bag.
    explicit MarbleBag(std::vector<T>& marbles) : marbles(marbles) {}

    /// A uniformly chosen element, taken out of the list (its first equal element); the type's default
    /// value once the list is empty.
    T PickRandom() {
        if (marbles.empty()) return T{};
        T picked = marbles[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(marbles.size())))];
        auto it = std::find(marbles.begin(), marbles.end(), picked);
        if (it != marbles.end()) marbles.erase(it);
        return picked;
    }

    std::vector<T>& marbles;
};
