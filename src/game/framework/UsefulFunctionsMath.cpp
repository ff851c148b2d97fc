// The text, number and geometry helpers of UsefulFunctions.
#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/device/Input.h"
#include "engine/world/Physics.h"
#include "game/framework/UsefulFunctions.h"

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.f;
constexpr float kRadToDeg = 180.f / 3.14159265358979323846f;

/// Nearest whole number, halves to the even neighbour.
double RoundHalfEven(double v) {
    // Floor goes down for negatives as well, so the tie rule holds on both sides of zero: -2.5 has
    // lower -3, which is odd, and gives -2.
    const double lower = std::floor(v);
    const double diff = v - lower;
    if (diff > 0.5) return lower + 1;
    if (diff < 0.5) return lower;
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1;
}

// The caller's camera wins over the main one. The result can still be null, so the functions using
// it check before they project.
const engine::Camera* OrMain(const engine::Camera* camera) {
    return camera ? camera : UsefulFunctions::MainCamera();
}

// Its callers pass atan2 results, which lie within half a turn of zero, so adding one full turn is
// enough: -90 becomes 270.
float Degrees360(float radians) {
    float a = radians * kRadToDeg;
    if (a < 0.f) a += 360.f;
    return a;
}

// The apex is never below the start or the target, which keeps both square roots in
// ObliqueFlightTime free of negative input. With maxHeight 2 and a target 5 higher, the apex is 5.
float ApexHeight(const glm::vec3& start, const glm::vec3& target, float maxHeight) {
    const float dy = target.y - start.y;
    return std::fmax(std::fmax(maxHeight, dy), 0.f);
}
} // namespace

std::string UsefulFunctions::GetPercentString(float f, bool includeSign) {
    // Widened to double before the multiplication so that float rounding does not create or hide a
    // tie: 0.125 becomes exactly 12.5.
    const long value = static_cast<long>(RoundHalfEven(static_cast<double>(f) * 100.0));
    std::string text = std::to_string(value);
    if (includeSign) text += '%';
    return text;
}

std::string UsefulFunctions::GetMonthName(int month) {
    static const char* const kNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    if (month < 0 || month > 11) return kNames[0];
    return kNames[month];
}

std::string UsefulFunctions::GetMonthNameShort(int month) { return GetMonthName(month).substr(0, 3); }

float UsefulFunctions::Map(float value, float min1, float max1, float min2, float max2) {
    // Guards the division below. Values outside the source range extrapolate: 15 mapped from 0..10
    // to 100..200 gives 250.
    if (max1 == min1) return min2;
    return (value - min1) * (max2 - min2) / (max1 - min1) + min2;
}

// Green rises to full over the lower half, then red falls over the upper half: 0.25 gives (1, 0.5,
// 0) and 0.75 gives (0.5, 1, 0). The value is expected in 0..1 and is not clamped.
glm::vec4 UsefulFunctions::GetRedGreenColor(float value) {
    float r = 0.f, g = 0.f;
    if (value <= 0.5f) {
        r = 1.f;
        g = value * 2.f;
    } else {
        r = 1.f - (value - 0.5f) * 2.f;
        g = 1.f;
    }
    return {r, g, 0.f, 1.f};
}

glm::vec3 UsefulFunctions::GetWorldPositionFromUI_Perspective(const glm::vec3& screenPosition,
                                                              const engine::Camera* camera) {
    camera = OrMain(camera);
    if (!camera) return glm::vec3(0.f);
    const engine::Ray ray = camera->ScreenPointToRay(screenPosition);
    // A ray almost parallel to the plane would make the division below blow up.
    if (std::fabs(ray.direction.z) < 1e-6f) return ray.origin;
    // Solves origin.z + t * direction.z = 0: origin z -10 and direction z 0.5 give t = 20. A
    // negative t is accepted, so the point may lie behind the ray's origin.
    const float t = -ray.origin.z / ray.direction.z;
    return ray.origin + ray.direction * t;
}

glm::vec3 UsefulFunctions::GetMouseWorldPosition3D(const engine::Camera* camera) {
    camera = OrMain(camera);
    if (!camera) return glm::vec3(0.f);
    const engine::Ray ray = camera->ScreenPointToRay(engine::Input::mousePosition());
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(ray, hit)) return hit.point;
    return glm::vec3(0.f);
}

glm::vec3 UsefulFunctions::GetDirToMouseWorld(const glm::vec3& from, const engine::Camera* camera) {
    // When the pointer hits nothing the point is zero, so the direction then leads from `from` to
    // the world origin.
    const glm::vec3 d = GetMouseWorldPosition3D(camera) - from;
    const float len = glm::length(d);
    return len < 1e-6f ? glm::vec3(0.f) : d / len;
}

