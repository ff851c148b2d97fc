#include "engine/ui/UI.h"

#include <algorithm>
#include <functional>

#include <glm/glm.hpp>

#include "engine/base/Log.h"
#include "engine/base/Pool.h"
#include "engine/detail/EngineImpl.h"
#include "engine/device/Input.h"
#include "engine/scene/Scene.h"
#include "engine/schedule/Time.h"
#include "engine/ui/Layout.h"

namespace engine {
namespace {

// A pointer event casts a ray through the whole interface: the lists of a draw list come from the
// pool, so that casting allocates nothing once the pool has grown.
template <class T> PooledVector<T*> ComponentsOf(const GameObject& go) {
    PooledVector<T*> out;
    go.AppendComponents<T>(out);
    return out;
}

// Where an object stands in the loaded scenes: scene, root index, then sibling indices down to it.
// A later path draws over an earlier one.
PooledVector<int> HierarchyPath(const Transform& t) {
    PooledVector<int> path;
    const Transform* x = &t;
    for (; x->parent(); x = x->parent())
        path.push_back(x->GetSiblingIndex());
    const GameObject& root = x->gameObject();
    int rootIndex = 0;
    int sceneIndex = 0;
    if (Scene* scene = root.scene()) {
        auto& roots = scene->rootObjects();
        auto it = std::find_if(roots.begin(), roots.end(), [&](auto& r) { return r.get() == &root; });
        rootIndex = static_cast<int>(it - roots.begin());
        sceneIndex = SceneManager::LoadedSceneIndex(scene);
    }
    path.push_back(rootIndex);
    path.push_back(sceneIndex);
    std::reverse(path.begin(), path.end());
    return path;
}

struct SortEntry {
    Canvas* canvas;
    bool overlay;
    int order;
    PooledVector<int> path;
};

// Through the transform's kept world matrix: one product per corner instead of a walk up the
// hierarchy for each. `r` is the rectangle in its own space (RectTransform::rect).
std::array<glm::vec2, 4> ScreenCorners(const RectTransform& rt, const Rect& r) {
    const glm::mat4& m = rt.transform().localToWorldMatrix();
    auto at = [&](float x, float y) { return glm::vec2(m * glm::vec4(x, y, 0.f, 1.f)); };
    return {at(r.min.x, r.min.y), at(r.min.x, r.max.y), at(r.max.x, r.max.y), at(r.max.x, r.min.y)};
}

GroupState Apply(GroupState s, const GameObject& go) {
    go.ForEachComponent<CanvasGroup>([&](const CanvasGroup& g) {
        if (!g.enabled()) return;
        if (g.ignoreParentGroups()) s = GroupState{};
        s.alpha *= g.alpha();
        s.interactable = s.interactable && g.interactable();
        s.blocksRaycasts = s.blocksRaycasts && g.blocksRaycasts();
    });
    return s;
}

// The clip of the masks above an element: none, or a screen rectangle (possibly empty).
struct Clip {
    bool on = false;
    Rect rect;
};

Rect BoundsOf(const std::array<glm::vec2, 4>& corners) {
    Rect r{corners[0], corners[0]};
    for (const glm::vec2& c : corners) {
        r.min = glm::min(r.min, c);
        r.max = glm::max(r.max, c);
    }
    return r;
}

template <class Out>
void Collect(GameObject& go, const SortEntry& entry, GroupState state, bool raycastable, Clip clip,
             const Button* buttonAbove, const ParentFrame& parent, Out& out) {
    if (!go.activeSelf()) return;
    if (&go != &entry.canvas->gameObject()) {
        bool apart = false; // hidden, or sorted on its own
        go.ForEachComponent<Canvas>([&](const Canvas& c) { apart = apart || !c.enabled() || c.overrideSorting(); });
        if (apart) return;
    }
    state = Apply(state, go);
    auto* rt = go.GetComponent<RectTransform>();
    // the frame this object offers its children, as UILayout::FrameOf finds it from the top, and
    // this rectangle as RectTransform::rect has it, both from the parent's frame handed down
    ParentFrame mine;
    Rect local;
    if (rt) {
        glm::vec2 size, pivot;
        if (Canvas* driving = &go == &entry.canvas->gameObject() ? UILayout::DrivingCanvas(go) : nullptr) {
            size = driving->size();
            pivot = glm::vec2(0.5f);
        } else {
            size = UILayout::SizeOf(*rt, parent);
            pivot = rt->pivot();
        }
        mine = {size, pivot};
        local = {-pivot * size, (glm::vec2(1.f) - pivot) * size};
    }
    if (rt) {
        const std::array<glm::vec2, 4> corners = ScreenCorners(*rt, local);
        // the nearest, which may target a child
        const Button* own = go.GetComponent<Button>();
        const Button* button = own ? own : buttonAbove;
        const Rect bounds = BoundsOf(corners);
        const bool outside = clip.on && (bounds.min.x >= clip.rect.max.x || bounds.max.x <= clip.rect.min.x ||
                                         bounds.min.y >= clip.rect.max.y || bounds.max.y <= clip.rect.min.y);
        go.ForEachComponent<Graphic>([&](Graphic& graphic) {
            Graphic* g = &graphic;
            if (!g->enabled() || outside) return;
            UIDrawItem item;
            item.graphic = Handle<Graphic>(g);
            item.canvas = Handle<Canvas>(entry.canvas);
            item.corners = corners;
            item.color = g->color();
            if (button && button->enabled() && button->Tints(*g)) item.color *= button->CurrentTint();
            item.color.w *= state.alpha;
            item.raycastable = raycastable && state.blocksRaycasts && g->raycastTarget();
            item.clipped = clip.on;
            item.clip = clip.rect;
            out.push_back(item);
        });
        bool masked = false; // the first enabled mask counts
        go.ForEachComponent<RectMask2D>([&](const RectMask2D& mask) {
            if (masked || !mask.enabled()) return;
            masked = true;
            if (!clip.on) {
                clip = {true, bounds};
            } else {
                clip.rect.min = glm::max(clip.rect.min, bounds.min);
                clip.rect.max = glm::max(clip.rect.min, glm::min(clip.rect.max, bounds.max));
            }
        });
    }
    if (const Button* own = go.GetComponent<Button>()) buttonAbove = own;
    Transform& tr = go.transform();
    for (int i = 0; i < tr.childCount(); ++i)
        Collect(tr.GetChild(i)->gameObject(), entry, state, raycastable, clip, buttonAbove, mine, out);
}

UIModule* Module() { return Engine::HasCurrent() ? &Engine::Current().Module<UIModule>() : nullptr; }

// The nearest object at or above go that carries an enabled component of one of the kinds.
template <class... Kinds> GameObject* NearestWith(GameObject* go) {
    for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parent()) {
        GameObject& g = t->gameObject();
        for (auto& c : g.components())
            if ((dynamic_cast<Kinds*>(c.get()) || ...) && c->isActiveAndEnabled()) return &g;
    }
    return nullptr;
}
GameObject* Receiver(GameObject* hit) { return NearestWith<Button, EventTrigger>(hit); }
GameObject* TriggerAbove(GameObject* hit) { return NearestWith<EventTrigger>(hit); }

template <class F> void Guarded(const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Exception(std::string(e.what()) + " (in " + what + ")");
    }
}

} // namespace

