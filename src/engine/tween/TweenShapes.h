#pragma once
// The shapes of punch, shake and jump tweens as pure functions of their settings, so the tween
// engine only has to drive time through them. Offsets are relative to the tween's start value.
#include <vector>

#include <glm/vec3.hpp>

#include "engine/tween/Ease.h"

namespace engine {

class RandomStream;

/// One leg of a punch or shake: head for `offset` over `duration`, a fraction of the whole tween
/// (the fractions of all legs add up to 1). The last leg's offset is always zero.
struct ShapeSegment {
    glm::vec3 offset{0.0f};
    float duration = 0.0f;
};

/// Leg count of a punch or shake: max(2, ⌊vibrato × duration⌋).
int ShapeSegmentCount(int vibrato, float duration);

/// Punch by `amount` over `duration`: out to +amount, then alternately back past the start (scaled
/// by elasticity, clamped to 0..1) and forward again, each leg smaller by 1/N of the amount and
/// longer than the one before (leg i lasts 2(i+1) / (N(N+1)) of the whole), ending at zero.
std::vector<ShapeSegment> Punch(const glm::vec3& amount, float duration, int vibrato = 10, float elasticity = 1.0f);

/// Shake of one size: each leg heads in a direction turned by 180° ± randomness (clamped to
/// 0..180) from the last, of size `strength`, shrinking by 1/N per leg when fading out (fading legs
/// also grow longer like a punch's; otherwise they are equal). `planar` keeps the legs in the XY
/// plane; otherwise each direction is also tilted about +Y by up to ± randomness. Ends at zero.
std::vector<ShapeSegment> Shake(RandomStream& random, float strength, float duration, int vibrato = 10,
                                float randomness = 90.0f, bool fadeOut = true, bool planar = false);

/// Shake with a strength per axis: a tilted direction as above, stretched onto the ellipsoid of
/// the per-axis strengths over the axes that shake (so an axis of strength 0 stays still and a
/// single shaking axis swings its full strength each leg).
std::vector<ShapeSegment> Shake(RandomStream& random, const glm::vec3& strength, float duration, int vibrato = 10,
                                float randomness = 90.0f, bool fadeOut = true);

/// The offset at t (0..1 of the whole tween), each leg eased by legEase from the previous offset.
glm::vec3 EvaluateSegments(const std::vector<ShapeSegment>& segments, float t, Ease legEase);
/// Punch legs ease OutQuad.
inline glm::vec3 EvaluatePunch(const std::vector<ShapeSegment>& segments, float t) {
    return EvaluateSegments(segments, t, Ease::OutQuad);
}
/// Shake legs are linear.
inline glm::vec3 EvaluateShake(const std::vector<ShapeSegment>& segments, float t) {
    return EvaluateSegments(segments, t, Ease::Linear);
}

/// The hop term of a jump at u (0..1): `jumps` hops (at least 1) of `height`, each an OutQuad
/// rise over its first half and the mirror of it over its second half.
float JumpHop(float height, int jumps, float u);
/// The position of a jump at u (0..1): all axes move linearly from start to end, and the vertical
/// axis adds JumpHop. Exactly start at 0 and end at 1; the jump's own ease is the caller's.
glm::vec3 EvaluateJump(const glm::vec3& start, const glm::vec3& end, float height, int jumps, float u);

} // namespace engine
