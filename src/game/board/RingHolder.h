#pragma once
// A ring holder: a short curved rod with an ordered stack of rings. Index 0 sits at the start end
// (curve parameter 0), the last ring at the end (parameter 1). Rings leave and arrive only through an
// open end (RingHolderTips). The holder waits in a tray slot, is dragged onto one board cell and then
// passes rings to its neighbours with an animated transfer.
//
// Invariant: each colour count equals the number of rings of that colour in Rings.
#include <array>
#include <cstdint>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/base/Object.h"
#include "engine/scene/Component.h"
#include "engine/schedule/Task.h"
#include "engine/world/Physics.h"
#include "game/board/IDraggable.h"
#include "game/board/IPlaceableObject.h"
#include "game/board/IPlaceableTile.h"
#include "game/board/MatchColor.h"
#include "game/board/Ring.h"
#include "game/board/RingHolderTips.h"
#include "game/board/RingHolderTipsType.h"
#include "game/framework/RingPooler.h"

namespace Main::Scripts::Grid {
class FGrid;
class FTile;
} // namespace Main::Scripts::Grid

namespace Main::Scripts::RingHolders {

class DragSlot;

class RingHolder : public engine::Component, public Grid::IPlaceableObject, public Input::IDraggable {
public:
    using RingList = engine::PooledVector<engine::Handle<Ring>>;

    RingHolder() = default;
    /// A copy (a new holder from the template) takes the authored parts: ringsParent and pickedGo
    /// (remapped to the copy's own children). It starts with no rings and no cells.
    RingHolder(const RingHolder& other);

    /// The stack, index 0 at the start end.
    RingList Rings;
    /// Parent of the ring objects, at the holder's origin without rotation or scale.
    engine::Handle<engine::Transform> ringsParent;
    /// Shown while the move-swap power-up has picked this holder.
    engine::Handle<engine::GameObject> pickedGo;
    /// The tray slot the holder waits in; none once placed.
    engine::Handle<DragSlot> PlacedDragSlot;
    /// The cells it occupies; empty while in the tray.
    std::vector<engine::Handle<Grid::IPlaceableTile>> PlacedTiles;
    /// Set by the hammer; the holder is removed at the next board sweep.
    bool MarkedToGetDestroyed = false;

    engine::Transform& RingsParent() const;
    /// The end caps (the RingHolderTips on the holder's object, added if the object has none).
    RingHolderTips& Tips();
    const RingHolderTips& Tips() const;
    /// The pick volume.
    engine::Collider* Collider() const { return _collider.get(); }
    /// The first placed cell as a board cell, or null while in the tray.
    Grid::FTile* PlacedCell() const;

    int32_t RedAmount() const { return _amounts[0]; }
    int32_t GreenAmount() const { return _amounts[1]; }
    int32_t BlueAmount() const { return _amounts[2]; }
    int32_t OrangeAmount() const { return _amounts[3]; }
    int32_t PinkAmount() const { return _amounts[4]; }
    int32_t PurpleAmount() const { return _amounts[5]; }

    // ---- ring list and counts ----
    /// Appends, counts, parents under ringsParent and raises OnRingPlaced(newRing); a new arrival
    /// also switches the trail off and plays haptic Selection and sound RingTransfer.
    void AddRing(Ring& ring, bool newRing);
    /// Inserts at index 0: the list is rebuilt (ring first with newRing = !test, then every former ring
    /// with newRing false) and every colour recounted.
    void AddFromStart(Ring& ring, bool test);
    /// Removes from Rings and counts down; the ring object is not touched.
    void RemoveRing(Ring& ring);
    void RemoveAllRings();
    /// Count of c + 1 / − 1. A value outside the six colours throws std::out_of_range naming "matchColor".
    void AddColor(Utilities::MatchColor c);
    void RemoveColor(Utilities::MatchColor c);
    void UpdateColor(bool increase, Utilities::MatchColor c);
    /// An invalid value throws std::out_of_range naming "firstColorToCheck".
    int32_t GetAmountByColor(Utilities::MatchColor c) const;
    /// The run of colour c at an open end: from index 0 onward when the start is open and begins
    /// with c, else from the last index backward (last ring first); empty when neither end shows c.
    RingList GetRingsByColor(Utilities::MatchColor c) const;
    /// Whether a ring of colour c may be put on: an open end whose outermost ring is c. Needs rings.
    bool HasViableColor(Utilities::MatchColor c) const;
    /// (index + 1) / (count + 1).
    float GetT(const Ring& ring) const;

