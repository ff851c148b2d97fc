/*
 * Works out how large a canvas is in its own units and gathers what canvases and groups impose on
 * the elements below them. The scale comes from the outermost canvas: its enabled scaler decides,
 * or else its stored factor. Setters log and refuse numbers they can't use and keep the old value;
 * those that affect the scale also bump the Transform revision. A canvas is registered with the UI
 * module while it is enabled.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/base/Log.h"
#include "engine/base/Pool.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UI.h"

namespace engine {

// ---------------------------------------------------------------- canvas

bool Canvas::isRootCanvas() const {
    for (const Transform* t = transform().parent(); t; t = t->parent())
        if (t->gameObject().GetComponent<Canvas>()) return false;
    return true;
}

// Walks on to the top instead of stopping at the first canvas found, so the outermost one wins.
// With none above, the canvas is its own root.
Canvas& Canvas::rootCanvas() {
    Canvas* root = this;
    for (const Transform* t = transform().parent(); t; t = t->parent())
        if (auto* c = t->gameObject().GetComponent<Canvas>()) root = c;
    return *root;
}

float Canvas::scaleFactor() const {
    // rootCanvas isn't const but changes nothing, so the cast merely lets this const method reuse
    // its walk.
    const Canvas& root = const_cast<Canvas*>(this)->rootCanvas();
    if (auto* scaler = root.GetComponent<CanvasScaler>(); scaler && scaler->enabled())
        return scaler->ComputeScaleFactor(UILayout::ScreenSize());
    return root.scaleFactor_;
}

void Canvas::SetScaleFactor(float factor) {
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused too.
    if (!(factor > 0.f) || !std::isfinite(factor)) {
        Log::Error(fmt::format("Canvas '{}': scale factor must be positive, got {}", gameObject().name(), factor));
        return;
    }
    scaleFactor_ = factor;
    Transform::BumpRevision(); // the layout pass drives the canvas again
}

glm::vec2 Canvas::size() const {
    // The canvas that fills the screen measures it in scaled units: 1920 pixels at factor 2 are
    // 960 units.
    if (UILayout::DrivingCanvas(gameObject()) == this) return UILayout::ScreenSize() / scaleFactor();
    if (auto* rt = GetComponent<RectTransform>()) return rt->size();
    return glm::vec2(0.f);
}

void Canvas::OnEnable() { Engine::Current().Module<UIModule>().Register(Handle<Canvas>(this)); }
void Canvas::OnDisable() {
    // Unlike OnEnable, this copes with there being no UI module and then does nothing.
    if (auto* ui = Engine::Current().FindModule<UIModule>()) ui->Unregister(Handle<Canvas>(this));
}

// ---------------------------------------------------------------- scaler

CanvasScaler::CanvasScaler(glm::vec2 referenceResolution, float matchWidthOrHeight) {
    // Goes through the setters so the same checks apply; a refused value leaves the member's
    // default.
    SetReferenceResolution(referenceResolution);
    SetMatchWidthOrHeight(matchWidthOrHeight);
}

void CanvasScaler::SetReferenceResolution(glm::vec2 resolution) {
    if (!(resolution.x > 0.f) || !(resolution.y > 0.f) || !std::isfinite(resolution.x) || !std::isfinite(resolution.y)) {
        Log::Error(fmt::format("CanvasScaler: reference resolution must be positive, got {} x {}", resolution.x,
                               resolution.y));
        return;
    }
    referenceResolution_ = resolution;
    Transform::BumpRevision();
}

void CanvasScaler::SetMatchWidthOrHeight(float match) {
    // Clamping works by comparisons, which NaN slips through, so it has to be caught first.
    // Infinities simply clamp to 0 or 1.
    if (std::isnan(match)) {
        Log::Error("CanvasScaler: match width or height is not a number");
        return;
    }
    match_ = std::clamp(match, 0.f, 1.f);
    Transform::BumpRevision();
}

void CanvasScaler::SetConstantScaleFactor(float factor) {
    if (!(factor > 0.f) || !std::isfinite(factor)) {
        Log::Error(fmt::format("CanvasScaler: scale factor must be positive, got {}", factor));
        return;
    }
    constantScale_ = factor;
    Transform::BumpRevision();
}

float CanvasScaler::ComputeScaleFactor(glm::vec2 screen) const {
    if (mode_ == ScaleMode::ConstantPixelSize) return constantScale_;
    // a window without area (minimised) keeps the canvas at one pixel per unit
    if (!(screen.x > 0.f) || !(screen.y > 0.f)) return 1.f;
    // matching in log space keeps a screen twice as wide and half as high at factor 1 for match 0.5
    float logWidth = std::log2(screen.x / referenceResolution_.x);
    float logHeight = std::log2(screen.y / referenceResolution_.y);
    // With a reference of 1920 x 1080, a 3840 x 1080 screen has logs 1 and 0: match 0 gives factor
    // 2, match 1 gives 1, and match 0.5 about 1.41.
    return std::exp2(logWidth + (logHeight - logWidth) * match_);
}

// ---------------------------------------------------------------- group

void CanvasGroup::SetAlpha(float alpha) {
    if (std::isnan(alpha)) {
        Log::Error("CanvasGroup: alpha is not a number");
        return;
    }
    alpha_ = std::clamp(alpha, 0.f, 1.f);
}

// ---------------------------------------------------------------- groups and canvases above an element

namespace {
// Asked at every element of every draw list and ray cast: the lists come from the pool.
template <class T> PooledVector<T*> ComponentsOf(const GameObject& go) {
    PooledVector<T*> out;
    go.AppendComponents<T>(out);
    return out;
}
} // namespace

// Combines the groups from the element upwards: alphas multiply, so 0.5 under 0.5 gives 0.25, and
// one group that forbids interaction or raycasts is enough.
GroupState UILayout::GroupsAt(const Transform& t) {
    GroupState s;
    for (const Transform* x = &t; x; x = x->parent()) {
        bool stop = false;
        for (auto* g : ComponentsOf<CanvasGroup>(x->gameObject())) {
            if (!g->enabled()) continue;
            s.alpha *= g->alpha();
            s.interactable = s.interactable && g->interactable();
            s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts();
            // Only noted here, so the other groups on the same object still count before the walk
            // ends. A disabled group was skipped above and can't stop it.
            stop = stop || g->ignoreParentGroups();
        }
        if (stop) break;
    }
    return s;
}

// One disabled canvas on the element or anywhere above it is enough for false, and a group that
// ignores its parents doesn't shorten this walk. Without a canvas the answer is true.
bool UILayout::CanvasesEnabled(const Transform& t) {
    for (const Transform* x = &t; x; x = x->parent())
        for (auto* c : ComponentsOf<Canvas>(x->gameObject()))
            if (!c->enabled()) return false;
    return true;
}

} // namespace engine
