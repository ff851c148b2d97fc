#pragma once
// Cameras: what part of the world reaches the screen, and the conversions between world, viewport
// and screen points.
//
// Spaces:
//   world     left-handed: +X right, +Y up, +Z forward
//   camera    the camera's own axes, unscaled: +X right, +Y up, +Z the way it looks
//   viewport  (0,0) bottom-left to (1,1) top-right of the screen; z = depth in front of the camera
//   screen    pixels, origin bottom-left, +Y up; z = depth in front of the camera
// "Depth" is the distance along the camera's forward axis (not along the line of sight), so every
// point of a plane facing the camera has the same depth.
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/scene/Component.h"
#include "engine/world/Physics.h"

namespace engine {

class Camera final : public Component {
public:
    Camera() = default;
    Camera(const Camera& other) = default;

    /// Orthographic (parallel) instead of perspective projection.
    bool orthographic = false;
    /// Vertical opening angle in degrees (perspective).
    float fieldOfView = 60.f;
    /// Half the height of the view in world units (orthographic).
    float orthographicSize = 5.f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
    /// Cameras with a lower depth draw first.
    float depth = 0.f;
    /// Layers this camera draws.
    int cullingMask = -1;
    glm::vec4 backgroundColor{0.19f, 0.3f, 0.47f, 1.f};
    /// With an alpha above 0, the background runs from backgroundColor at the top of the view to
    /// this colour at its bottom (a vertical gradient).
    glm::vec4 backgroundColorBottom{0.f};

    /// The first enabled camera on an active object tagged "MainCamera", else the first enabled camera
    /// on an active object, else null. Keep a Handle to it, not the pointer, across frames.
    static Camera* main();
    /// Every enabled camera on an active object, in the order they were enabled.
    static std::vector<Camera*> allCameras();

    /// Screen size in pixels, from the device (at least 1 × 1).
    int pixelWidth() const;
    int pixelHeight() const;
    /// Width over height of the screen.
    float aspect() const;

    /// World → camera space (the inverse of the camera's position and rotation; its scale is ignored).
    glm::mat4 worldToCameraMatrix() const;
    glm::mat4 cameraToWorldMatrix() const;
    /// Camera space → clip space in OpenGL's convention: after the divide by w, x and y run −1..1
    /// across the view (+Y up) and z runs −1 at the near plane to +1 at the far plane. Camera space
    /// and OpenGL's normalised device space are both left-handed, so nothing is mirrored.
    glm::mat4 projectionMatrix() const;
    /// projectionMatrix() × worldToCameraMatrix(): world → clip, for the renderer. A world point drawn
    /// with it lands on the pixel WorldToScreenPoint gives (with the GL viewport covering the screen).
    glm::mat4 GLProjectionViewMatrix() const;

    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    /// The world point at the screen point's pixel and `screen.z` in front of the camera.
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    glm::vec3 ScreenToViewportPoint(const glm::vec3& screen) const;
    glm::vec3 ViewportToScreenPoint(const glm::vec3& viewport) const;

    /// The ray from the near plane through a screen point (z ignored), away from the camera.
    Ray ScreenPointToRay(const glm::vec3& screen) const;
    Ray ViewportPointToRay(const glm::vec3& viewport) const;

private:
    void OnEnable() override;
    void OnDisable() override;
    /// Camera-space point at a viewport x, y and depth.
    glm::vec3 ViewportToCamera(const glm::vec3& viewport) const;
};

} // namespace engine
