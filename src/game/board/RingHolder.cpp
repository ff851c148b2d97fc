#include "game/board/RingHolder.h"

// A ring holder: its stack of rings, where it is placed, dragging, layout and transfers.
//
// Index:
//   colours and resting places ............ ColorIndex, RestingT
//   life and tips ......................... RingHolder, Awake, OnInject, OnCloned, Tips
//   ring list and counts .................. IndexOf, AddRing, RemoveRing, AddColor, GetRingsByColor
//   placement ............................. GetT, Place, Remove, SetPlacedTile
//   dragging .............................. OnDragStart, OnDrag, OnDragEnd
//   set-up ................................ Init, PickedByMoveSwap, UnPickedByMoveSwap
//   layout ................................ PlaceRingOnCurve, LayoutEpoch, Update, AdjustRings
//   transfers ............................. TransferRings, TransferRing, RemoveRingAnimated
//   instant variants ...................... TransferRingsInstant, RemoveRingsInstant, SaveRingsBeforeMatch

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "engine/EngineLocal.h"
#include "engine/base/Log.h"
#include "engine/base/Math.h"
#include "engine/scene/Container.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/schedule/Time.h"
#include "game/board/BezierManager.h"
#include "game/board/DragSlot.h"
#include "game/board/FGrid.h"
#include "game/board/FTile.h"
#include "game/board/RingAnimation.h"
#include "game/board/RingHolderVisual.h"
#include "game/board/RingTweens.h"
#include "game/feedback/AudioManager.h"
#include "game/feedback/HapticManager.h"
#include "game/framework/TransformExtensions.h"

