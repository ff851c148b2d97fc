#pragma once
// Tween shortcuts of the interface.
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"

namespace engine {
class Transform;
class VirtualCamera;
} // namespace engine

class TweenExtension {
public:
    /// Fades an interface graphic from its current alpha (read when the tween starts) to `alpha` over
    /// `duration` seconds; the colour itself stays. The tween is targeted at the graphic, so killing
    /// the graphic's tweens (or destroying it) stops it.
    static engine::Tween TweenAlpha(engine::Graphic& graphic, float alpha, float duration);

    /// The follow offset of a virtual camera's body (world, target or heading offset), from its
    /// value when the tween starts; targeted at the camera.
    static engine::Tween TweenCameraOffset(engine::VirtualCamera& camera, const glm::vec3& endValue, float duration);
    /// The tracked-object offset of a virtual camera's aim (look-at or group); targeted at the camera.
    static engine::Tween TweenCameraAimOffset(engine::VirtualCamera& camera, const glm::vec3& endValue, float duration);

    /// A squash-and-stretch jump to endValue: crouch (b, bumpH, b), stretch (c, stretchH, c) while
    /// leaning 15 degrees toward the target, one jump of jumpPower over `duration`, lean back, land
    /// squashed and settle to the starting scale and rotation; b = sqrt(1 / bumpH),
    /// c = sqrt(1 / stretchH). Lasts 1.2 s + duration. Targeted at the transform.
    static engine::Sequence FancyJump(engine::Transform& transform, const glm::vec3& endValue, float jumpPower,
                                      float duration, float bumpH, float stretchH);
};