bool UsefulFunctions::IsPositionInsideCamera(const glm::vec3& position, const engine::Camera* camera) {
    camera = OrMain(camera);
    if (!camera) return false;
    const glm::vec3 v = camera->WorldToViewportPoint(position);
    // The depth test is needed because a point behind the camera can still project to x and y
    // inside 0..1.
    return v.x > 0.f && v.x < 1.f && v.y > 0.f && v.y < 1.f && v.z > 0.f;
}

// Angle 0 is +X and angles grow counterclockwise, so 90 gives +Y, up to float rounding.
glm::vec3 UsefulFunctions::GetVectorFromAngle(float angle) {
    const float a = angle * kDegToRad;
    return {std::cos(a), std::sin(a), 0.f};
}

std::vector<glm::vec3> UsefulFunctions::GetPositionListAround(const glm::vec3& centre, float distance, int count) {
    return GetPositionListAround(centre, distance, count, glm::vec3(0.f, 1.f, 0.f));
}

// The direction is used at its own length, so it should be a unit vector for the points to lie
// exactly at `distance`.
std::vector<glm::vec3> UsefulFunctions::GetPositionListAround(const glm::vec3& centre, float distance, int count,
                                                              const glm::vec3& direction) {
    std::vector<glm::vec3> out;
    if (count <= 0) return out;
    // Integer division drops the remainder: 7 points are 51 degrees apart, the last at 306,
    // leaving 54 degrees back to the first. Above 360 points the step is 0 and all points
    // coincide.
    const int step = 360 / count;
    for (int i = 0; i < count; ++i)
        out.push_back(centre + ApplyRotationToVector(direction, static_cast<float>(step * i)) * distance);
    return out;
}

// Builds one radius per count and passes both lists on: ringDistance 2 with counts {4, 8} gives 4
// points at radius 2, then 8 at radius 4.
std::vector<glm::vec3> UsefulFunctions::GetPositionListAround(const glm::vec3& centre, float ringDistance,
                                                              const std::vector<int>& counts) {
    std::vector<float> distances;
    for (size_t i = 0; i < counts.size(); ++i)
        distances.push_back(ringDistance * static_cast<float>(i + 1));
    return GetPositionListAround(centre, distances, counts);
}

std::vector<glm::vec3> UsefulFunctions::GetPositionListAround(const glm::vec3& centre,
                                                              const std::vector<float>& distances,
                                                              const std::vector<int>& counts) {
    // One flat list, ring after ring in input order. A ring whose count is zero or negative adds
    // nothing.
    std::vector<glm::vec3> out;
    const size_t rings = std::min(distances.size(), counts.size());
    for (size_t i = 0; i < rings; ++i)
        for (const glm::vec3& p : GetPositionListAround(centre, distances[i], counts[i]))
            out.push_back(p);
    return out;
}

std::vector<glm::vec3> UsefulFunctions::GetPositionListAlongDirection(const glm::vec3& start, const glm::vec3& direction,
                                                                      float step, int count) {
    std::vector<glm::vec3> out;
    const float len = glm::length(direction);
    // A direction of nearly no length becomes zero, so the result is `count` copies of start
    // rather than invalid numbers.
    const glm::vec3 unit = len < 1e-6f ? glm::vec3(0.f) : direction / len;
    for (int i = 0; i < count; ++i)
        out.push_back(start + static_cast<float>(i) * step * unit);
    return out;
}

std::vector<glm::vec3> UsefulFunctions::GetPositionListAlongAxis(const glm::vec3& start, const glm::vec3& end,
                                                                 int count, bool includeStart) {
    std::vector<glm::vec3> out;
    if (count <= 0) return out;
    const glm::vec3 d = end - start;
    const float length = glm::length(d);
    const glm::vec3 unit = length < 1e-6f ? glm::vec3(0.f) : d / length;
    if (includeStart) {
        // A single point would make the divisor count - 1 zero.
        if (count == 1) return {start};
        // Over a length of 10, 5 points sit at 0, 2.5, 5, 7.5 and 10; without the start, the step
        // below is 2 and they sit at 2, 4, 6, 8 and 10.
        const float step = length / static_cast<float>(count - 1);
        for (int i = 0; i < count; ++i)
            out.push_back(start + unit * (step * static_cast<float>(i)));
    } else {
        const float step = length / static_cast<float>(count);
        for (int i = 0; i < count; ++i)
            out.push_back(start + unit * (step * static_cast<float>(i + 1)));
    }
    return out;
}