namespace Main::Scripts::RingHolders {

using Utilities::MatchColor;
using Haptic = CV::Velk::Haptic::HapticType;

namespace {

// Checked as a signed number before the cast, as -1 would turn into a huge index. Purple is taken
// as the highest colour, so an enumerator added after it is refused until this bound moves.
size_t ColorIndex(MatchColor c, const char* parameter) {
    const auto index = static_cast<int32_t>(c);
    if (index < 0 || index > static_cast<int32_t>(MatchColor::Purple))
        throw std::out_of_range(std::string(parameter) + ": " + std::to_string(index) + " is not a MatchColor");
    return static_cast<size_t>(index);
}

// Resting parameter of ring i of n: the two ends (0 and 1) are never taken by a resting ring.
float RestingT(size_t i, size_t n) { return static_cast<float>(i + 1) / static_cast<float>(n + 1); }

constexpr float kBehind = 0.05f;          // the look-behind of a ring's rotation along the curve
constexpr float kAdjustDuration = 0.45f;  // new tray holders: rings glide onto their places
constexpr float kFlyTurnDuration = 0.2f;  // a flying ring turns towards the target...
// ...then settles upright over detail::kUprightDuration
constexpr float kJumpDuration = 0.3f;
constexpr float kJumpHeight = 1.f;
// Pause after a ring joins its receiver; the ring's transfer task finishes only once it is over.
constexpr int kLandingWaitMs = 15;

} // namespace

// Rings, counts and placement are not copied. The two handles still point into the original's
// objects until OnCloned remaps them to the copy's own.
RingHolder::RingHolder(const RingHolder& other)
    : engine::Component(other), ringsParent(other.ringsParent), pickedGo(other.pickedGo) {}

void RingHolder::Awake() {
    if (!GetComponent<RingHolderTips>()) gameObject().AddComponent<RingHolderTips>();
    if (!_collider) _collider = engine::Handle<engine::Collider>(GetComponent<engine::Collider>());
}

void RingHolder::OnInject(engine::Container& container) {
    _ringPooler = container.Resolve<RingPooler>("RingHolder");
    _fGrid = container.Resolve<Grid::FGrid>("RingHolder");
}

void RingHolder::OnCloned(const engine::CloneMap& map) {
    ringsParent = map.Remap(ringsParent);
    pickedGo = map.Remap(pickedGo);
}

engine::Transform& RingHolder::RingsParent() const {
    engine::Transform* parent = ringsParent.get();
    return parent ? *parent : transform();
}

// Looks the component up once and keeps a handle. If there is none yet, it is added here, so the
// caller need not wait for Awake.
RingHolderTips& RingHolder::Tips() {
    if (RingHolderTips* cached = _tips.get()) return *cached;
    RingHolderTips* tips = GetComponent<RingHolderTips>();
    if (!tips) tips = &gameObject().AddComponent<RingHolderTips>();
    _tips = engine::Handle<RingHolderTips>(tips);
    return *tips;
}

// The lookup may fill the cache or add the component, hence the cast: even a const query can
// change the object.
const RingHolderTips& RingHolder::Tips() const { return const_cast<RingHolder*>(this)->Tips(); }

Grid::FTile* RingHolder::PlacedCell() const {
    if (PlacedTiles.empty()) return nullptr;
    // Null when the first tile is gone or is some other kind of tile.
    return dynamic_cast<Grid::FTile*>(PlacedTiles.front().get());
}

// ---------------------------------------------------------------- ring list and counts

int RingHolder::IndexOf(const Ring& ring) const {
    // Compares addresses, so an empty handle left by a destroyed ring matches nothing.
    for (size_t i = 0; i < Rings.size(); ++i)
        if (Rings[i].get() == &ring) return static_cast<int>(i);
    return -1;
}

void RingHolder::AddRing(Ring& ring, bool newRing) {
    Rings.emplace_back(&ring);
    AddColor(ring.Color);
    ring.transform().SetParent(&RingsParent(), true);
    ring.OnRingPlaced.Invoke(newRing);
    if (newRing) {
        ring.SetTrail(false);
        feedback::HapticManager::Haptic(Haptic::Selection);
        // the ticks of one chain climb a scale, so a long chain is heard to build
        if (auto audio = feedback::AudioManager::Instance())
            audio->PlaySoundRising(feedback::SoundTag::RingTransfer);
    }
}

// Puts a ring in front by rebuilding the list: [B, C] plus A is emptied and refilled as A, B, C.
// The counts go to zero first because AddRing counts every ring again. The former rings are added
// with false, so at most the arriving one is heard, and with test set not even that one. Empty
// handles drop out on the way.
void RingHolder::AddFromStart(Ring& ring, bool test) {
    const RingList former = Rings;
    Rings.clear();
    _amounts.fill(0);
    AddRing(ring, !test);
    for (const auto& r : former)
        if (Ring* p = r.get()) AddRing(*p, false);
}

void RingHolder::RemoveRing(Ring& ring) {
    const int index = IndexOf(ring);
    // Only a ring that was here changes the counts, so they always match the list.
    if (index < 0) return;
    Rings.erase(Rings.begin() + index);
    RemoveColor(ring.Color);
}

void RingHolder::RemoveAllRings() {
    // A copy, because RemoveRing erases from Rings while the loop runs.
    const RingList copy = Rings;
    for (const auto& r : copy)
        if (Ring* p = r.get()) RemoveRing(*p);
    // Rings destroyed by someone else leave only empty handles behind, and their colour can no
    // longer be read to count them down: the list is empty now, so every count is zero.
    Rings.clear();
    _amounts.fill(0);
}

void RingHolder::AddColor(MatchColor c) { UpdateColor(true, c); }
void RingHolder::RemoveColor(MatchColor c) { UpdateColor(false, c); }

void RingHolder::UpdateColor(bool increase, MatchColor c) {
    _amounts[ColorIndex(c, "matchColor")] += increase ? 1 : -1;
}

int32_t RingHolder::GetAmountByColor(MatchColor c) const { return _amounts[ColorIndex(c, "firstColorToCheck")]; }

RingHolder::RingList RingHolder::GetRingsByColor(MatchColor c) const {
    RingList run;
    if (Rings.empty()) return run;
    auto colorAt = [&](size_t i) {
        const Ring* r = Rings[i].get();
        return r && r->Color == c;
    };
    if (Tips().StartOpen() && colorAt(0)) {
        for (size_t i = 0; i < Rings.size() && colorAt(i); ++i)
            run.push_back(Rings[i]);
        return run;
    }
    for (size_t i = Rings.size(); i-- > 0 && colorAt(i);)
        run.push_back(Rings[i]);
    return run;
}

// Looks at the outermost rings alone: a colour further in does not count, nor does an end whose
// handle is empty.
bool RingHolder::HasViableColor(MatchColor c) const {
    if (Rings.empty()) return false;
    const Ring* first = Rings.front().get();
    const Ring* last = Rings.back().get();
    const RingHolderTips& tips = Tips();
    return (tips.StartOpen() && first && first->Color == c) || (tips.EndOpen() && last && last->Color == c);
}

// The same spacing as RestingT: the second of four rings gives 2 / 5 = 0.4. A ring that is not in
// the list has index -1 and gives 0.
float RingHolder::GetT(const Ring& ring) const {
    return static_cast<float>(IndexOf(ring) + 1) / static_cast<float>(Rings.size() + 1);
}

// ---------------------------------------------------------------- placement

void RingHolder::Place(Grid::PlaceableTiles tiles) {
    // The holder's own list comes first, so the tiles and the grid's listeners already find it
    // placed.
    SetPlacedTile(tiles);
    for (Grid::IPlaceableTile* tile : tiles) {
        if (!tile) continue;
        tile->SetPlacedObject(*this);
        if (Grid::FGrid* grid = tile->GetFGrid()) grid->OnObjectPlacedOnTileInGrid.Invoke(*this, *tile);
    }
}

void RingHolder::Remove(Grid::PlaceableTiles tiles) {
    // Cleared before the tiles and listeners are told, so they already find the holder unplaced.
    SetPlacedTileNull(tiles);
    for (Grid::IPlaceableTile* tile : tiles) {
        if (!tile) continue;
        tile->SetPlacedObjectNull(this);
        if (Grid::FGrid* grid = tile->GetFGrid()) grid->OnObjectRemovedOnTileInGrid.Invoke(*this, *tile);
    }
}

void RingHolder::SetPlacedTile(Grid::PlaceableTiles tiles) {
    PlacedTiles.clear();
    for (Grid::IPlaceableTile* tile : tiles)
        PlacedTiles.emplace_back(tile);
}

void RingHolder::SetPlacedTileNull(Grid::PlaceableTiles) { PlacedTiles.clear(); }

// ---------------------------------------------------------------- dragging

void RingHolder::OnDragStart() {
    // Off while the holder is carried; OnDragEnd switches it on again when the holder goes back to
    // its slot.
    if (engine::Collider* c = _collider.get()) c->SetEnabled(false);
    if (auto* visual = GetComponent<RingHolderVisual>()) visual->SetCarried(true);
}

void RingHolder::OnDrag(const glm::vec3& pos) {
    // A carried holder floats by its picture's lift above the point under the finger (zero for a
    // holder without one); the drop is still decided under the finger.
    const auto* visual = GetComponent<RingHolderVisual>();
    transform().SetPosition(visual && visual->carried() ? pos + visual->carryLift : pos);
}

void RingHolder::OnDragEnd() {
    auto* visual = GetComponent<RingHolderVisual>();
    if (visual) visual->SetCarried(false);
    // Place must have run before the drag ends: this test is what tells a successful drop from a
    // return to the tray.
    if (IsPlaced()) {
        // the pick volume stays off: a placed holder is never picked up again
        if (Grid::IPlaceableTile* tile = PlacedTiles.front().get()) transform().SetPosition(tile->GetWorldPos());
        if (visual) visual->PlayLanding();
        return;
    }
    if (DragSlot* slot = PlacedDragSlot.get()) {
        transform().SetPosition(slot->Pos());
        if (engine::Collider* c = _collider.get()) c->SetEnabled(true);
    }
}

// ---------------------------------------------------------------- set-up

void RingHolder::Init(const std::vector<MatchColor>& colors, Utilities::RingHolderTipsType tipsType) {
    // Normally the pooler comes from OnInject; a holder that was not injected falls back to the
    // shared instance.
    RingPooler* pooler = _ringPooler.get();
    if (!pooler) {
        _ringPooler = RingPooler::Instance();
        pooler = _ringPooler.get();
    }
    if (!pooler && !colors.empty())
        engine::Log::Error("RingHolder '" + gameObject().name() + "' has no ring pool; it gets no rings");
    // The colours become the ring order, the first one nearest the start. They are appended, so
    // rings already held stay in front.
    for (MatchColor c : colors) {
        if (!pooler) break;
        Ring* ring = pooler->Spawn(std::string(Utilities::ToString(c)), &RingsParent());
        if (!ring) {
            engine::Log::Error("RingHolder '" + gameObject().name() + "': the ring pool has no ring of colour " +
                               std::string(Utilities::ToString(c)));
            // One missing colour does not stop the rest: of four colours with one unavailable,
            // three rings are added and spaced as three.
            continue;
        }
        AddRing(*ring, false);
    }
    _collider = engine::Handle<engine::Collider>(GetComponent<engine::Collider>());
    Tips().SetRingHolderTips(tipsType);
}

void RingHolder::PickedByMoveSwap() {
    if (engine::GameObject* go = pickedGo.get()) go->SetActive(true);
}

void RingHolder::UnPickedByMoveSwap() {
    if (engine::GameObject* go = pickedGo.get()) go->SetActive(false);
}

// ---------------------------------------------------------------- layout

void RingHolder::PlaceRingOnCurve(Ring& ring, float t, bool withRotation) {
    const glm::vec3 local = BezierManager::GetLocalBezierPosition(t);
    ring.transform().SetLocalPosition(local);
    if (withRotation)
        ring.transform().SetLocalRotation(
            BezierManager::GetLocalBezierRotation(t, BezierManager::GetLocalBezierPosition(t - kBehind)));
}

namespace {

// Exact comparison of the stored bits: a layout is skipped only when it would write the very same
// values again (so -0 and 0, or two NaNs, never pass for each other).
template <class T> bool SameBits(const T& a, const T& b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }

engine::EngineLocal<uint64_t> gLastLayoutEpoch = uint64_t{0}; // each engine counts its own

} // namespace

uint64_t RingHolder::LayoutEpoch(const glm::vec3& origin, const engine::Transform& parent) {
    std::array<PoseStamp, kMaxStampedDepth> chain;
    size_t length = 0;
    for (const engine::Transform* t = &parent; t; t = t->parent()) {
        if (length == kMaxStampedDepth) {
            _layoutEpoch = 0;
            _layoutChainLength = 0;
            return 0;
        }
        chain[length++] = {t, t->localPosition(), t->localRotation(), t->localScale()};
    }
    // The curve in use, by the identity of the object that carries it (none: the default curve).
    const BezierManager* manager = BezierManager::bezierCurve->get();
    const engine::ObjectId curve = manager ? manager->Id() : engine::ObjectId{};
    bool same = _layoutEpoch != 0 && length == _layoutChainLength && curve == _layoutCurve &&
                SameBits(origin, _layoutOrigin);
    for (size_t i = 0; same && i < length; ++i) {
        const PoseStamp& a = chain[i];
        const PoseStamp& b = _layoutChain[i];
        same = a.transform == b.transform && SameBits(a.localPosition, b.localPosition) &&
               SameBits(a.localRotation, b.localRotation) && SameBits(a.localScale, b.localScale);
    }
    if (same) return _layoutEpoch;
    _layoutChain = chain;
    _layoutChainLength = length;
    _layoutOrigin = origin;
    _layoutCurve = curve;
    _layoutEpoch = ++gLastLayoutEpoch.get();
    return _layoutEpoch;
}

void RingHolder::Update() {
    if (!_isAdjusting) return;
    const size_t n = Rings.size();
    if (static_cast<int32_t>(n) != _localTsLength) {
        _localTs.resize(n);
        for (size_t i = 0; i < n; ++i)
            _localTs[i] = RestingT(i, n);
        _localTsLength = static_cast<int32_t>(n);
    }
    if (n == 0) return;
    const glm::vec3 origin = transform().position();
    // a holder drawn larger in the tray spreads its rings as far (at a cell's size the scale is 1)
    const float scale = transform().localScale().x;
    engine::Transform& parent = RingsParent();
    const uint64_t epoch = LayoutEpoch(origin, parent);
    for (size_t i = 0; i < n; ++i) {
        Ring* ring = Rings[i].get();
        if (!ring || ring->IsAnimatedFromHolder) continue;
        ring->LastT = CV::Velk::Utilities::TransformExtensions::SmoothF(ring->LastT, _localTs[i]);
        const float t = ring->LastT;
        engine::Transform& pose = ring->transform();
        // The world pose written below depends only on t, the origin, the curve and the parent
        // chain: when those match the last layout and nothing has moved the ring since, writing it
        // again would change nothing.
        const Ring::LayoutMemo& memo = ring->Layout;
        if (epoch != 0 && memo.epoch == epoch && pose.parent() == &parent && SameBits(memo.t, t) &&
            SameBits(memo.localPosition, pose.localPosition()) && SameBits(memo.localRotation, pose.localRotation()))
            continue;
        pose.SetPosition(origin + BezierManager::GetLocalBezierPosition(t) * scale);
        pose.SetRotation(BezierManager::GetLocalBezierRotation(t, BezierManager::GetLocalBezierPosition(t - kBehind)));
        ring->Layout = {epoch, t, pose.localPosition(), pose.localRotation()};
    }
}

void RingHolder::AdjustRings() {
    const size_t n = Rings.size();
    // The places are cached by ring count. LastT is set along with them, so that Update works from
    // the same resting parameter the tween is heading for.
    if (static_cast<int32_t>(n) != _localPosLength) {
        _localRingsPoses.resize(n);
        _localRingsRots.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const float t = RestingT(i, n);
            _localRingsPoses[i] = BezierManager::GetLocalBezierPosition(t);
            _localRingsRots[i] = BezierManager::GetLocalBezierRotation(t, _localRingsPoses[i]);
            if (Ring* ring = Rings[i].get()) ring->LastT = t;
        }
        _localPosLength = static_cast<int32_t>(n);
        if (n == 0) return;
    }
    for (size_t i = 0; i < n && i < _localRingsPoses.size(); ++i) {
        Ring* ring = Rings[i].get();
        if (!ring) continue;
        detail::TweenLocalMove(ring->transform(), _localRingsPoses[i], kAdjustDuration);
        ring->transform().SetRotation(_localRingsRots[i]);
    }
}

