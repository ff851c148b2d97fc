#pragma once
// What the tag-keyed poolers share: the pool records, the tag → queue map, AddToPool, the five Spawn
// placements, and the two reuse policies.
//  - rotating: every object stays in its queue; a spawn takes the head, activates it and moves it to
//    the tail, so once all are out the one handed out longest ago is taken again. Never grows.
//  - borrow and return: a spawn takes the head out of the queue until it is given back; an empty
//    queue makes a new copy of the template, which joins the pool when it is given back.
// Resting objects are inactive children of the pooler's object. Queued objects are kept by handle:
// one destroyed by someone else is dropped from its queue when it reaches the head.
#include <deque>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/base/Log.h"
#include "engine/base/Pool.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace framework::detail {

template <class T> engine::GameObject& ObjectOf(T& item) {
    if constexpr (std::is_same_v<T, engine::GameObject>)
        return item;
    else
        return item.gameObject();
}

template <class T> T* ItemOn(engine::GameObject& object) {
    if constexpr (std::is_same_v<T, engine::GameObject>)
        return &object;
    else if constexpr (std::is_same_v<T, engine::Transform>)
        return &object.transform();
    else
        return object.GetComponent<T>();
}

// The five placements (world pose is kept wherever an object changes parent). A null parent stands for
// the scene root, whose forward axis is the world's +Z.
void PlaceAt(engine::Transform& t, const glm::vec3& position);
void PlaceAt(engine::Transform& t, const glm::vec3& position, const glm::quat& rotation);
void PlaceUnder(engine::Transform& t, engine::Transform* parent);
void PlaceAtUnder(engine::Transform& t, const glm::vec3& position, engine::Transform* parent);
void PlaceAtUnder(engine::Transform& t, const glm::vec3& position, const glm::quat& rotation, engine::Transform* parent);

/// Stops every tween running on the transform where it is, without completing it.
void KillTweensOf(engine::Transform& t);

/// "Pool with tag <tag> not found."
std::string PoolNotFound(const std::string& tag);

/// One pool as authored on the pooler's object.
template <class TTemplate> struct PoolRecord {
    std::string Tag;
    engine::Handle<TTemplate> Template;
    int Size = 0;
};

