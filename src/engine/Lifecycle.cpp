// Component hooks: created, enabled, disabled, destroyed, over single components and object trees.
#include <algorithm>

#include "engine/detail/EngineImpl.h"
#include "engine/scene/Transform.h"

namespace engine {

// Gate for ActivateTree: the object needs a live scene, and the thread a current engine whose
// deferDepth is 0. HasCurrent is tested before CurrentImpl is read.
bool Lifecycle::Live(const GameObject& go) {
    if (!go.scene_ || !go.scene_->live()) return false;
    if (!Engine::HasCurrent()) return false;
    return detail::CurrentImpl().deferDepth == 0;
}

void Lifecycle::Awake(Component& c) {
    if (c.awoken_ || c.destroyed_) return;
    // Set before the hook runs, so a hook that leads back here for the same component does not run
    // Awake twice.
    c.awoken_ = true;
    Guard("Awake", c, [&] { c.Awake(); });
}

void Lifecycle::Enable(Component& c) {
    // A component must be awoken first, which is why ActivateTree calls Awake before this. One
    // with enabled_ off stays awoken but not on.
    if (c.on_ || !c.enabled_ || c.destroyed_ || !c.awoken_) return;
    auto& impl = detail::CurrentImpl();
    // The state is complete before OnEnable runs, so a hook that disables its own component finds
    // on_ set and Disable takes effect. The two start flags keep a component that is toggled while
    // it waits from being queued for its start twice.
    c.on_ = true;
    impl.AddToUpdateLists(c);
    if (!c.started_ && !c.pendingStart_) {
        c.pendingStart_ = true;
        impl.pendingStart.emplace_back(&c);
    }
    Guard("OnEnable", c, [&] { c.OnEnable(); });
}

void Lifecycle::Disable(Component& c) {
    if (!c.on_) return;
    c.on_ = false;
    // The component is not taken out of the update list here; the list is just flagged as changed.
    if (c.inUpdateList_ && Engine::HasCurrent()) detail::CurrentImpl().updatingChanged = true;
    Guard("OnDisable", c, [&] { c.OnDisable(); });
}

void Lifecycle::Inject(Component& c, Container& container) {
    if (c.injected_) return;
    c.injected_ = true;
    Guard("injection", c, [&] { c.OnInject(container); });
}

// The lists of these walks come from the pool: objects go in and out of object pools many times a
// frame.
void Lifecycle::PreOrder(GameObject& go, const std::function<void(GameObject&)>& visit) {
    // Visited before the children are listed, so children this visit adds are still walked.
    // Children added to this object later, while its kids are visited, are not.
    visit(go);
    // children may change while visiting: walk handles
    PooledVector<Handle<GameObject>> kids;
    kids.reserve(go.transform().children_.size());
    for (auto& k : go.transform().children_)
        kids.emplace_back(k.get());
    // A child destroyed by an earlier visit resolves to null and is skipped.
    for (auto& k : kids)
        if (GameObject* g = k.get()) PreOrder(*g, visit);
}

void Lifecycle::ActivateTree(GameObject& root) {
    if (!Live(root) || !root.activeInHierarchy()) return;
    PooledVector<Handle<GameObject>> order;
    // The tree is listed before any hook runs, so objects that hooks create under it are not part
    // of this pass.
    PreOrder(root, [&](GameObject& g) {
        if (g.activeInHierarchy()) order.emplace_back(&g);
    });
    for (auto& h : order) {
        GameObject* g = h.get();
        if (!g || !g->activeInHierarchy()) continue;
        PooledVector<Handle<Component>> comps;
        for (auto& c : g->components_)
            comps.emplace_back(c.get());
        for (auto& hc : comps) {
            Component* c = hc.get();
            if (!c || !g->activeInHierarchy()) continue;
            Awake(*c);
            // Awake may have destroyed the component or switched its object off, so both are
            // checked again before the reference is used.
            if (hc.get() && g->activeInHierarchy()) Enable(*c);
        }
    }
}

void Lifecycle::DeactivateTree(GameObject& root) {
    if (!Engine::HasCurrent()) return;
    auto& impl = detail::CurrentImpl();
    PooledVector<Handle<GameObject>> order;
    PreOrder(root, [&](GameObject& g) { order.emplace_back(&g); });
    for (auto& h : order) {
        GameObject* g = h.get();
        if (!g) continue;
        PooledVector<Handle<Component>> comps;
        for (auto& c : g->components_)
            comps.emplace_back(c.get());
        for (auto& hc : comps) {
            if (Component* c = hc.get()) {
                // Routines stop even for a component that is not on, for which Disable returns at
                // once.
                impl.StopAllRoutines(*c);
                Disable(*c);
            }
        }
    }
}

void Lifecycle::DestroyNow(GameObject& go) {
    Transform::BumpHierarchyRevision();
    Handle<GameObject> self(&go);
    bool wasLive = go.scene_ && go.scene_->live() && go.activeInHierarchy();
    // The whole active tree gets its OnDisable calls before the first OnDestroy. Those hooks may
    // delete the object, hence the handle check before the next walk.
    if (wasLive) DeactivateTree(go);
    PooledVector<Handle<Component>> comps;
    if (self)
        PreOrder(go, [&](GameObject& g) {
            for (auto& c : g.components_)
                comps.emplace_back(c.get());
        });
    for (auto& hc : comps) {
        Component* c = hc.get();
        if (!c || c->destroyed_) continue;
        if (Engine::HasCurrent()) detail::CurrentImpl().StopAllRoutines(*c);
        // Does nothing for a component that DeactivateTree has already switched off.
        Disable(*c);
        c->destroyed_ = true;
        if (c->awoken_) Guard("OnDestroy", *c, [&] { c->OnDestroy(); });
    }
    GameObject* g = self.get();
    if (!g) return;
    // detach from the owner; deleting the object deletes its components and children
    std::unique_ptr<GameObject> owned;
    if (Transform* p = g->transform().parent_) {
        auto& kids = p->children_;
        auto it = std::find_if(kids.begin(), kids.end(), [g](auto& k) { return k.get() == g; });
        if (it != kids.end()) {
            // Ownership moves out and the empty slot is erased first, so the deletion at the end
            // runs with the object no longer in its owner's list.
            owned = std::move(*it);
            kids.erase(it);
        }
    } else if (g->scene_) {
        auto& roots = g->scene_->roots_;
        auto it = std::find_if(roots.begin(), roots.end(), [g](auto& k) { return k.get() == g; });
        if (it != roots.end()) {
            owned = std::move(*it);
            roots.erase(it);
        }
    }
    owned.reset();
}

void Lifecycle::DestroyNow(Component& c) {
    if (c.destroyed_) return;
    if (dynamic_cast<Transform*>(&c)) {
        Log::Error("Destroying a Transform is not allowed; destroy its object instead");
        return;
    }
    Transform::BumpHierarchyRevision();
    c.gameObject_->transform().MarkLayout(Transform::kLayoutSelf | Transform::kLayoutAll);
    Handle<Component> self(&c);
    if (Engine::HasCurrent()) detail::CurrentImpl().StopAllRoutines(c);
    Disable(c);
    c.destroyed_ = true;
    if (c.awoken_) Guard("OnDestroy", c, [&] { c.OnDestroy(); });
    // A hook may have deleted the component together with its object; then `c` must not be touched
    // again.
    if (!self) return;
    auto& list = c.gameObject_->components_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; });
    if (it != list.end()) list.erase(it);
}

} // namespace engine
