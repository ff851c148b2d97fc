/*
 * Builds, copies, switches on and off, and destroys scene objects, and attaches and injects their
 * components. Ownership runs from a scene's roots_ down through each transform's children_, so
 * placing an object means moving its unique_ptr into one of those lists. Instantiate assembles a
 * whole copy before SetActive hands it to Lifecycle, which runs the hooks; Attach and SetEnabled
 * call Lifecycle in the same way for single components. The active scene and the destroy queue are
 * shared state reached through detail::CurrentImpl(). Destroy only queues an id there, while
 * DestroyImmediate acts at once.
 */
#include "engine/scene/GameObject.h"

#include "engine/base/Log.h"
#include "engine/detail/EngineImpl.h"
#include "engine/scene/Container.h"
#include "engine/scene/Scene.h"

namespace engine {

// The transform is owned through transform_ and is not added to components_, so loops over
// components_ do not meet it.
GameObject::GameObject(std::string name) : transform_(std::make_unique<Transform>()) {
    SetName(std::move(name));
    transform_->gameObject_ = this;
    transform_->SetName(this->name());
}

GameObject::~GameObject() {
    // children first (the transform owns them), then the components
    transform_->children_.clear();
    components_.clear();
    transform_.reset();
}

GameObject& GameObject::Create(std::string name, Transform* parent) {
    auto go = std::make_unique<GameObject>(std::move(name));
    // Taken before the unique_ptr is moved into its owner's list; the move leaves the object at
    // the same address, so the reference stays good.
    GameObject& ref = *go;
    if (parent) {
        go->scene_ = parent->gameObject().scene_;
        go->transform_->parent_ = parent;
        parent->children_.push_back(std::move(go));
    } else {
        Scene& scene = detail::CurrentImpl().ActiveOrDefault();
        go->scene_ = &scene;
        scene.roots_.push_back(std::move(go));
    }
    ref.transform_->MarkLayout(Transform::kLayoutSelf | Transform::kLayoutAll);
    Transform::BumpHierarchyRevision();
    return ref;
}

namespace {
// Makes a bare object with the source's name and records the object and its transform in the map.
// The caller's recursion adds the settings, components and children.
std::unique_ptr<GameObject> CloneTree(const GameObject& src, CloneMap& map, std::vector<GameObject*>& made) {
    auto copy = std::make_unique<GameObject>(src.name());
    map.Add(src, *copy);
    map.Add(src.transform(), copy->transform());
    made.push_back(copy.get());
    return copy;
}
} // namespace

GameObject& GameObject::Instantiate(const GameObject& original, Transform* parent) {
    return Instantiate(original, original.transform().localPosition(), original.transform().localRotation(), parent);
}

// Position and rotation are local to the parent and replace those of the copied root; scale and
// all placements further down come from the original.
GameObject& GameObject::Instantiate(const GameObject& original, const glm::vec3& position,
                                    const glm::quat& rotation, Transform* parent) {
    auto& impl = detail::CurrentImpl();
    CloneMap map;
    std::vector<GameObject*> made;
    // copy the tree with every object inactive first, so no hook runs before the copy is whole
    std::function<std::unique_ptr<GameObject>(const GameObject&, Scene*)> copyTree = [&](const GameObject& src,
                                                                                         Scene* scene) {
        auto copy = CloneTree(src, map, made);
        copy->scene_ = scene;
        // Written straight to the field, since SetActive could start hooks on a half-built copy.
        copy->activeSelf_ = src.activeSelf_;
        copy->layer_ = src.layer_;
        copy->tag_ = src.tag_;
        copy->transform_->localPosition_ = src.transform_->localPosition_;
        copy->transform_->localRotation_ = src.transform_->localRotation_;
        copy->transform_->localScale_ = src.transform_->localScale_;
        for (auto& c : src.components_) {
            if (c->destroyed_) continue;
            const Component& comp = *c;
            // Attach stores a null cloneFn_ for a type that is not copy constructible. Such a
            // component is logged and left out, and the rest of the tree is still copied.
            if (!c->cloneFn_) {
                Log::Error("Instantiate: component " + detail::TypeName(typeid(comp)) + " of '" + src.name() +
                           "' cannot be copied");
                continue;
            }
            auto cc = c->cloneFn_(*c);
            map.Add(*c, *cc);
            // The copy constructor of Component carries over only enabled_ and hooks_, so the
            // owner and the clone function have to be set here. Without the latter, a copy could
            // not itself be copied.
            cc->gameObject_ = copy.get();
            cc->cloneFn_ = c->cloneFn_;
            copy->components_.push_back(std::move(cc));
        }
        for (auto& k : src.transform_->children_) {
            auto kid = copyTree(*k, scene);
            kid->transform_->parent_ = copy->transform_.get();
            copy->transform_->children_.push_back(std::move(kid));
        }
        return copy;
    };
    Scene* scene = parent ? parent->gameObject().scene_ : &impl.ActiveOrDefault();
    auto root = copyTree(original, scene);
    // The root is held inactive until the end, so that the closing SetActive(true) is a real
    // change: activeSelf_ goes from false to true and the activation runs once for the whole tree.
    // For an inactive original that call returns early.
    bool wantActive = root->activeSelf_;
    root->activeSelf_ = false;
    GameObject& ref = *root;
    if (parent) {
        root->transform_->parent_ = parent;
        parent->children_.push_back(std::move(root));
    } else {
        scene->roots_.push_back(std::move(root));
    }
    ref.transform_->localPosition_ = position;
    ref.transform_->localRotation_ = rotation;
    ref.transform_->MarkLayout(Transform::kLayoutSelf | Transform::kLayoutAll);
    Transform::BumpHierarchyRevision();
    // Runs once the map holds the whole tree, so references to objects anywhere in it can be
    // remapped, and before the root is activated. OnCloned must not add components to an object of
    // the copy, as that could invalidate this loop.
    for (GameObject* g : made)
        for (auto& c : g->components_)
            c->OnCloned(map);
    ref.SetActive(wantActive);
    return ref;
}

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = transform_.get(); t; t = t->parent_)
        if (!t->gameObject_->activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    // Hooks depend on the state in the hierarchy, not on the own flag. Under an inactive parent,
    // was and now are both false, so only the flag, revision and layout mark change.
    bool was = activeInHierarchy();
    activeSelf_ = active;
    Transform::BumpHierarchyRevision();
    // the layout pass leaves inactive objects as they are: a shown one is placed again whole
    if (active) transform_->MarkLayout(Transform::kLayoutSelf | Transform::kLayoutAll);
    bool now = activeInHierarchy();
    if (!Lifecycle::Live(*this)) return;
    if (!was && now)
        Lifecycle::ActivateTree(*this);
    else if (was && !now)
        Lifecycle::DeactivateTree(*this);
}