engine::Task<> RingHolder::AdjustAllRingsTask() {
    engine::Delay wait(kLandingWaitMs);
    co_await wait;
}

// ---------------------------------------------------------------- transfers

engine::Task<> RingHolder::TransferRings(RingList rings, bool toStart, engine::Handle<RingHolder> target) {
    // One task per ring, all awaited together, so the rings travel side by side and this task ends
    // when the last has settled. The ring list and the target are taken by value, since a
    // coroutine's reference parameters could dangle after its first wait.
    engine::PooledVector<engine::Task<>> flights;
    flights.reserve(rings.size());
    for (const auto& handle : rings) {
        Ring* ring = handle.get();
        if (!ring) continue;
        ring->SetTrail(true);
        const Ring* first = rings.front().get();
        // The run leaves by the side its first ring stands on. In [red, blue, blue] a blue run
        // begins at index 2 and leaves by the end; a run that begins at index 0 leaves by the
        // start if that is open.
        const bool fromStart = Tips().StartOpen() && (first ? IndexOf(*first) : -1) <= 0;
        flights.push_back(TransferRing(handle, target, fromStart, toStart));
    }
    engine::Task<> all = engine::WhenAll(flights);
    co_await all;
}

engine::Task<> RingHolder::TransferRing(engine::Handle<Ring> ring, engine::Handle<RingHolder> target,
                                        bool fromStart, bool toStart) {
    engine::Task<> slide = RemoveRingAnimated(ring, fromStart);
    co_await slide;

    Ring* r = ring.get();
    RingHolder* to = target.get();
    if (!r) co_return;
    if (!to) {
        // The receiver went away while the ring slid out: the ring has left this holder, so it goes
        // back to its pool rather than hanging in the air.
        r->IsAnimatedFromHolder = false;
        if (RingPooler* pooler = _ringPooler.get())
            pooler->EnqueueFromPool(std::string(Utilities::ToString(r->Color)), r);
        else
            engine::Destroy(&r->gameObject());
        co_return;
    }

    // Turn while flying: towards the look from here to the target (its Euler angles times 90), then
    // upright.
    const glm::quat look =
        engine::Mathf::LookRotation(to->transform().position() - transform().position(), glm::vec3(0.f, 1.f, 0.f));
    const glm::vec3 turn = engine::Mathf::ToEuler(look) * 90.f;
    detail::TweenLocalRotateThenUpright(r->transform(), turn, kFlyTurnDuration);

    const glm::vec3 landing = to->transform().position() + BezierManager::GetLocalBezierPosition(toStart ? 0.f : 1.f);
    engine::Task<> jump = detail::JumpTo(r->transform(), landing, kJumpHeight, kJumpDuration);
    co_await jump;

    r = ring.get();
    to = target.get();
    if (!r) co_return;
    r->IsAnimatedFromHolder = false;
    if (!to) {
        if (RingPooler* pooler = _ringPooler.get())
            pooler->EnqueueFromPool(std::string(Utilities::ToString(r->Color)), r);
        else
            engine::Destroy(&r->gameObject());
        co_return;
    }
    r->LastT = toStart ? 0.f : 1.f;
    if (toStart)
        to->AddFromStart(*r, false);
    else
        to->AddRing(*r, true);

    engine::Task<> settle = AdjustAllRingsTask();
    co_await settle;
}

