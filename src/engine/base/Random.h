#pragma once
// Seedable pseudo-random numbers: the engine's shared source (`Random`) and independent streams
// (`RandomStream`). Both are xorshift128 generators; the same seed gives the same numbers on every
// platform, because every draw is built from integer steps and exact float arithmetic only
// (no standard-library distributions, whose results differ between implementations).
#include <cstdint>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {

/// The four state words of a generator; save and restore them to replay a run of draws.
struct RandomState {
    std::uint32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    friend bool operator==(const RandomState&, const RandomState&) = default;
};

/// An independent generator with its own state.
class RandomStream {
public:
    /// A stream seeded with 0.
    RandomStream() : RandomStream(0) {}
    explicit RandomStream(std::int32_t seed) { InitState(seed); }

    /// Restarts the stream from a seed.
    void InitState(std::int32_t seed);
    RandomState State() const { return state_; }
    /// Restores a saved state; an all-zero state (which would only ever give zeros) is reseeded with 0.
    void SetState(const RandomState& state);

    /// The next raw 32-bit word.
    std::uint32_t NextUInt();
    /// An integer from min (included) to maxExclusive (excluded); min when they are equal. With
    /// reversed bounds the first is still the included one: Range(5, 2) gives 3, 4 or 5.
    int Range(int min, int maxExclusive);
    /// A float from min to max, both included; reversed bounds are swapped.
    float Range(float min, float max);
    /// A float in [0, 1], both ends included.
    float Value();
    /// A point inside or on the unit circle, uniform over its area.
    glm::vec2 InsideUnitCircle();
    /// A point inside or on the unit sphere, uniform over its volume.
    glm::vec3 InsideUnitSphere();
    /// A direction of length 1, uniform over the sphere.
    glm::vec3 OnUnitSphere();

private:
    RandomState state_;
};

/// The engine's shared random source. Seeded from the machine at start-up; InitState makes runs
/// repeatable. Main thread only.
class Random {
public:
    static void InitState(std::int32_t seed) { Stream().InitState(seed); }
    static RandomState State() { return Stream().State(); }
    static void SetState(const RandomState& state) { Stream().SetState(state); }

    static int Range(int min, int maxExclusive) { return Stream().Range(min, maxExclusive); }
    static float Range(float min, float max) { return Stream().Range(min, max); }
    static float Value() { return Stream().Value(); }
    static glm::vec2 InsideUnitCircle() { return Stream().InsideUnitCircle(); }
    static glm::vec3 InsideUnitSphere() { return Stream().InsideUnitSphere(); }
    static glm::vec3 OnUnitSphere() { return Stream().OnUnitSphere(); }

    /// The shared stream itself, for code that takes a `RandomStream&`.
    static RandomStream& Stream();
};

} // namespace engine