// ---------------------------------------------------------------- UI

GameObject& UI::CreateElement(std::string name, Transform* parent) {
    GameObject& go = GameObject::Create(std::move(name), parent);
    go.AddComponent<RectTransform>();
    return go;
}

void UI::UpdateLayout() {
    UIModule* m = Module();
    if (!m) return;
    // By index over the live list: laying out moves transforms only, which enables no canvas, so
    // the list stays as it is (and a copy of it would allocate twice a frame).
    const auto& canvases = m->canvases();
    // Nothing placed, shown or hidden since the last pass, on the same screen: nothing to do (the
    // pass at the end of a frame usually leaves nothing for the input phase of the next).
    const glm::vec2 screen = UILayout::ScreenSize();
    if (m->layoutRevision_ == Transform::Revision() && m->layoutScreen_ == screen &&
        m->layoutCanvases_ == canvases.size())
        return;
    for (std::size_t i = 0; i < canvases.size(); ++i) {
        Canvas* c = canvases[i].get();
        if (!c || !c->isRootCanvas()) continue;
        UILayout::SyncTree(c->gameObject(), UILayout::FrameOf(c->transform().parent()));
    }
    m->layoutRevision_ = Transform::Revision();
    m->layoutScreen_ = screen;
    m->layoutCanvases_ = canvases.size();
}

