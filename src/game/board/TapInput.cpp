/*
 * Turns a mouse release into an event about the board cell under the pointer. Update raises
 * FingerTap, and OnFingerTap, subscribed in Awake, drops taps that are closed off or belong to the
 * interface, casts a ray and asks the grid for the nearest cell. An empty cell and a cell with a
 * holder raise different events. The grid arrives by injection, and taps are dropped while it is
 * absent.
 */
#include "game/board/TapInput.h"

#include "engine/device/Input.h"
#include "engine/scene/Container.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UI.h"
#include "game/board/FGrid.h"
#include "game/board/FTile.h"
#include "game/board/RingHolder.h"

namespace Main::Scripts::Input {

TapInput::TapInput(const TapInput& other)
    : engine::Component(other), pickThreshold(other.pickThreshold), gridLayer(other.gridLayer),
      _fGrid(other._fGrid) {}

void TapInput::OnInject(engine::Container& container) { _fGrid = container.Resolve<Grid::FGrid>("TapInput"); }

void TapInput::Awake() {
    _mainCam = engine::Handle<engine::Camera>(engine::Camera::main());
    FingerTap.Add([this] { OnFingerTap(); }, this);
}

void TapInput::OnDestroy() { FingerTap.RemoveAll(this); }

void TapInput::Update() {
    if (engine::Input::GetMouseButtonUp(0)) FingerTap.Invoke();
}

RingHolders::RingHolder* TapInput::LastTappedRingHolder() const { return _ringHolder.get(); }

void TapInput::OnFingerTap() {
    if (_closed) return;
    // a tap on a button, a switch or a panel's dim is that element's, whatever lies behind it
    if (engine::UI::PressStartedOverUI() || engine::UI::IsPointerOverUI()) return;
    // Looked up again when the handle from Awake is empty, for instance because no main camera
    // existed yet.
    if (!_mainCam) _mainCam = engine::Handle<engine::Camera>(engine::Camera::main());
    engine::Camera* cam = _mainCam.get();
    Grid::FGrid* grid = _fGrid.get();
    if (!cam || !grid) return;
    _ray = cam->ScreenPointToRay(engine::Input::mousePosition());
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(_ray, hit, _rayDis, gridLayer)) return;
    Grid::FTile* cell = grid->GetNearestFTileOnFGrid(hit.point, pickThreshold);
    if (!cell || !cell->IsActive) return;
    if (cell->IsEmpty()) {
        FingerTappedTile.Invoke(*cell);
        return;
    }
    // a tutorial blocker occupies the cell without being a holder: nothing to report
    if (auto* holder = dynamic_cast<RingHolders::RingHolder*>(cell->PlacedObject.get())) {
        // Stored before the event so listeners can already read LastTappedRingHolder; taps on
        // empty cells leave it unchanged.
        _ringHolder = engine::Handle<RingHolders::RingHolder>(holder);
        FingerTappedRingHolder.Invoke(*holder);
    }
}

} // namespace Main::Scripts::Input
