#pragma once
// Virtual cameras: stand-ins that say where the real camera should be and what it should look at.
// Each enabled virtual camera has a priority; the camera brain (CameraBrain.h) on the real camera
// puts it where the live one (the highest priority) says, blending from the previous one.
//
// A virtual camera's pose each frame:
//   body  where it stands: its own transform, or its follow target plus the follow offset
//         (in world axes, in the target's axes, or in the target's heading only)
//   aim   where it looks: its own rotation, or at the look-at target (or the centre of a group of
//         targets) plus the tracked-object offset
//   noise a CameraNoise on the same object shakes the result (Perlin noise), leaving the body and
//         aim untouched
#include <cstdint>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/scene/Component.h"

namespace engine {

class Transform;
class CameraNoise;

/// What a virtual camera hands to the brain: the real camera's pose and lens.
struct CameraState {
    glm::vec3 position{0.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
    float fieldOfView = 60.f;
    float orthographicSize = 5.f;
};

/// The state at weight t between a and b (t is not clamped, so a custom blend curve may overshoot);
/// rotations take the short way.
CameraState LerpCameraState(const CameraState& a, const CameraState& b, float t);

class VirtualCamera final : public Component {
public:
    /// How the body places the camera relative to its follow target.
    enum class BodyKind {
        None,         ///< the camera stands at its own transform
        WorldOffset,  ///< target position + followOffset in world axes
        TargetOffset, ///< target position + followOffset turned by the target's rotation
        HeadingOffset ///< target position + followOffset turned by the target's heading (about +Y) only
    };
    /// How the aim turns the camera.
    enum class AimKind {
        None,       ///< the camera keeps its own rotation
        LookAt,     ///< looks at lookAt's position + trackedObjectOffset
        LookAtGroup ///< looks at the centre of the live targets of lookAtGroup + trackedObjectOffset
    };

    VirtualCamera() = default;
    VirtualCamera(const VirtualCamera& other) = default;

    /// Higher wins; among equals the one enabled last.
    int priority = 10;

    BodyKind body = BodyKind::None;
    Handle<Transform> follow;
    glm::vec3 followOffset{0.f, 0.f, -10.f};

    AimKind aim = AimKind::None;
    Handle<Transform> lookAt;
    std::vector<Handle<Transform>> lookAtGroup;
    glm::vec3 trackedObjectOffset{0.f};
    /// The up direction the aim keeps.
    glm::vec3 worldUp{0.f, 1.f, 0.f};

    /// Whether this camera sets the lens; otherwise the real camera keeps its own.
    bool controlsLens = false;
    float fieldOfView = 60.f;
    float orthographicSize = 5.f;

    int Priority() const { return priority; }
    void SetPriority(int value) { priority = value; }

    /// The pose from body and aim (no noise). Moves this camera's own transform there when a body or
    /// aim is at work, so the object shows where the camera stands.
    CameraState ComputeRawState(const CameraState& lensDefaults);
    /// ComputeRawState plus the noise of a CameraNoise on this object, advanced by deltaTime.
    CameraState UpdateState(float deltaTime, const CameraState& lensDefaults);
    /// The last state UpdateState gave.
    const CameraState& State() const { return state_; }

    /// Every enabled virtual camera on an active object, in the order they were enabled.
    static std::vector<VirtualCamera*> AllCameras();
    /// The live one: highest priority, the one enabled last among equals; null when there is none.
    static VirtualCamera* Live();

    /// A counter that grows each time a virtual camera is enabled (tie-break for equal priorities).
    uint64_t activationOrder() const { return activationOrder_; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    CameraState state_;
    uint64_t activationOrder_ = 0;
};

/// Shakes a virtual camera: Perlin noise on position and rotation, scaled by the amplitude gain, its
/// speed scaled by the frequency gain. A gain of 0 leaves the camera exactly still.
class CameraNoise final : public Component {
public:
    /// The shape of the shake at gains 1.
    struct Profile {
        /// Largest position offset per camera axis, world units.
        glm::vec3 positionAmplitude{0.05f, 0.05f, 0.f};
        /// Largest turn per camera axis (pitch, yaw, roll), degrees.
        glm::vec3 rotationAmplitude{1.f, 1.f, 0.5f};
        /// Noise cycles per second.
        float frequency = 2.f;
    };

    CameraNoise() = default;
    CameraNoise(const CameraNoise& other) = default;

    float amplitudeGain = 1.f;
    float frequencyGain = 1.f;
    Profile profile;
    /// Where in the noise field this camera reads (each camera gets its own unless set).
    float seed = 0.f;

    float AmplitudeGain() const { return amplitudeGain; }
    void SetAmplitudeGain(float v) { amplitudeGain = v; }
    float FrequencyGain() const { return frequencyGain; }
    void SetFrequencyGain(float v) { frequencyGain = v; }

    /// Moves along the noise by deltaTime × frequencyGain.
    void Advance(float deltaTime);
    /// The noise time reached so far.
    float noiseTime() const { return time_; }
    /// The position offset in camera axes and the turn, at the current noise time.
    glm::vec3 PositionOffset() const;
    glm::quat RotationOffset() const;

protected:
    void Awake() override;

private:
    float Channel(int index) const;
    float time_ = 0.f;
};

/// Ken Perlin's improved gradient noise in two dimensions, about −1..1 (0 at whole-number points).
float PerlinNoise(float x, float y);

} // namespace engine