namespace {

template <class Out> void CollectDrawList(Out& out) {
    UIModule* m = Module();
    if (!m) return;
    UI::UpdateLayout();
    PooledVector<SortEntry> entries;
    for (auto& h : m->canvases()) {
        Canvas* c = h.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        if (!c->isRootCanvas()) {
            // a nested canvas sorts on its own only when it overrides sorting, and only when
            // nothing above it hides it
            if (!c->overrideSorting()) continue;
            const Transform* p = c->transform().parent();
            if (p && !UILayout::CanvasesEnabled(*p)) continue;
        }
        RenderMode mode = c->rootCanvas().renderMode();
        entries.push_back({c, mode == RenderMode::ScreenSpaceOverlay, c->sortingOrder(), HierarchyPath(c->transform())});
    }
    std::sort(entries.begin(), entries.end(), [](const SortEntry& a, const SortEntry& b) {
        if (a.overlay != b.overlay) return !a.overlay;
        if (a.order != b.order) return a.order < b.order;
        return a.path < b.path;
    });
    for (auto& e : entries) {
        const Transform* parent = e.canvas->transform().parent();
        GroupState above = parent ? UILayout::GroupsAt(*parent) : GroupState{};
        bool raycastable = e.canvas->rootCanvas().renderMode() != RenderMode::WorldSpace;
        for (auto* r : ComponentsOf<GraphicRaycaster>(e.canvas->gameObject()))
            if (!r->enabled()) raycastable = false;
        const Transform* canvasParent = e.canvas->transform().parent();
        const Button* buttonAbove = canvasParent ? canvasParent->gameObject().GetComponentInParent<Button>() : nullptr;
        Collect(e.canvas->gameObject(), e, above, raycastable, Clip{}, buttonAbove,
                UILayout::FrameOf(canvasParent), out);
    }
}

// The raycast targets under a screen point, topmost first; with `firstOnly`, only the topmost.
template <class Out> void CollectHits(glm::vec2 screen, bool firstOnly, Out& out) {
    UIModule* m = Module();
    if (!m) return;
    const std::vector<UIDrawItem>& items = m->HitList();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (it->clipped && !it->clip.Contains(screen)) continue;
        // a point outside the corners' bounds (with a margin for rounding) is outside the rectangle
        Rect bounds = BoundsOf(it->corners);
        const glm::vec2 margin = (bounds.size() + glm::vec2(1.f)) * 1e-3f;
        if (screen.x < bounds.min.x - margin.x || screen.x > bounds.max.x + margin.x ||
            screen.y < bounds.min.y - margin.y || screen.y > bounds.max.y + margin.y)
            continue;
        Graphic* g = it->graphic.get();
        if (!g) continue;
        auto* rt = g->GetComponent<RectTransform>();
        auto local = UILayout::LocalPoint(*rt, screen);
        if (!local || !rt->rect().Contains(*local)) continue;
        out.push_back({g->gameObjectHandle(), it->graphic, it->canvas});
        if (firstOnly) return;
    }
}

} // namespace

const std::vector<UIDrawItem>& UIModule::HitList() {
    UI::UpdateLayout(); // what a changed screen moves bumps the revision
    const glm::vec2 screen = UILayout::ScreenSize();
    if (hitRevision_ == Transform::Revision() && hitFrame_ == Time::frameCount() && hitScreen_ == screen)
        return hitItems_;
    PooledVector<UIDrawItem> all;
    CollectDrawList(all);
    hitItems_.clear();
    for (const UIDrawItem& item : all)
        if (item.raycastable) hitItems_.push_back(item);
    hitRevision_ = Transform::Revision();
    hitFrame_ = Time::frameCount();
    hitScreen_ = screen;
    return hitItems_;
}