Component& GameObject::Attach(std::unique_ptr<Component> c, Component::CloneFn clone, uint8_t hooks) {
    c->gameObject_ = this;
    c->cloneFn_ = clone;
    c->hooks_ = hooks;
    Component& ref = *c;
    // Stored before the hooks run, so a hook can already find the component on its object. The
    // reference survives growth of the list if a hook attaches more.
    components_.push_back(std::move(c));
    Transform::BumpHierarchyRevision();
    transform_->MarkLayout(Transform::kLayoutSelf | Transform::kLayoutAll);
    if (Lifecycle::Live(*this) && activeInHierarchy()) {
        Lifecycle::Awake(ref);
        Lifecycle::Enable(ref);
    }
    return ref;
}

void GameObject::SendMessage(std::string_view method, const std::string& argument) {
    bool handled = false;
    // Handles are collected first because a handler may add or remove components. One that has
    // gone is skipped, and one added meanwhile does not get this message.
    std::vector<Handle<Component>> comps;
    for (auto& c : components_)
        comps.emplace_back(c.get());
    for (auto& h : comps) {
        Component* c = h.get();
        if (!c) continue;
        try {
            if (c->OnMessage(method, argument)) handled = true;
        } catch (const std::exception& e) {
            Log::Exception(e.what());
            // A handler that throws still counts as a receiver, so the missing-receiver error is
            // not logged on top of the exception.
            handled = true;
        }
    }
    if (!handled) Log::Error("SendMessage " + std::string(method) + " has no receiver!");
}