    // ---- placement (IPlaceableObject) ----
    void Place(Grid::PlaceableTiles tiles) override;
    void Remove(Grid::PlaceableTiles tiles) override;
    void SetPlacedTile(Grid::PlaceableTiles tiles) override;
    void SetPlacedTileNull(Grid::PlaceableTiles tiles) override;
    engine::Transform& GetTransform() override { return transform(); }
    bool IsPlaced() const { return !PlacedTiles.empty(); }

    // ---- dragging (IDraggable) ----
    /// The pick volume goes off.
    void OnDragStart() override;
    void OnDrag(const glm::vec3& pos) override;
    /// Placed: onto its cell (the pick volume stays off for good). In the tray: back onto the slot,
    /// pick volume on.
    void OnDragEnd() override;

    // ---- set-up and the rest ----
    /// Takes one ring per colour from the ring pool, fetches the pick volume, sets the tips.
    void Init(const std::vector<Utilities::MatchColor>& colors, Utilities::RingHolderTipsType tipsType);
    void PickedByMoveSwap();
    void UnPickedByMoveSwap();
    void MarkToGetDestroyed() { MarkedToGetDestroyed = true; }

    /// Moves a run of this holder's rings onto target's start (toStart) or end, all rings at once;
    /// ends when every ring has landed.
    engine::Task<> TransferRings(RingList rings, bool toStart, engine::Handle<RingHolder> target);
    /// One ring: slide out, fly, land (newRing true), wait 15 ms.
    engine::Task<> TransferRing(engine::Handle<Ring> ring, engine::Handle<RingHolder> target, bool fromStart,
                                bool toStart);
    /// The slide-out step of a transfer, through the start (fromStart) or the end; ends with the
    /// ring removed from this holder.
    engine::Task<> RemoveRingAnimated(engine::Handle<Ring> ring, bool fromStart);
    /// Resting poses for the current count; each ring tweens there over 0.45 s.
    void AdjustRings();
    /// Waits 15 ms.
    engine::Task<> AdjustAllRingsTask();

    void TransferRingsInstant(const RingList& rings, bool toStart, RingHolder& target);
    void TransferRingInstant(Ring& ring, RingHolder& target, bool fromStart, bool toStart);
    static void RemoveRingsInstant(RingHolder& holder, const RingList& rings);
    void SaveRingsBeforeMatch();
    void LoadRingsBeforeMatch();

    // ---- injected collaborators ----
    engine::Handle<RingPooler> _ringPooler;
    engine::Handle<Grid::FGrid> _fGrid;

protected:
    void Awake() override;
    void Update() override;
    void OnInject(engine::Container& container) override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    // (The merge flag, velocity slot, drag start and colour index of the original were never read
    // by any rule and are left out.)
    RingList _ringsBeforeMatch;
    bool _isAdjusting = true;
    // pooled: holders come and go with every placement and blast
    engine::PooledVector<glm::vec3> _localRingsPoses;
    engine::PooledVector<glm::quat> _localRingsRots;
    int32_t _localPosLength = -1;
    engine::PooledVector<float> _localTs;
    int32_t _localTsLength = -1;
    std::array<int32_t, 6> _amounts{};
    engine::Handle<engine::Collider> _collider;
    // The end caps, looked up once: merge resolution asks every holder for them on every scan, and
    // a component look-up per call was most of a scan's cost. A copy finds its own.
    mutable engine::Handle<RingHolderTips> _tips;
    // The inputs of the last layout that every resting ring shares: the holder's origin, the pose of
    // each transform from the rings' parent up to the root, and the curve in use. _layoutEpoch is
    // renewed (from one counter for all holders) whenever any of them changes.
    struct PoseStamp {
        const engine::Transform* transform = nullptr;
        glm::vec3 localPosition{0.f};
        glm::quat localRotation{1.f, 0.f, 0.f, 0.f};
        glm::vec3 localScale{1.f};
    };
    static constexpr size_t kMaxStampedDepth = 8;
    std::array<PoseStamp, kMaxStampedDepth> _layoutChain{};
    size_t _layoutChainLength = 0;
    glm::vec3 _layoutOrigin{0.f};
    engine::ObjectId _layoutCurve;
    uint64_t _layoutEpoch = 0;

    /// The epoch of this frame's layout: the last one when nothing shared changed, a new one
    /// otherwise; 0 (never matched) when the parent chain is too deep to stamp.
    uint64_t LayoutEpoch(const glm::vec3& origin, const engine::Transform& parent);

    int IndexOf(const Ring& ring) const;
    void PlaceRingOnCurve(Ring& ring, float t, bool withRotation);
};

} // namespace Main::Scripts::RingHolders