std::vector<UIDrawItem> UI::DrawList() {
    std::vector<UIDrawItem> out;
    CollectDrawList(out);
    return out;
}

std::vector<UIRaycastResult> UI::RaycastAll(glm::vec2 screen) {
    std::vector<UIRaycastResult> out;
    CollectHits(screen, false, out);
    return out;
}

Handle<GameObject> UI::Raycast(glm::vec2 screen) {
    PooledVector<UIRaycastResult> hits;
    CollectHits(screen, true, hits);
    return hits.empty() ? Handle<GameObject>() : hits.front().gameObject;
}

bool UI::IsPointerOverUI() { return Engine::HasCurrent() && IsPointerOverUI(glm::vec2(Input::mousePosition())); }

bool UI::IsPointerOverUI(glm::vec2 screen) { return Raycast(screen).Alive(); }

bool UI::PressStartedOverUI() {
    if (!Engine::HasCurrent()) return false;
    const UIModule* ui = Engine::Current().FindModule<UIModule>();
    return ui && ui->pressStartedOverUI();
}

// ---------------------------------------------------------------- module

Event<Handle<GameObject>>& UI::ButtonClicked() { return Engine::Current().Module<UIModule>().onButtonClick; }

// Created after the input module, so that in the input phase it runs after it.
UIModule::UIModule() { Engine::Current().Module<InputModule>(); }

void UIModule::OnPhase(FramePhase phase) {
    if (phase == FramePhase::Input) {
        UI::UpdateLayout();
        // a copy: listeners run game code while we walk the events
        Engine::Current().Module<InputModule>().Poll();
        std::vector<PointerEvent> events = Input::PointerEventsThisFrame();
        for (auto& e : events)
            Dispatch(e);
    } else if (phase == FramePhase::EndOfFrame) {
        std::erase_if(canvases_, [](const Handle<Canvas>& h) { return !h.Alive(); });
        UI::UpdateLayout();
    }
}

void UIModule::OnScenesUnloading() {
    ReleaseButtons();
    pressTarget_.Reset();
    dragTarget_.Reset();
    hover_.Reset();
    dragging_ = false;
    eligibleForClick_ = false;
}

void UIModule::Register(Handle<Canvas> canvas) {
    if (std::find(canvases_.begin(), canvases_.end(), canvas) == canvases_.end()) canvases_.push_back(canvas);
}

void UIModule::Unregister(Handle<Canvas> canvas) {
    std::erase_if(canvases_, [&](const Handle<Canvas>& h) { return h.Id() == canvas.Id(); });
}

PointerEventData UIModule::MakeData(GameObject* hit) const {
    PointerEventData d;
    d.position = position_;
    d.pressPosition = pressPosition_;
    d.delta = delta_;
    d.pointerCurrentRaycast = Handle<GameObject>(hit);
    d.pointerPress = pressTarget_;
    d.dragging = dragging_;
    return d;
}

void UIModule::Fire(GameObject* receiver, EventTriggerType type, const PointerEventData& data) {
    if (!receiver) return;
    std::vector<Handle<EventTrigger>> triggers;
    for (auto* t : receiver->GetComponents<EventTrigger>())
        if (t->isActiveAndEnabled()) triggers.emplace_back(t);
    for (auto& h : triggers)
        if (EventTrigger* t = h.get()) Guarded(ToString(type), [&] { t->Fire(type, data); });
}

void UIModule::ReleaseButtons() {
    if (GameObject* p = pressTarget_.get())
        for (auto* b : p->GetComponents<Button>())
            b->pressed_ = false;
}

void UIModule::Hover(GameObject* hit) {
    GameObject* now = TriggerAbove(hit);
    if (now == hover_.get()) return;
    GameObject* before = hover_.get();
    hover_ = Handle<GameObject>(now);
    Handle<GameObject> keep(now);
    if (before) Fire(before, EventTriggerType::PointerExit, MakeData(hit));
    if (GameObject* n = keep.get(); n && hover_ == keep) Fire(n, EventTriggerType::PointerEnter, MakeData(hit));
}