/// Base of every member of the family. Base is the component base (a scene singleton or a plain
/// component), TItem what the queues hold and Spawn hands out, TTemplate what the records copy.
template <class Base, class TItem, class TTemplate, class TRecord> class PoolerFamily : public Base {
public:
    using Pool = TRecord;
    using Queue = std::deque<engine::Handle<TItem>, engine::PoolAllocator<engine::Handle<TItem>>>; // blocks recycled as the queues rotate

    /// The pools are authored settings: give them here, since they are made when the object is created.
    explicit PoolerFamily(std::vector<TRecord> pools = {}) : Pools(std::move(pools)) {}
    // A copied pooler has the original's records and makes its own pools from them.
    PoolerFamily(const PoolerFamily& other) : Base(other), Pools(other.Pools) {}

    std::vector<TRecord> Pools;
    std::unordered_map<std::string, Queue> PoolDictionary;

    /// Makes a pool of `count` inactive copies of the template under this pooler. A tag that already
    /// has a pool keeps it, with a warning.
    void AddToPool(const std::string& poolTag, engine::Handle<TTemplate> poolTemplate, int count) {
        if (PoolDictionary.contains(poolTag)) {
            engine::Log::Warning(this->gameObject().name() + ": \"" + poolTag + "\" Tag has already exists! Skipped.");
            return;
        }
        Queue queue;
        TTemplate* source = poolTemplate.get();
        if (!source && count > 0)
            engine::Log::Error(this->gameObject().name() + ": the template of pool \"" + poolTag + "\" is missing");
        for (int i = 0; source && i < count; ++i) {
            engine::GameObject& copy = engine::GameObject::Instantiate(ObjectOf(*source), &this->transform());
            copy.SetActive(false);
            TItem* item = ItemOn<TItem>(copy);
            if (!item) {
                engine::Log::Error(this->gameObject().name() + ": the template of pool \"" + poolTag +
                                   "\" does not carry what the pool holds");
                engine::Destroy(&copy);
                break;
            }
            queue.emplace_back(item);
        }
        PoolDictionary.emplace(poolTag, std::move(queue));
    }

    /// Takes an object and sets its world position. Null when the tag has no pool.
    TItem* Spawn(const std::string& poolTag, const glm::vec3& position) {
        TItem* item = SpawnFromPool(poolTag);
        if (!item) return nullptr;
        PlaceAt(ObjectOf(*item).transform(), position);
        OnPlaced(*item);
        return item;
    }
    /// ... its world position, then its world rotation.
    TItem* Spawn(const std::string& poolTag, const glm::vec3& position, const glm::quat& rotation) {
        TItem* item = SpawnFromPool(poolTag);
        if (!item) return nullptr;
        PlaceAt(ObjectOf(*item).transform(), position, rotation);
        OnPlaced(*item);
        return item;
    }
    /// ... a child of parent at its origin, facing along the parent's forward axis.
    TItem* Spawn(const std::string& poolTag, engine::Transform* parent) {
        TItem* item = SpawnFromPool(poolTag);
        if (!item) return nullptr;
        PlaceUnder(ObjectOf(*item).transform(), parent);
        OnPlaced(*item);
        return item;
    }
    /// ... at a world position facing along the parent's forward axis, then a child of parent.
    TItem* Spawn(const std::string& poolTag, const glm::vec3& position, engine::Transform* parent) {
        TItem* item = SpawnFromPool(poolTag);
        if (!item) return nullptr;
        PlaceAtUnder(ObjectOf(*item).transform(), position, parent);
        OnPlaced(*item);
        return item;
    }
    /// ... at a world position and rotation, then a child of parent.
    TItem* Spawn(const std::string& poolTag, const glm::vec3& position, const glm::quat& rotation,
                 engine::Transform* parent) {
        TItem* item = SpawnFromPool(poolTag);
        if (!item) return nullptr;
        PlaceAtUnder(ObjectOf(*item).transform(), position, rotation, parent);
        OnPlaced(*item);
        return item;
    }

    /// Objects resting in (or, for rotating pools, belonging to) the tag's pool; 0 for an unknown tag.
    int CountInPool(const std::string& poolTag) const {
        auto it = PoolDictionary.find(poolTag);
        return it == PoolDictionary.end() ? 0 : static_cast<int>(it->second.size());
    }

protected:
    void Awake() override { InitPool(); }

    /// Takes an object by the pooler's reuse policy; null when the tag has no pool.
    virtual TItem* SpawnFromPool(const std::string& poolTag) = 0;
    /// After a Spawn has placed the object.
    virtual void OnPlaced(TItem& item) {}

    /// The tag's record: the first one in Pools with that tag, which is the record its pool was made
    /// from (a later record with the same tag was skipped). Null for a pool made only by AddToPool.
    const TRecord* RecordOf(const std::string& poolTag) const {
        for (const auto& record : Pools)
            if (record.Tag == poolTag) return &record;
        return nullptr;
    }

    /// The live head of a queue, dropping handles of objects that someone else destroyed.
    static TItem* LiveHead(Queue& queue) {
        while (!queue.empty()) {
            if (TItem* item = queue.front().get()) return item;
            queue.pop_front();
        }
        return nullptr;
    }

private:
    void InitPool() {
        for (size_t i = 0; i < Pools.size(); ++i) {
            TRecord record = Pools[i]; // AddToPool may run hooks that touch Pools
            AddToPool(record.Tag, record.Template, record.Size);
        }
    }
};