glm::vec3 UsefulFunctions::GetQuadraticCurvePoint(float t, const glm::vec3& p0, const glm::vec3& p1,
                                                  const glm::vec3& p2) {
    const float u = 1.f - t;
    return u * u * p0 + 2.f * u * t * p1 + t * t * p2;
}

float UsefulFunctions::ObliqueFlightTime(const glm::vec3& start, const glm::vec3& target, float maxHeight,
                                         float gravity) {
    // Without downward gravity there is no arc. ObliqueLaunch takes the zero as its sign to return
    // no velocity.
    if (gravity >= 0.f) return 0.f;
    const float h = ApexHeight(start, target, maxHeight);
    const float dy = target.y - start.y;
    // Rise time to the apex plus fall time from there to the target. With gravity -10, an apex of
    // 5 and a level target, that is 1 + 1 = 2 seconds.
    return std::sqrt(-2.f * h / gravity) + std::sqrt(2.f * (dy - h) / gravity);
}

glm::vec3 UsefulFunctions::ObliqueLaunch(const glm::vec3& start, const glm::vec3& target, float maxHeight,
                                         float gravity) {
    const float time = ObliqueFlightTime(start, target, maxHeight, gravity);
    // Also covers a level target with no apex height, where the divisions by time below would
    // fail.
    if (time <= 0.f) return glm::vec3(0.f);
    const float h = ApexHeight(start, target, maxHeight);
    // The speed that gravity uses up exactly at the apex: sqrt(2 * 10 * 5) = 10 in the same
    // example. With an apex of 0 and a lower target it is 0, a level throw.
    const float vy = std::sqrt(-2.f * gravity * h);
    return {(target.x - start.x) / time, vy, (target.z - start.z) / time};
}

std::vector<glm::vec3> UsefulFunctions::DrawObliquePath(const glm::vec3& start, const glm::vec3& target,
                                                        float maxHeight, int resolution, float gravity) {
    std::vector<glm::vec3> out;
    // Keeps the divisor below above zero, so the path has at least two points.
    if (resolution < 1) resolution = 1;
    const glm::vec3 v = ObliqueLaunch(start, target, maxHeight, gravity);
    const float time = ObliqueFlightTime(start, target, maxHeight, gravity);
    for (int i = 0; i <= resolution; ++i) {
        const float t = time * static_cast<float>(i) / static_cast<float>(resolution);
        // Constant velocity plus the gravity term: in the example the height is 10 - 5 = 5 at one
        // second and 20 - 20 = 0 at two. If there is no arc, velocity and time are zero and every
        // point is the start.
        out.push_back(start + v * t + glm::vec3(0.f, 0.5f * gravity * t * t, 0.f));
    }
    return out;
}

// Positive angles turn counterclockwise, taking +X to +Y at 90 degrees; z is left alone.
glm::vec3 UsefulFunctions::ApplyRotationToVector(const glm::vec3& v, float angle) {
    const float a = angle * kDegToRad;
    const float c = std::cos(a), s = std::sin(a);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

// The angle is measured from +X, so a direction along +X leaves v unchanged. Only the direction's
// x and y count, not its length.
glm::vec3 UsefulFunctions::ApplyRotationToVector(const glm::vec3& v, const glm::vec3& direction) {
    return ApplyRotationToVector(v, GetAngleFromVectorFloat(direction));
}

// A turn of 90 takes +X to -Z, the opposite sense to GetAngleFromVectorFloatXZ, which reads +Z as
// 90.
glm::vec3 UsefulFunctions::ApplyRotationToVectorXZ(const glm::vec3& v, float angle) {
    const float a = angle * kDegToRad;
    const float c = std::cos(a), s = std::sin(a);
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

float UsefulFunctions::GetAngleFromVectorFloat(const glm::vec3& dir) {
    return Degrees360(std::atan2(dir.y, dir.x));
}

int UsefulFunctions::GetAngleFromVector(const glm::vec3& dir) {
    // Rounding comes after the wrap to positive angles, so 359.7 gives 360, not 0.
    return static_cast<int>(RoundHalfEven(GetAngleFromVectorFloat(dir)));
}

float UsefulFunctions::GetAngleFromVectorFloatXZ(const glm::vec3& dir) {
    return Degrees360(std::atan2(dir.z, dir.x));
}

// Skips the wrap to positive angles: straight down gives -90 here and 270 from GetAngleFromVector.
int UsefulFunctions::GetAngleFromVector180(const glm::vec3& dir) {
    return static_cast<int>(RoundHalfEven(std::atan2(dir.y, dir.x) * kRadToDeg));
}
