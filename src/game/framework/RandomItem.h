/*
 * Chooses items uniformly or by weight, shuffles sequences in place and tests percentage chances.
 * In the first class the overloads for vectors, arrays and spans reduce their argument to a span
 * and end in Pick or ShuffleSpan, which each build one short-lived generator through SeededStream.
 * The second class skips that step and draws directly from the engine's shared source. Both
 * advance that source, so the order of calls matters when a run is replayed.
 */
#pragma once
// Random choice. RandomItem and Shuffle seed a fresh generator from a number 0..999 drawn from the
// engine's shared source, so each call follows one of at most 1000 outcome streams; replaying the
// shared source (engine::Random::InitState) replays them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Random.h"

namespace CV::Velk::Utilities {

class EnumerableExtensions {
public:
    // Limits what a single call can produce: a list of 7 has 5040 orders, of which one Shuffle can
    // reach at most 1000. Changing the number also changes replayed results.
    static constexpr int SeedCount = 1000;

    /// A fresh generator seeded with a number drawn from the engine's source.
    static engine::RandomStream SeededStream() {
        // Takes one value from the shared source however many the stream then supplies, so
        // shuffling a long list shifts later shared draws no more than shuffling a short one.
        return engine::RandomStream(engine::Random::Range(0, SeedCount));
    }

    template <class T> static T RandomItem(const std::vector<T>& list) {
        // Checked before any draw, so a failed call leaves the shared source untouched.
        if (list.empty()) throw std::out_of_range("Cannot select a random item from an empty list");
        return Pick(std::span<const T>(list));
    }
    template <class T> static T RandomItem(std::span<const T> array) {
        if (array.empty()) throw std::out_of_range("Cannot select a random item from an empty array");
        return Pick(array);
    }
    // Template deduction does not convert span<T> to span<const T>, so spans of mutable items need
    // this forwarder.
    template <class T> static T RandomItem(std::span<T> array) { return RandomItem(std::span<const T>(array)); }
    template <class T, size_t N> static T RandomItem(const std::array<T, N>& array) {
        // Forwarding to the span overload keeps the empty check for arrays with N equal to 0.
        return RandomItem(std::span<const T>(array));
    }
    template <class T, size_t N> static T RandomItem(const T (&array)[N]) {
        return RandomItem(std::span<const T>(array));
    }

    /// Fisher–Yates in place.
    template <class T> static void Shuffle(std::vector<T>& list) { ShuffleSpan(std::span<T>(list)); }
    // The span is passed by value but refers to the caller's elements, so the caller sees the new
    // order.
    template <class T> static void Shuffle(std::span<T> array) { ShuffleSpan(array); }
    template <class T, size_t N> static void Shuffle(std::array<T, N>& array) { ShuffleSpan(std::span<T>(array)); }
    template <class T, size_t N> static void Shuffle(T (&array)[N]) { ShuffleSpan(std::span<T>(array)); }

private:
    template <class T> static T Pick(std::span<const T> items) {
        // Needs a non-empty span; the public overloads check this first.
        engine::RandomStream rng = SeededStream();
        return items[static_cast<size_t>(rng.Range(0, static_cast<int>(items.size())))];
    }
    template <class T> static void ShuffleSpan(std::span<T> items) {
        engine::RandomStream rng = SeededStream();
        int n = static_cast<int>(items.size());
        // Items from index n onwards are settled. With [A, B, C], n = 3 and k = 0 swap A and C to
        // give [C, B, A]; then n = 2 and k = 1 leave B in place, and the loop ends at n = 1.
        while (n > 1) {
            // Drawn before n is lowered, so k may be the last open slot itself and an item can
            // stay where it is. Lowering n first would rule out those orders.
            int k = rng.Range(0, n);
            --n;
            using std::swap;
            // The unqualified call lets a type's own swap be found, with std::swap as the
            // fallback.
            swap(items[static_cast<size_t>(k)], items[static_cast<size_t>(n)]);
        }
    }
};

class RandomExtensions {
public:
    /// An item chosen with probability proportional to its weight (one non-negative weight per item).
    /// When every weight is 0 the first item is chosen.
    template <class T>
    static T GetWeightedRandomItem(const std::vector<T>& items, const std::vector<int>& weights) {
        if (items.empty()) throw std::out_of_range("items: cannot choose from an empty list");
        if (weights.size() != items.size())
            throw std::invalid_argument("weights: one weight per item is needed (" + std::to_string(weights.size()) +
                                        " weights for " + std::to_string(items.size()) + " items)");
        // Running totals split 0..total-1 into one stretch per item, as wide as its weight.
        // Weights {2, 0, 3} give sums {2, 2, 5}: r of 0 or 1 picks item 0, r of 2 to 4 picks item
        // 2, and item 1 is never picked.
        std::vector<long long> sums(weights.size());
        long long total = 0;
        for (size_t i = 0; i < weights.size(); ++i) {
            // A negative weight would make the sums fall, and the stretches would no longer match
            // the weights.
            if (weights[i] < 0)
                throw std::invalid_argument("weights: weight " + std::to_string(i) + " is negative");
            total += weights[i];
            sums[i] = total;
        }
        // The sum is built in long long so that it can be compared before the cast to int below.
        if (total > INT32_MAX) throw std::invalid_argument("weights: the weights add up to more than 2147483647");
        int r = engine::Random::Range(0, static_cast<int>(total));
        for (size_t i = 0; i < sums.size(); ++i)
            if (sums[i] > r) return items[i];
        // Reached when all weights are 0, since no sum then exceeds a draw of 0.
        return items[0];
    }

    /// True with a chance of `chance` in `chanceMax`.
    static bool TestChance(int chance, int chanceMax = 100) {
        // With the default maximum the draw is 0 to 99, so a chance of 30 passes for 0 to 29. A
        // chance of 0 or less never passes, and one of chanceMax or more always does.
        return engine::Random::Range(0, chanceMax) < chance;
    }

    static std::string GetRandomFromList(const std::vector<std::string>& list) {
        if (list.empty()) throw std::out_of_range("Cannot select a random item from an empty list");
        // One direct draw, not limited to the SeedCount streams of RandomItem.
        return list[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(list.size())))];
    }
    static std::string GetRandomFromArray(std::span<const std::string> array) {
        if (array.empty()) throw std::out_of_range("Cannot select a random item from an empty array");
        return array[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(array.size())))];
    }
};

} // namespace CV::Velk::Utilities
