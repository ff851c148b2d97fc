#pragma once
// The holders' template curve. One scene object carries it; every holder lays its rings out along
// it, using its points as offsets from the holder's position (the curve is authored at the origin).
#include "engine/EngineLocal.h"
#include "engine/base/Bezier.h"
#include "engine/base/Object.h"
#include "engine/scene/Component.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace Main::Scripts::RingHolders {

class BezierManager : public engine::Component {
public:
    BezierManager() : curve(DefaultCurve()) {}
    explicit BezierManager(engine::BezierSpline spline) : curve(std::move(spline)) {}
    BezierManager(const BezierManager& other) = default;

    /// The curve this object carries.
    engine::BezierSpline curve;

    /// The manager in use: the one whose object was created last and still lives.
    static engine::EngineLocal<engine::Handle<BezierManager>> bezierCurve;

    /// The point of the template curve at parameter t (clamped to 0..1).
    static glm::vec3 GetLocalBezierPosition(float t);
    /// The rotation that looks along (point at t + 1 / resolution) − p with the world's up as up;
    /// p is a point given by the caller, slightly behind t.
    static glm::quat GetLocalBezierRotation(float t, const glm::vec3& p);

    /// The curve the game ships: a low arch over one cell, across local X.
    static engine::BezierSpline DefaultCurve();
    /// The curve in use: bezierCurve's, or the default (logged once) when the scene carries none.
    static const engine::BezierSpline& Curve();

protected:
    void Awake() override;
    void OnDestroy() override;
};

} // namespace Main::Scripts::RingHolders
