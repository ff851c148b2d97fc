#include "engine/tween/TweenShapes.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/base/Math.h"
#include "engine/base/Random.h"

namespace engine {
namespace {

// More legs than this cannot be seen in any tween; the cap keeps an absurd vibrato × duration
// from allocating without bound.
constexpr int kMaxSegments = 100000;

// Leg durations as fractions: growing like 1, 2, …, N (normalised) or all equal.
std::vector<float> LegDurations(int count, bool growing) {
    std::vector<float> durations(static_cast<std::size_t>(count));
    double total = growing ? count * (count + 1) / 2.0 : count;
    for (int i = 0; i < count; ++i)
        durations[static_cast<std::size_t>(i)] = static_cast<float>((growing ? i + 1 : 1) / total);
    return durations;
}

// The leg direction for a heading angle in the XY plane, tilted about +Y unless planar.
glm::vec3 LegDirection(float headingDegrees, float tiltDegrees) {
    glm::vec3 inPlane(std::cos(headingDegrees * Mathf::Deg2Rad), std::sin(headingDegrees * Mathf::Deg2Rad), 0.0f);
    if (tiltDegrees == 0.0f) return inPlane;
    return Mathf::AngleAxis(tiltDegrees, glm::vec3(0, 1, 0)) * inPlane;
}

// Unit directions of the legs of a shake (the last leg, back to zero, excluded).
std::vector<glm::vec3> ShakeDirections(RandomStream& random, int legs, float randomness, bool planar) {
    randomness = std::clamp(randomness, 0.0f, 180.0f);
    std::vector<glm::vec3> directions;
    directions.reserve(static_cast<std::size_t>(legs));
    float heading = random.Range(0.0f, 360.0f);
    for (int i = 0; i < legs; ++i) {
        // Each leg turns back roughly the way it came, so the shake stays around the start.
        if (i > 0) heading = heading - 180.0f + random.Range(-randomness, randomness);
        float tilt = planar ? 0.0f : random.Range(-randomness, randomness);
        directions.push_back(LegDirection(heading, tilt));
    }
    return directions;
}

float Fade(int i, int count, bool fadeOut) {
    return fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(count) : 1.0f;
}

} // namespace

int ShapeSegmentCount(int vibrato, float duration) {
    float product = static_cast<float>(vibrato) * duration;
    if (!(product >= 2.0f)) return 2; // also NaN
    if (product >= static_cast<float>(kMaxSegments)) return kMaxSegments;
    return static_cast<int>(product);
}

std::vector<ShapeSegment> Punch(const glm::vec3& amount, float duration, int vibrato, float elasticity) {
    int count = ShapeSegmentCount(vibrato, duration);
    elasticity = std::clamp(elasticity, 0.0f, 1.0f);
    std::vector<float> durations = LegDurations(count, true);
    std::vector<ShapeSegment> segments(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto& segment = segments[static_cast<std::size_t>(i)];
        segment.duration = durations[static_cast<std::size_t>(i)];
        if (i == count - 1) break; // the last leg returns to the start
        float size = 1.0f - static_cast<float>(i) / static_cast<float>(count);
        // Odd legs swing back past the start, damped by the elasticity.
        segment.offset = (i % 2 == 1) ? -amount * (size * elasticity) : amount * size;
    }
    return segments;
}

std::vector<ShapeSegment> Shake(RandomStream& random, float strength, float duration, int vibrato,
                                float randomness, bool fadeOut, bool planar) {
    int count = ShapeSegmentCount(vibrato, duration);
    std::vector<float> durations = LegDurations(count, fadeOut);
    std::vector<glm::vec3> directions = ShakeDirections(random, count - 1, randomness, planar);
    std::vector<ShapeSegment> segments(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto& segment = segments[static_cast<std::size_t>(i)];
        segment.duration = durations[static_cast<std::size_t>(i)];
        if (i < count - 1)
            segment.offset = directions[static_cast<std::size_t>(i)] * (strength * Fade(i, count, fadeOut));
    }
    return segments;
}

std::vector<ShapeSegment> Shake(RandomStream& random, const glm::vec3& strength, float duration, int vibrato,
                                float randomness, bool fadeOut) {
    int count = ShapeSegmentCount(vibrato, duration);
    std::vector<float> durations = LegDurations(count, fadeOut);
    std::vector<glm::vec3> directions = ShakeDirections(random, count - 1, randomness, false);
    glm::vec3 active(strength.x != 0.0f ? 1.0f : 0.0f, strength.y != 0.0f ? 1.0f : 0.0f,
                     strength.z != 0.0f ? 1.0f : 0.0f);
    std::vector<ShapeSegment> segments(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto& segment = segments[static_cast<std::size_t>(i)];
        segment.duration = durations[static_cast<std::size_t>(i)];
        if (i == count - 1) break;
        // Keep the direction's share on the shaking axes and rescale it to unit length, so the
        // offset lies on the ellipsoid with the per-axis strengths as its half-axes.
        glm::vec3 onActive = directions[static_cast<std::size_t>(i)] * active;
        float length = glm::length(onActive);
        if (length < 1e-6f) continue; // no share on the shaking axes: this leg rests at the start
        segment.offset = onActive / length * strength * Fade(i, count, fadeOut);
    }
    return segments;
}

glm::vec3 EvaluateSegments(const std::vector<ShapeSegment>& segments, float t, Ease legEase) {
    if (segments.empty()) return glm::vec3(0.0f);
    t = std::clamp(t, 0.0f, 1.0f);
    float start = 0.0f;
    glm::vec3 from(0.0f);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const ShapeSegment& segment = segments[i];
        float end = start + segment.duration;
        bool last = i + 1 == segments.size();
        // The last leg also takes whatever the rounding of the fractions left short of 1.
        if (t < end || last) {
            float local = segment.duration > 0.0f ? std::clamp((t - start) / segment.duration, 0.0f, 1.0f) : 1.0f;
            if (last && t >= 1.0f) local = 1.0f;
            float e = Evaluate(legEase, local);
            // This form lands exactly on the leg's offset at e = 1.
            return from * (1.0f - e) + segment.offset * e;
        }
        from = segment.offset;
        start = end;
    }
    return segments.back().offset;
}

float JumpHop(float height, int jumps, float u) {
    jumps = std::max(1, jumps);
    u = std::clamp(u, 0.0f, 1.0f);
    float progress = u * static_cast<float>(jumps);
    float s = progress - std::floor(progress); // 0..1 within the current hop; 0 again at u = 1
    // Rise with OutQuad over the first half, then the same curve backwards.
    float half = s < 0.5f ? s * 2.0f : (1.0f - s) * 2.0f;
    return height * Evaluate(Ease::OutQuad, half);
}

glm::vec3 EvaluateJump(const glm::vec3& start, const glm::vec3& end, float height, int jumps, float u) {
    u = std::clamp(u, 0.0f, 1.0f);
    glm::vec3 position = start * (1.0f - u) + end * u;
    position.y += JumpHop(height, jumps, u);
    return position;
}

} // namespace engine
