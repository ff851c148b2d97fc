#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/base/Math.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"
#include "engine/world/Camera.h"

namespace engine {

// ---------------------------------------------------------------- layout

glm::vec2 UILayout::ScreenSize() {
    // Without a running engine the screen counts as empty, so layout can still be computed.
    if (!Engine::HasCurrent()) return glm::vec2(0.f);
    return glm::vec2(Engine::Current().device().ScreenSize());
}

Canvas* UILayout::DrivingCanvas(const GameObject& go) {
    Canvas* c = go.GetComponent<Canvas>();
    // World-space and nested canvases give null here, so their rectangles are placed by anchors
    // like other elements.
    if (!c || c->renderMode() == RenderMode::WorldSpace || !c->isRootCanvas()) return nullptr;
    return c;
}

glm::vec2 UILayout::SizeOf(const RectTransform& rt, const ParentFrame& parent) {
    // With anchors 0 to 1, a parent 200 wide and a size delta of -20, the width is 180.
    return rt.sizeDelta_ + (rt.anchorMax_ - rt.anchorMin_) * parent.size;
}

// Climbs until a driving canvas, an object without a rectangle or the top ends the recursion.
// Stretched anchors under an object without a rectangle add nothing to the size, because the frame
// it offers is zero.
ParentFrame UILayout::FrameOf(const Transform* t) {
    if (!t) return {};
    if (Canvas* c = DrivingCanvas(t->gameObject())) return {c->size(), glm::vec2(0.5f)};
    if (auto* rt = t->gameObject().GetComponent<RectTransform>())
        return {SizeOf(*rt, FrameOf(t->parent())), rt->pivot_};
    return {};
}

glm::vec2 UILayout::Drive(Canvas& canvas) {
    Transform& tr = canvas.transform();
    glm::vec2 screen = ScreenSize();
    float s = canvas.scaleFactor();
    const glm::vec2 size = screen / s; // as Canvas::size() has it, without asking the scaler again
    tr.SetPosition(glm::vec3(screen * 0.5f, 0.f));
    tr.SetRotation(Mathf::Identity());
    glm::vec3 ps = tr.parent() ? tr.parent()->lossyScale() : glm::vec3(1.f);
    auto div = [](float a, float b) { return b == 0.f ? a : a / b; };
    tr.SetLocalScale({div(s, ps.x), div(s, ps.y), div(s, ps.z)});
    if (auto* rt = canvas.GetComponent<RectTransform>()) {
        rt->anchorMin_ = rt->anchorMax_ = glm::vec2(0.f);
        rt->pivot_ = glm::vec2(0.5f);
        rt->sizeDelta_ = size;
        rt->anchoredPosition_ = rt->lastWritten_ = glm::vec2(tr.localPosition());
    }
    return size;
}

void UILayout::Sync(const RectTransform& rt, const ParentFrame& parent) {
    if (Canvas* c = DrivingCanvas(rt.gameObject())) {
        Drive(*c);
        return;
    }
    Place(rt, parent);
}

void UILayout::Place(const RectTransform& rt, const ParentFrame& parent) {
    // the anchors' reference point: between the anchors at the pivot's fraction
    glm::vec2 anchor = rt.anchorMin_ + (rt.anchorMax_ - rt.anchorMin_) * rt.pivot_;
    // For anchors at (0, 0) in a 200 by 100 parent with a central pivot, the reference is (-100,
    // -50); an anchored position of (10, 10) then gives local (-90, -40).
    glm::vec2 reference = (anchor - parent.pivot) * parent.size;
    Transform& tr = rt.transform();
    glm::vec3 local = tr.localPosition();
    // This must come before target is computed, or the outside move would be overwritten. If only
    // the parent's size changed, local still equals lastWritten_ and the anchored position is
    // kept.
    if (glm::vec2(local) != rt.lastWritten_) rt.anchoredPosition_ = glm::vec2(local) - reference;
    glm::vec2 target = reference + rt.anchoredPosition_;
    if (glm::vec2(local) != target) tr.SetLocalPosition(glm::vec3(target, local.z));
    rt.lastWritten_ = target;
}

UILayout::LayingOut::LayingOut() : was(Transform::layingOut_) { Transform::layingOut_ = true; }
UILayout::LayingOut::~LayingOut() { Transform::layingOut_ = was; }

// Parents first, by recursion rather than a list of the chain: every read and write of an
// anchored position (a tween's, each frame) comes through here, and it should not allocate.
void UILayout::SyncChain(const Transform& t) {
    LayingOut guard;
    SyncChainInner(t);
}

void UILayout::SyncChainInner(const Transform& t) {
    if (const Transform* parent = t.parent()) SyncChainInner(*parent);
    const GameObject& go = t.gameObject();
    if (Canvas* c = DrivingCanvas(go))
        Drive(*c);
    else if (auto* rt = go.GetComponent<RectTransform>())
        Sync(*rt, FrameOf(t.parent()));
}

void UILayout::SyncTree(GameObject& go, const ParentFrame& parent) {
    LayingOut guard;
    SyncMarked(go, parent, false, true);
}

// Only what is marked (moved, changed, made, shown, enabled) or offered another frame by its
// parent is placed again; the rest is as the last pass left it, so placing it would change
// nothing. Inactive objects are left alone: showing one marks it whole.
void UILayout::SyncMarked(GameObject& go, const ParentFrame& parent, bool all, bool top) {
    Transform& tr = go.transform();
    all = all || (tr.layout_ & Transform::kLayoutAll);
    // only the top can be a root canvas (everything below has it above); it is driven every pass,
    // since the screen may have changed
    Canvas* driving = top ? DrivingCanvas(go) : nullptr;
    if (!all && tr.layout_ == 0 && !driving) return;
    if (!go.activeSelf()) {
        tr.layout_ = 0;
        return;
    }
    const bool place = all || (tr.layout_ & Transform::kLayoutSelf);
    ParentFrame mine;
    if (Canvas* c = driving) {
        mine = {Drive(*c), glm::vec2(0.5f)};
    } else if (auto* rt = go.GetComponent<RectTransform>()) {
        if (place) Place(*rt, parent); // no driving canvas here, as just found
        mine = {SizeOf(*rt, parent), rt->pivot_};
    }
    if (mine.size != tr.offeredSize_ || mine.pivot != tr.offeredPivot_) {
        tr.offeredSize_ = mine.size;
        tr.offeredPivot_ = mine.pivot;
        all = true;
    }
    tr.layout_ = 0;
    for (int i = 0; i < tr.childCount(); ++i)
        SyncMarked(tr.GetChild(i)->gameObject(), mine, all, false);
}

std::optional<glm::vec2> UILayout::LocalPoint(const RectTransform& rt, glm::vec2 screen) {
    const Transform& tr = rt.transform();
    glm::vec3 scale = tr.lossyScale();
    if (scale.x == 0.f || scale.y == 0.f) return std::nullopt;
    // the screen looks along +z: meet the rectangle's plane on the line through the screen point
    glm::vec3 n = tr.forward();
    if (std::abs(n.z) < 1e-6f) return std::nullopt;
    glm::vec3 o = tr.position();
    // Solves the plane equation n · (p - o) = 0 for z. Unrotated, z is simply o.z; turned so that
    // n.x equals n.z, a point 10 pixels to the right of o gives o.z - 10.
    float z = o.z - (n.x * (screen.x - o.x) + n.y * (screen.y - o.y)) / n.z;
    glm::vec3 local = tr.InverseTransformPoint(glm::vec3(screen, z));
    if (!std::isfinite(local.x) || !std::isfinite(local.y)) return std::nullopt;
    return glm::vec2(local);
}

// ---------------------------------------------------------------- rectangle

RectTransform& RectTransform::Of(GameObject& object) {
    if (auto* rt = object.GetComponent<RectTransform>()) return *rt;
    return object.AddComponent<RectTransform>();
}

glm::vec2 RectTransform::anchoredPosition() const {
    UILayout::SyncChain(transform());
    return anchoredPosition_;
}

namespace {
// Runs a change of the layout fields between two syncs: the first picks up a foreign move of the
// Transform, the second writes the new placement.
template <class F> void Relayout(const RectTransform& rt, F&& change) {
    UILayout::SyncChain(rt.transform());
    change();
    UILayout::Sync(rt, UILayout::FrameOf(rt.transform().parent()));
    // the pass looks again at what this rectangle offers its children
    rt.transform().MarkLayout();
    Transform::BumpRevision();
}
} // namespace

void RectTransform::SetAnchorMin(glm::vec2 v) {
    Relayout(*this, [&] { anchorMin_ = v; });
}
void RectTransform::SetAnchorMax(glm::vec2 v) {
    Relayout(*this, [&] { anchorMax_ = v; });
}
void RectTransform::SetAnchors(glm::vec2 min, glm::vec2 max) {
    Relayout(*this, [&] {
        anchorMin_ = min;
        anchorMax_ = max;
    });
}
// The pivot point stays at the anchored position when the anchors coincide, so going from 0.5 to 0
// shifts a rectangle 100 wide by 50 to the right.
void RectTransform::SetPivot(glm::vec2 v) {
    Relayout(*this, [&] { pivot_ = v; });
}
void RectTransform::SetSizeDelta(glm::vec2 v) {
    Relayout(*this, [&] { sizeDelta_ = v; });
}
void RectTransform::SetAnchoredPosition(glm::vec2 v) {
    Relayout(*this, [&] { anchoredPosition_ = v; });
}
void RectTransform::SetSize(glm::vec2 size) {
    Relayout(*this, [&] {
        glm::vec2 parent = UILayout::FrameOf(transform().parent()).size;
        // The inverse of SizeOf: a width of 100 with anchors 0 to 1 in a parent 300 wide stores
        // -200.
        sizeDelta_ = size - (anchorMax_ - anchorMin_) * parent;
    });
}

glm::vec2 RectTransform::size() const {
    if (Canvas* c = UILayout::DrivingCanvas(gameObject())) return c->size();
    return UILayout::SizeOf(*this, UILayout::FrameOf(transform().parent()));
}

Rect RectTransform::rect() const {
    glm::vec2 s = size();
    // A driving canvas is centred whatever pivot_ holds, since Drive may not have written the
    // field yet.
    glm::vec2 p = UILayout::DrivingCanvas(gameObject()) ? glm::vec2(0.5f) : pivot_;
    // A size of 100 by 40 with pivot (0, 1) spans (0, -40) to (100, 0).
    return {-p * s, (glm::vec2(1.f) - p) * s};
}

std::array<glm::vec3, 4> RectTransform::WorldCorners() const {
    UILayout::SyncChain(transform());
    Rect r = rect();
    const Transform& tr = transform();
    return {tr.TransformPoint({r.min.x, r.min.y, 0.f}), tr.TransformPoint({r.min.x, r.max.y, 0.f}),
            tr.TransformPoint({r.max.x, r.max.y, 0.f}), tr.TransformPoint({r.max.x, r.min.y, 0.f})};
}

Rect RectTransform::GetWorldRect() const {
    auto corners = WorldCorners();
    Rect out{glm::vec2(corners[0]), glm::vec2(corners[0])};
    // Rotation can make any corner the extreme one: a square of side 100 turned by 45 degrees gets
    // bounds about 141 wide.
    for (auto& c : corners) {
        out.min = glm::min(out.min, glm::vec2(c));
        out.max = glm::max(out.max, glm::vec2(c));
    }
    return out;
}

Rect RectTransform::ScreenRect() const {
    Canvas* c = canvas();
    if (!c || c->rootCanvas().renderMode() != RenderMode::WorldSpace) return GetWorldRect();
    // a world-space rectangle reaches the screen through its canvas's camera (or the main one)
    Camera* cam = c->rootCanvas().worldCamera().get();
    if (!cam) cam = Camera::main();
    if (!cam) return GetWorldRect();
    auto corners = WorldCorners();
    glm::vec2 first(cam->WorldToScreenPoint(corners[0]));
    Rect out{first, first};
    for (auto& w : corners) {
        glm::vec2 p(cam->WorldToScreenPoint(w));
        out.min = glm::min(out.min, p);
        out.max = glm::max(out.max, p);
    }
    return out;
}

glm::vec2 RectTransform::ScreenPosition() const {
    UILayout::SyncChain(transform());
    return glm::vec2(transform().position());
}

void RectTransform::SetScreenPosition(glm::vec2 screen) {
    // SetPosition converts through the parent, so the ancestors need their current placement
    // first.
    UILayout::SyncChain(transform());
    Transform& tr = transform();
    tr.SetPosition(glm::vec3(screen, tr.position().z));
    // Reads the new position as a foreign move and derives the anchored position from it. On a
    // driving canvas this fits the canvas to the screen again, which undoes the move.
    UILayout::Sync(*this, UILayout::FrameOf(tr.parent()));
}

std::optional<glm::vec2> RectTransform::ScreenPointToLocalPoint(glm::vec2 screen) const {
    UILayout::SyncChain(transform());
    return UILayout::LocalPoint(*this, screen);
}

bool RectTransform::ContainsScreenPoint(glm::vec2 screen) const {
    auto local = ScreenPointToLocalPoint(screen);
    return local && rect().Contains(*local);
}

Canvas* RectTransform::canvas() const { return GetComponentInParent<Canvas>(); }

} // namespace engine
