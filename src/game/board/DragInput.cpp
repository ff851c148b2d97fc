/*
 * Turns pointer presses and releases into picking up, carrying and placing a ring holder. Update
 * raises FingerDown and FingerUp, whose listeners start and end a drag, and between them it calls
 * OnDrag, which moves the holder and updates the highlighted cell. Picking, carrying and finding
 * the board each cast a ray along the same pointer line but with their own layer mask. A
 * successful drop runs in a fixed order: free the slot, place the holder, refill the tray, tell
 * observers, then check for matches.
 */
#include "game/board/DragInput.h"

#include "engine/base/Log.h"
#include "engine/device/Input.h"
#include "engine/scene/Container.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/UI.h"
#include "game/board/BoardEvents.h"
#include "game/board/DragSlot.h"
#include "game/board/FGrid.h"
#include "game/board/FTile.h"
#include "game/board/FTileVisual.h"
#include "game/board/FTileVisualManager.h"
#include "game/board/MatchManager.h"
#include "game/board/RingHolder.h"
#include "game/board/RingHolderGenerator.h"
#include "game/feedback/AudioManager.h"
#include "game/feedback/HapticManager.h"
#include "game/framework/ParticlePooler.h"

namespace Main::Scripts::Input {

using Haptic = CV::Velk::Haptic::HapticType;

namespace {
// Must equal the tag of the pool that ParticlePooler holds for this effect.
constexpr const char* kHolderPlacedTag = "Holder Placed";

void PlaySound(feedback::SoundTag tag) {
    if (auto audio = feedback::AudioManager::Instance()) audio->PlaySound(tag);
}
} // namespace

// The events are left out because their listeners capture the source's this; the copy subscribes
// its own in Awake. A copy of a closed input starts open and active.
DragInput::DragInput(const DragInput& other)
    : engine::Component(other), placeThreshold(other.placeThreshold), dragSlots(other.dragSlots),
      hoverColor(other.hoverColor), dragLayer(other.dragLayer), defaultLayer(other.defaultLayer),
      gridLayer(other.gridLayer), _fGrid(other._fGrid), _ringHolderGenerator(other._ringHolderGenerator),
      _fTileVisualManager(other._fTileVisualManager), _matchManager(other._matchManager) {}

void DragInput::OnInject(engine::Container& container) {
    _fGrid = container.Resolve<Grid::FGrid>("DragInput");
    _ringHolderGenerator = container.Resolve<RingHolders::RingHolderGenerator>("DragInput");
    _fTileVisualManager = container.Resolve<Grid::FTileVisualManager>("DragInput");
    _matchManager = container.Resolve<MatchManager>("DragInput");
}

void DragInput::Awake() {
    _mainCam = engine::Handle<engine::Camera>(engine::Camera::main());
    FingerDown.Add([this] { OnFingerDown(); }, this);
    FingerUp.Add([this] { OnFingerUp(); }, this);
}

void DragInput::OnDestroy() {
    FingerDown.RemoveAll(this);
    FingerUp.RemoveAll(this);
}

void DragInput::SetIsActive(bool active) {
    // With nothing in the hand this only clears the hover, so switching off twice does no harm.
    if (!active) FingerUp.Invoke(); // a holder still in the hand is dropped where the pointer is
    _isActive = active && !_closed;
}

void DragInput::Close() {
    SetIsActive(false);
    _closed = true;
}

Grid::FTileVisual* DragInput::HoveringTileVisual() const { return _hoveringTileVisual.get(); }

void DragInput::Update() {
    if (!_isActive) return;
    // A press and a release within one frame run both, in this order.
    if (engine::Input::GetMouseButtonDown(0)) FingerDown.Invoke();
    if (engine::Input::GetMouseButtonUp(0)) FingerUp.Invoke();
    // Tested after both events, so the press frame already carries the holder, while a release
    // frame skips this because OnFingerUp has cleared the flag.
    if (_isDragging) OnDrag();
}

bool DragInput::Cast(int mask, engine::RaycastHit& hit) {
    // Looks the camera up again if Awake found none or the handle no longer resolves.
    if (!_mainCam) _mainCam = engine::Handle<engine::Camera>(engine::Camera::main());
    engine::Camera* cam = _mainCam.get();
    if (!cam) return false;
    _ray = cam->ScreenPointToRay(engine::Input::mousePosition());
    // The mask holds one bit per layer, as BoardLayers builds it: Grid is 1 << 10 = 1024, whereas
    // the bare index 10 would mean layers 1 and 3.
    return engine::Physics::Raycast(_ray, hit, _rayDis, mask);
}

Grid::FTile* DragInput::FreeCellUnderPointer() {
    engine::RaycastHit hit;
    if (!Cast(gridLayer, hit)) return nullptr;
    Grid::FGrid* grid = _fGrid.get();
    if (!grid) return nullptr;
    Grid::FTile* cell = grid->GetNearestFTileOnFGrid(hit.point, placeThreshold);
    // Only the nearest cell is considered: if it is taken or inactive the result is null, even
    // when a free neighbour is also within reach.
    return cell && cell->IsActive && cell->IsEmpty() ? cell : nullptr;
}

void DragInput::OnFingerDown() {
    // the press belongs to the interface element under it (a panel's dim among them)
    if (engine::UI::PressStartedOverUI()) return;
    engine::RaycastHit hit;
    if (!Cast(defaultLayer, hit)) return;
    engine::GameObject* go = hit.gameObject();
    auto* holder = go ? go->GetComponent<RingHolders::RingHolder>() : nullptr;
    if (!holder) return;
    _currentDragObj = engine::Handle<IDraggable>(holder);
    holder->OnDragStart();
    feedback::HapticManager::Haptic(Haptic::Selection);
    PlaySound(feedback::SoundTag::GrabAndRelease);
    _isDragging = true;
}

void DragInput::OnDrag() {
    engine::RaycastHit hit;
    // The hover is not updated either, so a lit cell stays lit until the ray meets the surface
    // again or the finger lifts.
    if (!Cast(dragLayer, hit)) return; // off the carrying surface: the holder waits where it was
    if (IDraggable* dragged = _currentDragObj.get()) dragged->OnDrag(hit.point);
    TryHoverTiles();
}

void DragInput::TryHoverTiles() {
    if (Grid::FTile* cell = FreeCellUnderPointer()) {
        Grid::FTileVisualManager* manager = _fTileVisualManager.get();
        Grid::FTileVisual* picture = manager ? manager->GetVisual(cell) : nullptr;
        // Staying over one cell does not restart its highlight each frame.
        if (picture == _hoveringTileVisual.get()) return;
        // The old highlight ends before the new one starts, so one cell at most is lit.
        EndHover();
        _hoveringTileVisual = engine::Handle<Grid::FTileVisual>(picture);
        if (picture) picture->StartHover(hoverColor);
        return;
    }
    EndHover();
}

void DragInput::EndHover() {
    if (Grid::FTileVisual* picture = _hoveringTileVisual.get()) picture->EndHover();
    _hoveringTileVisual.Reset();
}

// Also reached through SetIsActive(false), so it must cope with an empty hand: holder and cell are
// then null and the placing block is skipped.
void DragInput::OnFingerUp() {
    _isDragging = false;
    auto* holder = dynamic_cast<RingHolders::RingHolder*>(_currentDragObj.get());
    Grid::FTile* cell = holder ? FreeCellUnderPointer() : nullptr;
    if (cell) {
        // The slot is freed before the generator below decides whether the tray needs refilling.
        if (RingHolders::DragSlot* slot = holder->PlacedDragSlot.get()) {
            slot->SetEmpty();
            holder->PlacedDragSlot.Reset();
        }
        EndHover();
        ++MoveCount;
        Grid::IPlaceableTile* tiles[] = {cell};
        holder->Place(tiles);
        if (auto particles = ParticlePooler::Instance()) particles->Spawn(kHolderPlacedTag, cell->WorldPos());
        feedback::HapticManager::Haptic(Haptic::SoftImpact);
        PlaySound(feedback::SoundTag::Drop);
        if (Grid::FGrid* grid = _fGrid.get()) holder->transform().SetParent(&grid->transform(), true);
        if (RingHolders::RingHolderGenerator* generator = _ringHolderGenerator.get()) {
            generator->AddRingHolder(*holder);
            // the tray is refilled now if this was its last holder, before merge resolution starts
            generator->TryGenerateRingHolders();
        }
        // Observers hear of the placement once it is complete and before resolution starts, so
        // what resolution reports follows it.
        Board::BoardEvents::Placed->Invoke(glm::ivec2(cell->XIndex, cell->YIndex), "drag");
        // Falls back to the singleton when injection supplied no manager.
        if (!_matchManager) _matchManager = MatchManager::Instance();
        if (MatchManager* matches = _matchManager.get()) matches->Check(true);
    }
    // A drop that did not place leaves no highlight behind either.
    EndHover();
    // Runs for placed and unplaced drops alike. The handle is read again because match resolution
    // may have run since holder was fetched.
    if (IDraggable* dragged = _currentDragObj.get()) dragged->OnDragEnd();
    _currentDragObj.Reset();
}

} // namespace Main::Scripts::Input
