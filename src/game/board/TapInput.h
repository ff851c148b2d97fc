#pragma once
// Taps on board cells and on the holders standing on them, for the power-ups. A tap whose press
// began over the interface, or that ends over it, is the interface's and reaches no cell; once the
// level has ended the input is closed and no tap reaches the board.
#include "engine/base/Event.h"
#include "engine/scene/Component.h"
#include "engine/world/Camera.h"
#include "engine/world/Physics.h"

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

    /// No tap reaches the board any more (the level has ended).
    void Close() { _closed = true; }
    bool IsClosed() const { return _closed; }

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
    bool _closed = false;
};

} // namespace Main::Scripts::Input