engine::Task<> RingHolder::RemoveRingAnimated(engine::Handle<Ring> ring, bool fromStart) {
    Ring* r = ring.get();
    if (!r) co_return;
    r->IsAnimatedFromHolder = true;
    // Read once and then stepped by hand: as other rings of the run leave, the list shrinks and
    // GetT would make the ring jump.
    float t = GetT(*r);
    if (fromStart) {
        while (t > 0.f) {
            // At 60 frames a second a step is 1.5 / 60 = 0.025, so a ring at 0.4 needs about 16
            // frames to reach 0. Rings nearer the exit get there sooner, which spreads the
            // departures out. The last step may carry t slightly past the end.
            t -= engine::Time::deltaTime() * RingAnimation::SpeedInRing;
            PlaceRingOnCurve(*r, t, true);
            RingAnimation::FrameWait frame = RingAnimation::NextFrame();
            co_await frame;
            r = ring.get();
            if (!r) co_return;
        }
    } else {
        while (t < 1.f) {
            t += engine::Time::deltaTime() * RingAnimation::SpeedInRing;
            PlaceRingOnCurve(*r, t, false);
            RingAnimation::FrameWait frame = RingAnimation::NextFrame();
            co_await frame;
            r = ring.get();
            if (!r) co_return;
        }
    }
    // Only now does the ring leave the list and the counts; during the slide it still counts as
    // this holder's.
    RemoveRing(*r);
}

