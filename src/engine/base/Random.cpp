#include "engine/base/Random.h"

#include <chrono>
#include <cmath>
#include <random>
#include <utility>

#include "engine/EngineLocal.h"

namespace engine {

void RandomStream::InitState(std::int32_t seed) {
    // Expand one word into four with the multiplier of the Mersenne Twister initialisation; no
    // seed can give the all-zero state, since each word is the previous one times an odd number plus 1.
    constexpr std::uint32_t kMultiplier = 1812433253u;
    state_.s0 = static_cast<std::uint32_t>(seed);
    state_.s1 = kMultiplier * state_.s0 + 1u;
    state_.s2 = kMultiplier * state_.s1 + 1u;
    state_.s3 = kMultiplier * state_.s2 + 1u;
}

void RandomStream::SetState(const RandomState& state) {
    if (state == RandomState{}) {
        InitState(0);
        return;
    }
    state_ = state;
}

std::uint32_t RandomStream::NextUInt() {
    std::uint32_t t = state_.s0 ^ (state_.s0 << 11);
    state_.s0 = state_.s1;
    state_.s1 = state_.s2;
    state_.s2 = state_.s3;
    state_.s3 = state_.s3 ^ (state_.s3 >> 19) ^ t ^ (t >> 8);
    return state_.s3;
}

int RandomStream::Range(int min, int maxExclusive) {
    if (min == maxExclusive) return min;
    // 64-bit span: the difference of two ints may not fit in an int.
    std::int64_t span = static_cast<std::int64_t>(maxExclusive) - min;
    std::uint64_t width = static_cast<std::uint64_t>(span < 0 ? -span : span);
    auto offset = static_cast<std::int64_t>(NextUInt() % width);
    return static_cast<int>(span > 0 ? min + offset : min - offset);
}

float RandomStream::Value() {
    // 23 random bits over 2^23 − 1 steps: exact in float and reaching both 0 and 1.
    constexpr std::uint32_t kMask = 0x7FFFFFu;
    return static_cast<float>(NextUInt() & kMask) / static_cast<float>(kMask);
}

float RandomStream::Range(float min, float max) {
    if (min > max) std::swap(min, max);
    float t = Value();
    // This form gives min at t = 0 and max at t = 1 exactly; the clamp guards the rounding between.
    float v = min * (1.0f - t) + max * t;
    if (v < min) return min;
    if (v > max) return max;
    return v;
}

glm::vec2 RandomStream::InsideUnitCircle() {
    // Rejection sampling: plain arithmetic, so the result is the same everywhere.
    for (;;) {
        glm::vec2 p(Value() * 2.0f - 1.0f, Value() * 2.0f - 1.0f);
        if (p.x * p.x + p.y * p.y <= 1.0f) return p;
    }
}

glm::vec3 RandomStream::InsideUnitSphere() {
    for (;;) {
        glm::vec3 p(Value() * 2.0f - 1.0f, Value() * 2.0f - 1.0f, Value() * 2.0f - 1.0f);
        if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f) return p;
    }
}

glm::vec3 RandomStream::OnUnitSphere() {
    // A uniform point of the ball, pushed out to the surface; points too near the centre are
    // redrawn so that the direction keeps its precision. sqrt is exactly rounded by IEEE 754.
    for (;;) {
        glm::vec3 p = InsideUnitSphere();
        float sq = p.x * p.x + p.y * p.y + p.z * p.z;
        if (sq >= 1e-4f) return p / std::sqrt(sq);
    }
}

RandomStream& Random::Stream() {
    // Each engine draws its own seed when it first asks for a number.
    struct Seeded {
        RandomStream stream{[] {
            std::random_device device;
            auto clock = static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
            return static_cast<std::int32_t>(device() ^ clock);
        }()};
    };
    static EngineLocal<Seeded> seeded;
    return seeded->stream;
}

} // namespace engine
