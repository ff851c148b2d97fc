#pragma once
// The tag-keyed pool service on the generic ObjectPool: per record one pool whose objects rest
// inactive under this pooler, at most hardCap of them; spawned objects are placed and activated,
// released ones deactivated (or destroyed when the pool is full).
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/scene/GameObject.h"
#include "engine/scene/Singleton.h"
#include "game/framework/ObjectPool.h"

class ObjectPoolerAPI final : public engine::Singleton<ObjectPoolerAPI> {
public:
    struct PoolClass {
        std::string tag;
        /// The object copied by the pool (`template` itself is a reserved word).
        engine::Handle<engine::GameObject> template_;
        /// Room reserved, and the objects made at start with createAtStart.
        int softCap = 10;
        /// Most objects resting in the pool; one released beyond that is destroyed.
        int hardCap = 100;
        bool createAtStart = false;
    };
    using Pool = framework::ObjectPool<engine::Handle<engine::GameObject>>;

    /// The records are authored settings: give them here, since the pools are made when the object is
    /// created.
    explicit ObjectPoolerAPI(std::vector<PoolClass> pools = {}) : poolObjects(std::move(pools)) {}
    ObjectPoolerAPI(const ObjectPoolerAPI& other)
        : engine::Singleton<ObjectPoolerAPI>(other), poolObjects(other.poolObjects) {}

    std::vector<PoolClass> poolObjects;

    engine::GameObject* Spawn(const std::string& poolTag, const glm::vec3& position);
    engine::GameObject* Spawn(const std::string& poolTag, const glm::vec3& position, const glm::quat& rotation);
    engine::GameObject* Spawn(const std::string& poolTag, engine::Transform* parent);
    engine::GameObject* Spawn(const std::string& poolTag, const glm::vec3& position, engine::Transform* parent);
    engine::GameObject* Spawn(const std::string& poolTag, const glm::vec3& position, const glm::quat& rotation,
                              engine::Transform* parent);
    /// Hands an object back to its tag's pool.
    void ReleasePooledObject(const std::string& poolTag, engine::GameObject* pooledObject);

    /// The tag's pool, or null.
    Pool* PoolOf(const std::string& poolTag);

protected:
    void Awake() override;

private:
    /// Takes an object of the tag's pool (still inactive); null, with an error, for an unknown tag.
    engine::GameObject* Take(const std::string& poolTag);
    engine::GameObject* MakeCopy(size_t record);

    std::unordered_map<std::string, std::unique_ptr<Pool>> _objectPoolDic;
};