// ---------------------------------------------------------------- instant variants

void RingHolder::TransferRingsInstant(const RingList& rings, bool toStart, RingHolder& target) {
    // The list passed in must not be this holder's own Rings, because RemoveRing erases from that
    // during the loop. With toStart each ring goes in front of the one before it, so a, b ends up
    // as b, a.
    for (const auto& handle : rings)
        if (Ring* ring = handle.get()) TransferRingInstant(*ring, target, false, toStart);
}

// Changes lists, counts and parents at once, with no flight, sound or haptic: both branches add
// the ring as one that has not just arrived. The unnamed flag has no effect here.
void RingHolder::TransferRingInstant(Ring& ring, RingHolder& target, bool, bool toStart) {
    RemoveRing(ring);
    if (toStart)
        target.AddFromStart(ring, true);
    else
        target.AddRing(ring, false);
}

void RingHolder::RemoveRingsInstant(RingHolder& holder, const RingList& rings) {
    // As in TransferRingsInstant, the list must be separate from the holder's own. Rings that are
    // not in the holder are ignored by RemoveRing.
    for (const auto& handle : rings)
        if (Ring* ring = handle.get()) holder.RemoveRing(*ring);
}

// Keeps handles and their order, not poses. A later save replaces the earlier one.
void RingHolder::SaveRingsBeforeMatch() { _ringsBeforeMatch = Rings; }

void RingHolder::LoadRingsBeforeMatch() {
    // A ring may have been moved under another holder since the save, so it is brought back under
    // this one's parent.
    for (const auto& handle : _ringsBeforeMatch)
        if (Ring* ring = handle.get()) ring->transform().SetParent(&RingsParent(), true);
    Rings = _ringsBeforeMatch;
    // A snapshot serves one load, so SaveRingsBeforeMatch has to run again before the next.
    _ringsBeforeMatch.clear();
}

} // namespace Main::Scripts::RingHolders
