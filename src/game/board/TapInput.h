#pragma once
// Taps on board cells and on the holders standing on them, for the power-ups. Never switched off.
#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Physics.h"

namespace Main::Scripts::Grid {
class FGrid;
class FTile;
} // namespace Main::Scripts::Grid
namespace Main::Scripts::RingHolders {
class RingHolder;
}

namespace Main::Scripts::Input {

class TapInput : public engine::Component {
public:
    TapInput() = default;
    /// A copy takes the authored settings, not the listeners.
    TapInput(const TapInput& other);

    /// Raised on every finger release (OnFingerTap listens).
    engine::Event<> FingerTap;
    engine::Event<RingHolders::RingHolder&> FingerTappedRingHolder;
    engine::Event<Grid::FTile&> FingerTappedTile;

    /// Greatest distance from a cell's centre at which a tap counts.
    float pickThreshold = 0.6f;
    int gridLayer = 0;
    engine::Handle<Grid::FGrid> _fGrid;

    /// The holder of the last tap on a holder.
    RingHolders::RingHolder* LastTappedRingHolder() const;

    void OnFingerTap();

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    void OnInject(engine::Container& container) override;

private:
    engine::Ray _ray;
    engine::Handle<engine::Camera> _mainCam;
    float _rayDis = 60.f;
    engine::Handle<RingHolders::RingHolder> _ringHolder;
};

} // namespace Main::Scripts::Input