void UIModule::Moved(glm::vec2 p) {
    delta_ = p - position_;
    position_ = p;
    if (!held_ || delta_ == glm::vec2(0.f)) return;
    Handle<GameObject> hit = UI::Raycast(p);
    Hover(hit.get());
    if (!dragging_ && dragTarget_ && glm::length(p - pressPosition_) >= dragThreshold) {
        dragging_ = true;
        if (pressTarget_.get() != dragTarget_.get()) {
            // the drag takes the pointer: the press is cancelled without a click
            Handle<GameObject> press = pressTarget_;
            ReleaseButtons();
            pressTarget_.Reset();
            eligibleForClick_ = false;
            Fire(press.get(), EventTriggerType::PointerUp, MakeData(hit.get()));
        }
        Fire(dragTarget_.get(), EventTriggerType::BeginDrag, MakeData(hit.get()));
    }
    if (dragging_) Fire(dragTarget_.get(), EventTriggerType::Drag, MakeData(hit.get()));
}

void UIModule::Dispatch(const PointerEvent& event) {
    switch (event.kind) {
    case PointerEvent::Kind::Move: Moved(event.position); break;
    case PointerEvent::Kind::Down: {
        if (held_) break; // one primary pointer: a second press without a release is ignored
        delta_ = event.position - position_;
        position_ = pressPosition_ = event.position;
        held_ = true;
        dragging_ = false;
        Handle<GameObject> hit = UI::Raycast(event.position);
        // judged where the press lands, before its listeners change what is shown
        pressOverUI_ = hit.Alive();
        Hover(hit.get());
        pressTarget_ = Handle<GameObject>(Receiver(hit.get()));
        dragTarget_ = Handle<GameObject>(TriggerAbove(hit.get()));
        eligibleForClick_ = pressTarget_.Alive();
        if (GameObject* p = pressTarget_.get()) {
            for (auto* b : p->GetComponents<Button>())
                if (b->IsInteractable()) b->pressed_ = true;
            Fire(p, EventTriggerType::PointerDown, MakeData(hit.get()));
        }
        break;
    }
    case PointerEvent::Kind::Up: {
        if (!held_) {
            delta_ = event.position - position_;
            position_ = event.position;
            break;
        }
        if (event.position != position_) Moved(event.position);
        Handle<GameObject> hit = UI::Raycast(event.position);
        PointerEventData data = MakeData(hit.get());
        Handle<GameObject> press = pressTarget_;
        Handle<GameObject> drag = dragTarget_;
        bool wasDragging = dragging_;
        bool click = eligibleForClick_ && press && Receiver(hit.get()) == press.get();
        ReleaseButtons();
        held_ = false;
        dragging_ = false;
        eligibleForClick_ = false;
        pressTarget_.Reset();
        dragTarget_.Reset();
        Fire(press.get(), EventTriggerType::PointerUp, data);
        if (click && press) {
            // in component order, so a trigger and a button on one object are told as they stand
            std::vector<Handle<Component>> comps;
            for (auto& c : press->components())
                comps.emplace_back(c.get());
            for (auto& hc : comps) {
                Component* c = hc.get();
                if (!c) continue;
                if (auto* t = dynamic_cast<EventTrigger*>(c); t && t->isActiveAndEnabled())
                    Guarded("PointerClick", [&] { t->Fire(EventTriggerType::PointerClick, data); });
                else if (auto* b = dynamic_cast<Button*>(c); b && b->IsInteractable()) {
                    Guarded("onButtonClick", [&] { onButtonClick.Invoke(Handle<GameObject>(&b->gameObject())); });
                    Guarded("Button.onClick", [&] { b->onClick.Invoke(); });
                }
            }
        }
        if (wasDragging) Fire(drag.get(), EventTriggerType::EndDrag, data);
        Hover(nullptr);
        break;
    }
    }
}

} // namespace engine