/// The rotating policy.
template <class Base, class TItem, class TTemplate, class TRecord>
class RotatingPooler : public PoolerFamily<Base, TItem, TTemplate, TRecord> {
    using Family = PoolerFamily<Base, TItem, TTemplate, TRecord>;

public:
    using Family::Family;

protected:
    TItem* SpawnFromPool(const std::string& poolTag) override {
        auto it = this->PoolDictionary.find(poolTag);
        if (it == this->PoolDictionary.end()) {
            OnUnknownTag(poolTag);
            return nullptr;
        }
        auto& queue = it->second;
        TItem* item = Family::LiveHead(queue);
        if (!item) {
            engine::Log::Error(this->gameObject().name() + ": pool \"" + poolTag + "\" has no objects to hand out");
            return nullptr;
        }
        queue.push_back(queue.front());
        queue.pop_front();
        ObjectOf(*item).SetActive(true);
        OnTaken(poolTag, *item);
        return item;
    }
    /// A spawn asked for a tag that has no pool.
    virtual void OnUnknownTag(const std::string& poolTag) {}
    /// The object was taken and activated, before it is placed.
    virtual void OnTaken(const std::string& poolTag, TItem& item) {}
};

/// The borrow-and-return policy.
template <class Base, class TItem, class TRecord>
class GrowingPooler : public PoolerFamily<Base, TItem, TItem, TRecord> {
    using Family = PoolerFamily<Base, TItem, TItem, TRecord>;

public:
    using Family::Family;

    /// The template of the first record with this tag; warns and gives null when there is none.
    TItem* GetTemplateByTag(const std::string& poolTag) const {
        if (const TRecord* record = this->RecordOf(poolTag)) return record->Template.get();
        engine::Log::Warning(PoolNotFound(poolTag));
        return nullptr;
    }

protected:
    TItem* SpawnFromPool(const std::string& poolTag) override {
        auto it = this->PoolDictionary.find(poolTag);
        if (it == this->PoolDictionary.end()) return nullptr;
        auto& queue = it->second;
        if (TItem* item = Family::LiveHead(queue)) {
            queue.pop_front();
            ObjectOf(*item).SetActive(true);
            return item;
        }
        // Dry: one more copy, which stays out until it is given back. It keeps the template's
        // active state.
        TItem* source = GetTemplateByTag(poolTag);
        if (!source) return nullptr;
        engine::GameObject& copy = engine::GameObject::Instantiate(ObjectOf(*source), &this->transform());
        return ItemOn<TItem>(copy);
    }

    /// Puts a handed-out object back at the tail of its tag's queue, inactive under the pooler.
    /// BeforeReturn runs first (stopping what the object was doing).
    void Return(const std::string& poolTag, TItem* item) {
        if (!item) return;
        auto it = this->PoolDictionary.find(poolTag);
        if (it == this->PoolDictionary.end()) {
            engine::Log::Error(PoolNotFound(poolTag) + " The object '" + ObjectOf(*item).name() + "' was not taken back.");
            return;
        }
        auto& queue = it->second;
        if (Resting(queue, item)) {
            engine::Log::Error("'" + ObjectOf(*item).name() + "' was given back to pool \"" + poolTag +
                               "\" while it was already resting there");
            return;
        }
        BeforeReturn(*item);
        // Stopping an effect can report its stop, and the report gives the object back itself.
        if (Resting(queue, item)) return;
        engine::GameObject& object = ObjectOf(*item);
        object.transform().SetParent(&this->transform(), true);
        object.SetActive(false);
        queue.emplace_back(item);
    }
    virtual void BeforeReturn(TItem& item) {}

private:
    bool Resting(const typename Family::Queue& queue, TItem* item) const {
        // Only an inactive object under the pooler can be resting; anything else skips the search.
        engine::GameObject& object = ObjectOf(*item);
        if (object.activeSelf() || object.transform().parent() != &this->transform()) return false;
        for (const auto& h : queue)
            if (h.get() == item) return true;
        return false;
    }
};

} // namespace framework::detail
