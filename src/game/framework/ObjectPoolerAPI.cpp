/*
 * Builds one object pool per valid record in Awake and serves spawns and releases by tag. Each
 * Spawn goes through Take, which gets a resting object or a copy that MakeCopy clones from the
 * record's template; the pool's get callback leaves it inactive under this pooler, and the Spawn
 * then poses it before switching it on. ReleasePooledObject switches it off and returns it to the
 * pool. Until Awake has run the tag map is empty, so each spawn fails with an error.
 */
#include "game/framework/ObjectPoolerAPI.h"

#include "engine/base/Log.h"

void ObjectPoolerAPI::Awake() {
    _objectPoolDic.clear();
    // Skipped records stay out of this list, so a repeated tag cannot fill the first record's pool
    // a second time.
    std::vector<size_t> made; // records that own a pool
    for (size_t i = 0; i < poolObjects.size(); ++i) {
        const PoolClass& record = poolObjects[i];
        if (_objectPoolDic.contains(record.tag)) {
            engine::Log::Error(gameObject().name() + ": pool tag \"" + record.tag +
                               "\" is listed twice; the later record is skipped");
            continue;
        }
        // ObjectPool's constructor throws on a maximum below 1, which would abort the set-up of
        // the remaining records.
        if (record.hardCap <= 0) {
            engine::Log::Error(gameObject().name() + ": pool \"" + record.tag + "\" has hardCap " +
                               std::to_string(record.hardCap) + "; it must be at least 1, the record is skipped");
            continue;
        }
        // Runs for fresh copies and resting objects alike. Releasing leaves an object under its
        // last parent, so this is where it comes back under the pooler.
        auto onGet = [this](engine::Handle<engine::GameObject>& h) {
            if (auto* go = h.get()) {
                go->transform().SetParent(&transform(), true);
                go->SetActive(false);
            }
        };
        auto onRelease = [](engine::Handle<engine::GameObject>& h) {
            if (auto* go = h.get()) go->SetActive(false);
        };
        auto onDestroy = [](engine::Handle<engine::GameObject>& h) { engine::Destroy(h); };
        // Captures the index, so the template is read from poolObjects at the time of each copy;
        // reordering that list later would pair this tag with another record's template.
        auto make = [this, i] { return engine::Handle<engine::GameObject>(MakeCopy(i)); };
        _objectPoolDic[record.tag] =
            std::make_unique<Pool>(make, onGet, onRelease, onDestroy, true, record.softCap, record.hardCap);
        made.push_back(i);
    }
    // Objects made at start rest in their pool, so the first spawns take them instead of making new ones.
    for (size_t i : made) {
        const PoolClass& record = poolObjects[i];
        if (!record.createAtStart) continue;
        Pool* pool = PoolOf(record.tag);
        // The copies are held until all are made, since releasing each at once would let the next
        // Get return the same object. With softCap 10 and hardCap 4, ten are made, four rest and
        // six are destroyed.
        std::vector<engine::Handle<engine::GameObject>> taken;
        for (int n = 0; n < record.softCap; ++n)
            taken.push_back(pool->Get());
        for (auto& h : taken)
            pool->Release(h);
    }
}

engine::GameObject* ObjectPoolerAPI::MakeCopy(size_t record) {
    if (record >= poolObjects.size()) return nullptr;
    engine::GameObject* source = poolObjects[record].template_.get();
    if (!source) {
        engine::Log::Error(gameObject().name() + ": the template of pool \"" + poolObjects[record].tag + "\" is missing");
        return nullptr;
    }
    return &engine::GameObject::Instantiate(*source);
}

ObjectPoolerAPI::Pool* ObjectPoolerAPI::PoolOf(const std::string& poolTag) {
    auto it = _objectPoolDic.find(poolTag);
    return it == _objectPoolDic.end() ? nullptr : it->second.get();
}

engine::GameObject* ObjectPoolerAPI::Take(const std::string& poolTag) {
    Pool* pool = PoolOf(poolTag);
    if (!pool) {
        engine::Log::Error(gameObject().name() + ": no pool with tag \"" + poolTag + "\"");
        return nullptr;
    }
    // A resting object destroyed by someone else is skipped; the last try is always a fresh copy.
    for (int tries = pool->CountInactive() + 1; tries > 0; --tries) {
        // Dead handles leave the pool here for good. With 3 resting and all of them destroyed,
        // tries starts at 4 and the fourth Get copies the template; null remains only if that copy
        // fails.
        engine::Handle<engine::GameObject> h = pool->Get();
        if (auto* go = h.get()) return go;
    }
    return nullptr;
}

engine::GameObject* ObjectPoolerAPI::Spawn(const std::string& poolTag, const glm::vec3& position) {
    engine::GameObject* go = Take(poolTag);
    if (!go) return nullptr;
    // Posed while still inactive, so code that runs on activation sees the final position. The
    // rotation is whatever the object had before.
    go->transform().SetPosition(position);
    go->SetActive(true);
    return go;
}

engine::GameObject* ObjectPoolerAPI::Spawn(const std::string& poolTag, const glm::vec3& position,
                                           const glm::quat& rotation) {
    engine::GameObject* go = Take(poolTag);
    if (!go) return nullptr;
    go->transform().SetPosition(position);
    go->transform().SetRotation(rotation);
    go->SetActive(true);
    return go;
}

engine::GameObject* ObjectPoolerAPI::Spawn(const std::string& poolTag, engine::Transform* parent) {
    engine::GameObject* go = Take(poolTag);
    if (!go) return nullptr;
    // The parent change keeps the world pose, then the local position is zeroed: the object sits
    // at the parent's origin but keeps its earlier world rotation.
    go->transform().SetParent(parent, true);
    go->transform().SetLocalPosition(glm::vec3(0.f));
    go->SetActive(true);
    return go;
}

engine::GameObject* ObjectPoolerAPI::Spawn(const std::string& poolTag, const glm::vec3& position,
                                           engine::Transform* parent) {
    engine::GameObject* go = Take(poolTag);
    if (!go) return nullptr;
    go->transform().SetPosition(position);
    go->transform().SetParent(parent, true);
    go->SetActive(true);
    return go;
}

engine::GameObject* ObjectPoolerAPI::Spawn(const std::string& poolTag, const glm::vec3& position,
                                           const glm::quat& rotation, engine::Transform* parent) {
    engine::GameObject* go = Take(poolTag);
    if (!go) return nullptr;
    go->transform().SetPosition(position);
    go->transform().SetRotation(rotation);
    go->transform().SetParent(parent, true);
    go->SetActive(true);
    return go;
}

void ObjectPoolerAPI::ReleasePooledObject(const std::string& poolTag, engine::GameObject* pooledObject) {
    if (!pooledObject) return;
    Pool* pool = PoolOf(poolTag);
    if (!pool) {
        engine::Log::Error(gameObject().name() + ": no pool with tag \"" + poolTag + "\" to release '" +
                           pooledObject->name() + "' to");
        return;
    }
    // The pool does not check where an object came from, so poolTag must be the one it was spawned
    // with. A successful release into a full pool destroys the object, so the pointer is used
    // afterwards only when the release was refused.
    if (!pool->Release(engine::Handle<engine::GameObject>(pooledObject)))
        engine::Log::Error(gameObject().name() + ": '" + pooledObject->name() + "' was released to pool \"" +
                           poolTag + "\" while already resting in it");
}
