#pragma once
// The camera brain: on the object of a real Camera, it puts the camera where the live virtual
// camera says (VirtualCamera.h), once per frame in its late update, after the game has moved the
// cameras' targets. When the live virtual camera changes it blends from where the camera was to
// the new one over the default blend's time, shaped by its style.
//
// Frame by frame: in the frame the live camera changes, the blend starts at weight 0 (the camera
// stays where it was); each later frame adds the frame time (game time, or real time with
// ignoreTimeScale) and the camera stands at style(elapsed / time) between the two; the frame that
// reaches the blend's time puts the camera on the new one and the blend is over. A change in the
// middle of a blend blends again, from the pose the camera has at that moment.
#include <glm/vec3.hpp>

#include "engine/base/Event.h"
#include "engine/scene/Component.h"
#include "engine/tween/Ease.h"
#include "engine/world/VirtualCamera.h"

namespace engine {

class Camera;

/// The shape of a blend.
enum class CameraBlendStyle {
    Cut,       ///< no blend: the new camera at once
    EaseInOut, ///< slow start and slow end (smooth S)
    EaseIn,    ///< slow start, arrives at full speed
    EaseOut,   ///< leaves at full speed, slow end
    HardIn,    ///< a very slow start, then fast (cubic)
    HardOut,   ///< fast, then a very slow end (cubic)
    Linear,    ///< constant speed
    Custom,    ///< the custom curve, read at u × the time of its last key
};

struct CameraBlendDefinition {
    CameraBlendStyle style = CameraBlendStyle::EaseInOut;
    /// Seconds; 0 (or less) is a cut.
    float time = 2.f;
    AnimationCurve customCurve = AnimationCurve::EaseInOut(0.f, 0.f, 1.f, 1.f);

    /// The weight of the new camera at progress u (clamped to 0..1): 0 at 0 and 1 at 1 for every style
    /// but a custom curve, which may over- or undershoot; a cut is 1 everywhere.
    float Weight(float u) const;
    bool IsCut() const { return style == CameraBlendStyle::Cut || !(time > 0.f); }
};

class CameraBrain final : public Component {
public:
    CameraBrain() = default;
    CameraBrain(const CameraBrain& other);

    /// The blend used when the live camera changes.
    CameraBlendDefinition defaultBlend;
    /// Blends and noise in real time (unscaled frame time) instead of game time.
    bool ignoreTimeScale = false;

    /// Raised in the frame the live virtual camera changes: (new, previous); either may be empty.
    Event<Handle<VirtualCamera>, Handle<VirtualCamera>> cameraActivated;

    /// A blend is under way.
    bool IsBlending() const { return blending_; }
    /// The live virtual camera as of the last frame (empty before the first or when there is none).
    Handle<VirtualCamera> ActiveVirtualCamera() const { return live_; }
    /// The running blend: seconds played, its length, and the new camera's weight now.
    float BlendElapsed() const { return blending_ ? elapsed_ : 0.f; }
    float BlendDuration() const { return blending_ ? blend_.time : 0.f; }
    float BlendWeight() const;
    /// What the brain gave the camera in the last frame.
    const CameraState& OutputState() const { return output_; }

protected:
    void LateUpdate() override;

private:
    void StartBlend(const Camera& camera, const Handle<VirtualCamera>& previous);
    void Apply(Camera& camera, const CameraState& state, bool lens);

    Handle<VirtualCamera> live_;
    Handle<VirtualCamera> from_; // the previous camera, followed live while it lasts
    CameraState fromSnapshot_;   // where a blend starts when no live previous camera is followed
    bool fromLive_ = false;
    bool blending_ = false;
    float elapsed_ = 0.f;
    CameraBlendDefinition blend_;
    CameraState output_;
    CameraState lensDefaults_; // the real camera's own lens, for virtual cameras that leave it alone
    bool haveLensDefaults_ = false;
    bool haveOutput_ = false;
    bool warnedNoCamera_ = false;
};

} // namespace engine
