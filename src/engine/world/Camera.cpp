/*
 * Keeps a list of enabled cameras and converts points between world, camera, viewport and screen
 * space. Enabling a camera appends it to the list, disabling removes it, and the static lookups
 * filter what remains. World and screen points convert by way of viewport space. Matrices and
 * point conversions share the same limits on field of view and size, so they agree even for
 * extreme settings. Results are computed from the current transform, fields and screen size on
 * each call.
 */
#include "engine/world/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/Engine.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {

/// The enabled cameras of the running engine, in the order they were enabled.
class CameraRegistry final : public EngineModule {
public:
    std::vector<Handle<Camera>> cameras;
};

// Null when no engine is running or the registry is not found; callers treat that as having no
// cameras.
CameraRegistry* FindRegistry() {
    return Engine::HasCurrent() ? Engine::Current().FindModule<CameraRegistry>() : nullptr;
}

constexpr float kDeg2Rad = 3.14159265358979323846f / 180.f;

// Settings that would make a singular matrix are brought just inside the usable range, so a bad
// authored value gives a strange picture rather than NaNs everywhere.
float TanHalfFov(float fov) { return std::tan(std::clamp(fov, 1e-3f, 179.f) * 0.5f * kDeg2Rad); }
// A negative size passes through and flips the view; only values near zero are replaced, with a
// positive one.
float SafeSize(float size) { return std::abs(size) < 1e-6f ? 1e-6f : size; }
// Works on copies, leaving the camera's fields alone. Near 5 with far 2 gives far 5.00001. An
// orthographic near plane may be zero or negative, as no division by depth follows.
void ClipRange(const Camera& cam, float& n, float& f) {
    n = cam.nearClipPlane;
    f = cam.farClipPlane;
    if (!cam.orthographic) n = std::max(n, 1e-5f);
    if (f - n < 1e-5f) f = n + 1e-5f;
}

} // namespace

void Camera::OnEnable() { Engine::Current().Module<CameraRegistry>().cameras.emplace_back(this); }

void Camera::OnDisable() {
    if (CameraRegistry* reg = FindRegistry()) {
        ObjectId id = Id();
        // The same pass sweeps out handles whose camera no longer exists.
        std::erase_if(reg->cameras, [id](const Handle<Camera>& h) { return h.Id() == id || !h; });
    }
}

Camera* Camera::main() {
    CameraRegistry* reg = FindRegistry();
    if (!reg) return nullptr;
    Camera* first = nullptr;
    for (auto& h : reg->cameras) {
        Camera* c = h.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        // A tagged camera ends the search, so among several the one enabled earliest wins.
        if (c->gameObject().CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    if (CameraRegistry* reg = FindRegistry())
        for (auto& h : reg->cameras)
            if (Camera* c = h.get(); c && c->isActiveAndEnabled()) out.push_back(c);
    return out;
}

int Camera::pixelWidth() const {
    // At least 1, so that aspect() and the screen conversions never divide by zero.
    return Engine::HasCurrent() ? std::max(1, Engine::Current().device().ScreenSize().x) : 1;
}

int Camera::pixelHeight() const {
    return Engine::HasCurrent() ? std::max(1, Engine::Current().device().ScreenSize().y) : 1;
}

float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

glm::mat4 Camera::cameraToWorldMatrix() const {
    const Transform& t = transform();
    return glm::translate(glm::mat4(1.f), t.position()) * glm::mat4_cast(glm::normalize(t.rotation()));
}

glm::mat4 Camera::worldToCameraMatrix() const {
    const Transform& t = transform();
    // Inverts cameraToWorldMatrix() by undoing the translation first, then the rotation. The
    // conjugate equals the inverse only for a unit quaternion, hence the normalize.
    return glm::mat4_cast(glm::conjugate(glm::normalize(t.rotation()))) * glm::translate(glm::mat4(1.f), -t.position());
}

glm::mat4 Camera::projectionMatrix() const {
    float n, f;
    ClipRange(*this, n, f);
    float a = aspect();
    glm::mat4 m(0.f); // m[column][row]
    if (orthographic) {
        float s = SafeSize(orthographicSize);
        m[0][0] = 1.f / (s * a);
        m[1][1] = 1.f / s;
        m[2][2] = 2.f / (f - n);
        m[3][2] = -(f + n) / (f - n);
        m[3][3] = 1.f;
    } else {
        // At 90 degrees k is 1, so a point as high above the axis as it is deep lands on the top
        // edge.
        float k = 1.f / TanHalfFov(fieldOfView);
        m[0][0] = k / a;
        m[1][1] = k;
        // Before the divide, depth n gives -n and depth f gives f; dividing by w, the depth,
        // yields -1 and 1.
        m[2][2] = (f + n) / (f - n);
        m[3][2] = -2.f * f * n / (f - n);
        m[2][3] = 1.f; // w = depth: the camera looks along +z
    }
    return m;
}

glm::mat4 Camera::GLProjectionViewMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    glm::vec3 c = glm::vec3(worldToCameraMatrix() * glm::vec4(world, 1.f));
    glm::vec2 half;
    if (orthographic) {
        float s = SafeSize(orthographicSize);
        half = {s * aspect(), s};
    } else {
        // a point in the camera's own plane has no image; keep the answer finite
        float z = std::abs(c.z) < 1e-7f ? std::copysign(1e-7f, c.z) : c.z;
        // Behind the camera h is negative, so x and y come out mirrored; callers must check the
        // returned z, which keeps the real depth.
        float h = z * TanHalfFov(fieldOfView);
        half = {h * aspect(), h};
    }
    return {0.5f + 0.5f * c.x / half.x, 0.5f + 0.5f * c.y / half.y, c.z};
}

// Reverses WorldToViewportPoint's last step. At 90 degrees and depth 10, viewport y 0.75 gives ny
// 0.5 and a height of 5. In perspective, depth 0 collapses every point onto the camera.
glm::vec3 Camera::ViewportToCamera(const glm::vec3& v) const {
    float nx = 2.f * v.x - 1.f;
    float ny = 2.f * v.y - 1.f;
    float h = orthographic ? SafeSize(orthographicSize) : v.z * TanHalfFov(fieldOfView);
    return {nx * h * aspect(), ny * h, v.z};
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& v) const {
    return glm::vec3(cameraToWorldMatrix() * glm::vec4(ViewportToCamera(v), 1.f));
}

glm::vec3 Camera::ScreenToViewportPoint(const glm::vec3& s) const {
    return {s.x / static_cast<float>(pixelWidth()), s.y / static_cast<float>(pixelHeight()), s.z};
}

glm::vec3 Camera::ViewportToScreenPoint(const glm::vec3& v) const {
    return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const glm::vec3& viewport) const {
    float n, f;
    ClipRange(*this, n, f);
    glm::vec3 onNear = ViewportToWorldPoint({viewport.x, viewport.y, n});
    if (orthographic) return Ray(onNear, transform().forward());
    // The direction needs a start point away from the camera, which is why ClipRange keeps the
    // perspective near plane above zero.
    return Ray(onNear, onNear - transform().position());
}

Ray Camera::ScreenPointToRay(const glm::vec3& screen) const {
    return ViewportPointToRay(ScreenToViewportPoint(screen));
}

} // namespace engine
