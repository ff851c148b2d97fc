#include "game/board/BezierManager.h"

#include "engine/base/Log.h"
#include "engine/base/Math.h"

namespace Main::Scripts::RingHolders {

engine::EngineLocal<engine::Handle<BezierManager>> BezierManager::bezierCurve;

void BezierManager::Awake() { bezierCurve = engine::Handle<BezierManager>(this); }

void BezierManager::OnDestroy() {
    if (bezierCurve->get() == this) bezierCurve->Reset();
}

engine::BezierSpline BezierManager::DefaultCurve() {
    // A low, gentle arch inside one cell: rings thread onto it along local X and lean only a little
    // near its ends, so at any count a ring stays inside the cell (|x| + its lean < 0.43 of the
    // cell's half-width 0.47) and the rings of two neighbouring holders never touch. The control
    // points a third of the way along keep the rings evenly spread.
    engine::BezierSegment arch;
    arch.p0 = {-0.35f, 0.28f, 0.f};
    arch.c0 = {-0.12f, 0.42f, 0.f};
    arch.c1 = {0.12f, 0.42f, 0.f};
    arch.p1 = {0.35f, 0.28f, 0.f};
    return engine::BezierSpline({arch});
}

const engine::BezierSpline& BezierManager::Curve() {
    if (BezierManager* manager = bezierCurve->get()) return manager->curve;
    static const engine::BezierSpline fallback = DefaultCurve();
    static engine::EngineLocal<bool> warned = false;
    if (!warned) {
        warned = true;
        engine::Log::Warning("No BezierManager in the scene; holders use the default template curve");
    }
    return fallback;
}

glm::vec3 BezierManager::GetLocalBezierPosition(float t) { return Curve().GetPoint(t); }

glm::quat BezierManager::GetLocalBezierRotation(float t, const glm::vec3& p) {
    const engine::BezierSpline& spline = Curve();
    const float ahead = t + 1.f / static_cast<float>(spline.Resolution());
    return engine::Mathf::LookRotation(spline.GetPoint(ahead) - p, glm::vec3(0.f, 1.f, 0.f));
}

} // namespace Main::Scripts::RingHolders
