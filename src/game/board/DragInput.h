#pragma once
// The player's one move: press on a tray holder, carry it over the board (the free cell under it
// lights up), lift the finger over a free cell to place it there for good. Anywhere else the holder
// goes back to its slot. Every ray goes from the main camera through the pointer, 60 units long.
// A press that begins over the interface (a button, a switch, a panel's dim) is the interface's:
// it picks nothing up. Once the level has ended the input is closed: nothing switches it on again.
#include <cstdint>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/base/Event.h"
#include "engine/scene/Component.h"
#include "engine/world/Camera.h"
#include "engine/world/Physics.h"
#include "game/board/IDraggable.h"

namespace Main::Scripts::Grid {
class FGrid;
class FTile;
class FTileVisual;
class FTileVisualManager;
} // namespace Main::Scripts::Grid
namespace Main::Scripts::RingHolders {
class DragSlot;
class RingHolderGenerator;
} // namespace Main::Scripts::RingHolders
class MatchManager;

namespace Main::Scripts::Input {

class DragInput : public engine::Component {
public:
    DragInput() = default;
    /// A copy takes the authored settings; events, counters and the drag state start afresh.
    DragInput(const DragInput& other);

    /// Raised when the finger goes down (OnFingerDown listens).
    engine::Event<> FingerDown;
    /// Raised when the finger goes up or the input is switched off (OnFingerUp listens).
    engine::Event<> FingerUp;

    // ---- authored settings ----
    /// Greatest distance from a cell's centre at which a drop or hover counts.
    float placeThreshold = 0.6f;
    /// The tray slots in order.
    std::vector<engine::Handle<RingHolders::DragSlot>> dragSlots;
    /// Tint of the cell under a carried holder.
    glm::vec4 hoverColor{0.55f, 0.95f, 0.55f, 1.f};
    /// What the ray may hit while carrying, when picking, and when looking for the board.
    int dragLayer = 0;
    int defaultLayer = 0;
    int gridLayer = 0;

    /// Holders placed in this level by dragging.
    int32_t MoveCount = 0;

    // ---- injected collaborators ----
    engine::Handle<Grid::FGrid> _fGrid;
    engine::Handle<RingHolders::RingHolderGenerator> _ringHolderGenerator;
    engine::Handle<Grid::FTileVisualManager> _fTileVisualManager;
    engine::Handle<MatchManager> _matchManager;

    bool IsActive() const { return _isActive; }
    /// Switching off first raises FingerUp (a carried holder is dropped where the pointer is), then
    /// clears the flag. Switching on only sets it, unless the input is closed.
    void SetIsActive(bool active);
    /// Switches the input off for good (the level has ended): a power-up closing afterwards does not
    /// bring it back.
    void Close();
    bool IsClosed() const { return _closed; }
    const std::vector<engine::Handle<RingHolders::DragSlot>>& DragSlots() const { return dragSlots; }

    bool IsDragging() const { return _isDragging; }
    IDraggable* CurrentDragObj() const { return _currentDragObj.get(); }
    Grid::FTileVisual* HoveringTileVisual() const;

    void OnFingerDown();
    void OnDrag();
    void OnFingerUp();
    void TryHoverTiles();

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    void OnInject(engine::Container& container) override;

private:
    /// Casts from the main camera through the pointer against a mask (the ray is kept in _ray).
    bool Cast(int mask, engine::RaycastHit& hit);
    /// The free active cell within placeThreshold of the board point under the pointer, or null.
    Grid::FTile* FreeCellUnderPointer();
    void EndHover();

    bool _isActive = true;
    bool _closed = false;
    engine::Ray _ray;
    engine::Handle<engine::Camera> _mainCam;
    engine::Handle<IDraggable> _currentDragObj;
    bool _isDragging = false;
    float _rayDis = 60.f;
    engine::Handle<Grid::FTileVisual> _hoveringTileVisual;
};

} // namespace Main::Scripts::Input
