/*
 * Checks how a camera maps between world, viewport and screen points, builds picking rays and the
 * GL matrix, and is chosen as the main camera. Screen points are in pixels with the origin at the
 * bottom left, viewport points run from 0 to 1, and in both z holds the depth along the camera's
 * forward axis. Expected values are worked out by hand from the 540 × 960 screen, or one mapping
 * is checked against its inverse.
 */
#include "engine/world/Camera.h"

#include <cmath>
#include <string>

#include <glm/vec4.hpp>
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "engine/base/Math.h"
#include "support/VectorNear.h"

using namespace enginetest;
using engine::Camera;
using engine::GameObject;
using engine::Mathf;

namespace {

using testsupport::ExpectNear;

class CameraTest : public EngineTest {
protected:
    // The default headless screen is 540 × 960 (portrait, like the phone).
    Camera& MakeCamera(const glm::vec3& position, const glm::vec3& euler, bool orthographic = false,
                       const char* tag = "MainCamera") {
        // Each call adds another camera to the scene, so tests that build cameras in a loop
        // destroy each one before making the next.
        auto& go = GameObject::Create("Camera");
        go.SetTag(tag);
        go.transform().SetPosition(position);
        go.transform().SetEulerAngles(euler);
        auto& cam = go.AddComponent<Camera>();
        cam.orthographic = orthographic;
        return cam;
    }
};

TEST_F(CameraTest, PerspectiveMapsTheEdgesOfTheViewToTheScreenEdges) {
    auto& cam = MakeCamera({0, 0, 0}, {0, 0, 0});
    cam.fieldOfView = 90.f; // at depth 10 the view is 20 high and 20 × 540/960 wide
    // At 90° the half height equals the depth, 10; the half width is 10 × 540 / 960 = 5.625.
    float halfWidth = 10.f * 540.f / 960.f;
    ExpectNear(cam.WorldToScreenPoint({0, 0, 10}), {270, 480, 10}, 1e-3f, "centre");
    ExpectNear(cam.WorldToScreenPoint({0, 10, 10}), {270, 960, 10}, 1e-3f, "top");
    ExpectNear(cam.WorldToScreenPoint({halfWidth, 0, 10}), {540, 480, 10}, 1e-3f, "right");
    ExpectNear(cam.WorldToScreenPoint({-halfWidth, -10, 10}), {0, 0, 10}, 1e-3f, "bottom left");
    // twice as deep, the same offset is half as far from the centre
    ExpectNear(cam.WorldToViewportPoint({0, 10, 20}), {0.5f, 0.75f, 20}, 1e-5f, "deeper");
}

TEST_F(CameraTest, OrthographicIgnoresDepthForPlacement) {
    auto& cam = MakeCamera({0, 0, -10}, {0, 0, 0}, true);
    // The size is half the height of the view, so y = 5 lies on the top edge and the half width is
    // 5 × 540 / 960 = 2.8125.
    cam.orthographicSize = 5.f;
    float halfWidth = 5.f * 540.f / 960.f;
    for (float z : {0.f, 7.f, 40.f}) {
        // The camera stands at z = -10, so a point's depth is z + 10. Only that third value may
        // change with z; the place on the screen must not.
        ExpectNear(cam.WorldToViewportPoint({0, 5, z}), {0.5f, 1.f, z + 10}, 1e-5f, "top");
        ExpectNear(cam.WorldToViewportPoint({halfWidth, -5, z}), {1.f, 0.f, z + 10}, 1e-5f, "bottom right");
    }
}

TEST_F(CameraTest, ScreenWorldAndViewportRoundTripForEveryKindOfCamera) {
    struct Case {
        const char* name;
        glm::vec3 position;
        glm::vec3 euler;
        bool orthographic;
    };
    const Case cases[] = {
        {"straight perspective", {0, 0, -10}, {0, 0, 0}, false},
        {"straight orthographic", {0, 0, -10}, {0, 0, 0}, true},
        {"look-down slant perspective", {0, 12, -8}, {55, 0, 0}, false},
        {"look-down slant orthographic", {0, 12, -8}, {55, 0, 0}, true},
        {"turned and rolled", {3, 2, 1}, {20, 135, 10}, false},
    };
    // Each entry is pixel x, pixel y and depth. They take in the centre, two opposite corners and
    // uneven points, at depths from 0.5 to 30.
    const glm::vec3 screens[] = {{270, 480, 5}, {0, 0, 1}, {540, 960, 30}, {12.5f, 900, 0.5f}, {400, 100, 12}};
    for (const Case& c : cases) {
        auto& cam = MakeCamera(c.position, c.euler, c.orthographic);
        for (const glm::vec3& s : screens) {
            glm::vec3 world = cam.ScreenToWorldPoint(s);
            // The tolerance grows with depth because rounding errors do: 0.002 up to depth 1, and
            // 0.06 at depth 30.
            ExpectNear(cam.WorldToScreenPoint(world), s, 2e-3f * std::max(1.f, s.z), c.name);
            glm::vec3 viewport = cam.ScreenToViewportPoint(s);
            ExpectNear(cam.ViewportToScreenPoint(viewport), s, 1e-3f, c.name);
            ExpectNear(cam.ViewportToWorldPoint(viewport), world, 1e-3f * std::max(1.f, s.z), c.name);
            ExpectNear(cam.WorldToViewportPoint(world), viewport, 1e-5f * std::max(1.f, s.z), c.name);
            // the depth is measured along the camera's forward axis
            EXPECT_NEAR(glm::dot(world - c.position, cam.transform().forward()), s.z, 1e-3f) << c.name;
        }
        engine::DestroyImmediate(&cam.gameObject());
    }
}

TEST_F(CameraTest, LookDownCameraShowsForwardUpAndRightToTheRight) {
    // seen from above like the board: +Z of the world is up on the screen, +X to the right
    auto& cam = MakeCamera({0, 10, 0}, {90, 0, 0});
    glm::vec3 centre = cam.WorldToScreenPoint({0, 0, 0});
    glm::vec3 ahead = cam.WorldToScreenPoint({0, 0, 1});
    glm::vec3 right = cam.WorldToScreenPoint({1, 0, 0});
    EXPECT_NEAR(centre.x, 270, 1e-3f);
    EXPECT_NEAR(centre.y, 480, 1e-3f);
    EXPECT_NEAR(centre.z, 10, 1e-4f);
    // The margin of one pixel makes the direction count, not a rounding difference.
    EXPECT_GT(ahead.y, centre.y + 1);
    EXPECT_NEAR(ahead.x, centre.x, 1e-3f);
    EXPECT_GT(right.x, centre.x + 1);
    EXPECT_NEAR(right.y, centre.y, 1e-3f);
}

TEST_F(CameraTest, ScreenPointRayStartsOnTheNearPlaneAndPassesThroughThePoint) {
    for (bool ortho : {false, true}) {
        auto& cam = MakeCamera({1, 9, -7}, {50, 10, 0}, ortho);
        glm::vec3 target(2.f, 0.f, 3.f);
        // The pixel comes from WorldToScreenPoint, so the ray has to undo that mapping and lead
        // back to the target.
        engine::Ray ray = cam.ScreenPointToRay(cam.WorldToScreenPoint(target));
        EXPECT_NEAR(glm::length(ray.direction), 1.f, 1e-5f);
        EXPECT_NEAR(glm::dot(ray.origin - cam.transform().position(), cam.transform().forward()),
                    cam.nearClipPlane, 1e-4f);
        // This is the point on the ray nearest to the target. It coincides with the target only if
        // the ray passes through it, and the formula relies on the unit length checked above.
        glm::vec3 along = ray.origin + ray.direction * glm::dot(target - ray.origin, ray.direction);
        ExpectNear(along, target, 2e-3f, ortho ? "orthographic" : "perspective");
        if (ortho) ExpectNear(ray.direction, cam.transform().forward(), 1e-5f, "parallel rays");
        engine::DestroyImmediate(&cam.gameObject());
    }
}

TEST_F(CameraTest, GLMatrixPutsPointsOnThePixelsOfWorldToScreenPoint) {
    for (bool ortho : {false, true}) {
        auto& cam = MakeCamera({0, 12, -8}, {55, 20, 0}, ortho);
        // The clip planes must be set before the matrix is taken, as m is a copy that later
        // changes to the camera do not reach.
        cam.nearClipPlane = 0.5f;
        cam.farClipPlane = 100.f;
        glm::mat4 m = cam.GLProjectionViewMatrix();
        for (glm::vec3 p : {glm::vec3(0, 0, 0), glm::vec3(2, 1, 3), glm::vec3(-3, 0.5f, -1)}) {
            glm::vec4 clip = m * glm::vec4(p, 1.f);
            // Dividing by w gives device coordinates from -1 to 1. For the orthographic camera w
            // is 1, so the same step serves both.
            glm::vec3 ndc = glm::vec3(clip) / clip.w;
            glm::vec3 s = cam.WorldToScreenPoint(p);
            // Maps -1..1 onto the pixel width: 0 gives 270, the middle of 540.
            EXPECT_NEAR((ndc.x + 1.f) * 0.5f * 540.f, s.x, 1e-2f) << ortho;
            EXPECT_NEAR((ndc.y + 1.f) * 0.5f * 960.f, s.y, 1e-2f) << ortho;
            EXPECT_GT(ndc.z, -1.f);
            EXPECT_LT(ndc.z, 1.f);
        }
        // depth runs from -1 at the near plane to +1 at the far plane
        auto ndcZ = [&](float depth) {
            glm::vec4 clip = m * glm::vec4(cam.ViewportToWorldPoint({0.3f, 0.6f, depth}), 1.f);
            return clip.z / clip.w;
        };
        EXPECT_NEAR(ndcZ(0.5f), -1.f, 1e-4f);
        EXPECT_NEAR(ndcZ(100.f), 1.f, 1e-4f);
        // Nearer points must get the smaller value, or a depth test would put far things in front.
        EXPECT_LT(ndcZ(10.f), ndcZ(20.f));
        // no mirroring: the camera's right, up and forward keep their order in device space
        glm::mat3 linear(cam.projectionMatrix());
        // A negative determinant would mean that the 3 × 3 part flips one axis and with it the
        // handedness.
        EXPECT_GT(glm::determinant(linear), 0.f);
        engine::DestroyImmediate(&cam.gameObject());
    }
}

TEST_F(CameraTest, AspectFollowsTheScreen) {
    auto& cam = MakeCamera({0, 0, 0}, {0, 0, 0});
    EXPECT_FLOAT_EQ(cam.aspect(), 540.f / 960.f);
    // The camera already exists and no frame runs before the next check, so the aspect may not be
    // a value stored at creation.
    device.SetScreenSize({1920, 1080});
    EXPECT_FLOAT_EQ(cam.aspect(), 1920.f / 1080.f);
    ExpectNear(cam.ViewportToScreenPoint({1, 1, 3}), {1920, 1080, 3}, 1e-3f);
}

TEST_F(CameraTest, MainPrefersTheTaggedEnabledCameraOnAnActiveObject) {
    EXPECT_EQ(Camera::main(), nullptr);
    auto& first = MakeCamera({0, 0, 0}, {0, 0, 0}, false, "Untagged");
    EXPECT_EQ(Camera::main(), &first); // no tagged camera: the first one
    auto& tagged = MakeCamera({0, 0, 0}, {0, 0, 0}, false, "MainCamera");
    EXPECT_EQ(Camera::main(), &tagged);
    tagged.SetEnabled(false);
    EXPECT_EQ(Camera::main(), &first);
    // Enabled again before the object is switched off, so the next checks depend on the inactive
    // object alone.
    tagged.SetEnabled(true);
    tagged.gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), &first);
    // An inactive object's camera drops out of the list as well, not just out of the choice of
    // main.
    EXPECT_EQ(Camera::allCameras().size(), 1u);
    tagged.gameObject().SetActive(true);
    EXPECT_EQ(Camera::main(), &tagged);
    engine::Destroy(&tagged.gameObject());
    // Destroy is followed by a frame so that the removal has taken effect when main is read again.
    engine.Frame();
    EXPECT_EQ(Camera::main(), &first);
}

TEST_F(CameraTest, BadSettingsStayFinite) {
    auto& cam = MakeCamera({0, 0, 0}, {0, 0, 0});
    // A zero angle has a zero tangent, and equal clip planes leave no distance between them; both
    // would be divisors in a plain perspective matrix.
    cam.fieldOfView = 0.f;
    cam.nearClipPlane = 5.f;
    cam.farClipPlane = 5.f;
    glm::mat4 p = cam.projectionMatrix();
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_TRUE(std::isfinite(p[c][r])) << c << "," << r;
    // The point lies in the camera's own plane at depth 0, where the perspective division would be
    // by zero.
    glm::vec3 inPlane = cam.WorldToViewportPoint({1, 0, 0}); // no image: finite all the same
    EXPECT_TRUE(std::isfinite(inPlane.x) && std::isfinite(inPlane.y));
}

} // namespace
