#pragma once
// The cached main camera and the conversion of a world position to a position on an interface canvas.
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/EngineLocal.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/world/Camera.h"

class UsefulFunctions {
public:
    /// The main camera, looked up once and kept; looked up again once the kept one is destroyed.
    /// Null when the scene has no camera.
    static engine::Camera* MainCamera();

    /// Where `t` appears on `canvas`, relative to the canvas centre in canvas units: the main camera's
    /// viewport point of `t` times the canvas size, minus half the canvas size. (0, 0) without a camera.
    static glm::vec2 WorldToCanvasPosition(const engine::Transform& t, const engine::Canvas& canvas);

    // Text and numbers.
    /// f x 100 rounded to the nearest whole number (halves to the even neighbour), with "%" when
    /// includeSign: 0.125 gives "12%", 0.375 without the sign "38".
    static std::string GetPercentString(float f, bool includeSign = true);
    /// Month names counted from 0 ("January" .. "December"); any other number gives "January".
    static std::string GetMonthName(int month);
    /// The first three letters of GetMonthName.
    static std::string GetMonthNameShort(int month);
    /// Linear remap of value from min1..max1 to min2..max2, not clamped; min2 when the source range
    /// is empty (min1 == max1).
    static float Map(float value, float min1, float max1, float min2, float max2);
    /// Red through yellow (0.5) to green (1).
    static glm::vec4 GetRedGreenColor(float value);
    /// a strictly between 0 and 1.
    static bool Is01(float a) { return a > 0.f && a < 1.f; }

    // Geometry (angles in degrees). The camera defaults to the main camera; without one the
    // results are zero / false.
    /// Where the camera's ray through the screen point meets the plane z = 0 (the ray's origin when
    /// the ray runs parallel to it).
    static glm::vec3 GetWorldPositionFromUI_Perspective(const glm::vec3& screenPosition,
                                                        const engine::Camera* camera = nullptr);
    /// The point a ray from the pointer hits, any distance; zero when nothing is hit.
    static glm::vec3 GetMouseWorldPosition3D(const engine::Camera* camera = nullptr);
    /// The unit direction from `from` to GetMouseWorldPosition3D (zero when they coincide).
    static glm::vec3 GetDirToMouseWorld(const glm::vec3& from, const engine::Camera* camera = nullptr);
    /// Viewport x and y strictly inside 0..1 and in front of the camera.
    static bool IsPositionInsideCamera(const glm::vec3& position, const engine::Camera* camera = nullptr);
    static glm::vec3 GetVectorFromAngle(float angle);
    /// `count` points on a circle in the XY plane, the first straight up (or along `direction`), each
    /// next turned by the whole-number part of 360 / count degrees (7 points: 51 degree steps).
    static std::vector<glm::vec3> GetPositionListAround(const glm::vec3& centre, float distance, int count);
    static std::vector<glm::vec3> GetPositionListAround(const glm::vec3& centre, float distance, int count,
                                                        const glm::vec3& direction);
    /// Rings at ringDistance, 2 x ringDistance ... with the given counts.
    static std::vector<glm::vec3> GetPositionListAround(const glm::vec3& centre, float ringDistance,
                                                        const std::vector<int>& counts);
    /// Rings at the given distances (as many rings as both lists have entries).
    static std::vector<glm::vec3> GetPositionListAround(const glm::vec3& centre, const std::vector<float>& distances,
                                                        const std::vector<int>& counts);
    /// start + i x step x unit(direction) for i = 0 .. count - 1.
    static std::vector<glm::vec3> GetPositionListAlongDirection(const glm::vec3& start, const glm::vec3& direction,
                                                                float step, int count);
    /// `count` points toward end: with includeStart from start to end inclusive (a single point is the
    /// start), without it starting one step of length / count after the start.
    static std::vector<glm::vec3> GetPositionListAlongAxis(const glm::vec3& start, const glm::vec3& end, int count,
                                                           bool includeStart = false);
    static glm::vec3 GetQuadraticCurvePoint(float t, const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2);
    /// The launch velocity that reaches target over an arc whose apex is maxHeight above start, under
    /// gravity (negative y). The apex is raised to the target's height when the target is higher,
    /// so that the arc exists.
    static glm::vec3 ObliqueLaunch(const glm::vec3& start, const glm::vec3& target, float maxHeight,
                                   float gravity = -9.81f);
    /// The flight time of that arc.
    static float ObliqueFlightTime(const glm::vec3& start, const glm::vec3& target, float maxHeight,
                                   float gravity = -9.81f);
    /// resolution + 1 points of that arc, from start to target.
    static std::vector<glm::vec3> DrawObliquePath(const glm::vec3& start, const glm::vec3& target, float maxHeight,
                                                  int resolution = 10, float gravity = -9.81f);
    /// v turned about Z by angle (or by the angle of direction); the XZ form turns about Y.
    static glm::vec3 ApplyRotationToVector(const glm::vec3& v, float angle);
    static glm::vec3 ApplyRotationToVector(const glm::vec3& v, const glm::vec3& direction);
    static glm::vec3 ApplyRotationToVectorXZ(const glm::vec3& v, float angle);
    /// atan2(y, x) in 0..360.
    static float GetAngleFromVectorFloat(const glm::vec3& dir);
    /// The same rounded to a whole number (halves to even).
    static int GetAngleFromVector(const glm::vec3& dir);
    /// atan2(z, x) in 0..360.
    static float GetAngleFromVectorFloatXZ(const glm::vec3& dir);
    /// atan2(y, x) rounded, in -180..180.
    static int GetAngleFromVector180(const glm::vec3& dir);

private:
    static inline engine::EngineLocal<engine::Handle<engine::Camera>> _mainCamera;
};