void GameObject::DontDestroyOnLoad() {
    if (transform_->parent_) {
        Log::Warning("DontDestroyOnLoad only works for root objects");
        return;
    }
    auto& impl = detail::CurrentImpl();
    Scene& target = impl.Persistent();
    if (scene_ == &target || !scene_) return;
    auto& roots = scene_->roots_;
    auto it = std::find_if(roots.begin(), roots.end(), [this](auto& r) { return r.get() == this; });
    if (it == roots.end()) return;
    // Ownership is taken out before the erase, which would otherwise destroy this object.
    auto owned = std::move(*it);
    roots.erase(it);
    target.roots_.push_back(std::move(owned));
    Transform::BumpHierarchyRevision(); // the persistent scene is searched last
    // Has to come before the walk below, which overwrites scene_ on this object too.
    if (scene_ == impl.building) impl.persistedWhileBuilding.emplace_back(this);
    Lifecycle::PreOrder(*this, [&](GameObject& g) { g.scene_ = &target; });
}

void Destroy(GameObject* object) {
    if (!object || !Engine::HasCurrent()) return;
    detail::CurrentImpl().destroyQueue.push_back(object->Id());
}

void Destroy(Component* component) {
    if (!component || !Engine::HasCurrent()) return;
    detail::CurrentImpl().destroyQueue.push_back(component->Id());
}

void DestroyImmediate(GameObject* object) {
    if (!object) return;
    Lifecycle::DestroyNow(*object);
}

// Null counts as destroyed. Only the object's own id is looked up, so a child of a queued parent
// is not reported unless it was queued itself.
bool IsDestroyed(const GameObject* object) {
    if (!object) return true;
    if (!Engine::HasCurrent()) return false;
    for (auto& id : detail::CurrentImpl().destroyQueue)
        if (id == object->Id()) return true;
    return false;
}

// ---------------------------------------------------------------- components

Component::Component(const Component& other) : Object(other), enabled_(other.enabled_), hooks_(other.hooks_) {}
Component::~Component() {
    // a component that goes without being disabled first still has to leave the update lists
    if (inUpdateList_ && Engine::HasCurrent()) detail::CurrentImpl().updatingChanged = true;
}

Transform& Component::transform() const { return gameObject_->transform(); }
Handle<GameObject> Component::gameObjectHandle() const { return Handle<GameObject>(gameObject_); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    Transform::BumpHierarchyRevision();
    if (enabled) gameObject_->transform().MarkLayout(Transform::kLayoutSelf | Transform::kLayoutAll);
    if (!Lifecycle::Live(*gameObject_) || !gameObject_->activeInHierarchy()) return;
    if (enabled) {
        Lifecycle::Awake(*this);
        Lifecycle::Enable(*this);
    } else {
        Lifecycle::Disable(*this);
    }
}

// on_ is checked as well because enabled_ can be true before the enabled hook has run.
bool Component::isActiveAndEnabled() const { return enabled_ && on_ && gameObject_->activeInHierarchy(); }

RoutineHandle Component::StartRoutine(Routine routine) {
    return detail::CurrentImpl().StartRoutine(*this, std::move(routine));
}
void Component::StopRoutine(RoutineHandle handle) {
    if (handle) detail::CurrentImpl().StopRoutine(handle);
}
void Component::StopAllRoutines() { detail::CurrentImpl().StopAllRoutines(*this); }

// ---------------------------------------------------------------- container

void Container::Inject(GameObject& object) {
    Lifecycle::PreOrder(object, [&](GameObject& g) {
        for (auto& c : g.components_)
            Lifecycle::Inject(*c, *this);
    });
}

// The counter is raised only while the copy is made and is lowered on the throwing path too, or it
// would stay raised for good.
GameObject& Container::Instantiate(const GameObject& original, Transform* parent) {
    auto& impl = detail::CurrentImpl();
    ++impl.deferDepth;
    GameObject* made = nullptr;
    bool wantActive = original.activeSelf();
    try {
        made = &GameObject::Instantiate(original, parent);
    } catch (...) {
        --impl.deferDepth;
        throw;
    }
    --impl.deferDepth;
    // Set directly, so no disabled hooks run and the SetActive below is a real change. With
    // wantActive true, leaving the flag true would make that call return early without activating
    // the injected copy.
    made->activeSelf_ = false;
    Inject(*made);
    made->SetActive(wantActive);
    return *made;
}

} // namespace engine
